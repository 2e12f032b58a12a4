#include "app/command_line.h"

#include <string_view>

#include "util/utf8.h"

namespace app {

namespace {

constexpr std::string_view kUsage =
    "Usage: fire [--help | --version]\n"
    "A real-time fire demo and small benchmark: a fire burns in a 100 x 100 picture;\n"
    "Start and Stop run it, and the label then shows the run's average frame rate.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n";

constexpr size_t kShownAtMost = 200;  // bytes of an argument in the message

}  // namespace

std::optional<CommandLineAnswer> AnswerCommandLine(std::span<const char* const> args) {
    if (args.empty()) return std::nullopt;
    const std::string_view first = args[0] ? args[0] : "";
    if (args.size() == 1 && first == "--help") return CommandLineAnswer{0, std::string(kUsage), {}};
    if (args.size() == 1 && first == "--version") return CommandLineAnswer{0, "fire " FIRE_VERSION "\n", {}};
    // One line that names what was not understood; the option's text is
    // shown as given, as far as a line allows and without anything that a
    // terminal would take as a command.
    const std::string shown = util::Printable(first, kShownAtMost);
    const std::string why = args.size() > 1 && (first == "--help" || first == "--version")
                                ? "fire: " + shown + " takes no arguments; try 'fire --help'\n"
                                : "fire: unknown option '" + shown + "'; try 'fire --help'\n";
    return CommandLineAnswer{2, {}, why};
}

}  // namespace app
