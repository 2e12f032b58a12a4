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
// widening. The byte average rounds up: p = avg(a, b) and q = avg(c, d) drop the
// bits ea and ec, and r = avg(p, q) the bit epq, so that 4r = sum + e with
// e = ea + ec + 2 epq (0..4). The quarter rounded half to even is then
// r - floor((e + 1 + (r & 1)) / 4): one less when e is 3 or 4, and when e is 2
// exactly when r is odd.
FIRE_AVX2 inline __m256i QuarterRoundedEven(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i ea = _mm256_and_si256(_mm256_xor_si256(a, b), one);
    const __m256i ec = _mm256_and_si256(_mm256_xor_si256(c, d), one);
    const __m256i p = _mm256_avg_epu8(a, b);
    const __m256i q = _mm256_avg_epu8(c, d);
    const __m256i epq = _mm256_and_si256(_mm256_xor_si256(p, q), one);
    const __m256i r = _mm256_avg_epu8(p, q);
    const __m256i e = _mm256_add_epi8(_mm256_add_epi8(ea, ec), _mm256_add_epi8(epq, epq));
    const __m256i biased = _mm256_add_epi8(e, _mm256_add_epi8(one, _mm256_and_si256(r, one)));
    // At most 6, so a 16-bit shift and the mask give the byte's own quarter.
    const __m256i less = _mm256_and_si256(_mm256_srli_epi16(biased, 2), one);
    return _mm256_sub_epi8(r, less);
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
