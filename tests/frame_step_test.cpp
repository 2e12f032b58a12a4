#include <gtest/gtest.h>

#include <algorithm>

#include "fire/heat_sources.h"
#include "test_support.h"

namespace {

using namespace fire;

// The bytes that a pixel of heat h must hold, in the field's own format.
template <class Format>
std::vector<uint8_t> Pixel(const FireField<Format>& f, int h) {
    if constexpr (Format::kStepBytes == 2) {
        return {f.LowTable[h], f.HighTable[h]};
    } else {
        std::vector<uint8_t> bytes = {f.BlueTable[h], f.GreenTable[h], f.RedTable[h]};
        if constexpr (Format::kStepBytes == 4) bytes.push_back(0);
        return bytes;
    }
}
template <class Format>
std::vector<uint8_t> PixelAt(const FireField<Format>& f, int p) {
    const auto begin = f.FrameBuffer.begin() + p * Format::kStepBytes;
    return {begin, begin + Format::kStepBytes};
}

// Every test on every pixel format and path: FrameSteps/<test>/<bits>_<path>.
class FrameSteps : public ::testing::TestWithParam<test::FormatAndPath> {};
INSTANTIATE_TEST_SUITE_P(FormatsAndPaths, FrameSteps, ::testing::ValuesIn(test::EveryFormatAndPath()), test::CaseName);

// Target cell t is computed from source cells t, t+99, t+101 and t+200 and the
// cooling cell t+100; the row length is fixed, so at the left and right edges
// the neighbours come from the neighbouring rows.
TEST_P(FrameSteps, RoundingCoolingAndNeighbours) {
    struct Case {
        int target;
        int sources[4];  // cell numbers
        int values[4];
        int coolCell, cool;
        int expected;
    };
    const Case cases[] = {
        // sum / 4 rounded half to even
        {5050, {5050, 5149, 5151, 5250}, {1, 1, 0, 0}, 5150, 0, 0},        // 2 -> 0.5 -> 0
        {5050, {5050, 5149, 5151, 5250}, {1, 1, 1, 0}, 5150, 0, 1},        // 3 -> 0.75 -> 1
        {5050, {5050, 5149, 5151, 5250}, {3, 3, 0, 0}, 5150, 0, 2},        // 6 -> 1.5 -> 2
        {5050, {5050, 5149, 5151, 5250}, {4, 3, 2, 1}, 5150, 0, 2},        // 10 -> 2.5 -> 2, not 3
        {5050, {5050, 5149, 5151, 5250}, {4, 4, 3, 3}, 5150, 0, 4},        // 14 -> 3.5 -> 4
        {5050, {5050, 5149, 5151, 5250}, {255, 255, 255, 253}, 5150, 0, 254},  // 1018
        {5050, {5050, 5149, 5151, 5250}, {255, 255, 255, 255}, 5150, 0, 255},  // 1020
        // cooling, clamped at 0 rather than wrapping
        {5050, {5050, 5149, 5151, 5250}, {200, 200, 200, 200}, 5150, 9, 191},
        {5050, {5050, 5149, 5151, 5250}, {10, 10, 10, 10}, 5150, 11, 0},
        {5050, {5050, 5149, 5151, 5250}, {0, 0, 0, 0}, 5150, 255, 0},
        // the top-left pixel, the left-edge and right-edge wraps, the last cell
        {1, {1, 100, 102, 201}, {100, 120, 140, 160}, 101, 5, 125},
        {201, {201, 300, 302, 401}, {100, 120, 140, 160}, 301, 5, 125},
        {300, {300, 399, 401, 500}, {100, 120, 140, 160}, 400, 5, 125},
        {9799, {9799, 9898, 9900, 9999}, {100, 120, 140, 160}, 9899, 5, 125},
    };
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "target " << c.target
                                              << " expected " << c.expected);
            FireField<TypeParam> f = test::ReadyField<TypeParam>();
            for (int k = 0; k < 4; ++k) test::Heat(f, 0, c.sources[k]) += static_cast<uint8_t>(c.values[k]);
            test::Cool(f, c.coolCell) = static_cast<uint8_t>(c.cool);
            FrameStep(f, path);
            EXPECT_EQ(test::Heat(f, 1, c.target), c.expected);
            EXPECT_EQ(PixelAt(f, c.target - 1), Pixel(f, c.expected));
        }
    });
}

