// The command line's answer where the program has a terminal (or a file) for
// it: written whole to standard output and error. Common to the backends
// whose programs always have them.
#pragma once
#include <cstdio>
#include <string_view>

namespace platform {

inline void WriteToStandardStreams(std::string_view out, std::string_view err) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
}

}  // namespace platform
