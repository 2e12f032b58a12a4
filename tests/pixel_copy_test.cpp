// The X11 picture's pixels as the display wants them (platform/fltk/pixel_copy.h):
// each display layout's conversion of the fire's pixels, and the copy at each
// whole factor with the rows' padding on both sides.
#include <gtest/gtest.h>

#include <vector>

#include "platform/fltk/pixel_copy.h"

namespace {

using platform::fltk::ChannelMasks;
using platform::fltk::CopyPixels;
using platform::fltk::PixelConversion;

constexpr ChannelMasks k565{0x1f, 0x7e0, 0xf800};
constexpr ChannelMasks k555{0x1f, 0x3e0, 0x7c00};
constexpr ChannelMasks k888{0xff, 0xff00, 0xff0000};
constexpr ChannelMasks k101010{0x3ff, 0xffc00, 0x3ff00000};
constexpr ChannelMasks kSwapped{0xff0000, 0xff00, 0xff};  // red in the low byte

TEST(PixelConversion, MapsEachFireChannelOntoTheDisplaysNearestValue) {
    struct Case {
        const char* what;
        int bits;
        ChannelMasks masks;
        std::vector<uint8_t> fire;  // one pixel as the fire writes it
        uint32_t shown;
        bool converts;
    };
    const Case cases[] = {
        {"5-6-5 as it is", 16, k565, {0x34, 0x12}, 0x1234, false},
        {"5-6-5 white on 5-5-5", 16, k555, {0xff, 0xff}, 0x7fff, true},
        {"5-6-5 red on 5-5-5", 16, k555, {0x00, 0xf8}, 0x7c00, true},
        {"5-6-5 full green on 5-5-5", 16, k555, {0xe0, 0x07}, 0x03e0, true},
        {"5-6-5 green 32 of 63 on 5-5-5 rounds to 16 of 31", 16, k555, {0x00, 0x04}, 16u << 5, true},
        {"5-6-5 blue on 5-5-5 stays", 16, k555, {0x1f, 0x00}, 0x001f, true},
        {"8-8-8 as it is", 32, k888, {0x01, 0x02, 0x03, 0x00}, 0x030201, false},
        {"8-8-8 as it is at 24 bits", 24, k888, {0x01, 0x02, 0x03}, 0x030201, false},
        {"blue on 10-10-10", 32, k101010, {0xff, 0x00, 0x00, 0x00}, 0x3ff, true},
        {"green on 10-10-10", 32, k101010, {0x00, 0xff, 0x00, 0x00}, 0xffc00, true},
        {"red on 10-10-10", 32, k101010, {0x00, 0x00, 0xff, 0x00}, 0x3ff00000, true},
        {"blue 128 on 10-10-10 rounds to 514", 32, k101010, {0x80, 0x00, 0x00, 0x00}, 514, true},
        {"blue and red swapped", 24, kSwapped, {0x01, 0x02, 0x03}, 0x010203, true},
        {"no true colour: as it is", 32, {0, 0, 0}, {0x01, 0x02, 0x03, 0x00}, 0x030201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelConversion convert(c.bits, c.masks);
        EXPECT_EQ(convert.Converts(), c.converts);
        EXPECT_EQ(convert(c.fire.data()), c.shown);
    }
}

// Every screen pixel is the image pixel it covers, converted; the rows'
// padding, in and out, is never read as a pixel nor written. Each pixel size,
// converted or copied as it is, at the factors that have a loop of their own
// (1, 2, 3) and one that takes the general loop (4), on rows narrower than a
// vector of pixels, exactly one of 2-byte pixels, and whole vectors with a
// tail.
TEST(CopyPixels, RepeatsEachPixelIntoAFactorSidedSquare) {
    struct Layout {
        int bits;
        ChannelMasks masks;
    };
    const Layout layouts[] = {{16, k555}, {16, k565}, {24, kSwapped}, {24, k888}, {32, k101010}, {32, k888}};
    constexpr size_t kRows = 2;
    for (const Layout& layout : layouts) {
        for (const size_t width : {3u, 8u, 13u}) {
            const PixelConversion convert(layout.bits, layout.masks);
            const size_t step = convert.BytesPerPixel();
            const size_t inStride = width * step + 2;  // and 2 bytes of padding
            std::vector<uint8_t> in(inStride * kRows, 0xee);
            for (size_t i = 0; i < in.size(); ++i)
                if (i % inStride < width * step) in[i] = static_cast<uint8_t>(0x90 + 7 * i);  // a pattern, pixel by pixel
            for (const size_t factor : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(::testing::Message() << layout.bits << " bits, " << (convert.Converts() ? "converted" : "as is")
                                                  << ", factor " << factor << ", width " << width);
                const size_t outStride = width * factor * step + 4;  // padded, as an XImage's rows
                std::vector<uint8_t> out(outStride * kRows * factor + 1, 0xaa);
                CopyPixels(in.data(), inStride, width, kRows, factor, convert, out.data(), outStride);
                for (size_t y = 0; y < kRows * factor; ++y) {
                    for (size_t x = 0; x < width * factor; ++x) {
                        const uint8_t* at = out.data() + y * outStride + x * step;
                        uint32_t got = 0;
                        for (size_t b = 0; b < step; ++b) got |= uint32_t{at[b]} << (8 * b);
                        const uint32_t want = convert(in.data() + (y / factor) * inStride + (x / factor) * step);
                        EXPECT_EQ(got, want) << x << "," << y;
                    }
                    for (size_t b = width * factor * step; b < outStride; ++b)
                        EXPECT_EQ(out[y * outStride + b], 0xaa) << "padding written in row " << y;
                }
                EXPECT_EQ(out.back(), 0xaa) << "written past the image";
            }
        }
    }
}

}  // namespace
