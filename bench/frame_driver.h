// One whole simulation frame, as the animation loop runs it, for the product
// and for the reference: the frame step, 100 hot spots, 100 cold spots.
#pragma once
#include "fire/heat_sources.h"
#include "platform/random.h"
#include "reference/reference.h"

namespace bench {

template <class Format>
struct ProductFire {
    fire::FireField<Format> field;
    platform::ProcessRandom random;

    ProductFire() {
        fire::SetUpField(field, Surface());
        palette::SetColorArrays(field);
        fire::AddHotspots(field, 50, random);
        fire::AddColdSpots(field, 250, random);
    }
    void Frame() {
        fire::FrameStep(field);
        fire::AddHotspots(field, 100, random);
        fire::AddColdSpots(field, 100, random);
    }
    static fire::BITMAP Surface() {
        fire::BITMAP bm{};
        bm.bmWidth = bm.bmHeight = fire::kSide;
        bm.bmBitsPixel = Format::kBitsPerPixel;
        return bm;
    }
};

// The reference drawing on the same process generator and clock.
struct ProcessDraws : reference::Random {
    platform::ProcessRandom random;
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
        reference::SetUp(field, ProductFire<Format>::Surface());
        typename Format::Tables tables;
        palette::SetColorArrays(tables);
        reference::CopyPalette(field, tables);
        reference::AddHotspots(field, 50, random);
        reference::AddColdSpots(field, 250, random);
    }
    void Frame() {
        reference::FrameStep(field);
        reference::AddHotspots(field, 100, random);
        reference::AddColdSpots(field, 100, random);
    }
};

}  // namespace bench
