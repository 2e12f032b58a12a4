// Helpers shared by the core tests: surfaces, draws under the test's control,
// and access to cells by their 1-based numbers.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "fire/fire_field.h"
#include "fire/surface.h"
#include "fire/random.h"
#include "reference/reference.h"

namespace test {

// One case of the tables over pixel format x path: a format by its bits a
// pixel, a path this processor runs.
struct FormatAndPath {
    int bitsPerPixel;
    fire::Path path;
};
// Every format on every path this build and processor run.
inline std::vector<FormatAndPath> EveryFormatAndPath() {
    std::vector<FormatAndPath> cases;
    for (const int bits : {16, 24, 32})
        for (const fire::Path path : fire::AvailablePaths()) cases.push_back({bits, path});
    return cases;
}
inline void PrintTo(const FormatAndPath& c, std::ostream* os) {
    *os << c.bitsPerPixel << " bits, " << fire::PathName(c.path);
}
// "16_avx2": a case's name in the test's.
inline std::string CaseName(const ::testing::TestParamInfo<FormatAndPath>& info) {
    return std::to_string(info.param.bitsPerPixel) + "_" + fire::PathName(info.param.path);
}
// Calls body(Format{}) with the case's format type, so that one test body
// serves the three formats as a template does.
template <class Body>
void WithFormat(int bitsPerPixel, Body&& body) {
    switch (bitsPerPixel) {
        case 16: body(fire::Format16{}); break;
        case 24: body(fire::Format24{}); break;
        case 32: body(fire::Format32{}); break;
        default: FAIL() << "no format of " << bitsPerPixel << " bits";
    }
}

inline fire::BITMAP Surface(int32_t width, int32_t height, int bits) {
    fire::BITMAP bm{};
    bm.bmWidth = width;
    bm.bmHeight = height;
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<int16_t>(bits);
    bm.bmWidthBytes = width * (bits / 8);
    return bm;
}

template <class Format>
fire::BITMAP OwnSurface() {
    return Surface(fire::kSide, fire::kSide, Format::kBitsPerPixel);
}

// Draws handed out in the order given; running out is a test error.
class ScriptedRandom : public reference::Random {
public:
    explicit ScriptedRandom(std::vector<float> draws = {}) : draws_(draws.begin(), draws.end()) {}
    float TimeOfDay() override { return 12345.5f; }
    void Reseed(float) override { ++reseeds; }
    float Draw() override {
        if (draws_.empty()) throw std::logic_error("the test ran out of draws");
        const float r = draws_.front();
        draws_.pop_front();
        return r;
    }
    size_t Left() const { return draws_.size(); }
    int reseeds = 0;

private:
    std::deque<float> draws_;
};

// The real generator on a clock that advances a little on every reading, so
// that two copies built alike give the product and the reference equal draws.
class SeededRandom : public reference::Random {
public:
    explicit SeededRandom(uint64_t seed) : generator_(seed) {}
    float TimeOfDay() override {
        clock_ += 0.004f;
        return clock_;
    }
    void Reseed(float seed) override { generator_.Reseed(seed); }
    float Draw() override { return generator_.Draw(); }

private:
    fire::Generator generator_;
    float clock_ = 40000.0f;
};

// The same draws, also handed out as whole numbers (k for a draw k x 2^-24),
// which is how the program's own source gives them to the heat sources.
class SeededWholeRandom : public SeededRandom {
public:
    explicit SeededWholeRandom(uint64_t seed) : SeededRandom(seed) {}
    void Fill24(uint32_t* out, int n, fire::Path) {
        for (int i = 0; i < n; ++i) out[i] = static_cast<uint32_t>(Draw() * 0x1p24f);
    }
};

template <class Format>
uint8_t& Heat(fire::FireField<Format>& f, int buffer, int cell) {
    return f.HeatMap.at(static_cast<size_t>(buffer)).at(static_cast<size_t>(cell - 1));
}
template <class Format>
uint8_t& Cool(fire::FireField<Format>& f, int cell) {
    return f.CoolMap.at(static_cast<size_t>(cell - 1));
}

// A field set up on its own surface, palette filled.
template <class Format>
fire::FireField<Format> ReadyField() {
    fire::FireField<Format> f;
    if (fire::SetUpField(f, OwnSurface<Format>()) != fire::SetUpResult::Ready)
        throw std::logic_error("own surface refused");
    palette::SetColorArrays(f);
    return f;
}

}  // namespace test
