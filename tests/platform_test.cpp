// The layer's rules that every backend shares, run on the scripted backend:
// how much the bitmap services copy, how numbers are written, when a window
// reports its activation.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/number_format.h"
#include "platform/scripted/scripted.h"
#include "platform/toolkit.h"
#include "platform/utf8.h"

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

// What a system's settings can hold, and what the label then shows: the
// separator as given where a reader reads the rate right, "." where not.
TEST(FormatNumber, UsesTheSeparatorTheBackendSetWhereItReadsRight) {
    struct Case {
        const char* separator;
        double value;
        const char* shown;
    };
    for (const Case c : {Case{",", 56.9105, "56,91"},
                         {"\u066B", 1.5, "1\u066B50"},       // Arabic decimal separator, two bytes
                         {"\u00B7", 1.5, "1\u00B750"},       // middle dot, as UTF-8
                         {".", 0.996, "1.00"},
                         {"ab", 1100.88, "1100ab88"},        // Windows allows up to three characters
                         {"\u00B7\u066B\u2396", 3.0, "3\u00B7\u066B\u239600"},
                         {"abcd", 3.0, "3.00"},              // four: more than any system allows
                         {"", 2.0, "2.00"},
                         {"5", 8765.59, "8765.59"},          // a digit would read as one more
                         {"\u0663", 1.0, "1.00"},            // an Arabic-Indic digit
                         {"\uFF11", 1.0, "1.00"},            // a fullwidth digit
                         {",7", 1.0, "1.00"},
                         {"\n", 12.34, "12.34"},             // a newline cuts the rate off
                         {"\t", 12.34, "12.34"},
                         {"\x7F", 12.34, "12.34"},
                         {"\u0085", 12.34, "12.34"},         // C1: next line
                         {"\u2028", 12.34, "12.34"},
                         {"\xB7", 1.5, "1.50"},              // ISO-8859-1's middle dot, not UTF-8
                         {"\xC2", 1.5, "1.50"},              // a cut sequence
                         {"\xC0\xAE", 1.5, "1.50"},          // an overlong "."
                         {"\xED\xA0\x80", 1.5, "1.50"}}) {  // a surrogate
        SCOPED_TRACE(testing::PrintToString(std::string(c.separator)));
        platform::SetDecimalSeparator(c.separator);
        EXPECT_EQ(platform::FormatNumber(c.value), c.shown);
    }
    platform::SetDecimalSeparator(".");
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
        EXPECT_EQ(platform::Printable(c.text, c.most), c.shown);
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
