// The passes on AVX2: the bodies of fire/pass_bodies.h on 32 byte lanes, the
// pixels from the pair table.
#include <cstring>

#include "fire/passes.h"
#include "fire/simd.h"

#if FIRE_HAVE_X86
FIRE_TARGET_BEGIN(FIRE_SET_AVX2)
namespace fire::detail::avx2 {
namespace {

using Ops = simd::Avx2;
#include "fire/pass_bodies.h"

// PixelPairs::Slot on sixteen 16-bit lanes of pair indices at once, in the
// processor's own operations: the same formula, from the same constants.
template <class Format>
inline V Slots(V indices) {
    using Pairs = PixelPairs<Format>;
    const V line = _mm256_srli_epi16(indices, 8 - Pairs::kLineShift);
    return Ops::Xor(indices, Ops::And(line, _mm256_set1_epi16(static_cast<short>(Pairs::kLineBits))));
}

// The pixels of pair k of eight, from its slot (lane k; a lane to extract is
// a constant).
template <class Format, int k>
inline void PutPair(__m128i slots, const typename PixelPairs<Format>::Word* pairs, uint8_t* out) {
    const auto word = pairs[_mm_extract_epi16(slots, k)];
    std::memcpy(out + 2 * k * Format::kStepBytes, &word, sizeof word);
}

// The pixels of eight pairs, from their slots in the pair table (eight 16-bit
// lanes). One by one beats gathering them on the processors measured.
template <class Format>
inline void SixteenPixels(__m128i slots, const typename PixelPairs<Format>::Word* pairs, uint8_t* out) {
    PutPair<Format, 0>(slots, pairs, out);
    PutPair<Format, 1>(slots, pairs, out);
    PutPair<Format, 2>(slots, pairs, out);
    PutPair<Format, 3>(slots, pairs, out);
    PutPair<Format, 4>(slots, pairs, out);
    PutPair<Format, 5>(slots, pairs, out);
    PutPair<Format, 6>(slots, pairs, out);
    PutPair<Format, 7>(slots, pairs, out);
}

// 32 heats' pixels: each 16-bit lane of the heats, clamped into the pair
// table's range, is a pair's index, and its slot is made for all sixteen
// pairs at once.
template <class Format>
struct PairPixels {
    const typename PixelPairs<Format>::Word* words;
    V lowest, highest;
    void Put(V heat, uint8_t* out) const {
        const V slots = Slots<Format>(Ops::Min(Ops::Max(heat, lowest), highest));
        SixteenPixels<Format>(_mm256_castsi256_si128(slots), words, out);
        SixteenPixels<Format>(_mm256_extracti128_si256(slots, 1), words, out + 16 * Format::kStepBytes);
    }
};

template <class Format>
void Step(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field, uint8_t* frame) {
    const PairPixels<Format> pixels{field.Pairs.words.data(), Ops::Splat(field.Pairs.lowest),
                                    Ops::Splat(field.Pairs.highest)};
    FusedStep<Format>(src, dst, cool, pixels, frame);
}

}  // namespace
}  // namespace fire::detail::avx2
FIRE_TARGET_END

namespace fire::detail {

// The entries, compiled for any x86-64 so that the dispatch can name them;
// it calls them only where the processor has AVX2.
template <class Format>
void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
              uint8_t* frame) {
    avx2::Step<Format>(src, dst, cool, field, frame);
}
void SweepAvx2(uint8_t* cool, uint8_t* scratch) { avx2::BlurAndScroll(cool, scratch); }

template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const FireField16&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const FireField24&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const FireField32&, uint8_t*);

}  // namespace fire::detail
#endif
