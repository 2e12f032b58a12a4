/*
 * Checks the colour tables that SetColorArrays fills for heats 0 to 255, in both the 24-bit and
 * the 16-bit form. The 24-bit tables are compared with level starts listed here, and the 16-bit
 * words are then derived from those tables, so a wrong 24-bit entry can make tests of both forms
 * fail. Further tests look at chosen rows, at the order of the entries and at filling a table
 * twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "palette/palette.h"

namespace {

using palette::Table;

// Every channel's table written out as the heats at which each new level
// begins (level n has the value n x step). Kept apart from the run tables of
// the product so that a slip in either shows up as a mismatch.
struct Channel {
    const char* name;
    // A pointer to member, so that one loop can check all three channels of any Tables24.
    Table palette::Tables24::*table;
    int step;
    // Must be in rising order and begin with 0, because the check walks it once alongside the
    // heat. The last level sets the channel's peak: 62 x 4 = 248 for red, 51 x 5 = 255 for green
    // and 11 x 23 = 253 for blue.
    std::vector<int> levelStarts;
};

const std::vector<Channel> kChannels = {
    {"red", &palette::Tables24::RedTable, 4,
     {0,   28,  35,  40,  44,  48,  51,  54,  56,  59,  61,  63,  65,  67,  69,  71,
      73,  74,  76,  78,  79,  81,  82,  84,  86,  87,  89,  90,  92,  93,  94,  96,
      97,  99,  100, 102, 103, 105, 106, 108, 109, 111, 113, 114, 116, 118, 119, 121,
      123, 125, 127, 129, 131, 134, 136, 139, 142, 145, 149, 153, 158, 165, 175}},
    {"green", &palette::Tables24::GreenTable, 5,
     {0,   44,  55,  64,  70,  76,  81,  85,  89,  93,  97,  100, 103,
      106, 109, 112, 115, 118, 120, 123, 126, 128, 131, 133, 136, 138,
      140, 143, 145, 147, 150, 152, 154, 157, 159, 161, 164, 166, 169,
      171, 173, 176, 178, 181, 184, 186, 189, 192, 195, 198, 201, 205}},
    {"blue", &palette::Tables24::BlueTable, 23,
     {0, 110, 139, 159, 176, 190, 202, 214, 224, 234, 243, 251}},
};

palette::Tables24 Filled24() {
    palette::Tables24 t;
    palette::SetColorArrays(t);
    return t;
}
palette::Tables16 Filled16() {
    palette::Tables16 t;
    palette::SetColorArrays(t);
    return t;
}
// Joins the two byte tables into one 16-bit word: 0xF7 and 0xD0 give 0xF7D0 at heat 255.
int Word(const palette::Tables16& t, int h) { return t.HighTable[h] * 256 + t.LowTable[h]; }

TEST(Palette24, EveryEntryOfEveryChannel) {
    const palette::Tables24 t = Filled24();
    for (const Channel& ch : kChannels) {
        int level = 0;
        for (int h = 0; h < 256; ++h) {
            // The level carries over from one heat to the next, and the size check keeps the last
            // level in force up to heat 255. At heat 100 red has reached level 34, hence 34 x 4 =
            // 136.
            while (level + 1 < static_cast<int>(ch.levelStarts.size()) && ch.levelStarts[level + 1] <= h)
                ++level;
            EXPECT_EQ((t.*ch.table)[h], level * ch.step) << ch.name << " at heat " << h;
        }
    }
}

// Literal values guard against a mistake in the level lists themselves. Several rows sit on either
// side of a step, such as 27 and 28 for red or 250 and 251 for blue.
TEST(Palette24, SampleRows) {
    struct Row { int heat, red, green, blue; };
    const Row rows[] = {
        {0, 0, 0, 0},        {27, 0, 0, 0},        {28, 4, 0, 0},        {44, 16, 5, 0},
        {64, 44, 15, 0},     {100, 136, 55, 0},    {110, 160, 70, 23},   {128, 200, 105, 23},
        {150, 232, 150, 46}, {175, 248, 200, 69},  {200, 248, 245, 115}, {205, 248, 255, 138},
        {247, 248, 255, 230}, {250, 248, 255, 230}, {251, 248, 255, 253}, {254, 248, 255, 253},
        {255, 248, 255, 253},
    };
    const palette::Tables24 t = Filled24();
    for (const Row& r : rows) {
        EXPECT_EQ(t.RedTable[r.heat], r.red) << "heat " << r.heat;
        EXPECT_EQ(t.GreenTable[r.heat], r.green) << "heat " << r.heat;
        EXPECT_EQ(t.BlueTable[r.heat], r.blue) << "heat " << r.heat;
    }
}

TEST(Palette24, NoChannelFallsAsHeatRises) {
    const palette::Tables24 t = Filled24();
    for (const Channel& ch : kChannels)
        for (int h = 1; h < 256; ++h) EXPECT_LE((t.*ch.table)[h - 1], (t.*ch.table)[h]) << ch.name << h;
}

// The 16-bit words follow from the 24-bit tables by three rules; checking
// them against the (independently tested) 24-bit tables checks all 256 words.
TEST(Palette16, EveryWordFollowsTheRelationToThe24BitTables) {
    const palette::Tables24 rgb = Filled24();
    const palette::Tables16 t = Filled16();
    for (int h = 0; h < 256; ++h) {
        const int word = Word(t, h);
        // The divisions cut off, they do not round. At heat 255 red gives 248 x 31 / 255 = 30,
        // green 2 x 31 = 62 and blue 2 x (253 / 31) = 16, which pack into 0xF7D0.
        EXPECT_EQ(word >> 11, rgb.RedTable[h] * 31 / 255) << "red at heat " << h;
        EXPECT_EQ((word >> 5) & 0x3F, 2 * (rgb.GreenTable[h] * 31 / 255)) << "green at heat " << h;
        EXPECT_EQ(word & 0x1F, 2 * (rgb.BlueTable[h] / 31)) << "blue at heat " << h;
    }
}

TEST(Palette16, EdgeWords) {
    struct Case { int firstHeat, lastHeat, word; };
    const Case cases[] = {
        {0, 39, 0x0000}, {40, 40, 0x0800}, {247, 250, 0xF7CE}, {251, 255, 0xF7D0},
    };
    const palette::Tables16 t = Filled16();
    for (const Case& c : cases)
        for (int h = c.firstHeat; h <= c.lastHeat; ++h) EXPECT_EQ(Word(t, h), c.word) << "heat " << h;
    EXPECT_EQ(t.LowTable[255], 0xD0);
    EXPECT_EQ(t.HighTable[255], 0xF7);
}

// Code that orders heats by colour must compare whole words, since the low byte is not monotonic.
TEST(Palette16, WordRisesWhileTheLowByteAloneFalls) {
    const palette::Tables16 t = Filled16();
    std::vector<int> lowFalls;
    for (int h = 0; h < 256; ++h) {
        // Green and blue are both doubled, so the lowest bit of each field stays clear.
        EXPECT_EQ(Word(t, h) & 0x21, 0) << "bit 5 or bit 0 set at heat " << h;
        if (h == 0) continue;
        EXPECT_LE(Word(t, h - 1), Word(t, h)) << "heat " << h;
        EXPECT_LE(t.HighTable[h - 1], t.HighTable[h]) << "heat " << h;
        if (t.LowTable[h] < t.LowTable[h - 1]) lowFalls.push_back(h);
    }
    // The low byte holds only the lower three bits of green, so it drops whenever green carries
    // into the high byte. At heat 85 green goes from 6 to 8 and the low byte from 0xC0 to 0.
    // Halved green passes a multiple of 4 seven times on its way to 31, hence seven falls.
    EXPECT_EQ(lowFalls, (std::vector<int>{85, 109, 126, 143, 157, 173, 192}));
}

TEST(Palette, RefillingLeavesEveryEntryAsItWas) {
    palette::Tables24 rgb = Filled24();
    palette::Tables16 words = Filled16();
    // The copies must be taken before the second fill. They would expose a fill that adds to old
    // entries or depends on what the tables already hold.
    const palette::Tables24 rgbBefore = rgb;
    const palette::Tables16 wordsBefore = words;
    palette::SetColorArrays(rgb);
    palette::SetColorArrays(words);
    EXPECT_EQ(rgb.RedTable, rgbBefore.RedTable);
    EXPECT_EQ(rgb.GreenTable, rgbBefore.GreenTable);
    EXPECT_EQ(rgb.BlueTable, rgbBefore.BlueTable);
    EXPECT_EQ(words.LowTable, wordsBefore.LowTable);
    EXPECT_EQ(words.HighTable, wordsBefore.HighTable);
}

}  // namespace
