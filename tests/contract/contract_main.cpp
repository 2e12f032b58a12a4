// The contract's host program, built against each backend: contract_<name>.
//   contract_<name> [table]      the table's cases on a window "Contract"; status 0 when all hold
//   contract_<name> end-in-pump  a press of the window's button ("End", which has
//                                the focus: Space) ends the program with 3 from
//                                inside PumpEvents, as a close in the app's loop does
//   contract_<name> end-in-loop  the same from inside RunEventLoop, with 4
// The page takes the mode from its address (?mode=end-in-pump). A program
// that is still there after 60 s, or whose EndProgram returned, ends with 9.
#include <chrono>
#include <functional>
#include <utility>
#include <cstdio>
#include <string>

#include "tests/contract/contract.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
EM_JS(int, contract_mode, (), {
    const mode = new URLSearchParams(location.search).get("mode");
    return mode === "end-in-pump" ? 1 : mode === "end-in-loop" ? 2 : 0;
});
#endif
#if defined(FIRE_CONTRACT_SCRIPTED)
#include "platform/scripted/scripted.h"
#endif

namespace {

constexpr platform::ProgramIdentity kProgram{"Contract", "contract"};

contract::Scene& TheScene() {
    static contract::Scene scene;
    return scene;
}

// The scene: one window with a button, a label and two pictures (one of an
// odd width, whose rows are padded).
contract::Scene& MakeScene(std::function<void()> onPress) {
    contract::Scene& s = TheScene();
    platform::WindowStyle style;
    style.caption = "Contract";
    style.client = {60, 60, 200, 120};
    s.window = platform::CreateTopLevel(
        style,
        [&s] {
            ++s.activations;
            if (s.pumpInActivation) {
                platform::PumpEvents();
                s.pumpedInActivation = true;
            }
        },
        [] {});
    s.picture = platform::CreatePicture(s.window, "Picture1", {0, 0, 100, 60}, 100, 60);
    s.probe = platform::CreatePicture(s.window, "Picture2", {110, 0, 33, 25}, 33, 25);
    s.button = platform::CreateButton(s.window, "End", {10, 80, 60, 24}, "End", std::move(onPress));
    s.label = platform::CreateLabel(s.window, "Label1", {80, 84, 50, 16}, "0");
    return s;
}

[[noreturn]] void RunUntilPressed(bool inPump, int status) {
    contract::Scene& s = MakeScene([status] { platform::EndProgram(status); });
    platform::Show(s.window);
#if defined(FIRE_CONTRACT_SCRIPTED)
    platform::scripted::QueueClick(s.button, 3);
#endif
    std::printf("contract: waiting for a press of End\n");
    std::fflush(stdout);
    if (!inPump) {
        platform::RunEventLoop();
        std::printf("contract: RunEventLoop returned\n");  // it must not
        std::fflush(stdout);
        platform::EndProgram(9);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        platform::RepaintNow(s.picture);
        platform::PumpEvents();
    }
    std::printf("contract: no press came\n");
    std::fflush(stdout);
    platform::EndProgram(9);
}

int Run(int mode) {
    if (!platform::Start(kProgram)) return 1;
    if (mode == 1) RunUntilPressed(true, 3);
    if (mode == 2) RunUntilPressed(false, 4);
    contract::Scene& s = MakeScene([] {});
    platform::Show(s.window);
    const int failed = contract::RunTable(s);
    platform::EndProgram(failed ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    int mode = 0;
#if defined(__EMSCRIPTEN__)
    mode = contract_mode();
#endif
    const std::string asked = argc > 1 ? argv[1] : "table";
    if (asked == "end-in-pump") mode = 1;
    if (asked == "end-in-loop") mode = 2;
    if (mode == 0 && asked != "table") {
        std::fprintf(stderr, "usage: contract [table | end-in-pump | end-in-loop]\n");
        return 2;
    }
#if defined(FIRE_CONTRACT_SCRIPTED)
    try {
        Run(mode);
    } catch (const platform::scripted::ProgramEnded& end) {
        return end.status;
    }
    std::printf("contract: EndProgram returned\n");
    return 9;
#else
    Run(mode);
#endif
}
