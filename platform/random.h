// The process's pseudo-random generator: single-precision draws in [0, 1) and a
// reseed from a number. A reseed mixes the number into the current state rather
// than replacing it, because the fire reseeds twice a frame from a clock that
// often reads the same value both times; a replacing reseed would replay the
// same draws and freeze the flames.
#pragma once
#include <cstdint>

namespace platform {

class Generator {
public:
    explicit Generator(uint64_t state = 0x853c49e6748fea9bULL) : state_(state) {}

    // 24 random bits scaled into [0, 1): the largest draw is 1 - 2^-24.
    float Draw() {
        state_ += kIncrement;
        return static_cast<float>(Mix(state_) >> 40) * 0x1p-24f;
    }

    void Reseed(float seed);

    uint64_t State() const { return state_; }

private:
    static constexpr uint64_t kIncrement = 0x9e3779b97f4a7c15ULL;
    static uint64_t Mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// The one generator state of the process, shared by every caller.
Generator& ProcessGenerator();

// Seconds since local midnight, as a single-precision value (backend-specific).
float SecondsSinceMidnight();

// What the heat sources draw from in the program: the process generator,
// reseeded from the time of day. Tests pass their own source of the same shape.
struct ProcessRandom {
    float TimeOfDay() { return SecondsSinceMidnight(); }
    void Reseed(float seed) { ProcessGenerator().Reseed(seed); }
    float Draw() { return ProcessGenerator().Draw(); }
};

}  // namespace platform
