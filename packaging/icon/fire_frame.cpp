// Writes one frame of the program's own fire as a binary PPM on standard
// output, for the artwork of the icons (script/icon). The draws and the clock
// are fixed, so the same frame comes out every time.
#include <cstdio>

#include "fire/simulation.h"
#include "fire/random.h"

namespace {

constexpr int kFrames = 400;  // long enough for the flames to fill their height

struct FixedRandom {
    fire::Generator generator{2026};
    float clock = 43200.0f;
    float TimeOfDay() { return clock += 0.004f; }
    void Reseed(float seed) { generator.Reseed(seed); }
    float Draw() { return generator.Draw(); }
};

}  // namespace

int main() {
    fire::FireField32 field;
    FixedRandom random;
    if (fire::Activate(field, fire::OwnSurface<fire::Format32>(), random) != fire::SetUpResult::Ready) return 1;
    for (int frame = 0; frame < kFrames; ++frame) fire::SimulateFrame(field, random);
    std::printf("P6\n%d %d\n255\n", fire::kSide, fire::kSide);
    for (int p = 0; p < fire::kCellCount; ++p) {
        const uint8_t* bgrx = &field.FrameBuffer[static_cast<size_t>(p) * 4];
        const unsigned char rgb[3] = {bgrx[2], bgrx[1], bgrx[0]};
        std::fwrite(rgb, 1, sizeof rgb, stdout);
    }
    return 0;
}
