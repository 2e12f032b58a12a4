// The product against the plain reference: the same draws, thousands of frames,
// every path this processor runs, and every byte of state compared.
#include <gtest/gtest.h>

#include "fire/heat_sources.h"
#include "reference/reference.h"
#include "test_support.h"

namespace {

using namespace fire;

constexpr int kFrames = 2000;

// Compares the working state as well as the picture, so a difference is caught in the frame where
// it arises, even if it would reach the picture later. The reference counts cells from 1 and the
// product from 0, hence k against k - 1; the numbers reported count from 1.
template <class Format>
::testing::AssertionResult Same(const FireField<Format>& f, const reference::Field& ref) {
    for (int b = 0; b < 2; ++b)
        for (int k = 1; k <= kCellCount; ++k)
            if (f.HeatMap[b][k - 1] != ref.HeatMap[b](k))
                return ::testing::AssertionFailure() << "heat buffer " << b << " cell " << k;
    for (int k = 1; k <= kCellCount; ++k) {
        if (f.CoolMap[k - 1] != ref.CoolMap(k)) return ::testing::AssertionFailure() << "cooling cell " << k;
        if (f.CoolScratch[k - 1] != ref.CoolScratch(k))
            return ::testing::AssertionFailure() << "scratch cell " << k;
    }
    if (f.FrameBuffer != ref.FrameBuffer) {
        size_t j = 0;
        while (j < f.FrameBuffer.size() && f.FrameBuffer[j] == ref.FrameBuffer[j]) ++j;
        return ::testing::AssertionFailure() << "frame byte " << j + 1;
    }
    if (f.SourceBuffer != ref.SourceBuffer || f.TargetBuffer != ref.TargetBuffer ||
        f.CurrentCell != ref.CurrentCell || f.FirstCell != ref.FirstCell ||
        f.LastCell != ref.LastCell || f.MaxCell != ref.MaxCell)
        return ::testing::AssertionFailure() << "indices or bounds";
    return ::testing::AssertionSuccess();
}

// Every test on every pixel format and path: Equivalence/<test>/<bits>_<path>.
class Equivalence : public ::testing::TestWithParam<test::FormatAndPath> {};
INSTANTIATE_TEST_SUITE_P(FormatsAndPaths, Equivalence, ::testing::ValuesIn(test::EveryFormatAndPath()),
                         test::CaseName);

// The product draws from a source of type Source; the reference always takes
// the plain float draws of the same generator.
template <class Format, class Source>
void RunAgainstReference(fire::Path path) {
    FireField<Format> f;
    reference::Field ref;
    ref.BitsOfWindow = Format::kBitsPerPixel;
    // Both generators start from one seed, so their draws correspond one to one. A path that took
    // one draw too many or too few would shift all the later ones.
    Source productDraws(2024);
    test::SeededRandom referenceDraws(2024);

    // Activation, twice over: the second keeps heat and cooling.
    for (int activation = 0; activation < 2; ++activation) {
        ASSERT_EQ(SetUpField(f, test::OwnSurface<Format>()), SetUpResult::Ready);
        reference::SetUp(ref, test::OwnSurface<Format>());
        palette::SetColorArrays(f);
        // The reference takes over the product's palette, so the test covers how colours are used,
        // not how they are made.
        reference::CopyPalette(ref, f);
        AddHotspots(f, 50, productDraws, path);
        AddColdSpots(f, 250, productDraws, path);
        reference::AddHotspots(ref, 50, referenceDraws);
        reference::AddColdSpots(ref, 250, referenceDraws);
        // Checked before the first frame, so that a difference from set-up or the first spots is
        // not blamed on FrameStep.
        ASSERT_TRUE(Same(f, ref));
        for (int frame = 0; frame < kFrames / 2; ++frame) {
            FrameStep(f, path);
            // Hot before cold on both sides: the two calls share a generator, so another order on
            // one side would hand out the draws differently.
            AddHotspots(f, 100, productDraws, path);
            AddColdSpots(f, 100, productDraws, path);
            reference::FrameStep(ref);
            reference::AddHotspots(ref, 100, referenceDraws);
            reference::AddColdSpots(ref, 100, referenceDraws);
            ASSERT_TRUE(Same(f, ref)) << "activation " << activation << " frame " << frame;
        }
    }
}

TEST_P(Equivalence, ThousandsOfFramesMatchTheReferenceByteForByte) {
    const Path path = GetParam().path;
    // The depth is a run-time parameter, but FireField takes its format as a type; WithFormat
    // passes the lambda the type that fits.
    test::WithFormat(GetParam().bitsPerPixel, [&]<class Format>(Format) {
        {
            SCOPED_TRACE("float draws");
            RunAgainstReference<Format, test::SeededRandom>(path);
        }
        {
            SCOPED_TRACE("whole-number draws");
            RunAgainstReference<Format, test::SeededWholeRandom>(path);
        }
    });
}

// Saturated heat and cooling reach the extremes of the arithmetic (sums of
// 1020, cooling above the average) that a burning fire rarely does.
TEST_P(Equivalence, ExtremeHeatAndCoolingMatchTheReference) {
    const Path path = GetParam().path;
    test::WithFormat(GetParam().bitsPerPixel, [&]<class TypeParam>(TypeParam) {
        FireField<TypeParam> f = test::ReadyField<TypeParam>();
        reference::Field ref;
        ref.BitsOfWindow = TypeParam::kBitsPerPixel;
        reference::SetUp(ref, test::OwnSurface<TypeParam>());
        reference::CopyPalette(ref, f);
        fire::Generator pattern(5);
        for (int k = 1; k <= kCellCount; ++k) {
            const float r = pattern.Draw();
            // A draw below 0.5 saturates the cell; the others stay hot, as 0.5 gives 128 and 0.75
            // gives 192.
            const uint8_t heat = r < 0.5f ? 255 : static_cast<uint8_t>(r * 256);
            // The second draw is taken only when the first is below 0.3; a second draw of 0.5
            // gives 127. Other cells get no cooling.
            const uint8_t cool = static_cast<uint8_t>(pattern.Draw() < 0.3f ? 255 * pattern.Draw() : 0);
            f.HeatMap[0][k - 1] = ref.HeatMap[0](k) = heat;
            f.CoolMap[k - 1] = ref.CoolMap(k) = cool;
        }
        FrameStep(f, path);
        reference::FrameStep(ref);
        // A count of 0 asks for no spots, so these sources need no draws; whatever else
        // AddColdSpots does to the cooling is still compared.
        test::ScriptedRandom none, none2;
        AddColdSpots(f, 0, none, path);
        reference::AddColdSpots(ref, 0, none2);
        EXPECT_TRUE(Same(f, ref));
    });
}

}  // namespace
