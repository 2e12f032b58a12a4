#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "fire/random.h"

namespace {

std::vector<float> Draws(fire::Generator& g, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) out.push_back(g.Draw());
    return out;
}

TEST(Generator, DrawsLieInTheUnitIntervalAndSpreadOverIt) {
    fire::Generator g;
    int buckets[10] = {};
    for (int i = 0; i < 200000; ++i) {
        const float r = g.Draw();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        ++buckets[static_cast<int>(r * 10)];
    }
    for (int b : buckets) EXPECT_NEAR(b, 20000, 1000);
}

// The fire reseeds twice a frame, often from the same clock reading: a
// reseed that replaced the state would replay the same hot spots every frame.
TEST(Generator, ReseedingFromTheSameValueNeverReplaysDraws) {
    fire::Generator g;
    std::set<std::vector<float>> seen;
    for (int frame = 0; frame < 1000; ++frame) {
        g.Reseed(43210.5f);
        ASSERT_TRUE(seen.insert(Draws(g, 4)).second) << "draws repeated at reseed " << frame;
    }
}

TEST(Generator, SameStateAndSameSeedGiveTheSameDraws) {
    fire::Generator a(99), b(99);
    a.Reseed(1.25f);
    b.Reseed(1.25f);
    EXPECT_EQ(Draws(a, 50), Draws(b, 50));
    fire::Generator c(99);
    c.Reseed(1.5f);
    EXPECT_NE(Draws(c, 50), Draws(a, 50));
}

// Batches go to the vector unit in blocks of eight where the processor has
// one, and to plain steps four at a time for the rest: sizes around those
// blocks must give the same draws, and leave the same state, as one by one.
// On every path this processor runs: the vector draws where the path has them.
TEST(Generator, BatchesGiveTheSameDrawsAsDrawingOneByOne) {
    for (const fire::Path path : fire::AvailablePaths()) {
        for (int n : {0, 1, 3, 4, 5, 8, 15, 16, 23, 24, 100, 200, 257}) {
            SCOPED_TRACE(std::string(fire::PathName(path)) + ", " + std::to_string(n) + " draws");
            fire::Generator b(17), c(17);
            std::vector<uint32_t> whole(static_cast<size_t>(n));
            c.Fill24(whole.data(), n, path);
            const std::vector<float> drawn = Draws(b, n);
            for (int i = 0; i < n; ++i) EXPECT_EQ(static_cast<float>(whole[i]) * 0x1p-24f, drawn[i]) << "draw " << i;
            EXPECT_EQ(c.State(), b.State());
        }
    }
}

// Against the C library's own local time: a clock that fails quietly (stuck at
// 0, or off by a time zone) would seed every run alike.
TEST(Clock, SecondsSinceMidnightFollowTheLocalTime) {
    const auto sinceMidnight = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    };
    const double before = sinceMidnight();
    const double t = fire::SecondsSinceMidnight();
    const double after = sinceMidnight();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86401.0);  // a leap second at most
    if (after >= before) {  // not across midnight
        EXPECT_GE(t, before - 1.0);
        EXPECT_LE(t, after + 1.0);
    }
}

// The clock converts each wall-clock second to local time once and adds the
// fraction on top: across a second's change it must neither stand still nor
// jump, and it keeps pace with a steady clock.
TEST(Clock, SecondsSinceMidnightKeepPaceAcrossSeconds) {
    using Steady = std::chrono::steady_clock;
    const auto start = Steady::now();
    const double first = fire::SecondsSinceMidnight();
    double previous = first;
    while (Steady::now() - start < std::chrono::milliseconds(1300)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        const double t = fire::SecondsSinceMidnight();
        if (t < first - 43200.0) return;  // midnight passed: the count started again
        EXPECT_GE(t, previous - 0.02);  // the coarse clock and float rounding allow a little
        previous = t;
    }
    const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
    EXPECT_NEAR(previous - first, elapsed, 0.1);
}

}  // namespace
