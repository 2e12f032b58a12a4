// The layer's rules that every backend shares, run through the front on the
// scripted backend: how much the bitmap services copy, which handles each
// call takes, when a window reports its activation; and outside text shown
// safely.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/scripted/scripted.h"
#include "platform/toolkit.h"
#include "util/utf8.h"

namespace {

namespace scripted = platform::scripted;

class BitmapServices : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::Reset(32);
        window = platform::CreateTopLevel({}, [] {}, [] {});
        // The box twice the image: the image keeps its own size.
        picture = platform::CreatePicture(window, "Picture1", {0, 0, 8, 4}, 4, 2);
        image = platform::PictureImage(picture);
        ASSERT_NE(image, 0);
    }
    platform::Handle window = 0, picture = 0;
    platform::ImageHandle image = 0;
};

TEST_F(BitmapServices, GetObjectACopiesNoMoreThanAskedOrThanTheRecord) {
    constexpr int32_t kRecord = sizeof(fire::BITMAP);
    struct Case {
        int32_t size, copied;
    };
    for (const Case c : {Case{-1, 0}, {INT32_MIN, 0}, {0, 0}, {4, 4}, {kRecord, kRecord}, {kRecord + 100, kRecord}}) {
        SCOPED_TRACE(c.size);
        // A guard band after the record catches a copy longer than the record.
        alignas(fire::BITMAP) uint8_t out[sizeof(fire::BITMAP) + 16];
        std::memset(out, 0xA5, sizeof out);
        EXPECT_EQ(platform::GetObjectA(image, c.size, reinterpret_cast<fire::BITMAP*>(out)), c.copied);
        for (size_t i = static_cast<size_t>(c.copied); i < sizeof out; ++i) ASSERT_EQ(out[i], 0xA5) << i;
        if (c.copied == kRecord) {
            fire::BITMAP record;
            std::memcpy(&record, out, sizeof record);
            EXPECT_EQ(record.bmWidth, 4);
            EXPECT_EQ(record.bmHeight, 2);
            EXPECT_EQ(record.bmBitsPixel, 32);
        }
    }
}

TEST_F(BitmapServices, RefusesWhatIsNotAPictureOrHasNoBuffer) {
    fire::BITMAP out{};
    EXPECT_EQ(platform::GetObjectA(image, sizeof out, nullptr), 0);
    EXPECT_EQ(platform::GetObjectA(window, sizeof out, &out), 0);
    const uint8_t bits[4] = {1, 2, 3, 4};
    EXPECT_EQ(platform::SetBitmapBits(image, sizeof bits, nullptr), 0);
    EXPECT_EQ(platform::SetBitmapBits(window, sizeof bits, bits), 0);
}

TEST_F(BitmapServices, SetBitmapBitsCopiesUpToTheImageSize) {
    const size_t imageBytes = 4 * 2 * 4;
    std::vector<uint8_t> bits(imageBytes + 8);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        uint32_t count, copied;
    };
    for (const Case c : {Case{0, 0}, {5, 5}, {imageBytes, imageBytes}, {imageBytes + 8, imageBytes},
                         {UINT32_MAX, imageBytes}}) {
        SCOPED_TRACE(c.count);
        const std::vector<uint8_t> cleared(imageBytes, 0);
        platform::SetBitmapBits(image, imageBytes, cleared.data());
        EXPECT_EQ(platform::SetBitmapBits(image, c.count, bits.data()), static_cast<int32_t>(c.copied));
        const std::vector<uint8_t>& pixels = scripted::Get(image).pixels;
        ASSERT_EQ(pixels.size(), imageBytes);
        for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], i < c.copied ? bits[i] : 0) << i;
    }
}

// Text from outside (an argument, DISPLAY) as a message shows it: nothing a
// terminal would act on, no bytes that are not UTF-8, cut between characters.
TEST(Printable, ShowsOutsideTextSafelyOnOneLine) {
    struct Case {
        const char* text;
        size_t most;
        const char* shown;
    };
    for (const Case c : {Case{"--bogus", 200, "--bogus"},
                         {"", 200, ""},
                         {"caf\u00E9 \u706B", 200, "caf\u00E9 \u706B"},
                         {"a\x1B]0;title\ab", 200, "a?]0;title?b"},     // an escape sequence
                         {"line\nbreak\r", 200, "line?break?"},
                         {"del\x7F", 200, "del?"},
                         {"c1\u009B2J", 200, "c1?2J"},                 // CSI as C1
                         {"\u2028", 200, "?"},
                         {"\xFF\xC3x", 200, "?" "?x"},                 // not UTF-8
                         {"abcdef", 4, "abcd..."},
                         {"ab\u00E9", 3, "ab..."},                     // never half a character
                         {"ab\u00E9", 4, "ab\u00E9"},
                         {"\u706B\u706B", 5, "\u706B..."}}) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(util::Printable(c.text, c.most), c.shown);
    }
}

// What the page and others turn into UTF-8 reads back as the same character.
TEST(Utf8, AppendedCodePointsReadBack) {
    for (const long c : {0x24L, 0x7FL, 0x80L, 0x66BL, 0x7FFL, 0x800L, 0x20ACL, 0xFFFFL, 0x10000L, 0x10FFFFL}) {
        SCOPED_TRACE(c);
        std::string text;
        util::AppendUtf8(text, c);
        std::string_view view = text;
        EXPECT_EQ(util::NextCodePoint(view), c);
        EXPECT_TRUE(view.empty());
    }
    for (const long bad : {-1L, 0xD800L, 0xDFFFL, 0x110000L}) {
        std::string text;
        util::AppendUtf8(text, bad);
        EXPECT_EQ(text, "\xEF\xBF\xBD") << bad;  // U+FFFD
    }
}

TEST(Show, ActivatesAWindowOnlyWhenItAppears) {
    scripted::Reset(32);
    int activations = 0;
    const platform::Handle a = platform::CreateTopLevel({}, [&] { ++activations; }, [] {});
    const platform::Handle b = platform::CreateTopLevel({}, [] {}, [] {});
    platform::Show(a);
    platform::Show(b);
    platform::Show(a);  // already on screen: no new activation
    EXPECT_EQ(activations, 1);
    platform::Hide(a);
    platform::Show(a);
    EXPECT_EQ(activations, 2);
}

}  // namespace
