// The per-frame passes: what every path shares (the cells each pass covers,
// the scalar rounding, the cooling sweep's scalar end) and each path's entry
// points, which the one dispatch in fire/paths.cpp chooses among.
//   the frame step      new heat from the source buffer and the cooling map
//                       into target cells 1..9799, each new heat's pixel into
//                       the frame buffer
//   the cooling sweep   the cooling map smoothed into its scratch copy and
//                       moved up one row
// Every path writes the same bytes. The vector paths are one body each
// (fire/pass_bodies.h) over the vector layer (fire/simd.h), compiled per
// instruction set in fire/passes_<set>.cpp; the portable path is plain C++.
#pragma once
#include <cstdint>
#include <cstring>

#include "fire/fire_field.h"

namespace fire::detail {

// Target cell t (0-based storage) is fed by source cells t, t+99, t+101, t+200
// and cooled by the cooling cell t+100, the cell below it.
inline constexpr int kBelowLeft = kRowLength - 1;
inline constexpr int kBelowRight = kRowLength + 1;
inline constexpr int kTwoBelow = 2 * kRowLength;

// In 0-based storage: the smoothing covers [kBlurBegin, kBlurEnd), the cells
// 101..9899, and the scroll moves each cell up one row.
inline constexpr int kBlurBegin = kFirstCell - 1;
inline constexpr int kBlurEnd = kLastCell;
inline constexpr int kScrollEnd = kMaxCell - kRowLength;  // cells 1..9899 are written

// sum / 4 rounded to nearest, a half going to the even neighbour: with
// q = sum div 4, a remainder of 3 rounds up, and a remainder of 2 rounds up
// exactly when q is odd. Adding 1 plus q's lowest bit before the shift does both.
constexpr uint32_t QuarterRoundedEven(uint32_t sum) {
    return (sum + 1 + ((sum >> 2) & 1)) >> 2;
}

// Cooling cell i smoothed: the rounded mean of its four neighbours, not itself.
inline uint8_t BlurredCell(const uint8_t* cool, int i) {
    const uint32_t sum = cool[i + 1] + cool[i - 1] + cool[i + kRowLength] + cool[i - kRowLength];
    return static_cast<uint8_t>(QuarterRoundedEven(sum));
}

// The end of a vector sweep: the cells from i that fill no whole vector, then
// the scroll's last row, which comes from scratch cells the smoothing never
// writes.
inline void FinishSweep(uint8_t* cool, uint8_t* scratch, int i) {
    for (; i < kBlurEnd; ++i) {
        scratch[i] = BlurredCell(cool, i);
        cool[i - kRowLength] = scratch[i];
    }
    std::memcpy(cool + kBlurEnd - kRowLength, scratch + kBlurEnd, kRowLength);
}

// The one dispatch (fire/paths.cpp): the frame step and the cooling sweep on
// the path that runs for `path`, each entry called directly. (Not through a
// function pointer: V8 ran the WebAssembly sweep a quarter slower behind one.)
// Step refreshes the field's pair table first on the paths that read it.
template <class Format>
void Step(Path path, FireField<Format>& field, const uint8_t* src, uint8_t* dst, uint8_t* frame);
void Sweep(Path path, uint8_t* cool, uint8_t* scratch);

// Each path's entries. The portable ones run anywhere; the others only where
// the build and the processor have their set (fire/paths.cpp asks).
template <class Format>
void StepPortable(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                  uint8_t* frame);
void SweepPortable(uint8_t* cool, uint8_t* scratch);
// 32 cells at a time, the pixels from the pair table (x86-64 builds).
template <class Format>
void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
              uint8_t* frame);
void SweepAvx2(uint8_t* cool, uint8_t* scratch);
// 64 cells at a time, the pixels looked up from the palette itself in
// registers by byte permutes (x86-64 builds; the sweep is AVX2's).
template <class Format>
void StepAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                uint8_t* frame);
// 16 cells at a time, the pixels from the pair table (WebAssembly SIMD builds).
template <class Format>
void StepSimd128(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                 uint8_t* frame);
void SweepSimd128(uint8_t* cool, uint8_t* scratch);

}  // namespace fire::detail
