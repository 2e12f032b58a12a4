// The passes on WebAssembly's SIMD: the bodies of fire/pass_bodies.h on 16
// byte lanes, the pixels from the pair table. The whole build has the set, so
// no target region.
#include <cstring>
#include <utility>

#include "fire/passes.h"
#include "fire/simd.h"

#if FIRE_HAVE_SIMD128
namespace fire::detail::simd128 {
namespace {

using Ops = simd::Simd128;
#include "fire/pass_bodies.h"

using EightPairIndices = uint16_t __attribute__((vector_size(16)));  // eight 16-bit lanes

// The pixel pair at an address made in the vector unit.
template <class Format, int k>
inline void PutPair(const v128_t* addresses, uint8_t* out) {
    using Word = typename PixelPairs<Format>::Word;
    const auto address = static_cast<uint32_t>(wasm_i32x4_extract_lane(addresses[k / 4], k % 4));
    Word word;
    std::memcpy(&word, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), sizeof word);
    std::memcpy(out + 2 * k * Format::kStepBytes, &word, sizeof word);
}

// 16 heats' pixels, as eight pairs: each 16-bit lane of the heats, clamped
// into the pair table's range, is a pair's index. The pairs' addresses are
// made in the vector unit, four lanes an operation, so that each lookup is
// left an extract, a load and a store (addresses are 32 bits wide here).
template <class Format>
struct PairPixels {
    const typename PixelPairs<Format>::Word* words;
    V lowest, highest;
    void Put(V heat, uint8_t* out) const {
        static_assert(sizeof(void*) == sizeof(uint32_t));
        constexpr int kWordShift = sizeof(typename PixelPairs<Format>::Word) == 4 ? 2 : 3;
        const V shown = Ops::Min(Ops::Max(heat, lowest), highest);
        const V slots =
            reinterpret_cast<V>(PixelPairs<Format>::Slot(reinterpret_cast<EightPairIndices>(shown)));
        const V base = wasm_i32x4_splat(static_cast<int32_t>(reinterpret_cast<uintptr_t>(words)));
        const V addresses[2] = {
            wasm_i32x4_add(base, wasm_i32x4_shl(wasm_u32x4_extend_low_u16x8(slots), kWordShift)),
            wasm_i32x4_add(base, wasm_i32x4_shl(wasm_u32x4_extend_high_u16x8(slots), kWordShift)),
        };
        PutPair<Format, 0>(addresses, out);
        PutPair<Format, 1>(addresses, out);
        PutPair<Format, 2>(addresses, out);
        PutPair<Format, 3>(addresses, out);
        PutPair<Format, 4>(addresses, out);
        PutPair<Format, 5>(addresses, out);
        PutPair<Format, 6>(addresses, out);
        PutPair<Format, 7>(addresses, out);
    }
};

}  // namespace
}  // namespace fire::detail::simd128

namespace fire::detail {

template <class Format>
void StepSimd128(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                 uint8_t* frame) {
    using Ops = simd::Simd128;
    const simd128::PairPixels<Format> pixels{field.Pairs.words.data(), Ops::Splat(field.Pairs.lowest),
                                             Ops::Splat(field.Pairs.highest)};
    simd128::FusedStep<Format>(src, dst, cool, pixels, frame);
}
void SweepSimd128(uint8_t* cool, uint8_t* scratch) { simd128::BlurAndScroll(cool, scratch); }

template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const FireField16&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const FireField24&, uint8_t*);
template void StepSimd128(const uint8_t*, uint8_t*, const uint8_t*, const FireField32&, uint8_t*);

}  // namespace fire::detail
#endif
