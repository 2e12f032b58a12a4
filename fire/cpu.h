// What the build and the processor offer the fast paths: whether this is an
// x86-64 or a WebAssembly SIMD build, the attribute that compiles one function
// for AVX2, and the one run-time test for AVX2. Everything that picks a path,
// the frame step's and the generator's alike, asks here.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#define FIRE_HAVE_X86 1
#include <immintrin.h>
#define FIRE_AVX2 __attribute__((target("avx2")))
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

}  // namespace fire
