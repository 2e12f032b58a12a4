// What the build and the processor offer the fast paths: whether this is an
// x86-64 or a WebAssembly SIMD build, the attributes that compile one function
// for AVX2 or for AVX-512 with its byte permutes (VBMI), and the run-time tests
// for them. Everything that picks a path, the frame step's and the
// generator's alike, asks here.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#define FIRE_HAVE_X86 1
#include <immintrin.h>
#define FIRE_AVX2 __attribute__((target("avx2")))
#define FIRE_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#else
#define FIRE_HAVE_X86 0
#endif

// WebAssembly's 128-bit SIMD, where the build enables it (-msimd128).
#if defined(__wasm_simd128__)
#define FIRE_HAVE_SIMD128 1
#include <wasm_simd128.h>
#else
#define FIRE_HAVE_SIMD128 0
#endif

namespace fire {

// Read once: the answer cannot change while the process runs.
inline bool ProcessorHasAvx2() {
#if FIRE_HAVE_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// AVX-512 with byte and word lanes (BW) and byte permutes across the whole
// register (VBMI): Intel since Ice Lake, AMD since Zen 4.
inline bool ProcessorHasAvx512Vbmi() {
#if FIRE_HAVE_X86
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

}  // namespace fire
