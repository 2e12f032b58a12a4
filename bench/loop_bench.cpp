// Frames per second of the real animation loop on the FLTK backend, against
// the bare loop of the same backend (the same copy, repaint, pump and final
// wait of a constant frame, no simulation). Needs an X display; script/bench
// starts one.
// Prints: <fps> fps, bare <fps> fps, ratio <r> (medians of alternated rounds)
#include <FL/Fl.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "bench/median.h"
#include "platform/toolkit.h"

namespace {

constexpr int kFrames = 20000;     // the bare loop's frames a round
constexpr double kRunSeconds = 0.4;  // the real loop's run a round
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

std::function<void()> stop;

// Ends the real loop's run as a click on Stop would; the toolkit runs it from
// the loop's own pump, so it costs the loop nothing while it waits.
void StopRun(void*) { stop(); }

template <class Window>
bool Drive(app::FireWindowBase* base, double& realFps, double& bareFps) {
    auto* window = dynamic_cast<Window*>(base);
    if (!window) return false;
    stop = [window] { window->Command1_Click(); };
    const std::vector<uint8_t> constant(window->Field().FrameBuffer.size(), 0x5A);
    std::vector<double> real, bare;  // each round's, alternated
    for (int round = 0; round < kRounds; ++round) {
        Fl::add_timeout(kRunSeconds, StopRun);
        auto start = Clock::now();
        window->Command1_Click();  // Start: returns when the Stop has ended the run
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        real.push_back(static_cast<double>(window->LastRunFrames()) / seconds);

        start = Clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            platform::SetBitmapBits(platform::PictureImage(window->Picture1),
                                    static_cast<uint32_t>(constant.size()), constant.data());
            platform::RepaintNow(window->Picture1);
            platform::PumpEvents();
        }
        platform::AwaitRepaints(window->Picture1);  // as the real loop does before its end tick
        bare.push_back(kFrames / std::chrono::duration<double>(Clock::now() - start).count());
    }
    realFps = bench::Median(real);
    bareFps = bench::Median(bare);
    return true;
}

}  // namespace

int main() {
    if (!platform::Start(app::kProgram)) return 1;
    app::frmFire_Startup startup;
    startup.Form_Load();
    // Let the window be mapped and drawn before anything is timed.
    for (int i = 0; i < 50; ++i) Fl::wait(0.01);
    app::FireWindowBase* window = startup.FireWindowOpened();
    double realFps = 0, bareFps = 0;
    const bool driven = Drive<app::frmFire_16>(window, realFps, bareFps) ||
                        Drive<app::frmFire_24>(window, realFps, bareFps) ||
                        Drive<app::frmFire_32>(window, realFps, bareFps);
    if (!driven) {
        std::fprintf(stderr, "loop_bench: no fire window opened\n");
        return 1;
    }
    std::printf("%.0f fps, bare %.0f fps, ratio %.2f\n", realFps, bareFps, realFps / bareFps);
    std::fflush(stdout);
    platform::EndProgram(0);
}
