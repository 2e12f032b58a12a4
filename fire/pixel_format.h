// The three pixel formats of the frame buffer. What differs between them is
// data: the bits per pixel, the bytes the step packs per pixel, the palette.
#pragma once
#include "palette/palette.h"

namespace fire {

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

}  // namespace fire
