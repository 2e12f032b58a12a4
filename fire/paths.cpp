#include "fire/paths.h"

#include <array>
#include <iterator>

#include "fire/cpu.h"
#include "fire/passes.h"

namespace fire {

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
#if defined(FIRE_FORCED_PATH)
    static const Path best = RunnablePath(Path::FIRE_FORCED_PATH);
#else
    static const Path best = PathAvailable(Path::Avx512)    ? Path::Avx512
                             : PathAvailable(Path::Avx2)    ? Path::Avx2
                             : PathAvailable(Path::Simd128) ? Path::Simd128
                                                            : Path::Portable;
#endif
    return best;
}

namespace {

// What runs for each path, and whether it draws on the vector unit, found
// once as the program starts: the passes ask every frame, and a table made
// then costs them a load. (Asked before it is made, every answer is the
// portable path: slower, never wrong.)
struct Choice {
    Path runs;
    bool vectorDraws;
};
std::array<Choice, std::size(kPaths)> MakeChoices() {
    std::array<Choice, std::size(kPaths)> made{};
    for (const Path p : kPaths) {
        const Path runs = PathAvailable(p) ? p : Path::Portable;
        // An AVX-512 processor has AVX2, whose draws it runs.
        made[static_cast<size_t>(p)] = {runs, runs == Path::Avx2 || runs == Path::Avx512};
    }
    return made;
}
const std::array<Choice, std::size(kPaths)> kChoices = MakeChoices();
const Choice& ChoiceFor(Path asked) { return kChoices[static_cast<size_t>(asked)]; }

}  // namespace

Path RunnablePath(Path asked) { return ChoiceFor(asked).runs; }

bool VectorDraws(Path path) { return ChoiceFor(path).vectorDraws; }

namespace detail {

template <class Format>
void Step(Path path, FireField<Format>& field, const uint8_t* src, uint8_t* dst, uint8_t* frame) {
    const uint8_t* cool = field.CoolMap.data();
    switch (RunnablePath(path)) {
#if FIRE_HAVE_X86
        case Path::Avx512:  // the palette itself, in registers: no pair table
            StepAvx512(src, dst, cool, field, frame);
            return;
        case Path::Avx2:
            field.Pairs.Refresh(field);
            StepAvx2(src, dst, cool, field, frame);
            return;
#endif
#if FIRE_HAVE_SIMD128
        case Path::Simd128:
            field.Pairs.Refresh(field);
            StepSimd128(src, dst, cool, field, frame);
            return;
#endif
        default:
            field.Pairs.Refresh(field);
            StepPortable(src, dst, cool, field, frame);
            return;
    }
}

void Sweep(Path path, uint8_t* cool, uint8_t* scratch) {
    switch (RunnablePath(path)) {
#if FIRE_HAVE_X86
        case Path::Avx512:  // the cooling map gains nothing wider
        case Path::Avx2:
            SweepAvx2(cool, scratch);
            return;
#endif
#if FIRE_HAVE_SIMD128
        case Path::Simd128:
            SweepSimd128(cool, scratch);
            return;
#endif
        default:
            SweepPortable(cool, scratch);
            return;
    }
}

template void Step(Path, FireField16&, const uint8_t*, uint8_t*, uint8_t*);
template void Step(Path, FireField24&, const uint8_t*, uint8_t*, uint8_t*);
template void Step(Path, FireField32&, const uint8_t*, uint8_t*, uint8_t*);

}  // namespace detail

}  // namespace fire
