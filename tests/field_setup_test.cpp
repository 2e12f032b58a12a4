/*
 * Checks what SetUpField leaves behind in three situations, for each of the three pixel formats: a
 * first set-up, a refused surface and a repeated set-up. An accepted surface clears the frame and
 * resets the buffer indices while heat and cooling survive; a refused one empties the frame, and
 * the stepping and spot functions then change nothing until a later set-up succeeds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fire/heat_sources.h"
#include "test_support.h"

namespace {

using namespace fire;

template <class Format>
class FieldSetUp : public ::testing::Test {};
using Formats = ::testing::Types<Format16, Format24, Format32>;
TYPED_TEST_SUITE(FieldSetUp, Formats);

TYPED_TEST(FieldSetUp, OwnSurfaceGetsAZeroedFrameBufferAndTheCellBounds) {
    FireField<TypeParam> f;
    // Stale values, the indices swapped among them, so that the checks below prove a reset and not
    // just a fresh field's defaults.
    f.Running = kTrue;
    f.StopRequested = kTrue;
    f.SourceBuffer = 1;
    f.TargetBuffer = 0;
    ASSERT_EQ(SetUpField(f, test::OwnSurface<TypeParam>()), SetUpResult::Ready);
    // Two, three or four bytes for each of 10000 pixels: 20000, 30000 or 40000.
    EXPECT_EQ(f.FrameBuffer.size(), static_cast<size_t>(TypeParam::kBitsPerPixel / 8 * 10000));
    EXPECT_TRUE(std::all_of(f.FrameBuffer.begin(), f.FrameBuffer.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(f.LastCell, 9899);
    EXPECT_EQ(f.FirstCell, 101);
    EXPECT_EQ(f.MaxCell, 9999);
    EXPECT_EQ(f.SourceBuffer, 0);
    EXPECT_EQ(f.TargetBuffer, 1);
    EXPECT_EQ(f.Running, kFalse);
    EXPECT_EQ(f.StopRequested, kFalse);
    EXPECT_EQ(f.SurfaceBitmap.bmBitsPixel, TypeParam::kBitsPerPixel);
    EXPECT_TRUE(IsReady(f));
}

// Surfaces on which the passes would leave their arrays: each is refused, and
// the field then stays inert whatever is asked of it.
TYPED_TEST(FieldSetUp, ForeignSurfacesAreRefusedAndLeaveTheFieldInert) {
    const int own = TypeParam::kBitsPerPixel;
    // Testing the pixel count alone would not do: 200x50 and -100x-100 both multiply to 10000, and
    // 65536x65536 wraps to 0 in 32 bits. The last two entries give each format the depths of the
    // other two.
    const fire::BITMAP surfaces[] = {
        test::Surface(99, 100, own),    test::Surface(100, 101, own),
        test::Surface(200, 50, own),    test::Surface(0, 0, own),
        test::Surface(-100, -100, own), test::Surface(65536, 65536, own),
        test::Surface(100, 100, 8),     test::Surface(100, 100, 0),
        test::Surface(100, 100, -16),   test::Surface(100, 100, 12),
        test::Surface(100, 100, 32767), test::Surface(100, 100, own == 32 ? 24 : 32),
        test::Surface(100, 100, own == 16 ? 24 : 16),
    };
    for (const fire::BITMAP& s : surfaces) {
        SCOPED_TRACE(::testing::Message() << s.bmWidth << "x" << s.bmHeight << "x" << s.bmBitsPixel);
        // Starts from a working field, so the refusal has to undo an earlier success.
        FireField<TypeParam> f = test::ReadyField<TypeParam>();
        // Nonzero marks: a step that ran in spite of the refusal would have something to spread.
        test::Heat(f, 0, 5000) = 77;
        test::Cool(f, 5050) = 8;
        EXPECT_EQ(SetUpField(f, s), SetUpResult::Refused);
        EXPECT_FALSE(IsReady(f));
        EXPECT_TRUE(f.FrameBuffer.empty());
        // The refused surface's record is still stored in the field.
        EXPECT_EQ(f.SurfaceBitmap.bmWidth, s.bmWidth);
        EXPECT_EQ(f.SourceBuffer, 0);
        EXPECT_EQ(f.TargetBuffer, 1);

        // Copied after the refusal, so the comparison covers only the calls that follow.
        const auto heat = f.HeatMap;
        const auto cool = f.CoolMap;
        test::ScriptedRandom none;
        for (Path p : fire::AvailablePaths()) FrameStep(f, p);
        AddHotspots(f, 100, none);
        AddColdSpots(f, 100, none);
        EXPECT_EQ(f.HeatMap, heat);
        EXPECT_EQ(f.CoolMap, cool);
        EXPECT_EQ(f.SourceBuffer, 0);

        // A later set-up on the right surface makes it usable again.
        EXPECT_EQ(SetUpField(f, test::OwnSurface<TypeParam>()), SetUpResult::Ready);
        EXPECT_TRUE(IsReady(f));
    }
}

TYPED_TEST(FieldSetUp, SecondActivationResetsTheFrameAndIndicesButKeepsHeatAndCooling) {
    FireField<TypeParam> f = test::ReadyField<TypeParam>();
    test::SeededRandom random(7);
    AddHotspots(f, 50, random);
    AddColdSpots(f, 250, random);
    // Each step swaps the buffers, so an odd number of frames ends with buffer 1 as the source,
    // and the later reset to 0 is visible.
    for (int i = 0; i < 5; ++i) {
        FrameStep(f);
        AddHotspots(f, 100, random);
        AddColdSpots(f, 100, random);
    }
    ASSERT_EQ(f.SourceBuffer, 1);
    const auto heat = f.HeatMap;
    const auto cool = f.CoolMap;
    const auto red = f.FrameBuffer;
    // Without a lit pixel here, the check for a cleared frame below would prove nothing.
    ASSERT_TRUE(std::any_of(red.begin(), red.end(), [](uint8_t b) { return b != 0; }));

    ASSERT_EQ(SetUpField(f, test::OwnSurface<TypeParam>()), SetUpResult::Ready);
    EXPECT_TRUE(std::all_of(f.FrameBuffer.begin(), f.FrameBuffer.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(f.SourceBuffer, 0);
    EXPECT_EQ(f.TargetBuffer, 1);
    EXPECT_EQ(f.HeatMap, heat);
    EXPECT_EQ(f.CoolMap, cool);

    // The new hot spots go into buffer 0 and add to what is there.
    test::ScriptedRandom spot({0.0f, 0.0f});
    AddHotspots(f, 1, spot);
    EXPECT_EQ(test::Heat(f, 0, 9899), 247);
    // Buffer 1 was the source before the second set-up; its staying unchanged shows that the spot
    // followed the reset index.
    EXPECT_EQ(f.HeatMap[1], heat[1]);
}

}  // namespace
