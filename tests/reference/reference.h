// A plain reference of one frame, written to be read line by line against the
// model in fire/fire_field.h and the tests: cells numbered from 1, every index checked, every
// conversion rounded half to even and range-checked, so that any step outside
// an array or a byte's range stops the test instead of passing unnoticed.
// It is the yardstick for the product's fast paths; it is not in the program.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "palette/palette.h"
#include "fire/surface.h"

namespace reference {

// An array indexed Lo..Hi whose every access is checked.
template <class T, int Lo, int Hi>
class Checked {
public:
    T& operator()(long i) {
        if (i < Lo || i > Hi) throw std::out_of_range("index outside its array");
        return values_[static_cast<size_t>(i - Lo)];
    }
    T operator()(long i) const { return const_cast<Checked&>(*this)(i); }

private:
    std::array<T, Hi - Lo + 1> values_{};
};

using CellArray = Checked<uint8_t, 1, 10000>;
using ColorTable = Checked<uint8_t, 0, 255>;

// The random source as the reference sees it.
class Random {
public:
    virtual ~Random() = default;
    virtual float TimeOfDay() = 0;
    virtual void Reseed(float seed) = 0;
    virtual float Draw() = 0;
};

struct Field {
    int BitsOfWindow = 24;  // 16, 24 or 32: which window this field belongs to
    CellArray HeatMap[2];
    CellArray CoolMap;
    CellArray CoolScratch;
    ColorTable RedTable, GreenTable, BlueTable;  // 24- and 32-bit windows
    ColorTable LowTable, HighTable;              // 16-bit window
    int32_t CurrentCell = 0, LastCell = 0, FirstCell = 0, MaxCell = 0;
    uint8_t SourceBuffer = 0, TargetBuffer = 0;
    int16_t Running = 0, StopRequested = 0;
    std::vector<uint8_t> FrameBuffer;  // bytes 1 .. count, reached through Frame()
    fire::BITMAP SurfaceBitmap{};

    uint8_t& Frame(long j);
};

// The palette is checked on its own; the reference takes its tables as given.
void CopyPalette(Field& field, const palette::Tables16& tables);
void CopyPalette(Field& field, const palette::Tables24& tables);

// Throws std::overflow_error or std::out_of_range on an index outside its
// array or a value outside its type's range.
void SetUp(Field& field, const fire::BITMAP& surface);
void FrameStep(Field& field);
void AddHotspots(Field& field, int32_t number, Random& random);
void AddColdSpots(Field& field, int32_t number, Random& random);

}  // namespace reference
