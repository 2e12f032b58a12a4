// The program's command line: --help and --version, nothing else. They are
// answered before any window or display is opened.
#pragma once
#include <optional>
#include <span>
#include <string>

namespace app {

struct CommandLineAnswer {
    int status;       // the program's exit status
    std::string out;  // for standard output
    std::string err;  // for standard error
};

// Nothing when the program should run (no arguments); otherwise what to print
// and the status to end with: 0 for --help and --version, 2 for anything
// else. `args` excludes the program's name.
std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> args);

}  // namespace app
