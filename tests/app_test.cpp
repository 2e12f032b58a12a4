// The start-up check and the fire windows on the scripted backend: every click,
// close and tick is under the test's control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "platform/number_format.h"
#include "platform/scripted/scripted.h"

namespace {

namespace scripted = platform::scripted;
using scripted::ProgramEnded;

struct Opened {
    std::unique_ptr<app::frmFire_Startup> startup;
    app::FireWindowBase* window = nullptr;
};

Opened Open(int bitsPerPixel) {
    scripted::Reset(bitsPerPixel);
    Opened o{std::make_unique<app::frmFire_Startup>()};
    o.startup->Form_Load();
    o.window = o.startup->FireWindowOpened();
    return o;
}

// Too few colours, or a depth no window is made for (which would leave a
// process with nothing usable on the screen): the message, and the end.
TEST(StartupCheck, DepthsWithoutAWindowShowTheMessageAndEnd) {
    for (int depth : {1, 4, 8, 15, 17, 48, 64}) {
        SCOPED_TRACE(depth);
        scripted::Reset(depth);
        app::frmFire_Startup startup;
        try {
            startup.Form_Load();
            ADD_FAILURE() << "the program did not end";
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.status, 0);
        }
        ASSERT_EQ(scripted::Messages().size(), 1u);
        EXPECT_EQ(scripted::Messages()[0].text, "This program must run at a minimum of 16-bit color (65535)");
        EXPECT_EQ(scripted::Messages()[0].title, "Invalid Colormode");
        EXPECT_EQ(startup.FireWindowOpened(), nullptr);
        EXPECT_EQ(scripted::Windows().size(), 1u) << "only the start-up window exists";
    }
}

// The windows' geometry on displays of other scales: controls and client by
// dpi / 96 rounded to the nearest pixel, the picture by its whole factor and
// in the middle of a client that grew more than it, the controls below it
// moved down with it, the label on the button's row.
struct LayoutCase {
    platform::DisplayScale scale;
    platform::Rect client, picture, button, label;
    int probeWidth;  // the start-up window's picture
};
const LayoutCase kLayoutCases[] = {
    {{96, 1}, {105, 103, 104, 121}, {0, 0, 100, 100}, {0, 104, 41, 17}, {48, 104, 29, 17}, 33},
    {{120, 1}, {131, 129, 130, 126}, {12, 0, 100, 100}, {0, 105, 51, 21}, {60, 105, 36, 21}, 33},
    {{144, 1}, {158, 155, 156, 132}, {25, 0, 100, 100}, {0, 106, 62, 26}, {72, 106, 44, 26}, 33},
    {{192, 2}, {210, 206, 208, 242}, {0, 0, 200, 200}, {0, 208, 82, 34}, {96, 208, 58, 34}, 66},
};

bool Same(platform::Rect a, platform::Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(Layout, ScalesTheFireWindowForTheDisplay) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.scale.dpi);
        scripted::Reset(32, c.scale);
        app::frmFire_Startup startup;
        startup.Form_Load();
        auto* window = dynamic_cast<app::FireWindow<fire::Format32>*>(startup.FireWindowOpened());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Same(scripted::Get(window->Window).place, c.client));
        EXPECT_TRUE(Same(scripted::Get(window->Picture1).place, c.picture));
        EXPECT_TRUE(Same(scripted::Get(window->Command1).place, c.button));
        EXPECT_TRUE(Same(scripted::Get(window->Label1).place, c.label));
        // The images keep their own size: the fire is 100 x 100 at any scale.
        EXPECT_EQ(scripted::Get(window->Picture1).description.bmWidth, fire::kSide);
        EXPECT_EQ(scripted::Get(window->Picture1).pixels.size(), size_t{fire::kSide} * fire::kSide * 4);
        EXPECT_EQ(scripted::Get(startup.Picture1).place.width, c.probeWidth);
        EXPECT_EQ(scripted::Get(startup.Picture1).description.bmWidth, 33);
    }
}

