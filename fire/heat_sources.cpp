#include "fire/heat_sources.h"

#include "fire/kernels.h"

#include <cstring>

namespace fire::detail {
namespace {

// In 0-based storage: the smoothing covers [kBlurBegin, kBlurEnd), the cells
// 101..9899, and the scroll moves each cell up one row.
constexpr int kBlurBegin = kFirstCell - 1;
constexpr int kBlurEnd = kLastCell;
constexpr int kScrollEnd = kMaxCell - kRowLength;  // cells 1..9899 are written

// Cell i smoothed: the rounded mean of its four neighbours, not itself.
inline uint8_t BlurredCell(const uint8_t* cool, int i) {
    const uint32_t sum = cool[i + 1] + cool[i - 1] + cool[i + kRowLength] + cool[i - kRowLength];
    return static_cast<uint8_t>(QuarterRoundedEven(sum));
}

void BlurPortable(const uint8_t* __restrict cool, uint8_t* __restrict scratch) {
    for (int i = kBlurBegin; i < kBlurEnd; ++i) scratch[i] = BlurredCell(cool, i);
}

void ScrollPortable(uint8_t* __restrict cool, const uint8_t* __restrict scratch) {
    for (int i = 0; i < kScrollEnd; ++i) cool[i] = scratch[i + kRowLength];
}

// The end of a vector sweep (below): the cells from i that fill no whole
// vector, then the scroll's last row, which comes from scratch cells the
// smoothing never writes.
inline void FinishSweep(uint8_t* cool, uint8_t* scratch, int i) {
    for (; i < kBlurEnd; ++i) {
        scratch[i] = BlurredCell(cool, i);
        cool[i - kRowLength] = scratch[i];
    }
    std::memcpy(cool + kBlurEnd - kRowLength, scratch + kBlurEnd, kRowLength);
}

#if FIRE_HAVE_X86
// Both passes in one sweep, in place: the blurred cell i goes to CoolScratch[i]
// and straight on to CoolMap[i - 100]. Sweeping upwards, no later cell reads
// CoolMap[i - 100] again (the lowest it reads is i + 32 - 100), so the map can be
// overwritten behind the sweep.
FIRE_AVX2 void BlurAndScrollAvx2(uint8_t* cool, uint8_t* scratch) {
    int i = kBlurBegin;
    for (; i + 32 <= kBlurEnd; i += 32) {
        const __m256i blurred = FourCellMean(cool + i, 1, -1, kRowLength, -kRowLength);
        Store32(scratch + i, blurred);
        Store32(cool + i - kRowLength, blurred);
    }
    FinishSweep(cool, scratch, i);
}
#else
// Never chosen in this build (RunnablePath says so), but present, so that the
// one dispatch below needs no conditional code: the same sweep, cell by cell.
void BlurAndScrollAvx2(uint8_t* cool, uint8_t* scratch) { FinishSweep(cool, scratch, kBlurBegin); }
#endif

#if FIRE_HAVE_SIMD128
// The same sweep, 16 cells at a time.
void BlurAndScrollSimd128(uint8_t* cool, uint8_t* scratch) {
    int i = kBlurBegin;
    for (; i + 16 <= kBlurEnd; i += 16) {
        const v128_t blurred = FourCellMean16(cool + i, 1, -1, kRowLength, -kRowLength);
        Store16(scratch + i, blurred);
        Store16(cool + i - kRowLength, blurred);
    }
    FinishSweep(cool, scratch, i);
}
#else
void BlurAndScrollSimd128(uint8_t* cool, uint8_t* scratch) { FinishSweep(cool, scratch, kBlurBegin); }
#endif

}  // namespace

void BlurAndScroll(Cells& cool, Cells& scratch, Path path) {
    switch (RunnablePath(path)) {
        case Path::Avx512:  // a processor with AVX-512 has AVX2; the cooling map gains nothing wider
        case Path::Avx2:
            BlurAndScrollAvx2(cool.data(), scratch.data());
            break;
        case Path::Simd128:
            BlurAndScrollSimd128(cool.data(), scratch.data());
            break;
        case Path::Portable:
            BlurPortable(cool.data(), scratch.data());
            ScrollPortable(cool.data(), scratch.data());
            break;
    }
}

}  // namespace fire::detail
