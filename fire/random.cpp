#include "fire/random.h"

#include "fire/cpu.h"

namespace fire {

void Generator::Reseed(float seed) {
    // Fold the seed's bits into the state and stir: equal seeds in a row still
    // move the state on, so no draw sequence is ever replayed by a reseed.
    // The builtin, as not every standard library at hand has std::bit_cast.
    const uint64_t bits = __builtin_bit_cast(uint32_t, seed);
    state_ = Mix(state_ ^ (bits * 0xd6e8feb86659fd93ULL));
}

#if FIRE_HAVE_X86
namespace {

// a x s + c on four 64-bit lanes, from 32 x 32-bit products: the high half of
// a x s needs only the low halves of the two cross products.
FIRE_AVX2 inline __m256i LcgStep(__m256i s, __m256i aLow, __m256i aHigh,
                                                        __m256i c) {
    const __m256i low = _mm256_mul_epu32(s, aLow);
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(s, aHigh),
                                           _mm256_mul_epu32(_mm256_srli_epi64(s, 32), aLow));
    return _mm256_add_epi64(_mm256_add_epi64(low, _mm256_slli_epi64(cross, 32)), c);
}

// Eight draws: `even` holds the states of draws 0, 2, 4, 6 and `odd` those of
// 1, 3, 5, 7; each state's top 24 bits go out in draw order.
FIRE_AVX2 inline void PutEight(uint32_t* out, __m256i even, __m256i odd) {
    const __m256i words = _mm256_blend_epi32(_mm256_srli_epi64(even, 40), _mm256_srli_epi64(odd, 8), 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), words);
}

}  // namespace

bool Generator::FillVector(uint32_t* out, int n) {
    // The states of the first 16 draws, in the order the lanes take them:
    // draws 0, 2, 4, 6 | 1, 3, 5, 7 | 8, 10, 12, 14 | 9, 11, 13, 15.
    alignas(32) uint64_t first[16];
    for (int k = 0; k < 16; ++k) {
        const int lane = (k / 8) * 8 + (k % 2) * 4 + (k % 8) / 2;
        first[lane] = state_ * kJump[static_cast<size_t>(k)].multiplier + kJump[static_cast<size_t>(k)].increment;
    }
    state_ = FillAvx2(first, out, n);
    return true;
}

FIRE_AVX2 uint64_t Generator::FillAvx2(const uint64_t* first, uint32_t* out,
                                                              int n) {
    const auto* lanes = reinterpret_cast<const __m256i*>(first);
    // Two blocks of eight in flight, each lane 16 steps ahead per round.
    __m256i even0 = _mm256_load_si256(lanes), odd0 = _mm256_load_si256(lanes + 1);
    __m256i even1 = _mm256_load_si256(lanes + 2), odd1 = _mm256_load_si256(lanes + 3);
    const Step& jump = kJump[15];
    const __m256i aLow = _mm256_set1_epi64x(static_cast<long long>(jump.multiplier));
    const __m256i aHigh = _mm256_set1_epi64x(static_cast<long long>(jump.multiplier >> 32));
    const __m256i c = _mm256_set1_epi64x(static_cast<long long>(jump.increment));
    __m256i last = odd0;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        PutEight(out + i, even0, odd0);
        PutEight(out + i + 8, even1, odd1);
        last = odd1;
        even0 = LcgStep(even0, aLow, aHigh, c);
        odd0 = LcgStep(odd0, aLow, aHigh, c);
        even1 = LcgStep(even1, aLow, aHigh, c);
        odd1 = LcgStep(odd1, aLow, aHigh, c);
    }
    if (i < n) {  // one block of eight left
        PutEight(out + i, even0, odd0);
        last = odd0;
    }
    return static_cast<uint64_t>(_mm256_extract_epi64(last, 3));
}
#else
bool Generator::FillVector(uint32_t*, int) { return false; }
#endif

}  // namespace fire
