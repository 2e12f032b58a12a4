// The process's pseudo-random generator: single-precision draws in [0, 1) and a
// reseed from a number. A reseed mixes the number into the current state rather
// than replacing it, because the fire reseeds twice a frame from a clock that
// often reads the same value both times; a replacing reseed would replay the
// same draws and freeze the flames.
#pragma once
#include <array>
#include <cstdint>

#include "fire/clock.h"
#include "fire/cpu.h"
#include "fire/paths.h"

namespace fire {

class Generator {
public:
    constexpr explicit Generator(uint64_t state = 0x853c49e6748fea9bULL) : state_(state) {}

    // The top 24 bits of a 64-bit linear congruential step, scaled into [0, 1):
    // the largest draw is 1 - 2^-24. The top bits of this generator are its
    // best, and a step costs two instructions.
    float Draw() {
        state_ = state_ * kMultiplier + kIncrement;
        return Scaled(state_);
    }

    // The next n draws as whole numbers k, each draw being exactly k x 2^-24:
    // the same as n calls of Draw(). Steps are taken several from one state at
    // a time (state x a^k + c_k), so they do not wait on one another; blocks
    // of 8 go to the vector unit on a path that draws there (VectorDraws),
    // the rest (and everything elsewhere) to the plain steps.
    void Fill24(uint32_t* out, int n, Path path = BestPath()) {
        const int blocks = n - n % kVectorBlock;
        // Only x86-64 builds have vector draws: elsewhere the test goes at
        // compile time, and the plain steps inline into the caller's loop.
        if (kHasVectorDraws && blocks > 0 && VectorDraws(path) && FillVector(out, blocks)) {
            out += blocks;
            n -= blocks;
        }
        Steps(n, [out](int i, uint64_t s) { out[i] = static_cast<uint32_t>(s >> 40); });
    }

    void Reseed(float seed);

    uint64_t State() const { return state_; }

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    struct Step {
        uint64_t multiplier, increment;
    };
    static constexpr int kVectorBlock = 8;
    static constexpr bool kHasVectorDraws = FIRE_HAVE_X86 != 0;
    // k + 1 steps at once: multiplier a^(k+1), increment c (1 + a + ... + a^k).
    static constexpr std::array<Step, 16> kJump = [] {
        std::array<Step, 16> jumps{};
        Step step{kMultiplier, kIncrement};
        for (Step& jump : jumps) {
            jump = step;
            step = {step.multiplier * kMultiplier, step.increment * kMultiplier + kIncrement};
        }
        return jumps;
    }();
    static float Scaled(uint64_t state) { return static_cast<float>(state >> 40) * 0x1p-24f; }

    template <class Put>
    void Steps(int n, Put put) {
        uint64_t s = state_;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            put(i, s * kJump[0].multiplier + kJump[0].increment);
            put(i + 1, s * kJump[1].multiplier + kJump[1].increment);
            put(i + 2, s * kJump[2].multiplier + kJump[2].increment);
            s = s * kJump[3].multiplier + kJump[3].increment;
            put(i + 3, s);
        }
        for (; i < n; ++i) {
            s = s * kMultiplier + kIncrement;
            put(i, s);
        }
        state_ = s;
    }
    // n (a multiple of 8) draws on the vector unit; false in a build without one.
    bool FillVector(uint32_t* out, int n);
    // The vector loop itself, from the states of the first 16 draws in lane
    // order; returns the state after the last draw.
    static uint64_t FillAvx2(const uint64_t* first, uint32_t* out, int n);

    static uint64_t Mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// The one generator state of the process, shared by every caller. Inline and
// constant-initialised, so that a loop of draws keeps the state in a register.
inline Generator& ProcessGenerator() {
    static constinit Generator generator;
    return generator;
}

// What the heat sources draw from in the program: the process generator,
// reseeded from the time of day. Tests pass their own source of the same shape.
struct ProcessRandom {
    float TimeOfDay() { return SecondsSinceMidnight(); }
    void Reseed(float seed) { ProcessGenerator().Reseed(seed); }
    float Draw() { return ProcessGenerator().Draw(); }
    void Fill24(uint32_t* out, int n, Path path) { ProcessGenerator().Fill24(out, n, path); }
};

}  // namespace fire
