// Nanoseconds per simulation frame of the product at one depth, the median
// of several rounds: `frame_time DEPTH [PATH]`, on the path named (portable,
// avx2, avx512, simd128) or else the one the program takes. Plain C++ with no
// benchmark library, so that the same program runs natively and, built to
// WebAssembly, under node.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/median.h"
#include "frame_driver.h"

namespace {

constexpr int kFrames = 20000;
constexpr int kRounds = 7;

// A call of its own per round: WebAssembly engines move a function to their
// optimising compiler only between calls, so frames run inside one long call
// would keep the first, unoptimised code of the loop and of what it inlines,
// which the page, calling in once a frame, does not run.
template <class Format>
[[gnu::noinline]] void Frames(bench::ProductFire<Format>& fire, int count) {
    for (int i = 0; i < count; ++i) fire.Frame();
}

template <class Format>
int Run(fire::Path path) {
    auto fire = std::make_unique<bench::ProductFire<Format>>(path);
    for (int i = 0; i < 10; ++i) Frames(*fire, 100);  // warm, and long enough to be optimised
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        Frames(*fire, kFrames);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        rounds.push_back(ns / kFrames);
    }
    // The frames' result is read, so that no optimiser may drop the work.
    unsigned sum = 0;
    for (uint8_t b : fire->field.FrameBuffer) sum += b;
    [[maybe_unused]] volatile unsigned sink = sum;
    std::printf("%.0f\n", bench::Median(rounds));
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: frame_time 16|24|32 [path]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) return Usage();
    fire::Path path = fire::BestPath();
    if (argc == 3) {
        const auto named = std::find_if(std::begin(fire::kPaths), std::end(fire::kPaths),
                                        [&](fire::Path p) { return !std::strcmp(argv[2], fire::PathName(p)); });
        if (named == std::end(fire::kPaths)) return Usage();
        if (!fire::PathAvailable(*named)) {
            std::fprintf(stderr, "frame_time: this processor or build has no %s path\n", argv[2]);
            return 3;
        }
        path = *named;
    }
    if (!std::strcmp(argv[1], "16")) return Run<fire::Format16>(path);
    if (!std::strcmp(argv[1], "24")) return Run<fire::Format24>(path);
    if (!std::strcmp(argv[1], "32")) return Run<fire::Format32>(path);
    return Usage();
}
