// Runs the product's simulation frames for an instruction count under
// callgrind: `frame_count DEPTH FRAMES`. Collection is meant to be switched on
// only inside MeasuredFrames (--toggle-collect), so set-up is not counted.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame_driver.h"

namespace {

template <class Format>
[[gnu::noinline]] void MeasuredFrames(bench::ProductFire<Format>& fire, int frames) {
    for (int i = 0; i < frames; ++i) fire.Frame();
}

template <class Format>
int Run(int frames) {
    bench::ProductFire<Format> fire;
    fire.Frame();  // first touches and lazy set-up stay out of the count
    MeasuredFrames(fire, frames);
    unsigned sum = 0;
    for (uint8_t b : fire.field.FrameBuffer) sum += b;
    std::printf("frames %d, checksum %u\n", frames, sum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_count 16|24|32 FRAMES\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    if (!std::strcmp(argv[1], "16")) return Run<fire::Format16>(frames);
    if (!std::strcmp(argv[1], "24")) return Run<fire::Format24>(frames);
    if (!std::strcmp(argv[1], "32")) return Run<fire::Format32>(frames);
    std::fprintf(stderr, "depth must be 16, 24 or 32\n");
    return 2;
}
