// The ways of running the per-frame passes, and the one place that chooses
// among them: the frame step, the cooling map's sweep and the generator's
// draws all take a Path and ask here what runs for it (fire/paths.cpp).
#pragma once
#include <vector>

namespace fire {

// Ways of running the per-frame passes. Every path gives the same bytes.
enum class Path {
    Portable,  // plain C++, for any processor
    Avx2,      // x86-64 with AVX2, chosen at run time
    Avx512,    // x86-64 with AVX-512 VBMI, chosen at run time
    Simd128,   // WebAssembly's 128-bit SIMD, chosen when the build enables it
};

// Every path, in the order of their names below.
inline constexpr Path kPaths[] = {Path::Portable, Path::Avx2, Path::Avx512, Path::Simd128};
// "portable", "avx2", "avx512", "simd128": as benchmarks print them and tests name them.
const char* PathName(Path path);

bool PathAvailable(Path path);
// The paths of kPaths that this build and processor run: the ones the tests,
// the fuzzer and the benchmarks go over.
std::vector<Path> AvailablePaths();
// The fastest path this processor runs, chosen once; in a build configured
// with FIRE_PATH (tests and benchmarks), that path where it runs.
Path BestPath();
// The path that runs when `asked` is asked for: itself where this build and
// processor have it, else the portable one. The passes choose through this alone.
Path RunnablePath(Path asked);
// Whether the generator draws eight at a time in the vector unit on this path.
bool VectorDraws(Path path);

}  // namespace fire
