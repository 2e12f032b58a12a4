// Arbitrary surface descriptions into the field set-up, followed by frames and
// spots, at every depth; any out-of-bounds access or undefined behaviour is a
// finding. Input: the BITMAP record, a depth selector, frame and spot counts,
// an optional poke at the field's bounds, then bytes that become the draws.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fire/heat_sources.h"

namespace {

// Draws taken from the input, each mapped into [0, 1) as the generator's
// contract promises; zero once the input is used up.
struct InputDraws {
    const uint8_t* data;
    size_t size;
    float TimeOfDay() { return 1.0f; }
    void Reseed(float) {}
    float Draw() {
        if (size < 3) return 0.0f;
        const uint32_t bits = data[0] | (data[1] << 8) | (uint32_t{data[2]} << 16);
        data += 3;
        size -= 3;
        return static_cast<float>(bits) * 0x1p-24f;
    }
};

template <class Format>
void Exercise(const fire::BITMAP& surface, const uint8_t* rest, size_t size) {
    fire::FireField<Format> field;
    fire::SetUpField(field, surface);
    palette::SetColorArrays(field);
    const int frames = size > 0 ? rest[0] % 8 : 1;
    const int32_t hot = size > 2 ? static_cast<int16_t>(rest[1] | (rest[2] << 8)) : 100;
    const int32_t cold = size > 4 ? static_cast<int16_t>(rest[3] | (rest[4] << 8)) : 100;
    if (size > 9 && (rest[5] & 1)) {
        // Someone scribbling on the public bounds must not make the passes stray.
        int32_t value;
        std::memcpy(&value, rest + 6, sizeof value);
        switch (rest[5] >> 1 & 3) {
            case 0: field.MaxCell = value; break;
            case 1: field.LastCell = value; break;
            case 2: field.SourceBuffer = static_cast<uint8_t>(value); break;
            default: field.FirstCell = value; break;
        }
    }
    const size_t used = size > 10 ? 10 : size;
    InputDraws draws{rest + used, size - used};
    for (fire::Path path : fire::AvailablePaths()) {
        fire::AddHotspots(field, hot, draws);
        fire::AddColdSpots(field, cold, draws, path);
        for (int i = 0; i < frames; ++i) {
            fire::FrameStep(field, path);
            fire::AddHotspots(field, hot, draws);
            fire::AddColdSpots(field, cold, draws, path);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(fire::BITMAP) + 1) return 0;
    fire::BITMAP surface;
    std::memcpy(&surface, data, sizeof surface);
    const uint8_t depth = data[sizeof surface];
    const uint8_t* rest = data + sizeof surface + 1;
    const size_t restSize = size - sizeof surface - 1;
    switch (depth % 3) {
        case 0: Exercise<fire::Format16>(surface, rest, restSize); break;
        case 1: Exercise<fire::Format24>(surface, rest, restSize); break;
        default: Exercise<fire::Format32>(surface, rest, restSize); break;
    }
    return 0;
}
