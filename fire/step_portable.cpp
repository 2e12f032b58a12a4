#include <cstring>

#include "fire/kernels.h"
#include "fire/step_paths.h"

namespace fire::detail {

void HeatPortable(const uint8_t* __restrict src, uint8_t* __restrict dst, const uint8_t* __restrict cool) {
    for (int t = 0; t < kStepCells; ++t) {
        const uint32_t sum = src[t] + src[t + kBelowLeft] + src[t + kBelowRight] + src[t + kTwoBelow];
        const int heat = static_cast<int>(QuarterRoundedEven(sum)) - cool[t + kRowLength];
        dst[t] = static_cast<uint8_t>(heat < 0 ? 0 : heat);
    }
}

namespace {

// Two pixels per load and store. A pair's word is wider than its pixels only
// at 24 bits (six bytes in eight); the two zero bytes land on the next pair,
// which overwrites them.
template <class Format>
void PackPixels(const uint8_t* __restrict heat, const PixelPairs<Format>& pairs,
                uint8_t* __restrict frame) {
    using Word = typename PixelPairs<Format>::Word;
    constexpr int kStep = Format::kStepBytes;
    const Word* table = pairs.words.data();
    int p = 0;
    for (; p + 2 <= kStepCells; p += 2) {
        uint16_t index;  // first heat + 256 x second heat, read as one word
        std::memcpy(&index, heat + p, sizeof index);
        const Word word = table[PixelPairs<Format>::Slot(uint32_t{index})];
        std::memcpy(frame + p * kStep, &word, sizeof word);
    }
    // The odd last pixel alone: only its own bytes, for the pixel after it is
    // never written.
    const Word word = table[PixelPairs<Format>::Slot(uint32_t{heat[p]})];
    std::memcpy(frame + p * kStep, &word, kStep);
}

}  // namespace

template <class Format>
void StepPortable(const uint8_t* src, uint8_t* dst, const uint8_t* cool,
                  const PixelPairs<Format>& pairs, uint8_t* frame) {
    HeatPortable(src, dst, cool);
    PackPixels(dst, pairs, frame);
}

template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format16>&, uint8_t*);
template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format24>&, uint8_t*);
template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const PixelPairs<Format32>&, uint8_t*);

}  // namespace fire::detail
