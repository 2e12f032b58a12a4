// The fast path's cache of the palette: the pixels of every pair of heats, side
// by side as they go into the frame buffer, so that the step packs two pixels
// with one load and one store. The frame step refreshes it from the palette
// tables before every frame (see Refresh), so a palette change always shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "fire/pixel_format.h"

namespace fire {

inline constexpr size_t kPairCount = 256 * 256;  // every pair of heats

template <class Format>
struct PixelPairs {
    using Word = std::conditional_t<Format::kStepBytes == 2, uint32_t, uint64_t>;

    // A pair's slot: within the row of its second heat, the cache line of its
    // first heat is permuted by the second heat's low bits. The pairs of a
    // burning fire crowd near the diagonal; laid out plainly, the rows of
    // that band would share a few sets of the first-level cache and evict
    // one another. Index is a pair index (first heat + 256 x second heat) or a
    // vector of 16-bit pair indices, so the scalar and the vector paths share
    // this one definition (the AVX2 step writes it in its own operations,
    // from these constants).
    static constexpr int kLineShift = sizeof(Word) == 4 ? 4 : 3;  // log2 of pairs per line
    static constexpr uint16_t kLineBits = (255u >> kLineShift) << kLineShift;
    template <class Index>
    static constexpr Index Slot(Index index) {
        return index ^ ((index >> (8 - kLineShift)) & kLineBits);
    }

    // Allocates the table; the first Refresh fills it.
    void Allocate() { words.resize(kPairCount); }
    bool Allocated() const { return words.size() == kPairCount; }
    // Rebuilds the table when the palette is not the one it was built from; in
    // a running fire that is only the first frame after an activation.
    void Refresh(const typename Format::Tables& palette);

    std::vector<Word> words;  // at Slot(first heat + 256 x second heat)
    // Heats up to `lowest` all show the pixel of `lowest`, and heats from
    // `highest` up that of `highest`, so the step may clamp heats into
    // lowest..highest before it looks them up: the pairs it touches then crowd
    // into fewer cache lines (the black heats, a sixth of the picture, share one).
    uint8_t lowest = 0;
    uint8_t highest = 255;

private:
    typename Format::Tables builtFrom_{};
    bool built_ = false;
};

}  // namespace fire
