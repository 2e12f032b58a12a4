#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "fire/passes.h"
#include "fire/simd.h"

// The vector rounding of each instruction set, from the passes' one body,
// with the exhaustive check beside it, compiled as the passes are.
#if FIRE_HAVE_X86
FIRE_TARGET_BEGIN(FIRE_SET_AVX2)
namespace fire::detail::avx2_check {
using Ops = fire::simd::Avx2;
#include "fire/pass_bodies.h"
#include "tests/rounding_check.h"
}  // namespace fire::detail::avx2_check
FIRE_TARGET_END
FIRE_TARGET_BEGIN(FIRE_SET_AVX512)
namespace fire::detail::avx512_check {
using Ops = fire::simd::Avx512;
#include "fire/pass_bodies.h"
#include "tests/rounding_check.h"
}  // namespace fire::detail::avx512_check
FIRE_TARGET_END
#endif
#if FIRE_HAVE_SIMD128
namespace fire::detail::simd128_check {
using Ops = fire::simd::Simd128;
#include "fire/pass_bodies.h"
#include "tests/rounding_check.h"
}  // namespace fire::detail::simd128_check
#endif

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

// The byte lanes never widen, so each set's rounding is checked on all 2^32
// inputs against the table of sums.
TEST(QuarterRoundedEven, ByteLanesMatchTheScalarRuleOnEveryInput) {
    const auto quarters = QuartersOfEverySum();
    struct Set {
        fire::Path path;
        uint32_t (*firstWrongA)(const uint8_t*);
    };
    const Set sets[] = {
#if FIRE_HAVE_X86
        {fire::Path::Avx2, fire::detail::avx2_check::FirstWrongA},
        {fire::Path::Avx512, fire::detail::avx512_check::FirstWrongA},
#endif
#if FIRE_HAVE_SIMD128
        {fire::Path::Simd128, fire::detail::simd128_check::FirstWrongA},
#endif
    };
    int checked = 0;
    for (const Set& set : sets) {
        SCOPED_TRACE(fire::PathName(set.path));
        if (!fire::PathAvailable(set.path)) continue;  // this processor has not the set
        EXPECT_EQ(set.firstWrongA(quarters.data()), 256u) << "first wrong at that a";
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no vector set in this build and processor";
}

}  // namespace
