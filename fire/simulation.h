// The fire as the program runs it: the set-up when its window is activated,
// and one frame of the animation loop. The program, the benchmarks and the
// icon tool all run these, so that each measures and shows the same fire.
#pragma once
#include <cstdint>

#include "fire/fire_field.h"
#include "fire/heat_sources.h"
#include "palette/palette.h"

namespace fire {

inline constexpr int32_t kHotSpotsAtActivation = 50;
inline constexpr int32_t kColdSpotsAtActivation = 250;
inline constexpr int32_t kHotSpotsPerFrame = 100;
inline constexpr int32_t kColdSpotsPerFrame = 100;

// The field set up on `surface`, the palette filled, the first heat and cold
// spots placed. A refused surface leaves the field inert (see SetUpField).
template <class Format, RandomSource R>
SetUpResult Activate(FireField<Format>& field, const BITMAP& surface, R& random) {
    const SetUpResult result = SetUpField(field, surface);
    palette::SetColorArrays(field);
    AddHotspots(field, kHotSpotsAtActivation, random);
    AddColdSpots(field, kColdSpotsAtActivation, random);
    return result;
}

// The frame step, then the new heat and cold spots of the next frame, all on
// one path.
template <class Format, RandomSource R>
void SimulateFrame(FireField<Format>& field, R& random, Path path = BestPath()) {
    FrameStep(field, path);
    AddHotspots(field, kHotSpotsPerFrame, random, path);
    AddColdSpots(field, kColdSpotsPerFrame, random, path);
}

// The kSide x kSide surface at the format's own depth, as a window's picture
// describes it: what the benchmarks and tools set a field up on.
template <class Format>
constexpr BITMAP OwnSurface() {
    BITMAP surface{};
    surface.bmWidth = surface.bmHeight = kSide;
    surface.bmBitsPixel = Format::kBitsPerPixel;
    return surface;
}

}  // namespace fire
