// Whether the wait for the server's completion keeps looking before it
// sleeps, decided from what the loop sees rather than from the processors it
// may run on. Looking pays where the server runs on another processor:
// waking a halted one costs tens of microseconds, twice a frame. Where the
// server shares the program's only processor it pays nothing, and the
// processor is better left to the server. So every so often a few frames are
// run each way, and the way whose frames came faster is kept until the next
// trial. Pure: the test drives it with its own clock.
#pragma once
#include <chrono>
#include <cstdint>

namespace platform::fltk {

class SpinChoice {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kTrialFrames = 64;    // frames run each way in a trial
    static constexpr int kHoldFrames = 4096;   // frames run the chosen way before the next trial
    // A gap longer than this between two frames (no run, or a pause) spoils
    // the trial it falls in, which starts again.
    static constexpr auto kLongestFrame = std::chrono::milliseconds(20);

    bool Spin() const { return spin_; }

    // A frame has been put on the screen at `now`.
    void FrameEnded(Clock::time_point now) {
        const bool spoiled = now - last_ > kLongestFrame;
        last_ = now;
        if (spoiled && phase_ != Phase::Hold) {
            Begin(phase_, now);
            return;
        }
        if (++frames_ < (phase_ == Phase::Hold ? kHoldFrames : kTrialFrames)) return;
        switch (phase_) {
            case Phase::Hold:
                Begin(Phase::TrySpin, now);
                break;
            case Phase::TrySpin:
                spinning_ = now - began_;
                Begin(Phase::TrySleep, now);
                break;
            case Phase::TrySleep:
                // Looking keeps a processor busy, so it must win clearly:
                // by a tenth.
                Begin(Phase::Hold, now, 10 * spinning_ < 9 * (now - began_));
                break;
        }
    }

private:
    enum class Phase { TrySpin, TrySleep, Hold };
    void Begin(Phase phase, Clock::time_point now, bool holdSpinning = false) {
        phase_ = phase;
        frames_ = 0;
        began_ = now;
        spin_ = phase == Phase::TrySpin || (phase == Phase::Hold && holdSpinning);
    }

    Phase phase_ = Phase::TrySpin;
    bool spin_ = true;
    int frames_ = 0;
    Clock::time_point began_{}, last_{};
    Clock::duration spinning_{};  // the last trial's frames, looking
};

}  // namespace platform::fltk
