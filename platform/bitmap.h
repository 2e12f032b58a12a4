// The surface description that the bitmap services fill in: the same 24-byte
// layout as the Windows record, so the Windows backend can copy it field by field.
#pragma once
#include <cstdint>

namespace platform {

struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 0;
    int16_t bmBitsPixel = 0;  // read as signed, as the program always has
    uint32_t bmBits = 0;      // a 32-bit pointer slot; never used here
};
static_assert(sizeof(BITMAP) == 24, "BITMAP must keep its 24-byte layout");

}  // namespace platform
