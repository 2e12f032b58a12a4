// The fire demo: answers --help and --version, or starts at the colour-depth
// check, which opens the fire window.
#include <span>

#include "app/command_line.h"
#include "app/program.h"
#include "app/startup.h"
#include "platform/toolkit.h"

int main(int argc, char** argv) {
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argc > 1 ? static_cast<size_t>(argc - 1) : 0);
    if (const auto answer = app::AnswerCommandLine(args)) {
        // An answer that could not be written is a failure, whatever it said.
        const bool told = platform::TellCommandLineAnswer(app::kProgram, answer->out, answer->err);
        return told || answer->status != 0 ? answer->status : 1;
    }
    if (!platform::Start(app::kProgram)) return 1;
    app::frmFire_Startup startup;
    startup.Form_Load();
    platform::RunEventLoop();
    return 0;
}