// The step keeps a cache of the palette; a palette changed between frames must
// show in the very next frame. Heat 10 is inside the black band that the fast
// path clamps together, and 255 sits at its top end: a cache that kept the old
// bounds would still show them black or white.
TEST_P(FrameSteps, APaletteChangeShowsInTheNextFrame) {
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        for (int heat : {200, 10, 255}) {
            SCOPED_TRACE(::testing::Message() << "heat " << heat);
            FireField<TypeParam> f = test::ReadyField<TypeParam>();
            for (auto& buffer : f.HeatMap) buffer.fill(static_cast<uint8_t>(heat));
            FrameStep(f, path);
            ASSERT_EQ(PixelAt(f, 5049), Pixel(f, heat));
            if constexpr (TypeParam::kStepBytes == 2) {
                f.LowTable[heat] = 0x12;
                f.HighTable[heat] = 0x34;
            } else {
                f.RedTable[heat] = 1;
                f.GreenTable[heat] = 2;
                f.BlueTable[heat] = 3;
            }
            FrameStep(f, path);
            EXPECT_EQ(PixelAt(f, 5049), Pixel(f, heat));
            EXPECT_NE(PixelAt(f, 5049), Pixel(f, heat == 200 ? 201 : heat == 10 ? 0 : 254));
        }
    });
}

TEST_P(FrameSteps, ColdFieldWritesHeatZeroAndSwapsTheBuffers) {
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        FireField<TypeParam> f = test::ReadyField<TypeParam>();
        f.HeatMap[1].fill(0xAA);
        FrameStep(f, path);
        for (int cell = 1; cell <= 10000; ++cell)
            ASSERT_EQ(test::Heat(f, 1, cell), cell <= 9799 ? 0 : 0xAA) << "cell " << cell;
        EXPECT_TRUE(std::all_of(f.FrameBuffer.begin(), f.FrameBuffer.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(f.SourceBuffer, 1);
        EXPECT_EQ(f.TargetBuffer, 0);
        EXPECT_EQ(f.CurrentCell, f.LastCell + 1);
        FrameStep(f, path);
        EXPECT_EQ(f.SourceBuffer, 0);
        EXPECT_EQ(f.TargetBuffer, 1);
    });
}

// A uniformly hot source shows which pixels the step writes: all of 0..9798,
// none of the 201 after them.
TEST_P(FrameSteps, WritesExactlyThePixelsOfCells1To9799) {
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        FireField<TypeParam> f = test::ReadyField<TypeParam>();
        f.HeatMap[0].fill(200);
        FrameStep(f, path);
        const std::vector<uint8_t> hot = Pixel(f, 200);
        const std::vector<uint8_t> black(TypeParam::kStepBytes, 0);
        for (int p = 0; p < 10000; ++p)
            ASSERT_EQ(PixelAt(f, p), p <= 9798 ? hot : black) << "pixel " << p;
    });
}

// What stays untouched however long the fire burns.
TEST_P(FrameSteps, UnreachedCellsAndPixelsStayZeroWhileTheFireBurns) {
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        FireField<TypeParam> f = test::ReadyField<TypeParam>();
        test::SeededRandom random(11);
        AddHotspots(f, 50, random, path);
        AddColdSpots(f, 250, random, path);
        for (int frame = 0; frame < 400; ++frame) {
            FrameStep(f, path);
            AddHotspots(f, 100, random, path);
            AddColdSpots(f, 100, random, path);
        }
        for (int b = 0; b < 2; ++b) {
            for (int cell = 9900; cell <= 10000; ++cell) EXPECT_EQ(test::Heat(f, b, cell), 0) << cell;
            for (int cell = 9800; cell <= 9899; ++cell) {
                EXPECT_GE(test::Heat(f, b, cell), 247) << cell;
                EXPECT_LE(test::Heat(f, b, cell), 254) << cell;
            }
        }
        for (size_t j = 9799 * TypeParam::kStepBytes; j < f.FrameBuffer.size(); ++j)
            ASSERT_EQ(f.FrameBuffer[j], 0) << "byte " << j + 1;
        if constexpr (TypeParam::kStepBytes == 4) {
            for (size_t j = 3; j < f.FrameBuffer.size(); j += 4) ASSERT_EQ(f.FrameBuffer[j], 0) << j + 1;
        }
        // ... and the fire did burn: some pixel well above the hot row is lit.
        EXPECT_TRUE(std::any_of(f.FrameBuffer.begin(), f.FrameBuffer.begin() + 9000 * TypeParam::kStepBytes,
                                [](uint8_t b) { return b != 0; }));
    });
}

}  // namespace
