/*
 * Prepares a fire field for a surface and advances it a frame at a time, on whichever path the
 * build and processor can run. SetUpField must accept the surface first, since FrameStep returns
 * at once unless IsReady finds the bounds, buffers and pair table it left. Each step reads heat
 * from one buffer, writes the other and the frame, then exchanges their indices, so one frame's
 * output is the next one's input.
 */
#include "fire/fire_field.h"

#include "fire/kernels.h"
#include "fire/step_paths.h"

namespace fire {

template <class Format>
SetUpResult SetUpField(FireField<Format>& field, const BITMAP& surface) {
    field.Running = kFalse;
    field.StopRequested = kFalse;
    field.SourceBuffer = 0;
    field.TargetBuffer = 1;
    field.SurfaceBitmap = surface;
    // Emptied before the surface is checked, so a refusal cannot leave an earlier frame buffer
    // behind.
    field.FrameBuffer.clear();
    field.FrameBuffer.shrink_to_fit();

    // The arrays, the fixed row length and the pixel packing all assume this
    // one surface; anything else would have the passes step outside them.
    const bool fits = surface.bmWidth == kSide && surface.bmHeight == kSide &&
                      surface.bmBitsPixel == Format::kBitsPerPixel;
    // Zero bounds fail CellsReady, which stops the heat sources as well as the frame step.
    if (!fits) {
        field.LastCell = 0;
        field.FirstCell = 0;
        field.MaxCell = 0;
        return SetUpResult::Refused;
    }
    field.FrameBuffer.assign(static_cast<size_t>(kFrameBytes<Format>), 0);
    // On a repeated set-up the table keeps its contents, and Refresh rebuilds it only if the
    // palette differs.
    field.Pairs.Allocate();  // filled by the first step
    field.LastCell = kLastCell;
    field.FirstCell = kFirstCell;
    field.MaxCell = kMaxCell;
    return SetUpResult::Ready;
}

const char* PathName(Path path) {
    switch (path) {
        case Path::Portable:
            return "portable";
        case Path::Avx2:
            return "avx2";
        case Path::Avx512:
            return "avx512";
        case Path::Simd128:
            return "simd128";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

bool PathAvailable(Path path) {
    switch (path) {
        case Path::Portable:
            return true;
        case Path::Avx2:
            return ProcessorHasAvx2();
        case Path::Avx512:
            return ProcessorHasAvx512Vbmi();
        case Path::Simd128:
            return FIRE_HAVE_SIMD128 != 0;
    }
    return false;
}

std::vector<Path> AvailablePaths() {
    std::vector<Path> paths;
    for (Path p : kPaths)
        if (PathAvailable(p)) paths.push_back(p);
    return paths;
}

Path BestPath() {
    // Widest first: a processor with AVX-512 also has AVX2, so testing AVX2 earlier would hide the
    // wider path.
    static const Path best = PathAvailable(Path::Avx512)    ? Path::Avx512
                             : PathAvailable(Path::Avx2)    ? Path::Avx2
                             : PathAvailable(Path::Simd128) ? Path::Simd128
                                                            : Path::Portable;
    return best;
}

Path RunnablePath(Path asked) { return PathAvailable(asked) ? asked : Path::Portable; }

template <class Format>
void FrameStep(FireField<Format>& field, Path path) {
    if (!IsReady(field)) return;
    const Path runs = RunnablePath(path);
    // The register path reads the palette itself; the others its pair table.
    if (runs != Path::Avx512) field.Pairs.Refresh(field);
    const uint8_t* src = field.HeatMap[field.SourceBuffer].data();
    uint8_t* dst = field.HeatMap[field.TargetBuffer].data();
    uint8_t* frame = field.FrameBuffer.data();
    switch (runs) {
        case Path::Avx512:
            detail::StepAvx512<Format>(src, dst, field.CoolMap.data(), field, frame);
            break;
        case Path::Avx2:
            detail::StepAvx2(src, dst, field.CoolMap.data(), field.Pairs, frame);
            break;
        case Path::Simd128:
            detail::StepSimd128(src, dst, field.CoolMap.data(), field.Pairs, frame);
            break;
        case Path::Portable:
            detail::StepPortable(src, dst, field.CoolMap.data(), field.Pairs, frame);
            break;
    }
    // One past the last cell, as a counting loop would leave it: 9899 + 1 = 9900.
    field.CurrentCell = field.LastCell + 1;
    // Exchanging the indices moves no heat and keeps them distinct, as CellsReady requires: 0 and
    // 1 become 1 and 0.
    const uint8_t source = field.SourceBuffer;
    field.SourceBuffer = field.TargetBuffer;
    field.TargetBuffer = source;
}

// The template bodies are visible only here, so other sources link against these instantiations; a
// new format needs its own pair.
template SetUpResult SetUpField(FireField16&, const BITMAP&);
template SetUpResult SetUpField(FireField24&, const BITMAP&);
template SetUpResult SetUpField(FireField32&, const BITMAP&);
template void FrameStep(FireField16&, Path);
template void FrameStep(FireField24&, Path);
template void FrameStep(FireField32&, Path);

}  // namespace fire
