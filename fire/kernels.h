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
// widening. The byte average rounds up: u = avg(a, b) and v = avg(c, d) drop the
// low bits A of a ^ b and C of c ^ d, and w = avg(u, v) drops the low bit E of
// u ^ v, so that 4w = sum + e with e = A + C + 2E (0..4). The quarter rounded
// half to even is one less than w when e is 3 or 4, and when e is 2 and w is
// odd (W): E & (A | C | W) | (A & C & W). All of it lives in the lanes' low
// bits, so the whole bytes are combined and masked once.
FIRE_AVX2 inline __m256i QuarterRoundedEven(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i x = _mm256_xor_si256(a, b);
    const __m256i y = _mm256_xor_si256(c, d);
    const __m256i u = _mm256_avg_epu8(a, b);
    const __m256i v = _mm256_avg_epu8(c, d);
    const __m256i z = _mm256_xor_si256(u, v);
    const __m256i w = _mm256_avg_epu8(u, v);
    // E set: e is 2 to 4, one less unless A, C and W are all clear.
    const __m256i throughE = _mm256_and_si256(z, _mm256_or_si256(_mm256_or_si256(x, y), w));
    // E clear: e is A + C, one less only for 2 on an odd w.
    const __m256i throughAC = _mm256_and_si256(w, _mm256_and_si256(x, y));
    const __m256i less = _mm256_and_si256(_mm256_or_si256(throughE, throughAC), _mm256_set1_epi8(1));
    return _mm256_sub_epi8(w, less);
}

FIRE_AVX2 inline __m256i Load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// The same, held in a register: left to itself the compiler loads such a value
// again for each instruction that uses it, and the loads then compete with
// the pixel lookups for the load ports.
FIRE_AVX2 inline __m256i Load32Once(const uint8_t* p) {
    __m256i v = Load32(p);
#if defined(__GNUC__)  // GCC and Clang; elsewhere a plain load
    asm("" : "+x"(v));
#endif
    return v;
}
FIRE_AVX2 inline void Store32(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The rounded mean of the four cells at offsets a, b, c, d from p, for 32 cells.
FIRE_AVX2 inline __m256i FourCellMean(const uint8_t* p, int a, int b, int c, int d) {
    return QuarterRoundedEven(Load32Once(p + a), Load32Once(p + b), Load32Once(p + c),
                              Load32Once(p + d));
}

#endif

}  // namespace fire::detail