// Moved to a monitor of another scale, from each scale to each other, a
// window is laid out as one opened there; it stays where the system put it.
TEST(Layout, LaysTheWindowOutAgainOnAnotherScale) {
    for (const LayoutCase& from : kLayoutCases) {
        for (const LayoutCase& to : kLayoutCases) {
            SCOPED_TRACE(std::to_string(from.scale.dpi) + " to " + std::to_string(to.scale.dpi));
            scripted::Reset(16, from.scale);
            app::frmFire_Startup startup;
            startup.Form_Load();
            auto* window = dynamic_cast<app::FireWindow<fire::Format16>*>(startup.FireWindowOpened());
            ASSERT_NE(window, nullptr);
            scripted::Rescale(window->Window, to.scale);
            const platform::Rect client = scripted::Get(window->Window).place;
            EXPECT_EQ(client.x, from.client.x);
            EXPECT_EQ(client.y, from.client.y);
            EXPECT_EQ(client.width, to.client.width);
            EXPECT_EQ(client.height, to.client.height);
            EXPECT_TRUE(Same(scripted::Get(window->Picture1).place, to.picture));
            EXPECT_TRUE(Same(scripted::Get(window->Command1).place, to.button));
            EXPECT_TRUE(Same(scripted::Get(window->Label1).place, to.label));
        }
    }
}

TEST(Layout, NamesTheControlsForTheBackends) {
    scripted::Reset(16);
    app::frmFire_Startup startup;
    startup.Form_Load();
    auto* window = dynamic_cast<app::FireWindow<fire::Format16>*>(startup.FireWindowOpened());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(scripted::Get(window->Picture1).name, "Picture1");
    EXPECT_EQ(scripted::Get(window->Command1).name, "Command1");
    EXPECT_EQ(scripted::Get(window->Label1).name, "Label1");
}

template <class Format>
class FireWindowTest : public ::testing::Test {
protected:
    using Window = app::FireWindow<Format>;
    void SetUp() override {
        opened_ = Open(Format::kBitsPerPixel);
        window = dynamic_cast<Window*>(opened_.window);
        ASSERT_NE(window, nullptr);
    }
    std::string Label() const { return scripted::Get(window->Label1).caption; }
    std::string Button() const { return scripted::Get(window->Command1).caption; }
    // A run of `frames` frames, each pump taking msPerPump.
    void Run(int frames, uint32_t msPerPump, uint32_t startTick = 1000) {
        scripted::SetClock(startTick, msPerPump);
        scripted::QueueClick(window->Command1, scripted::Pumps() + frames);
        scripted::Click(window->Command1);
    }

    Window* window = nullptr;

private:
    Opened opened_;
};
using Formats = ::testing::Types<fire::Format16, fire::Format24, fire::Format32>;
TYPED_TEST_SUITE(FireWindowTest, Formats);

TYPED_TEST(FireWindowTest, OpensTheMatchingWindowSetUpAndIdle) {
    const auto& fireWindow = scripted::Get(this->window->Window);
    EXPECT_EQ(fireWindow.caption, "Fire");
    EXPECT_TRUE(fireWindow.visible);
    EXPECT_EQ(fireWindow.activations, 1);
    const bool is24 = TypeParam::kBitsPerPixel == 24;
    EXPECT_EQ(fireWindow.place.height, is24 ? 122 : 121);
    EXPECT_EQ(fireWindow.style.resizable, is24);
    EXPECT_EQ(fireWindow.style.minMaxButtons, is24);
    EXPECT_EQ(scripted::Get(scripted::Windows()[0]).visible, false) << "the start-up window hides";
    EXPECT_TRUE(scripted::Messages().empty());
    EXPECT_EQ(this->Button(), "Start");
    EXPECT_EQ(this->Label(), "0 FPS");
    EXPECT_EQ(scripted::Get(this->window->Picture1).place.width, 100);
    const auto& field = this->window->Field();
    EXPECT_TRUE(fire::IsReady(field));
    EXPECT_EQ(field.Running, fire::kFalse);
    // Activation seeded the fire but drew nothing.
    EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, 0);
}

TYPED_TEST(FireWindowTest, StopInTheFirstFrameRatesOneFrame) {
    this->Run(1, 3);
    EXPECT_EQ(scripted::Pumps(), 1);
    EXPECT_EQ(this->Label(), "333.33 FPS");
    EXPECT_EQ(this->Button(), "Start");
    EXPECT_EQ(this->window->Field().Running, fire::kFalse);
    EXPECT_EQ(this->window->Field().StopRequested, fire::kFalse);
}

