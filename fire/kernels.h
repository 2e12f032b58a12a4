// Shared arithmetic of the per-frame passes.
#pragma once
#include <cstdint>

#include "fire/cpu.h"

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

// The same rounding on 64 byte lanes (see the 32-lane version for the reasoning).
FIRE_AVX512 inline __m512i QuarterRoundedEven(__m512i a, __m512i b, __m512i c, __m512i d) {
    const __m512i x = _mm512_xor_si512(a, b);
    const __m512i y = _mm512_xor_si512(c, d);
    const __m512i u = _mm512_avg_epu8(a, b);
    const __m512i v = _mm512_avg_epu8(c, d);
    const __m512i z = _mm512_xor_si512(u, v);
    const __m512i w = _mm512_avg_epu8(u, v);
    // (z & (x | y | w)) | (w & x & y), in one three-input logic instruction
    // each, then its low bit.
    const __m512i throughE = _mm512_ternarylogic_epi32(z, _mm512_or_si512(x, y), w, 0xE0);  // z & (xy | w)
    const __m512i throughAC = _mm512_ternarylogic_epi32(w, x, y, 0x80);                   // w & x & y
    const __m512i less = _mm512_ternarylogic_epi32(throughE, throughAC, _mm512_set1_epi8(1), 0xA8);  // (e | a) & 1
    return _mm512_sub_epi8(w, less);
}

FIRE_AVX512 inline __m512i Load64(const uint8_t* p) { return _mm512_loadu_si512(p); }
FIRE_AVX512 inline void Store64(uint8_t* p, __m512i v) { _mm512_storeu_si512(p, v); }

// The rounded mean of the four cells at offsets a, b, c, d from p, for 64 cells.
FIRE_AVX512 inline __m512i FourCellMean64(const uint8_t* p, int a, int b, int c, int d) {
    return QuarterRoundedEven(Load64(p + a), Load64(p + b), Load64(p + c), Load64(p + d));
}

#endif

#if FIRE_HAVE_SIMD128
// The same rounding on 16 byte lanes (see the AVX2 version for the reasoning).
inline v128_t QuarterRoundedEven(v128_t a, v128_t b, v128_t c, v128_t d) {
    const v128_t x = wasm_v128_xor(a, b);
    const v128_t y = wasm_v128_xor(c, d);
    const v128_t u = wasm_u8x16_avgr(a, b);
    const v128_t v = wasm_u8x16_avgr(c, d);
    const v128_t z = wasm_v128_xor(u, v);
    const v128_t w = wasm_u8x16_avgr(u, v);
    const v128_t throughE = wasm_v128_and(z, wasm_v128_or(wasm_v128_or(x, y), w));
    const v128_t throughAC = wasm_v128_and(w, wasm_v128_and(x, y));
    const v128_t less = wasm_v128_and(wasm_v128_or(throughE, throughAC), wasm_i8x16_splat(1));
    return wasm_i8x16_sub(w, less);
}

inline v128_t Load16(const uint8_t* p) { return wasm_v128_load(p); }
inline void Store16(uint8_t* p, v128_t v) { wasm_v128_store(p, v); }

// The rounded mean of the four cells at offsets a, b, c, d from p, for 16 cells.
inline v128_t FourCellMean16(const uint8_t* p, int a, int b, int c, int d) {
    return QuarterRoundedEven(Load16(p + a), Load16(p + b), Load16(p + c), Load16(p + d));
}
#endif

}  // namespace fire::detail
