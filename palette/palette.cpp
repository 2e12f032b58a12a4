/*
 * Expands compact run tables into the 256-entry lookup tables that turn a heat into the bytes of
 * its pixel. Each palette is stored as runs of equal values, and both fillers ask the same scan
 * for the value at every heat from 0 to 255. One filler writes separate red, green and blue bytes;
 * the other splits a packed 16-bit word into its two bytes. The results depend on the constants
 * alone, so filling a table again gives the same bytes.
 */
#include "palette/palette.h"

#include <span>

namespace palette {
namespace {

// A run of equal entries: every heat up to and including `last` (from the end
// of the run before) holds `value`.
template <class Value>
struct Run {
    // Inclusive upper end. A run's start is implied by the run before it, so the entries must
    // ascend, and the final one must be 255 to cover every heat.
    uint8_t last;
    Value value;
};

constexpr Run<uint8_t> kRed[] = {
    {27, 0},    {34, 4},    {39, 8},    {43, 12},   {47, 16},   {50, 20},   {53, 24},
    {55, 28},   {58, 32},   {60, 36},   {62, 40},   {64, 44},   {66, 48},   {68, 52},
    {70, 56},   {72, 60},   {73, 64},   {75, 68},   {77, 72},   {78, 76},   {80, 80},
    {81, 84},   {83, 88},   {85, 92},   {86, 96},   {88, 100},  {89, 104},  {91, 108},
    {92, 112},  {93, 116},  {95, 120},  {96, 124},  {98, 128},  {99, 132},  {101, 136},
    {102, 140}, {104, 144}, {105, 148}, {107, 152}, {108, 156}, {110, 160}, {112, 164},
    {113, 168}, {115, 172}, {117, 176}, {118, 180}, {120, 184}, {122, 188}, {124, 192},
    {126, 196}, {128, 200}, {130, 204}, {133, 208}, {135, 212}, {138, 216}, {141, 220},
    {144, 224}, {148, 228}, {152, 232}, {157, 236}, {164, 240}, {174, 244}, {255, 248},
};

constexpr Run<uint8_t> kGreen[] = {
    {43, 0},    {54, 5},    {63, 10},   {69, 15},   {75, 20},   {80, 25},   {84, 30},
    {88, 35},   {92, 40},   {96, 45},   {99, 50},   {102, 55},  {105, 60},  {108, 65},
    {111, 70},  {114, 75},  {117, 80},  {119, 85},  {122, 90},  {125, 95},  {127, 100},
    {130, 105}, {132, 110}, {135, 115}, {137, 120}, {139, 125}, {142, 130}, {144, 135},
    {146, 140}, {149, 145}, {151, 150}, {153, 155}, {156, 160}, {158, 165}, {160, 170},
    {163, 175}, {165, 180}, {168, 185}, {170, 190}, {172, 195}, {175, 200}, {177, 205},
    {180, 210}, {183, 215}, {185, 220}, {188, 225}, {191, 230}, {194, 235}, {197, 240},
    {200, 245}, {204, 250}, {255, 255},
};

// Blue stays 0 through heat 109, long after red (from 28) and green (from 44) have begun to rise.
// Heat 110 gives red 160, green 70, blue 23.
constexpr Run<uint8_t> kBlue[] = {
    {109, 0},   {138, 23},  {158, 46},  {175, 69},  {189, 92},  {201, 115},
    {213, 138}, {223, 161}, {233, 184}, {242, 207}, {250, 230}, {255, 253},
};

// 16-bit words, read as 5-6-5: red in bits 15-11, green 10-5, blue 4-0.
constexpr Run<uint16_t> kWords[] = {
    {39, 0x0000},  {47, 0x0800},  {53, 0x1000},  {54, 0x1800},  {58, 0x1840},  {62, 0x2040},
    {66, 0x2840},  {69, 0x3040},  {70, 0x3080},  {73, 0x3880},  {75, 0x4080},  {77, 0x40C0},
    {80, 0x48C0},  {83, 0x50C0},  {84, 0x58C0},  {86, 0x5900},  {89, 0x6100},  {92, 0x6900},
    {95, 0x7140},  {96, 0x7940},  {98, 0x7980},  {101, 0x8180}, {102, 0x8980}, {105, 0x89C0},
    {108, 0x91C0}, {111, 0x9A00}, {112, 0x9A40}, {115, 0xA240}, {117, 0xAA40}, {118, 0xAA80},
    {122, 0xB280}, {125, 0xBAC0}, {126, 0xBB00}, {130, 0xC300}, {135, 0xCB40}, {137, 0xD380},
    {138, 0xD3C0}, {141, 0xD3C2}, {142, 0xDBC2}, {144, 0xDC02}, {148, 0xDC42}, {149, 0xE442},
    {153, 0xE482}, {156, 0xE4C2}, {157, 0xE502}, {158, 0xED02}, {160, 0xED04}, {165, 0xED44},
    {168, 0xED84}, {172, 0xEDC4}, {174, 0xEE04}, {177, 0xF604}, {180, 0xF644}, {185, 0xF684},
    {189, 0xF6C4}, {191, 0xF6C6}, {194, 0xF706}, {200, 0xF746}, {201, 0xF786}, {204, 0xF788},
    {213, 0xF7C8}, {233, 0xF7CA}, {242, 0xF7CC}, {250, 0xF7CE}, {255, 0xF7D0},
};

// The value of heat h in a run table; the runs are short and this runs only
// at activation, so a forward scan is plenty.
template <class Value>
Value Lookup(std::span<const Run<Value>> runs, int h) {
    for (const Run<Value>& run : runs) {
        // The first run that reaches h wins, which is why order matters: in kRed, heat 28 passes
        // {27, 0} and stops at {34, 4}, giving 4.
        if (h <= run.last) return run.value;
    }
    // Not reached for heats 0 to 255, since each table ends at 255. A table needs at least one
    // run, because back() on an empty span is undefined.
    return runs.back().value;
}

}  // namespace

void SetColorArrays(Tables24& tables) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int h = 0; h < 256; ++h) {
        tables.RedTable[h] = Lookup<uint8_t>(kRed, h);
        tables.GreenTable[h] = Lookup<uint8_t>(kGreen, h);
        tables.BlueTable[h] = Lookup<uint8_t>(kBlue, h);
    }
}

void SetColorArrays(Tables16& tables) {
    for (int h = 0; h < 256; ++h) {
        const uint16_t word = Lookup<uint16_t>(kWords, h);
        // Heat 100 falls in the run {101, 0x8180}, so the low table gets 0x80 and the high table
        // 0x81.
        tables.LowTable[h] = static_cast<uint8_t>(word & 0xFF);
        tables.HighTable[h] = static_cast<uint8_t>(word >> 8);
    }
}

}  // namespace palette
