// The fire field: two heat buffers, the cooling map, the palette, the frame
// buffer in the surface's own pixel layout, and the state of the animation loop.
// One template serves the three pixel formats; a format is data, not code.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fire/pair_table.h"
#include "fire/paths.h"
#include "fire/pixel_format.h"
#include "fire/surface.h"
#include "palette/palette.h"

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

template <class Format>
inline constexpr int32_t kFrameBytes = kCellCount * Format::kStepBytes;

// The part of the field that no pixel format touches: the heat and the
// cooling, the cell bounds, the buffer indices and the loop's flags. The heat
// sources work on this alone.
struct FireCells {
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
};

// The palette tables are inherited so that they read as the field's own slots
// (field.RedTable, field.LowTable).
template <class Format>
struct FireField : FireCells, Format::Tables {
    std::vector<uint8_t> FrameBuffer;  // byte 1 of the frame is FrameBuffer[0]
    BITMAP SurfaceBitmap{};
    PixelPairs<Format> Pairs;  // the frame step's cache of the palette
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
SetUpResult SetUpField(FireField<Format>& field, const BITMAP& surface);

// True when the cell bounds and buffer indices are those that the passes over
// the cells rely on: a set-up accepted the surface and nothing broke them since.
inline bool CellsReady(const FireCells& cells) {
    return cells.FirstCell == kFirstCell && cells.LastCell == kLastCell &&
           cells.MaxCell == kMaxCell && cells.SourceBuffer <= 1 && cells.TargetBuffer <= 1 &&
           cells.SourceBuffer != cells.TargetBuffer;
}

// True when the last set-up accepted the surface and nothing has since broken
// the geometry that the frame step and the heat sources rely on.
template <class Format>
bool IsReady(const FireField<Format>& field) {
    return CellsReady(field) &&
           field.FrameBuffer.size() == static_cast<size_t>(kFrameBytes<Format>) &&
           field.Pairs.Allocated();
}

// One frame: new heat from the source buffer into the target buffer, each
// new heat packed as a pixel into the frame buffer, then the buffers swap roles.
// The pixels always come from the palette tables as they are now. Does nothing
// on a field that is not ready.
template <class Format>
void FrameStep(FireField<Format>& field, Path path = BestPath());

}  // namespace fire
