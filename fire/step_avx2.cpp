#include <cstring>
#include <utility>

#include "fire/kernels.h"
#include "fire/step_paths.h"

#if FIRE_HAVE_X86
namespace fire::detail {
namespace {

// PixelPairs::Slot on sixteen 16-bit lanes of pair indices at once, in the
// processor's own operations: the shared definition would take and return a
// 32-byte vector in a function compiled without AVX. The same formula, from
// the same constants.
template <class Format>
FIRE_AVX2 inline __m256i Slots(__m256i indices) {
    using Pairs = PixelPairs<Format>;
    const __m256i line = _mm256_srli_epi16(indices, 8 - Pairs::kLineShift);
    return _mm256_xor_si256(indices, _mm256_and_si256(line, _mm256_set1_epi16(static_cast<short>(Pairs::kLineBits))));
}

// The pixels of eight pairs, from their slots in the pair table (eight 16-bit
// lanes). One by one beats gathering them on the processors measured.
template <class Format>
FIRE_AVX2 inline void SixteenPixels(__m128i slots, const typename PixelPairs<Format>::Word* pairs, uint8_t* out) {
    constexpr int kStep = Format::kStepBytes;
    // The lane to extract must be a constant, so the eight lookups are written
    // out by a fold over the lane numbers rather than in a loop.
    auto put = [&]<int k>(std::integral_constant<int, k>) FIRE_AVX2 {
        const auto word = pairs[_mm_extract_epi16(slots, k)];
        std::memcpy(out + 2 * k * kStep, &word, sizeof word);
    };
    [&]<int... k>(std::integer_sequence<int, k...>) FIRE_AVX2 {
        (put(std::integral_constant<int, k>{}), ...);
    }(std::make_integer_sequence<int, 8>{});
}

// Heat and pixels together, 32 cells at a time: the vector unit computes the
// heat while the pair lookups keep the load and store ports busy.
template <class Format>
FIRE_AVX2 void Step(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                        const PixelPairs<Format>& pairs, uint8_t* frame) {
    constexpr int kStep = Format::kStepBytes;
    const auto* words = pairs.words.data();
    const __m256i lowest = _mm256_set1_epi8(static_cast<char>(pairs.lowest));
    const __m256i highest = _mm256_set1_epi8(static_cast<char>(pairs.highest));
    auto thirtyTwo = [&](int t) FIRE_AVX2 {
        const __m256i mean = FourCellMean(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
        const __m256i heat = _mm256_subs_epu8(mean, Load32(cool + t + kRowLength));
        Store32(dst + t, heat);
        const __m256i shown = _mm256_min_epu8(_mm256_max_epu8(heat, lowest), highest);
        // Each 16-bit lane of the heats is a pair's index; its slot, for all
        // sixteen pairs at once.
        const __m256i slots = Slots<Format>(shown);
        SixteenPixels<Format>(_mm256_castsi256_si128(slots), words, frame + t * kStep);
        SixteenPixels<Format>(_mm256_extracti128_si256(slots, 1), words, frame + (t + 16) * kStep);
    };
    for (int t = 0; t + 32 <= kStepCells; t += 32) thirtyTwo(t);
    // The last 32 again, ending on the last cell: each result depends on the
    // source buffer alone, so recomputing a few cells gives the same bytes.
    thirtyTwo(kStepCells - 32);
}

}  // namespace

// An entry without the AVX2 attribute, so that it can be declared for callers
// compiled for any x86-64; the caller checks that the processor has AVX2.
template <class Format>
void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const PixelPairs<Format>& pairs,
              uint8_t* frame) {
    Step<Format>(src, dst, cool, pairs, frame);
}

template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format16>&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format24>&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format32>&, uint8_t*);

}  // namespace fire::detail
#else
namespace fire::detail {

// Never chosen in this build (RunnablePath says so), but present, so that the
// frame step's one dispatch needs no conditional code.
template <class Format>
void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const PixelPairs<Format>& pairs,
              uint8_t* frame) {
    StepPortable(src, dst, cool, pairs, frame);
}

template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format16>&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format24>&, uint8_t*);
template void StepAvx2(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format32>&, uint8_t*);

}  // namespace fire::detail
#endif
