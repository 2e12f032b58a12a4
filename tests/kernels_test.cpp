/*
 * Proves that each vector form of QuarterRoundedEven agrees with the scalar one for every
 * combination of four bytes. A short table of known results pins down the scalar rule first; the
 * scalar rule then fills a lookup table of all sums, and the vector results are compared with that
 * table. The vector tests therefore show agreement only, and it is the scalar test that ties them
 * to the right rounding. Each is compiled only where its instruction set is supported, and the x86
 * ones also ask PathAvailable before running.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fire/fire_field.h"
#include "fire/kernels.h"

namespace {

// The rounding that both the frame step and the smoothing pass rely on, for
// every sum of four bytes.
std::array<uint8_t, 1024 + 32> QuartersOfEverySum() {
    // Four bytes add up to at most 1020, but a vector load needs whole lanes after its start. The
    // last 32-byte load begins at 765 + 224 = 989 and ends at 1020, as do the last loads of the
    // other widths. Entries past 1020 can wrap in the cast to a byte, and no comparison reads
    // them.
    std::array<uint8_t, 1024 + 32> quarters{};
    for (uint32_t sum = 0; sum < quarters.size(); ++sum)
        quarters[sum] = static_cast<uint8_t>(fire::detail::QuarterRoundedEven(sum));
    return quarters;
}

TEST(QuarterRoundedEven, ScalarRuleGivesTheRoundingTable) {
    // sum -> sum / 4: .25 down, .75 up, a half to the even neighbour.
    const std::array<std::array<uint32_t, 2>, 9> table = {
        {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {6, 2}, {10, 2}, {14, 4}, {1019, 255}, {1020, 255}}};
    for (const auto& [sum, quarter] : table)
        EXPECT_EQ(fire::detail::QuarterRoundedEven(sum), quarter) << "sum " << sum;
}

#if FIRE_HAVE_X86
// The byte-lane version never widens, so it is checked on all 2^32 inputs:
// 32 values of the fourth byte at a time against the table of sums.
FIRE_AVX2 bool VectorMatchesEveryInput(const uint8_t* quarters, uint32_t& badA) {
    alignas(32) uint8_t ds[256];
    for (int d = 0; d < 256; ++d) ds[d] = static_cast<uint8_t>(d);
    for (uint32_t a = 0; a < 256; ++a) {
        // The cast keeps the bit pattern, so values from 128 up still fill the lanes with the
        // intended unsigned byte.
        const __m256i va = _mm256_set1_epi8(static_cast<char>(a));
        for (uint32_t b = 0; b < 256; ++b) {
            const __m256i vb = _mm256_set1_epi8(static_cast<char>(b));
            for (uint32_t c = 0; c < 256; ++c) {
                const __m256i vc = _mm256_set1_epi8(static_cast<char>(c));
                __m256i differ = _mm256_setzero_si256();
                for (uint32_t d = 0; d < 256; d += 32) {
                    const __m256i got = fire::detail::QuarterRoundedEven(
                        va, vb, vc, fire::detail::Load32(ds + d));
                    // With a, b and c fixed, consecutive lanes hold consecutive values of d, so
                    // their expected results lie side by side in the table. The start can be any
                    // offset, so this load must not require alignment.
                    const __m256i want = fire::detail::Load32(quarters + a + b + c + d);
                    differ = _mm256_or_si256(differ, _mm256_xor_si256(got, want));
                }
                // Differences from all eight loads are gathered first, so there is one branch for
                // each a, b and c. The test is true only when no bit is set.
                if (!_mm256_testz_si256(differ, differ)) {
                    badA = a;
                    return false;
                }
            }
        }
    }
    return true;
}

TEST(QuarterRoundedEven, ByteLanesMatchTheScalarRuleOnEveryInput) {
    // This check must come before the call, since running AVX2 instructions on a processor without
    // them would end the whole test program.
    if (!fire::PathAvailable(fire::Path::Avx2)) GTEST_SKIP() << "no AVX2 on this processor";
    const auto quarters = QuartersOfEverySum();
    uint32_t badA = 0;
    EXPECT_TRUE(VectorMatchesEveryInput(quarters.data(), badA)) << "first wrong at a = " << badA;
}

// The 64-lane version (three-input logic in place of the ands and ors), on
// all 2^32 inputs: 64 values of the fourth byte at a time.
FIRE_AVX512 bool WideVectorMatchesEveryInput(const uint8_t* quarters, uint32_t& badA) {
    alignas(64) uint8_t ds[256];
    for (int d = 0; d < 256; ++d) ds[d] = static_cast<uint8_t>(d);
    for (uint32_t a = 0; a < 256; ++a) {
        const __m512i va = _mm512_set1_epi8(static_cast<char>(a));
        for (uint32_t b = 0; b < 256; ++b) {
            const __m512i vb = _mm512_set1_epi8(static_cast<char>(b));
            for (uint32_t c = 0; c < 256; ++c) {
                const __m512i vc = _mm512_set1_epi8(static_cast<char>(c));
                __mmask64 differ = 0;
                for (uint32_t d = 0; d < 256; d += 64) {
                    const __m512i got = fire::detail::QuarterRoundedEven(va, vb, vc, fire::detail::Load64(ds + d));
                    // One mask bit stands for each byte lane, so four loads cover all 256 values
                    // of d.
                    differ |= _mm512_cmpneq_epi8_mask(got, fire::detail::Load64(quarters + a + b + c + d));
                }
                if (differ) {
                    badA = a;
                    return false;
                }
            }
        }
    }
    return true;
}

TEST(QuarterRoundedEven, WideByteLanesMatchTheScalarRuleOnEveryInput) {
    if (!fire::PathAvailable(fire::Path::Avx512)) GTEST_SKIP() << "no AVX-512 VBMI on this processor";
    const auto quarters = QuartersOfEverySum();
    uint32_t badA = 0;
    EXPECT_TRUE(WideVectorMatchesEveryInput(quarters.data(), badA)) << "first wrong at a = " << badA;
}
#endif

#if FIRE_HAVE_SIMD128
// The WebAssembly version, on all 2^32 inputs too: 16 values of the fourth
// byte at a time.
TEST(QuarterRoundedEven, WasmByteLanesMatchTheScalarRuleOnEveryInput) {
    const auto quarters = QuartersOfEverySum();
    alignas(16) uint8_t ds[256];
    for (int d = 0; d < 256; ++d) ds[d] = static_cast<uint8_t>(d);
    for (uint32_t a = 0; a < 256; ++a) {
        const v128_t va = wasm_i8x16_splat(static_cast<int8_t>(a));
        // Differences pile up over every b, c and d, and are checked once for each a. A failure
        // therefore names a but not the other three bytes.
        v128_t differ = wasm_i8x16_splat(0);
        for (uint32_t b = 0; b < 256; ++b) {
            const v128_t vb = wasm_i8x16_splat(static_cast<int8_t>(b));
            for (uint32_t c = 0; c < 256; ++c) {
                const v128_t vc = wasm_i8x16_splat(static_cast<int8_t>(c));
                for (uint32_t d = 0; d < 256; d += 16) {
                    const v128_t got = fire::detail::QuarterRoundedEven(va, vb, vc, wasm_v128_load(ds + d));
                    const v128_t want = wasm_v128_load(quarters.data() + a + b + c + d);
                    differ = wasm_v128_or(differ, wasm_v128_xor(got, want));
                }
            }
        }
        ASSERT_FALSE(wasm_v128_any_true(differ)) << "first wrong at a = " << a;
    }
}
#endif

}  // namespace
