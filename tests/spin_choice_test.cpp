// The wait's choice to keep looking before it sleeps (platform/fltk/spin_choice.h),
// driven by a clock of the test's own: each frame takes as long as the way it
// was waited for makes it take.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/fltk/spin_choice.h"

namespace {

using platform::fltk::SpinChoice;
using std::chrono::microseconds;

// A loop whose frames take `spinning` when the wait looks and `sleeping` when
// it sleeps.
struct Loop {
    SpinChoice choice;
    SpinChoice::Clock::time_point now{};
    microseconds spinning, sleeping;

    // Runs `frames` frames; returns how many of them were waited for looking.
    int Run(int frames) {
        int looked = 0;
        for (int i = 0; i < frames; ++i) {
            looked += choice.Spin() ? 1 : 0;
            now += choice.Spin() ? spinning : sleeping;
            choice.FrameEnded(now);
        }
        return looked;
    }
};

constexpr int kCycle = 2 * SpinChoice::kTrialFrames + SpinChoice::kHoldFrames;  // trials and a hold

TEST(SpinChoice, KeepsTheWayWhoseFramesCameFaster) {
    struct Case {
        const char* what;
        int spinningUs, sleepingUs;
        bool spins;
    };
    const Case cases[] = {
        {"server on another processor: looking saves the wake-ups", 20, 55, true},
        {"server on the program's processor: looking gains nothing", 15, 15, false},
        {"looking a little faster, not by a tenth", 30, 32, false},
        {"looking slower (it keeps the server from the processor)", 40, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loop loop{{}, {}, microseconds(c.spinningUs), microseconds(c.sleepingUs)};
        loop.Run(2 * SpinChoice::kTrialFrames);  // the first trial of each way, from the start
        EXPECT_EQ(loop.choice.Spin(), c.spins);
        EXPECT_EQ(loop.Run(SpinChoice::kHoldFrames), c.spins ? SpinChoice::kHoldFrames : 0) << "held";
        EXPECT_EQ(loop.Run(SpinChoice::kTrialFrames), SpinChoice::kTrialFrames) << "then tried again";
    }
}

TEST(SpinChoice, FollowsAChangeAtTheNextTrial) {
    Loop loop{{}, {}, microseconds(20), microseconds(55)};  // the server moved off the program's processor
    loop.Run(2 * SpinChoice::kTrialFrames);
    ASSERT_TRUE(loop.choice.Spin());
    loop.spinning = microseconds(40);  // and back onto it
    loop.sleeping = microseconds(15);
    loop.Run(kCycle);
    EXPECT_FALSE(loop.choice.Spin());
}

TEST(SpinChoice, APauseInATrialStartsItAgain) {
    Loop loop{{}, {}, microseconds(20), microseconds(55)};
    loop.Run(SpinChoice::kTrialFrames / 2);  // looking, halfway through its trial
    loop.now += std::chrono::milliseconds(25);  // the run stopped and started again
    loop.choice.FrameEnded(loop.now);
    loop.Run(2 * SpinChoice::kTrialFrames);
    // Counted with the pause, looking would have lost.
    EXPECT_TRUE(loop.choice.Spin());
}

}  // namespace
