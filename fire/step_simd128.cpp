#include <cstring>
#include <utility>

#include "fire/kernels.h"
#include "fire/step_paths.h"

#if FIRE_HAVE_SIMD128
namespace fire::detail {
namespace {

using EightPairIndices = uint16_t __attribute__((vector_size(16)));  // eight 16-bit lanes

// The pixels of sixteen heats, as eight pairs: each 16-bit lane of the heats is
// a pair's index. The pairs' addresses are made in the vector unit, four
// lanes an operation, so that each lookup is left an extract, a load and a
// store (addresses are 32 bits wide in this build).
template <class Format>
inline void SixteenPixels(v128_t heats, const typename PixelPairs<Format>::Word* pairs, uint8_t* out) {
    static_assert(sizeof(void*) == sizeof(uint32_t));
    using Word = typename PixelPairs<Format>::Word;
    constexpr int kStep = Format::kStepBytes;
    constexpr int kWordShift = sizeof(Word) == 4 ? 2 : 3;
    const v128_t slots = reinterpret_cast<v128_t>(PixelPairs<Format>::Slot(reinterpret_cast<EightPairIndices>(heats)));
    const v128_t base = wasm_i32x4_splat(static_cast<int32_t>(reinterpret_cast<uintptr_t>(pairs)));
    const v128_t addresses[2] = {
        wasm_i32x4_add(base, wasm_i32x4_shl(wasm_u32x4_extend_low_u16x8(slots), kWordShift)),
        wasm_i32x4_add(base, wasm_i32x4_shl(wasm_u32x4_extend_high_u16x8(slots), kWordShift)),
    };
    // The lane to extract must be a constant, so the eight lookups are written
    // out by a fold over the lane numbers rather than in a loop.
    auto put = [&]<int k>(std::integral_constant<int, k>) {
        const auto address = static_cast<uint32_t>(wasm_i32x4_extract_lane(addresses[k / 4], k % 4));
        Word word;
        std::memcpy(&word, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof word);
        std::memcpy(out + 2 * k * kStep, &word, sizeof word);
    };
    [&]<int... k>(std::integer_sequence<int, k...>) {
        (put(std::integral_constant<int, k>{}), ...);
    }(std::make_integer_sequence<int, 8>{});
}

}  // namespace

// Heat and pixels together, 16 cells at a time, as the AVX2 step does 32.
template <class Format>
void StepSimd128(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const PixelPairs<Format>& pairs,
                 uint8_t* frame) {
    constexpr int kStep = Format::kStepBytes;
    const auto* words = pairs.words.data();
    const v128_t lowest = wasm_i8x16_splat(static_cast<int8_t>(pairs.lowest));
    const v128_t highest = wasm_i8x16_splat(static_cast<int8_t>(pairs.highest));
    auto sixteen = [&](int t) {
        const v128_t mean = FourCellMean16(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
        const v128_t heat = wasm_u8x16_sub_sat(mean, Load16(cool + t + kRowLength));
        Store16(dst + t, heat);
        const v128_t shown = wasm_u8x16_min(wasm_u8x16_max(heat, lowest), highest);
        SixteenPixels<Format>(shown, words, frame + t * kStep);
    };
    for (int t = 0; t + 16 <= kStepCells; t += 16) sixteen(t);
    // The last 16 again, ending on the last cell: each result depends on the
    // source buffer alone, so recomputing a few cells gives the same bytes.
    sixteen(kStepCells - 16);
}

template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format16>&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format24>&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format32>&, uint8_t*);

}  // namespace fire::detail
#else
namespace fire::detail {

// Never chosen in this build (RunnablePath says so), but present, so that the
// frame step's one dispatch needs no conditional code.
template <class Format>
void StepSimd128(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const PixelPairs<Format>& pairs,
                 uint8_t* frame) {
    StepPortable(src, dst, cool, pairs, frame);
}

template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format16>&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format24>&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format32>&, uint8_t*);

}  // namespace fire::detail
#endif
