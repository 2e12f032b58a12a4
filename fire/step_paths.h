// The frame step's four paths, one of which FrameStep runs (RunnablePath
// chooses). All write the same bytes: the heat of target cells 1..9799 from
// the source buffer and the cooling map, and each new heat's pixel into the
// frame buffer.
#pragma once
#include <cstdint>

#include "fire/fire_field.h"

namespace fire::detail {

// Target cell t (0-based storage) is fed by source cells t, t+99, t+101, t+200
// and cooled by the cooling cell t+100, the cell below it.
inline constexpr int kBelowLeft = kRowLength - 1;
inline constexpr int kBelowRight = kRowLength + 1;
inline constexpr int kTwoBelow = 2 * kRowLength;

// The heat pass alone, in plain C++: target cells 1..9799 into dst.
void HeatPortable(const uint8_t* src, uint8_t* dst, const uint8_t* cool);

// Plain C++: the heat pass, then the pixels two at a time.
template <class Format>
void StepPortable(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                  const PixelPairs<Format>& pairs, uint8_t* frame);

// Heat and pixels fused, 32 cells at a time; only on processors with AVX2.
template <class Format>
void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
              const PixelPairs<Format>& pairs, uint8_t* frame);

// The same, 64 cells at a time, the pixels looked up in registers from the
// palette itself (byte permutes); only on processors with AVX-512 VBMI, and
// only in x86-64 builds.
template <class Format>
void StepAvx512(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                const typename Format::Tables& palette, uint8_t* frame);

// The same as the AVX2 step, 16 cells at a time; only in builds with WebAssembly SIMD.
template <class Format>
void StepSimd128(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                 const PixelPairs<Format>& pairs, uint8_t* frame);

}  // namespace fire::detail