// Frames may still be on their way to the screen when Stop is seen: the run
// ends when the last of them has arrived, and only then is the end tick read.
TYPED_TEST(FireWindowTest, TheRunLastsUntilItsLastFrameReachedTheScreen) {
    scripted::SetAwaitTime(5);
    this->Run(10, 10);
    EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, 10);
    EXPECT_EQ(scripted::Get(this->window->Picture1).awaits, 1);
    EXPECT_EQ(this->Label(), "95.24 FPS");  // 10 frames in 105 ms, not 100
}

TYPED_TEST(FireWindowTest, TwoClicksInOnePumpStopOnceAndStartNothing) {
    scripted::SetClock(0, 10);
    scripted::QueueClick(this->window->Command1, 2);
    scripted::QueueClick(this->window->Command1, 2);
    std::string captionDuring;
    scripted::QueueCall([&] { captionDuring = this->Button(); }, 1);
    scripted::Click(this->window->Command1);
    EXPECT_EQ(captionDuring, "Stop");
    EXPECT_EQ(scripted::Pumps(), 2);
    EXPECT_EQ(this->Button(), "Start");
    EXPECT_EQ(this->Label(), "100.00 FPS");
}

TYPED_TEST(FireWindowTest, EachRunShowsItsOwnRateAndTheOldOneUntilItEnds) {
    this->Run(30, 20);
    EXPECT_EQ(this->Label(), "50.00 FPS");
    std::string labelDuring;
    scripted::QueueCall([&] { labelDuring = this->Label(); }, scripted::Pumps() + 2);
    this->Run(4, 5);
    EXPECT_EQ(labelDuring, "50.00 FPS");
    EXPECT_EQ(this->Label(), "200.00 FPS");
}

TYPED_TEST(FireWindowTest, EveryFrameReachesThePictureAndTheLastOneStays) {
    this->Run(5, 10);
    const auto& picture = scripted::Get(this->window->Picture1);
    EXPECT_EQ(picture.repaints, 5);
    const auto& frame = this->window->Field().FrameBuffer;
    ASSERT_EQ(picture.pixels.size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), picture.pixels.begin()));
    EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](uint8_t b) { return b != 0; }));
}

// A new run goes on from the heat and cooling the last one left: its first
// frame is exactly one step of the stopped field, with no new seeding.
TYPED_TEST(FireWindowTest, StartContinuesTheStoppedFire) {
    this->Run(20, 10);
    fire::FireField<TypeParam> expected = this->window->Field();
    fire::FrameStep(expected);
    this->Run(1, 10);
    const auto& field = this->window->Field();
    ASSERT_EQ(field.SourceBuffer, expected.SourceBuffer);
    const auto& got = field.HeatMap[field.SourceBuffer];
    const auto& want = expected.HeatMap[expected.SourceBuffer];
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + fire::kStepCells, got.begin()));
    EXPECT_EQ(field.FrameBuffer, expected.FrameBuffer);
}

TYPED_TEST(FireWindowTest, ClosingEndsTheProgramWithoutWritingARate) {
    scripted::SetClock(0, 10);
    scripted::QueueClose(this->window->Window, 3);
    try {
        scripted::Click(this->window->Command1);
        ADD_FAILURE() << "closing during a run did not end the program";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(scripted::Pumps(), 3);
    EXPECT_EQ(this->Label(), "0 FPS");
    EXPECT_THROW(scripted::Close(this->window->Window), ProgramEnded) << "closing while idle";
}

TYPED_TEST(FireWindowTest, TheRateHoldsAcrossTheTickCounterWrap) {
    this->Run(3, 10, 0xFFFFFFFFu - 14);
    EXPECT_EQ(this->Label(), "100.00 FPS");
}

TYPED_TEST(FireWindowTest, ARunWithinOneTickShowsNoNumber) {
    this->Run(2, 0);
    EXPECT_EQ(this->Label(), "-- FPS");
    EXPECT_EQ(this->Button(), "Start");
}

// After a display change the surface no longer fits the window: the set-up
// refuses it and Start flips the button and back without drawing anything.
TYPED_TEST(FireWindowTest, ASurfaceOfAnotherDepthLeavesTheWindowIdle) {
    const int other = TypeParam::kBitsPerPixel == 16 ? 32 : 16;
    scripted::SetImageBitsPerPixel(platform::PictureImage(this->window->Picture1), other);
    this->window->Form_Activate();
    EXPECT_FALSE(fire::IsReady(this->window->Field()));
    scripted::SetClock(0, 10);
    scripted::Click(this->window->Command1);
    EXPECT_EQ(scripted::Pumps(), 0);
    EXPECT_EQ(this->Button(), "Start");
    EXPECT_EQ(this->Label(), "0 FPS");
    EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, 0);
    EXPECT_EQ(this->window->Field().Running, fire::kFalse);
}

