#include "fire/fire_field.h"

#include <cstring>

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

using Words = std::array<uint32_t, 256>;

// Each heat's pixel as one little-endian word, so that a pixel costs one load
// and one store: blue, green, red (and a zero byte), or the 5-6-5 word.
void PixelWords(const palette::Tables24& t, Words& words) {
    for (int h = 0; h < 256; ++h) {
        words[h] = t.BlueTable[h] | (uint32_t{t.GreenTable[h]} << 8) |
                   (uint32_t{t.RedTable[h]} << 16);
    }
}
void PixelWords(const palette::Tables16& t, Words& words) {
    for (int h = 0; h < 256; ++h) words[h] = t.LowTable[h] | (uint32_t{t.HighTable[h]} << 8);
}

// Target cell t (0-based storage) is fed by source cells t, t+99, t+101, t+200
// and cooled by the cooling cell t+100, the cell below it.
constexpr int kBelowLeft = kRowLength - 1;
constexpr int kBelowRight = kRowLength + 1;
constexpr int kTwoBelow = 2 * kRowLength;

template <class Format>
void StepPortable(const uint8_t* __restrict src, uint8_t* __restrict dst,
                  const uint8_t* __restrict cool, const Words& words,
                  uint8_t* __restrict frame) {
    for (int t = 0; t < kStepCells; ++t) {
        const uint32_t sum = src[t] + src[t + kBelowLeft] + src[t + kBelowRight] + src[t + kTwoBelow];
        const int heat = static_cast<int>(detail::QuarterRoundedEven(sum)) - cool[t + kRowLength];
        dst[t] = static_cast<uint8_t>(heat < 0 ? 0 : heat);
    }
    // A 24-bit pixel is stored as four bytes; the fourth is zero and the next
    // pixel overwrites it. The last one lands in the never-written tail, which
    // is zero anyway.
    constexpr int kStore = Format::kStepBytes == 2 ? 2 : 4;
    for (int p = 0; p < kStepCells; ++p) {
        const uint32_t word = words[dst[p]];
        std::memcpy(frame + p * Format::kStepBytes, &word, kStore);
    }
}

#if FIRE_HAVE_X86
template <class Format>
FIRE_AVX2 inline void StorePixels(uint8_t* out, __m256i w0, __m256i w1) {
    if constexpr (Format::kStepBytes == 4) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), w0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), w1);
    } else if constexpr (Format::kStepBytes == 2) {
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(w0, w1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    } else {
        // Drop each word's zero top byte: 12 bytes per lane, then close the gap
        // between the lanes. The 8 zero bytes past the 24 are overwritten by
        // the next store, or fall into the zero tail of the frame.
        const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                                 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
        const __m256i a = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(w0, squeeze), join);
        const __m256i b = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(w1, squeeze), join);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), b);
    }
}

template <class Format>
FIRE_AVX2 void StepAvx2(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const Words& words,
                        uint8_t* frame) {
    const int* table = reinterpret_cast<const int*>(words.data());
    auto sixteen = [&](int t) FIRE_AVX2 {
        const __m256i sum = detail::FourCellSum(src + t, 0, kBelowLeft, kBelowRight, kTwoBelow);
        const __m256i heat = _mm256_subs_epu16(detail::QuarterRoundedEven(sum),
                                               detail::LoadWide(cool + t + kRowLength));
        const __m128i bytes = detail::Narrow(heat);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + t), bytes);
        const __m256i w0 = _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(bytes), 4);
        const __m256i w1 =
            _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), 4);
        StorePixels<Format>(frame + t * Format::kStepBytes, w0, w1);
    };
    int t = 0;
    for (; t + 16 <= kStepCells; t += 16) sixteen(t);
    // The last sixteen again, ending on the last cell: each result depends on
    // the source buffer alone, so recomputing a few cells gives the same bytes.
    sixteen(kStepCells - 16);
}
#endif

}  // namespace

template <class Format>
void FrameStep(FireField<Format>& field, Path path) {
    if (!IsReady(field)) return;
    Words words;
    PixelWords(field, words);
    const uint8_t* src = field.HeatMap[field.SourceBuffer].data();
    uint8_t* dst = field.HeatMap[field.TargetBuffer].data();
#if FIRE_HAVE_X86
    if (path == Path::Avx2 && PathAvailable(Path::Avx2)) {
        StepAvx2<Format>(src, dst, field.CoolMap.data(), words, field.FrameBuffer.data());
    } else
#endif
    {
        (void)path;
        StepPortable<Format>(src, dst, field.CoolMap.data(), words, field.FrameBuffer.data());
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
