// One whole simulation frame, as the animation loop runs it, for the product
// and for the reference: the frame step, 100 hot spots, 100 cold spots.
#pragma once
#include "fire/simulation.h"
#include "fire/random.h"
#include "reference/reference.h"

namespace bench {

// On the path given, else the one the program takes.
template <class Format>
struct ProductFire {
    fire::FireField<Format> field;
    fire::ProcessRandom random;
    fire::Path path;

    explicit ProductFire(fire::Path onPath = fire::BestPath()) : path(onPath) {
        fire::Activate(field, fire::OwnSurface<Format>(), random);
    }
    void Frame() { fire::SimulateFrame(field, random, path); }
};

// The reference drawing on the same process generator and clock.
struct ProcessDraws : reference::Random {
    fire::ProcessRandom random;
    float TimeOfDay() override { return random.TimeOfDay(); }
    void Reseed(float seed) override { random.Reseed(seed); }
    float Draw() override { return random.Draw(); }
};

template <class Format>
struct ReferenceFire {
    reference::Field field;
    ProcessDraws random;

    ReferenceFire() {
        field.BitsOfWindow = Format::kBitsPerPixel;
        reference::SetUp(field, fire::OwnSurface<Format>());
        typename Format::Tables tables;
        palette::SetColorArrays(tables);
        reference::CopyPalette(field, tables);
        reference::AddHotspots(field, fire::kHotSpotsAtActivation, random);
        reference::AddColdSpots(field, fire::kColdSpotsAtActivation, random);
    }
    void Frame() {
        reference::FrameStep(field);
        reference::AddHotspots(field, fire::kHotSpotsPerFrame, random);
        reference::AddColdSpots(field, fire::kColdSpotsPerFrame, random);
    }
};

}  // namespace bench
