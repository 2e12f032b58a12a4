/*
 * Prepares a fire field for a surface and advances it one frame at a time. SetUpField has to
 * accept the surface before FrameStep does anything; each step then reads one heat map, writes the
 * other and swaps their indices, so the next step starts from the heat just made.
 */
#include "fire/fire_field.h"

#include "fire/passes.h"

namespace fire {

template <class Format>
SetUpResult SetUpField(FireField<Format>& field, const BITMAP& surface) {
    field.Running = kFalse;
    field.StopRequested = kFalse;
    field.SourceBuffer = 0;
    field.TargetBuffer = 1;
    field.SurfaceBitmap = surface;
    // Emptied before the check, so a refused surface also drops the frame of an earlier set-up.
    field.FrameBuffer.clear();
    field.FrameBuffer.shrink_to_fit();

    // The arrays, the fixed row length and the pixel packing all assume this
    // one surface; anything else would have the passes step outside them.
    const bool fits = surface.bmWidth == kSide && surface.bmHeight == kSide &&
                      surface.bmBitsPixel == Format::kBitsPerPixel;
    if (!fits) {
        field.LastCell = 0;
        field.FirstCell = 0;
        field.MaxCell = 0;
        return SetUpResult::Refused;
    }
    field.FrameBuffer.assign(static_cast<size_t>(kFrameBytes<Format>), 0);
    field.Pairs.Allocate();  // filled by the first step
    field.LastCell = kLastCell;
    field.FirstCell = kFirstCell;
    field.MaxCell = kMaxCell;
    return SetUpResult::Ready;
}



template <class Format>
void FrameStep(FireField<Format>& field, Path path) {
    if (!IsReady(field)) return;
    detail::Step(path, field, field.HeatMap[field.SourceBuffer].data(), field.HeatMap[field.TargetBuffer].data(),
                 field.FrameBuffer.data());
    // 9899 + 1 = 9900, one past the last cell.
    field.CurrentCell = field.LastCell + 1;
    const uint8_t source = field.SourceBuffer;
    field.SourceBuffer = field.TargetBuffer;
    field.TargetBuffer = source;
}

// The template bodies are visible only here, so a further pixel format needs its own pair of
// instantiations.
template SetUpResult SetUpField(FireField16&, const BITMAP&);
template SetUpResult SetUpField(FireField24&, const BITMAP&);
template SetUpResult SetUpField(FireField32&, const BITMAP&);
template void FrameStep(FireField16&, Path);
template void FrameStep(FireField24&, Path);
template void FrameStep(FireField32&, Path);

}  // namespace fire
