// The fire field: two heat buffers, the cooling map, the palette, the frame
// buffer in the surface's own pixel layout, and the state of the animation loop.
// One template serves the three pixel formats; a format is data, not code.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "palette/palette.h"
#include "platform/bitmap.h"

namespace fire {

inline constexpr int32_t kSide = 100;                  // the surface is kSide x kSide pixels
inline constexpr int32_t kRowLength = 100;             // cells per row, whatever the surface
inline constexpr int32_t kCellCount = kSide * kSide;   // cells are numbered 1 .. kCellCount
inline constexpr int32_t kFirstCell = kRowLength + 1;  // 101
inline constexpr int32_t kLastCell = kCellCount - kRowLength - 1;  // 9899
inline constexpr int32_t kMaxCell = kCellCount - 1;                // 9999
// Target cells written per frame (1 .. 9799), one pixel each.
inline constexpr int32_t kStepCells = kLastCell - kFirstCell + 1;

using Flag = int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;

using Cells = std::array<uint8_t, kCellCount>;  // cell k is stored at [k - 1]

// What differs between the three windows' fields.
struct Format16 {
    static constexpr int kBitsPerPixel = 16;
    static constexpr int kStepBytes = 2;  // bytes the step packs per pixel
    using Tables = palette::Tables16;
};
struct Format24 {
    static constexpr int kBitsPerPixel = 24;
    static constexpr int kStepBytes = 3;
    using Tables = palette::Tables24;
};
struct Format32 {
    static constexpr int kBitsPerPixel = 32;
    static constexpr int kStepBytes = 4;
    using Tables = palette::Tables24;
};

template <class Format>
inline constexpr int32_t kFrameBytes = kCellCount * Format::kStepBytes;

// The pixels of every pair of heats, side by side as they go into the frame
// buffer, so that the step packs two pixels with one load and one store. It is
// derived from the palette tables: the step rebuilds it whenever the tables
// differ from the copy it was built from, so it can never show stale colours.
inline constexpr size_t kPairCount = 256 * 256;  // every pair of heats

template <class Format>
struct PixelPairs {
    using Word = std::conditional_t<Format::kStepBytes == 2, uint32_t, uint64_t>;
    // A pair's slot: within the row of its second heat, the cache line of its
    // first heat is permuted by the second heat's low bits. The pairs of a
    // burning fire crowd near the diagonal; laid out plainly, the rows of
    // that band would share a few sets of the first-level cache and evict
    // one another.
    static constexpr int kLineShift = sizeof(Word) == 4 ? 4 : 3;  // log2 of pairs per line
    static constexpr uint32_t kLineBits = (255u >> kLineShift) << kLineShift;
    static constexpr uint32_t Slot(uint32_t index) {
        return index ^ ((index >> (8 - kLineShift)) & kLineBits);
    }
    typename Format::Tables builtFrom{};
    bool built = false;
    std::vector<Word> words;  // at Slot(first heat + 256 x second heat)
    // Heats up to `lowest` all show the pixel of `lowest`, and heats from
    // `highest` up that of `highest`, so the step may clamp heats into
    // lowest..highest before it looks them up: the pairs it touches then crowd
    // into fewer cache lines (the black heats, a sixth of the picture, share one).
    uint8_t lowest = 0;
    uint8_t highest = 255;
};

// The palette tables are inherited so that they read as the field's own slots
// (field.RedTable, field.LowTable).
template <class Format>
struct FireField : Format::Tables {
    std::array<Cells, 2> HeatMap{};
    Cells CoolMap{};
    Cells CoolScratch{};
    int32_t CurrentCell = 0;
    int32_t LastCell = 0;
    int32_t FirstCell = 0;
    int32_t MaxCell = 0;
    uint8_t SourceBuffer = 0;
    uint8_t TargetBuffer = 0;
    Flag Running = kFalse;
    Flag StopRequested = kFalse;
    std::vector<uint8_t> FrameBuffer;  // byte 1 of the frame is FrameBuffer[0]
    platform::BITMAP SurfaceBitmap{};
    PixelPairs<Format> Pairs;  // a cache of the palette, kept by the step
};

using FireField16 = FireField<Format16>;
using FireField24 = FireField<Format24>;
using FireField32 = FireField<Format32>;

enum class SetUpResult {
    Ready,    // the field can run frames on this surface
    Refused,  // not a kSide x kSide surface at the field's own depth: no frame may run
};

// Resets the flags and buffer indices, records the surface, allocates a zeroed
// frame buffer and sets the cell bounds. Heat and cooling carry over. A surface
// of another size or depth is refused: the frame buffer is left empty and the
// bounds zero, so that every operation on the field is a no-op until a set-up
// succeeds.
template <class Format>
SetUpResult SetUpField(FireField<Format>& field, const platform::BITMAP& surface);

// True when the last set-up accepted the surface and nothing has since broken
// the geometry that the frame step and the heat sources rely on.
template <class Format>
bool IsReady(const FireField<Format>& field) {
    return field.FirstCell == kFirstCell && field.LastCell == kLastCell &&
           field.MaxCell == kMaxCell && field.SourceBuffer <= 1 && field.TargetBuffer <= 1 &&
           field.SourceBuffer != field.TargetBuffer &&
           field.FrameBuffer.size() == static_cast<size_t>(kFrameBytes<Format>) &&
           field.Pairs.words.size() == kPairCount;
}

// Ways of running the per-frame passes. Every path gives the same bytes.
enum class Path {
    Portable,  // plain C++, for any processor
    Avx2,      // x86-64 with AVX2
};

bool PathAvailable(Path path);
Path BestPath();  // the fastest path this processor runs, chosen once

// One frame: new heat from the source buffer into the target buffer, each
// new heat packed as a pixel into the frame buffer, then the buffers swap roles.
// Does nothing on a field that is not ready.
template <class Format>
void FrameStep(FireField<Format>& field, Path path = BestPath());

}  // namespace fire
