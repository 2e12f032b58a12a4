// Nanoseconds per simulation frame of the product at one depth, best of
// several rounds: `frame_time DEPTH`. Plain C++ with no benchmark library, so
// that the same program runs natively and, built to WebAssembly, under node.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "frame_driver.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kRounds = 7;

template <class Format>
int Run() {
    auto fire = std::make_unique<bench::ProductFire<Format>>();
    for (int i = 0; i < 1000; ++i) fire->Frame();  // warm
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) fire->Frame();
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, ns / kFrames);
    }
    // The frames' result is read, so that no optimiser may drop the work.
    unsigned sum = 0;
    for (uint8_t b : fire->field.FrameBuffer) sum += b;
    [[maybe_unused]] volatile unsigned sink = sum;
    std::printf("%.0f\n", best);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && !std::strcmp(argv[1], "16")) return Run<fire::Format16>();
    if (argc == 2 && !std::strcmp(argv[1], "24")) return Run<fire::Format24>();
    if (argc == 2 && !std::strcmp(argv[1], "32")) return Run<fire::Format32>();
    std::fprintf(stderr, "usage: frame_time 16|24|32\n");
    return 2;
}
