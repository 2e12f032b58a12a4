/*
 * Computes fire frames on two heat maps that swap roles, in rows of 100 cells. SetUp comes first,
 * with BitsOfWindow already set, because it fixes the cell bounds and the frame buffer's size;
 * CopyPalette supplies the colour bytes. FrameStep reads the source map, writes the target map and
 * the frame, then swaps the maps. AddHotspots heats the current source and AddColdSpots changes
 * the cooling map, so both act on the next FrameStep.
 */
#include "reference/reference.h"

#include <cmath>
#include <limits>

namespace reference {
namespace {

// Floating value to an integer type: nearest, ties to even; out of range is an error.
template <class Int>
Int Convert(double x) {
    const double r = std::nearbyint(x);  // the default rounding mode: ties to even
    // Negated so that a NaN, which fails both comparisons, throws too. The range is tested after
    // rounding: 255.4 fits a byte as 255, 255.5 becomes 256 and throws.
    if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
          r <= static_cast<double>(std::numeric_limits<Int>::max())))
        throw std::overflow_error("conversion overflow");
    return static_cast<Int>(r);
}

int32_t Multiply32(int32_t a, int32_t b) {
    const int64_t product = int64_t{a} * int64_t{b};
    if (product < std::numeric_limits<int32_t>::min() || product > std::numeric_limits<int32_t>::max())
        throw std::overflow_error("integer overflow");
    return static_cast<int32_t>(product);
}

}  // namespace

uint8_t& Field::Frame(long j) {
    if (j < 1 || j > static_cast<long>(FrameBuffer.size())) throw std::out_of_range("frame byte");
    return FrameBuffer[static_cast<size_t>(j - 1)];
}

// The table type picks the overload, while FrameStep picks tables by BitsOfWindow, so the two must
// agree.
void CopyPalette(Field& f, const palette::Tables16& t) {
    for (int h = 0; h < 256; ++h) {
        f.LowTable(h) = t.LowTable[static_cast<size_t>(h)];
        f.HighTable(h) = t.HighTable[static_cast<size_t>(h)];
    }
}

void CopyPalette(Field& f, const palette::Tables24& t) {
    for (int h = 0; h < 256; ++h) {
        f.RedTable(h) = t.RedTable[static_cast<size_t>(h)];
        f.GreenTable(h) = t.GreenTable[static_cast<size_t>(h)];
        f.BlueTable(h) = t.BlueTable[static_cast<size_t>(h)];
    }
}

void SetUp(Field& f, const fire::BITMAP& surface) {
    f.Running = 0;
    f.StopRequested = 0;
    f.SourceBuffer = 0;
    f.TargetBuffer = 1;
    f.SurfaceBitmap = surface;
    const auto& bm = f.SurfaceBitmap;

    double pixels = 0;
    int32_t count = 0;
    if (f.BitsOfWindow == 16) {
        count = Multiply32(Multiply32(bm.bmWidth, bm.bmHeight), 2);
    } else {
        const float bytesPerPixel = static_cast<float>(bm.bmBitsPixel) / 8.0f;
        count = Convert<int32_t>(static_cast<double>(bytesPerPixel) *
                                 static_cast<double>(Multiply32(bm.bmWidth, bm.bmHeight)));
    }
    // Also keeps a zero bmBitsPixel from reaching the division below.
    if (count < 1) throw std::out_of_range("empty frame buffer");
    f.FrameBuffer.assign(static_cast<size_t>(count), 0);
    if (f.BitsOfWindow == 16) {
        pixels = static_cast<double>(count) / 2.0;
    } else {
        pixels = static_cast<double>(count) /
                 static_cast<double>(static_cast<float>(bm.bmBitsPixel) / 8.0f);
    }
    // A 100 x 100 surface at 24 bits gives 30000 bytes and 10000 pixels: LastCell 9899, MaxCell
    // 9999. Starting at 101 and stopping at LastCell keeps the neighbours a row above and below
    // inside the map.
    f.LastCell = Convert<int32_t>(pixels - 100 - 1);
    f.FirstCell = 101;
    f.MaxCell = Convert<int32_t>(pixels - 1);
}

void FrameStep(Field& f) {
    const int s = f.BitsOfWindow / 8;
    const int S = f.SourceBuffer;
    const int T = f.TargetBuffer;
    long j = 1;
    const int32_t last = f.LastCell;
    for (f.CurrentCell = f.FirstCell; f.CurrentCell <= last; ++f.CurrentCell) {
        const long c = f.CurrentCell;
        const int sum = f.HeatMap[S](c + 1) + f.HeatMap[S](c - 1) + f.HeatMap[S](c + 100) +
                        f.HeatMap[S](c - 100);
        // Ties go to even: a sum of 10 (2.5) gives 2, a sum of 14 (3.5) gives 4.
        const uint8_t avg = Convert<uint8_t>(sum / 4.0);
        int16_t heat = static_cast<int16_t>(avg - f.CoolMap(c));
        if (heat < 0) heat = 0;
        // Stored one row up, which makes the fire rise. Target cells past LastCell - 100 are not
        // written and keep their old heat.
        f.HeatMap[T](c - 100) = static_cast<uint8_t>(heat);
        if (f.BitsOfWindow == 16) {
            f.Frame(j) = f.LowTable(heat);
            f.Frame(j + 1) = f.HighTable(heat);
        } else {
            // Blue lies lowest in memory; at 32 bits the fourth byte keeps its zero from SetUp.
            f.Frame(j + 2) = f.RedTable(heat);
            f.Frame(j + 1) = f.GreenTable(heat);
            f.Frame(j) = f.BlueTable(heat);
        }
        j += s;
    }
    const uint8_t old = f.SourceBuffer;
    f.SourceBuffer = f.TargetBuffer;
    f.TargetBuffer = old;
}

void AddHotspots(Field& f, int32_t number, Random& random) {
    random.Reseed(random.TimeOfDay());
    for (int32_t k = 1; k <= number; ++k) {
        const float r1 = random.Draw();
        // With MaxCell 9999 this gives cells 9800 to 9899, the row just past those FrameStep
        // writes.
        const int32_t position =
            Convert<int32_t>(f.MaxCell - std::floor(static_cast<double>(r1) * 100.0) - 100);
        const float r2 = random.Draw();
        const uint8_t value = Convert<uint8_t>(std::floor(static_cast<double>(r2) * 8.0) + 247);
        f.HeatMap[f.SourceBuffer](position) = value;
    }
}

void AddColdSpots(Field& f, int32_t number, Random& random) {
    random.Reseed(random.TimeOfDay());
    for (int32_t k = 1; k <= number; ++k) {
        const float r1 = random.Draw();
        const int32_t index =
            Convert<int32_t>(std::floor(static_cast<double>(r1) * static_cast<double>(f.MaxCell)) + 1);
        const float r2 = random.Draw();
        f.CoolMap(index) = Convert<uint8_t>(std::floor(static_cast<double>(r2) * 10.0));
    }
    for (long i = f.FirstCell; i <= f.LastCell; ++i) {
        const int s = f.CoolMap(i + 1) + f.CoolMap(i - 1) + f.CoolMap(i + 100) + f.CoolMap(i - 100);
        // Averaged into a separate array so that each cell sees its neighbours' unsmoothed values.
        f.CoolScratch(i) = Convert<uint8_t>(s / 4.0);
    }
    // Moves the cooling up a row, in step with the heat.
    for (long i = 1; i <= f.MaxCell - 100; ++i) f.CoolMap(i) = f.CoolScratch(i + 100);
}

}  // namespace reference
