// Shared arithmetic of the per-frame passes.
#pragma once
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#define FIRE_HAVE_X86 1
#include <immintrin.h>
#define FIRE_AVX2 __attribute__((target("avx2")))
#else
#define FIRE_HAVE_X86 0
#endif

namespace fire::detail {

// sum / 4 rounded to nearest, a half going to the even neighbour: with
// q = sum div 4, a remainder of 3 rounds up, and a remainder of 2 rounds up
// exactly when q is odd. Adding 1 plus q's lowest bit before the shift does both.
constexpr uint32_t QuarterRoundedEven(uint32_t sum) {
    return (sum + 1 + ((sum >> 2) & 1)) >> 2;
}

#if FIRE_HAVE_X86
// The same on sixteen 16-bit lanes.
FIRE_AVX2 inline __m256i QuarterRoundedEven(__m256i sum) {
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i odd = _mm256_and_si256(_mm256_srli_epi16(sum, 2), one);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(sum, one), odd), 2);
}

// Sixteen bytes widened to 16-bit lanes.
FIRE_AVX2 inline __m256i LoadWide(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Sixteen 16-bit lanes (each 0..255) narrowed back to bytes.
FIRE_AVX2 inline __m128i Narrow(__m256i v) {
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Sum of the four cells at offsets a, b, c, d from p, on sixteen lanes.
FIRE_AVX2 inline __m256i FourCellSum(const uint8_t* p, int a, int b, int c, int d) {
    return _mm256_add_epi16(_mm256_add_epi16(LoadWide(p + a), LoadWide(p + b)),
                            _mm256_add_epi16(LoadWide(p + c), LoadWide(p + d)));
}
#endif

}  // namespace fire::detail
