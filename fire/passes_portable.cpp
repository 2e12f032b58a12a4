// The passes in plain C++, for any processor: the heat pass, then the pixels
// two at a time; the cooling map smoothed, then moved up.
#include <cstring>

#include "fire/passes.h"

namespace fire::detail {
namespace {

void HeatPortable(const uint8_t* __restrict src, uint8_t* __restrict dst, const uint8_t* __restrict cool) {
    for (int t = 0; t < kStepCells; ++t) {
        const uint32_t sum = src[t] + src[t + kBelowLeft] + src[t + kBelowRight] + src[t + kTwoBelow];
        const int heat = static_cast<int>(QuarterRoundedEven(sum)) - cool[t + kRowLength];
        dst[t] = static_cast<uint8_t>(heat < 0 ? 0 : heat);
    }
}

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

void BlurPortable(const uint8_t* __restrict cool, uint8_t* __restrict scratch) {
    for (int i = kBlurBegin; i < kBlurEnd; ++i) scratch[i] = BlurredCell(cool, i);
}

void ScrollPortable(uint8_t* __restrict cool, const uint8_t* __restrict scratch) {
    for (int i = 0; i < kScrollEnd; ++i) cool[i] = scratch[i + kRowLength];
}

}  // namespace

template <class Format>
void StepPortable(const uint8_t* src, uint8_t* dst, const uint8_t* cool, const FireField<Format>& field,
                  uint8_t* frame) {
    HeatPortable(src, dst, cool);
    PackPixels(dst, field.Pairs, frame);
}

void SweepPortable(uint8_t* cool, uint8_t* scratch) {
    BlurPortable(cool, scratch);
    ScrollPortable(cool, scratch);
}

template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const FireField16&, uint8_t*);
template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const FireField24&, uint8_t*);
template void StepPortable(const uint8_t*, uint8_t*, const uint8_t*, const FireField32&, uint8_t*);

}  // namespace fire::detail
