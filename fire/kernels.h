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
// The mean of four bytes rounded half to even, on 32 byte lanes and without
// widening. Halving twice with the dropped bits kept: with floor means
// u = (a+b) div 2, v = (c+d) div 2, z = (u+v) div 2 and the bits they drop
// eu, ev, ez, the sum is 4z + 2ez + eu + ev, so the quarter is z plus one when
// that remainder is 3 or 4, plus z's lowest bit when it is exactly 2.
FIRE_AVX2 inline __m256i QuarterRoundedEven(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i eu = _mm256_and_si256(_mm256_xor_si256(a, b), one);
    const __m256i ev = _mm256_and_si256(_mm256_xor_si256(c, d), one);
    const __m256i u = _mm256_sub_epi8(_mm256_avg_epu8(a, b), eu);
    const __m256i v = _mm256_sub_epi8(_mm256_avg_epu8(c, d), ev);
    const __m256i ez = _mm256_and_si256(_mm256_xor_si256(u, v), one);
    const __m256i z = _mm256_sub_epi8(_mm256_avg_epu8(u, v), ez);
    const __m256i roundsUp = _mm256_and_si256(ez, _mm256_or_si256(eu, ev));  // remainder 3 or 4
    const __m256i exactlyHalf =                                                  // remainder 2
        _mm256_andnot_si256(_mm256_xor_si256(eu, ev), _mm256_xor_si256(ez, _mm256_and_si256(eu, ev)));
    const __m256i toEven = _mm256_and_si256(z, exactlyHalf);
    return _mm256_add_epi8(z, _mm256_or_si256(roundsUp, toEven));
}

FIRE_AVX2 inline __m256i Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
FIRE_AVX2 inline void Store32(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The rounded mean of the four cells at offsets a, b, c, d from p, for 32 cells.
FIRE_AVX2 inline __m256i FourCellMean(const uint8_t* p, int a, int b, int c, int d) {
    return QuarterRoundedEven(Load32(p + a), Load32(p + b), Load32(p + c), Load32(p + d));
}

#endif

}  // namespace fire::detail