TEST(FrameRate, ExamplesAndTheEdges) {
    struct Case { int64_t frames; uint32_t start, end; const char* shown; };
    const Case cases[] = {
        {30, 1000, 1600, "50.00"},   {7, 0, 123, "56.91"},     {1, 5, 8, "333.33"},
        {1, 9, 10, "1000.00"},       {3, 0xFFFFFFF0u, 20, "83.33"}, {1, 0, 100000, "0.01"},
        {123456789, 0, 1000, "123456789.00"},
    };
    for (const Case& c : cases) {
        double rate = 0;
        ASSERT_TRUE(app::FrameRate(c.frames, c.start, c.end, rate)) << c.shown;
        EXPECT_EQ(platform::FormatFixed2(rate, "."), c.shown);
    }
    double rate = 0;
    EXPECT_FALSE(app::FrameRate(5, 77, 77, rate));
    EXPECT_FALSE(app::FrameRate(0, 0, 10, rate));
}

TEST(NumberFormat, UsesTheLocaleSeparatorAndNoGrouping) {
    EXPECT_EQ(platform::FormatFixed2(56.9105, ","), "56,91");
    EXPECT_EQ(platform::FormatFixed2(1234567.0, ","), "1234567,00");
    EXPECT_EQ(platform::FormatFixed2(0.004, "."), "0.00");
    EXPECT_EQ(platform::FormatFixed2(0.996, "."), "1.00");
}

}  // namespace

namespace {

TEST(CommandLine, AnswersHelpAndVersionAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* outStart;  // what standard output begins with ("" for nothing)
        const char* err;       // standard error, whole
    };
    const Case cases[] = {
        {{"--version"}, 0, "fire " FIRE_VERSION "\n", ""},
        {{"--help"}, 0, "Usage: fire [--help | --version]\n", ""},
        {{"--bogus"}, 2, "", "fire: unknown option '--bogus'; try 'fire --help'\n"},
        {{"-h"}, 2, "", "fire: unknown option '-h'; try 'fire --help'\n"},
        {{"file.txt"}, 2, "", "fire: unknown option 'file.txt'; try 'fire --help'\n"},
        {{""}, 2, "", "fire: unknown option ''; try 'fire --help'\n"},
        {{"--help", "x"}, 2, "", "fire: --help takes no arguments; try 'fire --help'\n"},
        {{"--x\n\x1b[2J"}, 2, "", "fire: unknown option '--x??[2J'; try 'fire --help'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto answer = app::AnswerCommandLine(c.args);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->out.rfind(c.outStart, 0), 0u) << answer->out;
        if (!*c.outStart) {
            EXPECT_EQ(answer->out, "");
        }
        EXPECT_EQ(answer->err, c.err);
    }
    EXPECT_FALSE(app::AnswerCommandLine({}).has_value()) << "no arguments: the program runs";
    const std::string longOption(5000, 'x');
    const char* longArgs[] = {longOption.c_str()};
    const auto answer = app::AnswerCommandLine(longArgs);
    ASSERT_TRUE(answer.has_value());
    EXPECT_LT(answer->err.size(), 300u) << "one line, however long the option";
    EXPECT_EQ(answer->err.find('\n'), answer->err.size() - 1);
}

}  // namespace
