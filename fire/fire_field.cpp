#include "fire/fire_field.h"

#include <bit>
#include <cstring>
#include <utility>

#include "fire/kernels.h"

namespace fire {

template <class Format>
SetUpResult SetUpField(FireField<Format>& field, const platform::BITMAP& surface) {
    field.Running = kFalse;
    field.StopRequested = kFalse;
    field.SourceBuffer = 0;
    field.TargetBuffer = 1;
    field.SurfaceBitmap = surface;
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
    field.Pairs.words.resize(kPairCount);  // filled by the first step
    field.LastCell = kLastCell;
    field.FirstCell = kFirstCell;
    field.MaxCell = kMaxCell;
    return SetUpResult::Ready;
}

bool PathAvailable(Path path) {
    switch (path) {
        case Path::Portable:
            return true;
        case Path::Avx2:
#if FIRE_HAVE_X86
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

Path BestPath() {
    static const Path best = PathAvailable(Path::Avx2) ? Path::Avx2 : Path::Portable;
    return best;
}

namespace {

static_assert(std::endian::native == std::endian::little,
              "pixel words are stored as little-endian bytes");

using Words = std::array<uint32_t, 256>;

// Each heat's pixel as one little-endian word: blue, green, red (and a zero
// byte), or the 5-6-5 word.
void PixelWords(const palette::Tables24& t, Words& words) {
    for (int h = 0; h < 256; ++h) {
        words[h] = t.BlueTable[h] | (uint32_t{t.GreenTable[h]} << 8) |
                   (uint32_t{t.RedTable[h]} << 16);
    }
}
void PixelWords(const palette::Tables16& t, Words& words) {
    for (int h = 0; h < 256; ++h) words[h] = t.LowTable[h] | (uint32_t{t.HighTable[h]} << 8);
}

// Rebuilds the pair table when the palette is not the one it was built from;
// in a running fire that is only the first frame after an activation.
template <class Format>
void RefreshPairs(FireField<Format>& field) {
    using Word = typename PixelPairs<Format>::Word;
    const typename Format::Tables& palette = field;
    PixelPairs<Format>& pairs = field.Pairs;
    if (pairs.built && std::memcmp(&pairs.builtFrom, &palette, sizeof palette) == 0) return;
    Words words;
    PixelWords(palette, words);
    constexpr int kSecondShift = 8 * Format::kStepBytes;
    for (int second = 0; second < 256; ++second)
        for (int first = 0; first < 256; ++first)
            pairs.words[PixelPairs<Format>::Slot(static_cast<uint32_t>(first + 256 * second))] =
                Word{words[first]} | (Word{words[second]} << kSecondShift);
    int lowest = 0;
    while (lowest < 255 && words[lowest + 1] == words[0]) ++lowest;
    int highest = 255;
    while (highest > lowest && words[highest - 1] == words[255]) --highest;
    pairs.lowest = static_cast<uint8_t>(lowest);
    pairs.highest = static_cast<uint8_t>(highest);
    pairs.builtFrom = palette;
    pairs.built = true;
}

// Target cell t (0-based storage) is fed by source cells t, t+99, t+101, t+200
// and cooled by the cooling cell t+100, the cell below it.
constexpr int kBelowLeft = kRowLength - 1;
constexpr int kBelowRight = kRowLength + 1;
constexpr int kTwoBelow = 2 * kRowLength;

void HeatPortable(const uint8_t* __restrict src, uint8_t* __restrict dst,
                  const uint8_t* __restrict cool) {
    for (int t = 0; t < kStepCells; ++t) {
        const uint32_t sum = src[t] + src[t + kBelowLeft] + src[t + kBelowRight] + src[t + kTwoBelow];
        const int heat = static_cast<int>(detail::QuarterRoundedEven(sum)) - cool[t + kRowLength];
        dst[t] = static_cast<uint8_t>(heat < 0 ? 0 : heat);
    }
}

#if FIRE_HAVE_X86
// The pixels of sixteen heats, as eight pairs: each 16-bit lane of the heats is
// a pair's index. One by one beats gathering them on the processors measured.
template <class Format>
FIRE_AVX2 inline void SixteenPixels(__m128i heats, const typename PixelPairs<Format>::Word* pairs,
                                    uint8_t* out) {
    constexpr int kStep = Format::kStepBytes;
    auto put = [&]<int k>(std::integral_constant<int, k>) FIRE_AVX2 {
        const auto word = pairs[_mm_extract_epi16(heats, k)];
        std::memcpy(out + 2 * k * kStep, &word, sizeof word);
    };
    [&]<int... k>(std::integer_sequence<int, k...>) FIRE_AVX2 {
        (put(std::integral_constant<int, k>{}), ...);
    }(std::make_integer_sequence<int, 8>{});
}

// Heat and pixels together, 32 cells at a time: the vector unit computes the
// heat while the pair lookups keep the load and store ports busy.
template <class Format>
FIRE_AVX2 void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                        const PixelPairs<Format>& pairs, uint8_t* frame) {
    constexpr int kStep = Format::kStepBytes;
    const auto* words = pairs.words.data();
    const __m256i lowest = _mm256_set1_epi8(static_cast<char>(pairs.lowest));
    const __m256i highest = _mm256_set1_epi8(static_cast<char>(pairs.highest));
    auto thirtyTwo = [&](int t) FIRE_AVX2 {
        const __m256i mean = detail::FourCellMean(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
        const __m256i heat = _mm256_subs_epu8(mean, detail::Load32(cool + t + kRowLength));
        detail::Store32(dst + t, heat);
        const __m256i shown = _mm256_min_epu8(_mm256_max_epu8(heat, lowest), highest);
        const __m256i slots = _mm256_xor_si256(
            shown, _mm256_and_si256(_mm256_srli_epi16(shown, 8 - PixelPairs<Format>::kLineShift),
                                    _mm256_set1_epi16(PixelPairs<Format>::kLineBits)));
        SixteenPixels<Format>(_mm256_castsi256_si128(slots), words, frame + t * kStep);
        SixteenPixels<Format>(_mm256_extracti128_si256(slots, 1), words, frame + (t + 16) * kStep);
    };
    for (int t = 0; t + 32 <= kStepCells; t += 32) thirtyTwo(t);
    // The last 32 again, ending on the last cell: each result depends on the
    // source buffer alone, so recomputing a few cells gives the same bytes.
    thirtyTwo(kStepCells - 32);
}
#endif

// Two pixels per load and store. A pair's word is wider than its pixels only
// at 24 bits (six bytes in eight); the two zero bytes land on the next pair,
// which overwrites them.
template <class Format>
void PackPixels(const uint8_t* __restrict heat, const PixelPairs<Format>& pairs,
                uint8_t* __restrict frame) {
    using Word = typename PixelPairs<Format>::Word;
    constexpr int kStep = Format::kStepBytes;
    const Word* table = pairs.words.data();
    int p = 0;
    for (; p + 2 <= kStepCells; p += 2) {
        uint16_t index;  // first heat + 256 x second heat, read as one word
        std::memcpy(&index, heat + p, sizeof index);
        const Word word = table[PixelPairs<Format>::Slot(index)];
        std::memcpy(frame + p * kStep, &word, sizeof word);
    }
    // The odd last pixel alone: only its own bytes, for the pixel after it is
    // never written.
    const Word word = table[PixelPairs<Format>::Slot(heat[p])];
    std::memcpy(frame + p * kStep, &word, kStep);
}

}  // namespace

template <class Format>
void FrameStep(FireField<Format>& field, Path path) {
    if (!IsReady(field)) return;
    RefreshPairs(field);
    const uint8_t* src = field.HeatMap[field.SourceBuffer].data();
    uint8_t* dst = field.HeatMap[field.TargetBuffer].data();
#if FIRE_HAVE_X86
    if (path == Path::Avx2 && PathAvailable(Path::Avx2)) {
        StepAvx2<Format>(src, dst, field.CoolMap.data(), field.Pairs, field.FrameBuffer.data());
    } else
#endif
    {
        (void)path;
        HeatPortable(src, dst, field.CoolMap.data());
        PackPixels(dst, field.Pairs, field.FrameBuffer.data());
    }
    field.CurrentCell = field.LastCell + 1;
    const uint8_t source = field.SourceBuffer;
    field.SourceBuffer = field.TargetBuffer;
    field.TargetBuffer = source;
}

template SetUpResult SetUpField(FireField16&, const platform::BITMAP&);
template SetUpResult SetUpField(FireField24&, const platform::BITMAP&);
template SetUpResult SetUpField(FireField32&, const platform::BITMAP&);
template void FrameStep(FireField16&, Path);
template void FrameStep(FireField24&, Path);
template void FrameStep(FireField32&, Path);

}  // namespace fire
