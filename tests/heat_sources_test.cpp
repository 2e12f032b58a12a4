/*
 * Checks where hot and cold spots land, which values they take, and how the cooling map is
 * smoothed and scrolled, once for each path in AvailablePaths. Scripted draws fix a spot's
 * position and value, and the map that results is compared with a footprint worked out in the
 * test; a longer seeded run then checks only ranges and untouched cells. Cells are numbered from 1
 * to 10000 in rows of 100, so cell n sits at array index n - 1. AddColdSpots smooths and scrolls
 * after placing its spots, so the tests read the map as that pass leaves it.
 */
#include <gtest/gtest.h>

#include <map>

#include "fire/heat_sources.h"
#include "test_support.h"

namespace {

using namespace fire;
using Field = FireField24;  // the heat sources are the same for every format

constexpr float kLargestDraw = 1.0f - 0x1p-24f;
// The expected values fit ten times the draw, cut to a whole number. Eight divides by 4 without
// rounding, which keeps the footprint exact.
constexpr float kValue8 = 0.85f;      // cold value draw giving 8
constexpr float kIndex5050 = 0.505f;  // cold index draw giving cell 5050
constexpr float kIndex9950 = 0.995f;  // cold index draw giving cell 9950

std::map<int, int> NonZeroCooling(const Field& f) {
    std::map<int, int> cells;
    for (int i = 0; i < kCellCount; ++i)
        if (f.CoolMap[static_cast<size_t>(i)] != 0) cells[i + 1] = f.CoolMap[static_cast<size_t>(i)];
    return cells;
}

// The map that one cold spot of 8 leaves on an all-zero map: each smoothed
// cell next to it gets 8 / 4 = 2 and moves up a row; a spot in the last rows
// (9900 and on) is never overwritten and stays as itself.
std::map<int, int> FootprintOfEight(int spot) {
    std::map<int, int> cells;
    // Cells outside 101 to 9899 are not smoothed, so a neighbour there leaves no trace. Spot 5050
    // gives 4949, 4951, 4850 and, from the neighbour below it, 5050 again; spot 1 gives only cell
    // 1, by way of cell 101.
    for (int neighbour : {spot - 1, spot + 1, spot - 100, spot + 100})
        if (neighbour >= 101 && neighbour <= 9899) cells[neighbour - 100] = 2;
    if (spot >= 9900) cells[spot] = 8;
    return cells;
}

class HeatSources : public ::testing::TestWithParam<Path> {};
INSTANTIATE_TEST_SUITE_P(Paths, HeatSources, ::testing::ValuesIn(fire::AvailablePaths()),
                         [](const ::testing::TestParamInfo<Path>& param) { return std::string(fire::PathName(param.param)); });

// Hot positions count down from 9899 as the draw rises: 0.25 gives 9899 - 25 = 9874, with heat 247
// + 2 = 249. Cold cells count up from 1: 0.25 x 9999 is cut to 2499, giving cell 2500.
TEST_P(HeatSources, DrawExtremes) {
    struct Case { float r; int hotPosition, hotValue, coldIndex, coldValue; };
    const Case cases[] = {
        {0.0f, 9899, 247, 1, 0},       {0.25f, 9874, 249, 2500, 2}, {0.5f, 9849, 251, 5000, 5},
        {0.75f, 9824, 253, 7500, 7},   {kLargestDraw, 9800, 254, 9999, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "draw " << c.r);
        Field hot = test::ReadyField<Format24>();
        test::ScriptedRandom hotDraws({c.r, c.r});
        AddHotspots(hot, 1, hotDraws);
        EXPECT_EQ(test::Heat(hot, 0, c.hotPosition), c.hotValue);

        Field coldIndex = test::ReadyField<Format24>();
        // The index is drawn before the value, so the order within the script matters.
        test::ScriptedRandom indexDraws({c.r, kValue8});
        AddColdSpots(coldIndex, 1, indexDraws, GetParam());
        EXPECT_EQ(NonZeroCooling(coldIndex), FootprintOfEight(c.coldIndex));

        // Smoothing does not reach cell 9950, so the drawn value can be read back unchanged.
        Field coldValue = test::ReadyField<Format24>();
        test::ScriptedRandom valueDraws({kIndex9950, c.r});
        AddColdSpots(coldValue, 1, valueDraws, GetParam());
        EXPECT_EQ(test::Cool(coldValue, 9950), c.coldValue);
    }
}

TEST_P(HeatSources, NoSpotsStillReseedsAndStillSmoothsAndScrolls) {
    for (int count : {0, -1, -100000}) {
        Field f = test::ReadyField<Format24>();
        test::Heat(f, 0, 9850) = 250;
        test::Cool(f, 5050) = 8;
        const auto heat = f.HeatMap;
        test::ScriptedRandom none;
        AddHotspots(f, count, none);
        EXPECT_EQ(f.HeatMap, heat);
        AddColdSpots(f, count, none, GetParam());
        // One reseed for each of the two calls, even with no spots to add.
        EXPECT_EQ(none.reseeds, 2);
        EXPECT_EQ(NonZeroCooling(f), FootprintOfEight(5050));
    }
}

TEST_P(HeatSources, SingleColdSpotRisesOneRowAndALastRowSpotLasts) {
    Field f = test::ReadyField<Format24>();
    test::ScriptedRandom middle({kIndex5050, kValue8});
    AddColdSpots(f, 1, middle, GetParam());
    EXPECT_EQ(NonZeroCooling(f), (std::map<int, int>{{4850, 2}, {4949, 2}, {4951, 2}, {5050, 2}}));

    Field g = test::ReadyField<Format24>();
    test::ScriptedRandom last({kIndex9950, kValue8});
    AddColdSpots(g, 1, last, GetParam());
    const std::map<int, int> lasting = {{9750, 2}, {9950, 8}};
    EXPECT_EQ(NonZeroCooling(g), lasting);
    test::ScriptedRandom none;
    // The map is steady. Cell 9850 now lies between 2 above and 8 below, and 10 / 4 = 2.5 rounds
    // to the even 2; the other neighbours of 9750 get 2 / 4 = 0.5, which rounds to 0.
    for (int call = 0; call < 5; ++call) {
        AddColdSpots(g, 0, none, GetParam());
        EXPECT_EQ(NonZeroCooling(g), lasting) << "call " << call;
    }
}

TEST_P(HeatSources, SpotsStayInTheirCellsAndRanges) {
    Field f = test::ReadyField<Format24>();
    test::SeededRandom random(3);
    for (int call = 0; call < 200; ++call) {
        // Swapping the buffers' roles on each call shows that hot spots follow SourceBuffer
        // instead of a fixed buffer.
        f.SourceBuffer = static_cast<uint8_t>(call % 2);
        f.TargetBuffer = static_cast<uint8_t>(1 - call % 2);
        const auto before = f.HeatMap;
        AddHotspots(f, 100, random);
        AddColdSpots(f, 100, random, GetParam());
        EXPECT_EQ(f.HeatMap[f.TargetBuffer], before[f.TargetBuffer]);
        for (int cell = 1; cell <= 10000; ++cell) {
            const uint8_t h = test::Heat(f, f.SourceBuffer, cell);
            if (cell < 9800 || cell > 9899) {
                ASSERT_EQ(h, before[f.SourceBuffer][static_cast<size_t>(cell - 1)]) << cell;
            } else if (h != 0) {
                ASSERT_GE(h, 247);
                ASSERT_LE(h, 254);
            }
        }
        // The last smoothed cell, 9899, moves up to 9799, so the row from 9800 ends each call
        // empty, even where spots were drawn into it.
        for (int cell = 9800; cell <= 9899; ++cell) ASSERT_EQ(test::Cool(f, cell), 0) << cell;
        for (int cell = 9900; cell <= 9999; ++cell) ASSERT_LE(test::Cool(f, cell), 9) << cell;
        ASSERT_EQ(test::Cool(f, 10000), 0);
        for (int cell : {1, 50, 100, 10000}) ASSERT_EQ(f.CoolScratch[static_cast<size_t>(cell - 1)], 0);
    }
}

}  // namespace
