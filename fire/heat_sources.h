// What feeds and shapes the fire: hot values dropped into the hot row near the
// bottom, and random cold spots in the cooling map, which is then blurred and
// moved up one row so that the cooling pattern rises with the flames.
//
// Both take the random source as a parameter: the program passes
// fire::ProcessRandom, tests pass draws of their own. A source provides
// TimeOfDay() (seconds since midnight), Reseed(float) and Draw() in [0, 1).
#pragma once
#include <cstdint>

#include "fire/fire_field.h"
#include "fire/passes.h"

namespace fire {

template <class R>
concept RandomSource = requires(R r, float seed) {
    { r.TimeOfDay() } -> std::convertible_to<float>;
    r.Reseed(seed);
    { r.Draw() } -> std::convertible_to<float>;
};

namespace detail {
// floor(r * scale) for a draw 0 <= r < 1. The product is formed in double
// precision: in single precision a draw just below 1 could round up to scale
// itself and step one cell past the row.
inline int32_t FloorScaled(float r, int32_t scale) {
    return static_cast<int32_t>(static_cast<double>(r) * static_cast<double>(scale));
}
// The same for a draw given as k with r = k x 2^-24 exactly: the double product
// k x scale x 2^-24 is exact, so its floor is the integer product shifted.
inline int32_t FloorScaled24(uint32_t k, int32_t scale) {
    return static_cast<int32_t>((static_cast<int64_t>(k) * scale) >> 24);
}

// A source that can hand out its draws as the whole numbers behind them;
// `path` says how it may compute them (the process's generator: on the vector
// unit or not).
template <class R>
concept WholeDrawSource = requires(R r, uint32_t* out, int n, Path path) { r.Fill24(out, n, path); };

// Calls place(floor(r1 x kScale1), floor(r2 x kScale2)) for each of `count`
// spots, with the spot's two draws in the order drawn. The draws are taken in
// batches, as whole numbers where the source offers them (no float
// conversions), so that the generator runs in registers rather than reloading
// its state around every cell store. The scales are constants, so most
// products become shifts and adds; `place` should capture by value, so that
// its cell stores cannot be taken to overwrite what it reads.
template <int32_t kScale1, int32_t kScale2, RandomSource R, class Place>
void ForEachSpot(int32_t count, R& random, Path path, Place place) {
    constexpr int32_t kBatch = 128;
    for (int32_t done = 0; done < count;) {
        const int32_t n = count - done < kBatch ? count - done : kBatch;
        if constexpr (WholeDrawSource<R>) {
            uint32_t draws[2 * kBatch];
            random.Fill24(draws, 2 * n, path);
            for (int32_t i = 0; i < n; ++i)
                place(FloorScaled24(draws[2 * i], kScale1), FloorScaled24(draws[2 * i + 1], kScale2));
        } else {
            float draws[2 * kBatch];
            for (int32_t i = 0; i < 2 * n; ++i) draws[i] = random.Draw();
            for (int32_t i = 0; i < n; ++i)
                place(FloorScaled(draws[2 * i], kScale1), FloorScaled(draws[2 * i + 1], kScale2));
        }
        done += n;
    }
}

}  // namespace detail

// Drops `count` hot values (247..254) into cells MaxCell-199 .. MaxCell-100 of
// the source heat buffer. The generator is reseeded even when count < 1.
template <RandomSource R>
void AddHotspots(FireCells& field, int32_t count, R& random, Path path = BestPath()) {
    if (!CellsReady(field)) return;
    random.Reseed(random.TimeOfDay());
    uint8_t* heat = field.HeatMap[field.SourceBuffer].data();
    const int32_t hotRowEnd = field.MaxCell - 100;
    detail::ForEachSpot<100, 8>(count, random, path, [heat, hotRowEnd](int32_t across, int32_t warmth) {
        heat[hotRowEnd - across - 1] = static_cast<uint8_t>(warmth + 247);
    });
}

// Drops `count` cold values (0..9) anywhere into cells 1..MaxCell of the
// cooling map, then smooths and scrolls it (also when count < 1).
template <RandomSource R>
void AddColdSpots(FireCells& field, int32_t count, R& random, Path path = BestPath()) {
    if (!CellsReady(field)) return;
    random.Reseed(random.TimeOfDay());
    uint8_t* cool = field.CoolMap.data();
    // A ready field's MaxCell is kMaxCell, so the scale can be the constant.
    detail::ForEachSpot<kMaxCell, 10>(count, random, path, [cool](int32_t below, int32_t cold) {
        cool[below] = static_cast<uint8_t>(cold);  // cell below + 1, stored at [below]
    });
    // The smoothing pass (each cell of 101..9899 becomes the rounded mean of its
    // four neighbours, into CoolScratch) and the scroll pass (CoolMap[i] takes
    // CoolScratch[i + 100] for i = 1..9899).
    detail::Sweep(path, field.CoolMap.data(), field.CoolScratch.data());
}

}  // namespace fire
