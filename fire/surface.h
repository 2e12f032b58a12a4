// What the bitmap services say of a drawing surface, in the record they fill:
// the 24-byte layout of the Windows record, so a Windows backend can copy it field
// by field. The fire reads only the width, the height and the bits per pixel.
#pragma once
#include <cstdint>

namespace fire {

struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 0;
    // Signed, as in the Windows record: a corrupt negative depth must read as
    // negative, never as a large positive one that some window might accept.
    int16_t bmBitsPixel = 0;
    uint32_t bmBits = 0;  // a 32-bit pointer slot; never used here
};
static_assert(sizeof(BITMAP) == 24, "BITMAP must keep its 24-byte layout");

}  // namespace fire
