// The page's picture in the canvas's RGBA (platform/web/rgba.h): each depth's
// words or bytes widened to eight bits a channel and made opaque. Natively
// this runs the plain loop; in the web tree, under node, the SIMD one with
// its tail, over lengths either side of a vector's pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backend.h"
#include "platform/web/rgba.h"

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// One pixel as the display's format holds it, and the colour it must show.
struct KnownPixel {
    int bits;
    std::vector<uint8_t> bytes;
    Rgba shown;
};

const KnownPixel kKnown[] = {
    {16, {0x00, 0xF8}, {255, 0, 0, 255}},    // 5-6-5, low byte first
    {16, {0xE0, 0x07}, {0, 255, 0, 255}},
    {16, {0x1F, 0x00}, {0, 0, 255, 255}},
    {16, {0x10, 0x84}, {0x84, 0x82, 0x84, 255}},  // the top bits repeated below
    {16, {0x00, 0x00}, {0, 0, 0, 255}},
    {24, {0x01, 0x02, 0x03}, {3, 2, 1, 255}},    // blue, green, red
    {32, {0x01, 0x02, 0x03, 0x7F}, {3, 2, 1, 255}},  // the unused byte ignored
};

// Every pixel of a row the same known pixel: each lane of a vector and its tail.
TEST(Rgba, KnownPixelsAtEveryLengthAroundAVector) {
    for (const KnownPixel& k : kKnown) {
        for (const int width : {1, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33}) {
            SCOPED_TRACE(std::to_string(k.bits) + " bits, " + std::to_string(width) + " pixels");
            fire::BITMAP record{};
            record.bmWidth = width;
            record.bmHeight = 2;
            record.bmBitsPixel = static_cast<int16_t>(k.bits);
            record.bmWidthBytes = platform::RowBytes(width, k.bits);  // padded at 24 bits and odd widths
            std::vector<uint8_t> image(static_cast<size_t>(record.bmWidthBytes) * 2, 0xEE);
            for (int row = 0; row < 2; ++row)
                for (int x = 0; x < width; ++x)
                    for (size_t i = 0; i < k.bytes.size(); ++i)
                        image[static_cast<size_t>(row * record.bmWidthBytes) + static_cast<size_t>(x) * k.bytes.size() + i] =
                            k.bytes[i];
            std::vector<uint8_t> out(static_cast<size_t>(width) * 2 * 4 + 4, 0x55);
            platform::web::ImageToRgba(image.data(), record, out.data());
            for (int p = 0; p < width * 2; ++p) {
                const uint8_t* px = &out[static_cast<size_t>(p) * 4];
                EXPECT_EQ(px[0], k.shown.r) << p;
                EXPECT_EQ(px[1], k.shown.g) << p;
                EXPECT_EQ(px[2], k.shown.b) << p;
                EXPECT_EQ(px[3], k.shown.a) << p;
            }
            EXPECT_EQ(out[out.size() - 1], 0x55) << "written past the last pixel";
        }
    }
}

// Different pixels side by side land in their own places: a lane order fault
// shows here, not with a row of one colour.
TEST(Rgba, EachPixelInItsOwnPlace) {
    for (const int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        constexpr int kWidth = 21;
        const int bytes = bits / 8;
        std::vector<uint8_t> image(static_cast<size_t>(kWidth * bytes));
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint8_t> out(kWidth * 4);
        fire::BITMAP record{};
        record.bmWidth = kWidth;
        record.bmHeight = 1;
        record.bmBitsPixel = static_cast<int16_t>(bits);
        record.bmWidthBytes = platform::RowBytes(kWidth, bits);
        image.resize(static_cast<size_t>(record.bmWidthBytes));
        platform::web::ImageToRgba(image.data(), record, out.data());
        for (int p = 0; p < kWidth; ++p) {
            const uint8_t* in = &image[static_cast<size_t>(p * bytes)];
            const uint8_t* px = &out[static_cast<size_t>(p) * 4];
            if (bits == 16) {
                const unsigned w = in[0] | (in[1] << 8);
                EXPECT_EQ(px[0] >> 3, static_cast<int>(w >> 11)) << p;
                EXPECT_EQ(px[1] >> 2, static_cast<int>((w >> 5) & 63)) << p;
                EXPECT_EQ(px[2] >> 3, static_cast<int>(w & 31)) << p;
            } else {
                EXPECT_EQ(px[0], in[2]) << p;
                EXPECT_EQ(px[1], in[1]) << p;
                EXPECT_EQ(px[2], in[0]) << p;
            }
            EXPECT_EQ(px[3], 255) << p;
        }
    }
}

}  // namespace
