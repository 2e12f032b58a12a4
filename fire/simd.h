// The vector layer under the passes: for each instruction set, its vector of
// byte lanes and the operations the passes use on them, and the target region
// its code is compiled in. The passes are written once over these
// (fire/pass_bodies.h) and compiled once per set (fire/passes_<set>.cpp).
//
// A set's code lives between FIRE_TARGET_BEGIN(set) and FIRE_TARGET_END, so
// that every function defined there is compiled for the set and nothing
// outside is; its entry points are defined after the region, compiled for the
// baseline, and are called only where the processor has the set (fire/paths.h).
#pragma once
#include <cstdint>

#include "fire/cpu.h"

#define FIRE_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define FIRE_TARGET_BEGIN(set) FIRE_PRAGMA(clang attribute push(__attribute__((target(set))), apply_to = function))
#define FIRE_TARGET_END FIRE_PRAGMA(clang attribute pop)
#else
#define FIRE_TARGET_BEGIN(set) FIRE_PRAGMA(GCC push_options) FIRE_PRAGMA(GCC target(set))
#define FIRE_TARGET_END FIRE_PRAGMA(GCC pop_options)
#endif
#define FIRE_SET_AVX2 "avx2"
#define FIRE_SET_AVX512 "avx2,avx512f,avx512bw,avx512vbmi"

#if FIRE_HAVE_X86
FIRE_TARGET_BEGIN(FIRE_SET_AVX2)
namespace fire::simd {

// 32 byte lanes.
struct Avx2 {
    using V = __m256i;
    static constexpr int kLanes = 32;
    static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    // A load held in a register: left to itself the compiler loads such a
    // value again for each instruction that uses it, and those loads then
    // compete with the pixel lookups for the load ports.
    static V LoadHeld(const uint8_t* p) {
        V v = Load(p);
#if defined(__GNUC__)  // GCC and Clang; elsewhere a plain load
        asm("" : "+x"(v));
#endif
        return v;
    }
    static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V Splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AverageUp(V a, V b) { return _mm256_avg_epu8(a, b); }  // (a + b + 1) / 2
    static V Sub(V a, V b) { return _mm256_sub_epi8(a, b); }        // wrapping
    static V SubSaturated(V a, V b) { return _mm256_subs_epu8(a, b); }
    static V Min(V a, V b) { return _mm256_min_epu8(a, b); }
    static V Max(V a, V b) { return _mm256_max_epu8(a, b); }
    static bool AllZero(V v) { return _mm256_testz_si256(v, v) != 0; }
};

}  // namespace fire::simd
FIRE_TARGET_END

FIRE_TARGET_BEGIN(FIRE_SET_AVX512)
namespace fire::simd {

// 64 byte lanes.
struct Avx512 {
    using V = __m512i;
    static constexpr int kLanes = 64;
    static V Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static V LoadHeld(const uint8_t* p) { return Load(p); }  // the lookups are in registers: no ports to share
    static void Store(uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V Splat(uint8_t b) { return _mm512_set1_epi8(static_cast<char>(b)); }
    static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    static V And(V a, V b) { return _mm512_and_si512(a, b); }
    static V Or(V a, V b) { return _mm512_or_si512(a, b); }
    static V AverageUp(V a, V b) { return _mm512_avg_epu8(a, b); }
    static V Sub(V a, V b) { return _mm512_sub_epi8(a, b); }
    static V SubSaturated(V a, V b) { return _mm512_subs_epu8(a, b); }
    static V Min(V a, V b) { return _mm512_min_epu8(a, b); }
    static V Max(V a, V b) { return _mm512_max_epu8(a, b); }
    static bool AllZero(V v) { return _mm512_test_epi8_mask(v, v) == 0; }
};

}  // namespace fire::simd
FIRE_TARGET_END
#endif

#if FIRE_HAVE_SIMD128
namespace fire::simd {

// WebAssembly's 16 byte lanes; the whole build has them, so no region.
struct Simd128 {
    using V = v128_t;
    static constexpr int kLanes = 16;
    static V Load(const uint8_t* p) { return wasm_v128_load(p); }
    static V LoadHeld(const uint8_t* p) { return Load(p); }
    static void Store(uint8_t* p, V v) { wasm_v128_store(p, v); }
    static V Splat(uint8_t b) { return wasm_i8x16_splat(static_cast<int8_t>(b)); }
    static V Xor(V a, V b) { return wasm_v128_xor(a, b); }
    static V And(V a, V b) { return wasm_v128_and(a, b); }
    static V Or(V a, V b) { return wasm_v128_or(a, b); }
    static V AverageUp(V a, V b) { return wasm_u8x16_avgr(a, b); }
    static V Sub(V a, V b) { return wasm_i8x16_sub(a, b); }
    static V SubSaturated(V a, V b) { return wasm_u8x16_sub_sat(a, b); }
    static V Min(V a, V b) { return wasm_u8x16_min(a, b); }
    static V Max(V a, V b) { return wasm_u8x16_max(a, b); }
    static bool AllZero(V v) { return !wasm_v128_any_true(v); }
};

}  // namespace fire::simd
#endif
