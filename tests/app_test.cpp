// The start-up check and the fire windows on the scripted backend: every click,
// close and tick is under the test's control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/label_fit.h"
#include "app/rate_text.h"
#include "app/startup.h"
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
// The label is as wide as "0 FPS" as the scripted backend measures it (six
// pixels a character at 96 DPI) and the margin of four.
const LayoutCase kLayoutCases[] = {
    {{96, 1}, {105, 103, 104, 121}, {0, 0, 100, 100}, {0, 104, 41, 17}, {48, 104, 34, 17}, 33},
    {{120, 1}, {131, 129, 130, 126}, {12, 0, 100, 100}, {0, 105, 51, 21}, {60, 105, 43, 21}, 33},
    {{144, 1}, {158, 155, 156, 132}, {25, 0, 100, 100}, {0, 106, 62, 26}, {72, 106, 51, 26}, 33},
    {{192, 2}, {210, 206, 208, 242}, {0, 0, 200, 200}, {0, 208, 82, 34}, {96, 208, 68, 34}, 66},
};

bool Same(platform::Rect a, platform::Rect b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// The program started on a display of this scale, with the window it opened.
template <class Format>
struct ScaledWindow {
    std::unique_ptr<app::frmFire_Startup> startup;
    app::FireWindow<Format>* window = nullptr;
};
template <class Format>
ScaledWindow<Format> OpenAt(platform::DisplayScale scale) {
    scripted::Reset(Format::kBitsPerPixel, scale);
    ScaledWindow<Format> opened{std::make_unique<app::frmFire_Startup>()};
    opened.startup->Form_Load();
    opened.window = dynamic_cast<app::FireWindow<Format>*>(opened.startup->FireWindowOpened());
    return opened;
}

TEST(Layout, ScalesTheFireWindowForTheDisplay) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.scale.dpi);
        const auto opened = OpenAt<fire::Format32>(c.scale);
        auto* window = opened.window;
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Same(scripted::Get(window->Window).place, c.client));
        EXPECT_TRUE(Same(scripted::Get(window->Picture1).place, c.picture));
        EXPECT_TRUE(Same(scripted::Get(window->Command1).place, c.button));
        EXPECT_TRUE(Same(scripted::Get(window->Label1).place, c.label));
        // The images keep their own size: the fire is 100 x 100 at any scale.
        EXPECT_EQ(scripted::Get(window->Picture1).description.bmWidth, fire::kSide);
        EXPECT_EQ(scripted::Get(window->Picture1).pixels.size(), size_t{fire::kSide} * fire::kSide * 4);
        EXPECT_EQ(scripted::Get(opened.startup->Picture1).place.width, c.probeWidth);
        EXPECT_EQ(scripted::Get(opened.startup->Picture1).description.bmWidth, 33);
    }
}

// Moved to a monitor of another scale, from each scale to each other, a
// window is laid out as one opened there; it stays where the system put it.
TEST(Layout, LaysTheWindowOutAgainOnAnotherScale) {
    for (const LayoutCase& from : kLayoutCases) {
        for (const LayoutCase& to : kLayoutCases) {
            SCOPED_TRACE(std::to_string(from.scale.dpi) + " to " + std::to_string(to.scale.dpi));
            const auto opened = OpenAt<fire::Format16>(from.scale);
            auto* window = opened.window;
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
    const auto opened = OpenAt<fire::Format16>({});
    auto* window = opened.window;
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
    // For a screen reader the rate is the button's description and a status
    // said as it changes; nothing else describes or is announced.
    EXPECT_EQ(scripted::Get(this->window->Command1).describedBy, this->window->Label1);
    EXPECT_TRUE(scripted::Get(this->window->Label1).liveStatus);
    EXPECT_EQ(scripted::Get(this->window->Picture1).describedBy, 0);
    EXPECT_EQ(scripted::Get(this->window->Label1).describedBy, 0);
}

// One run each, from a fresh window: the frames, the time each pump takes,
// the start tick and the wait for the last frame to reach the screen; the
// label shows what that run alone made of them.
TYPED_TEST(FireWindowTest, ARunShowsTheRateOfItsOwnFramesAndTime) {
    struct Case {
        const char* what;
        int frames;
        uint32_t msPerPump, startTick, awaitMs;
        const char* label;
    };
    const Case cases[] = {
        {"a Stop in the first frame rates one frame", 1, 3, 1000, 0, "333.33 FPS"},
        // Frames may still be on their way to the screen when Stop is seen:
        // the run ends when the last of them has arrived.
        {"the run lasts until its last frame reached the screen", 10, 10, 1000, 5, "95.24 FPS"},
        {"the rate holds across the tick counter's wrap", 3, 10, 0xFFFFFFFFu - 14, 0, "100.00 FPS"},
        {"a run within one tick shows no number", 2, 0, 1000, 0, "-- FPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->SetUp();
        scripted::SetAwaitTime(c.awaitMs);
        this->Run(c.frames, c.msPerPump, c.startTick);
        EXPECT_EQ(scripted::Pumps(), c.frames);
        EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, c.frames);
        EXPECT_EQ(scripted::Get(this->window->Picture1).awaits, 1);
        EXPECT_EQ(this->Label(), c.label);
        EXPECT_EQ(this->Button(), "Start");
        EXPECT_EQ(this->window->Field().Running, fire::kFalse);
        EXPECT_EQ(this->window->Field().StopRequested, fire::kFalse);
    }
}

// A larger text size (a system's 150% and 200%) makes the button and the
// label's row tall enough for a line of the font and the button wide enough
// for its longer caption, the label moved right of it and the window down by
// what the row grew; the default text size keeps the design exactly.
TEST(Layout, TheRowGrowsWithTheSystemsTextSize) {
    struct Case {
        int textSize;
        platform::Rect button;
        int labelX, clientHeight;
    };
    for (const Case& c : {Case{100, {0, 104, 41, 17}, 48, 121}, Case{150, {0, 104, 55, 23}, 62, 127},
                          Case{200, {0, 104, 70, 29}, 77, 133}}) {
        SCOPED_TRACE(c.textSize);
        scripted::Reset(fire::Format32::kBitsPerPixel, {96, 1});
        scripted::SetTextSize(c.textSize);
        auto startup = std::make_unique<app::frmFire_Startup>();
        startup->Form_Load();
        auto* window = dynamic_cast<app::FireWindow<fire::Format32>*>(startup->FireWindowOpened());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(Same(scripted::Get(window->Command1).place, c.button));
        const platform::Rect label = scripted::Get(window->Label1).place;
        EXPECT_EQ(label.x, c.labelX);
        EXPECT_EQ(label.y, c.button.y);
        EXPECT_EQ(label.height, c.button.height) << "the label on the button's row";
        EXPECT_GE(label.height, platform::MeasureTextHeight(window->Label1));
        EXPECT_GE(label.width, platform::MeasureText(window->Label1, "0 FPS"));
        const platform::Rect client = scripted::Get(window->Window).place;
        EXPECT_EQ(client.height, c.clientHeight);
        EXPECT_GE(client.width, label.x + label.width);
        const platform::Rect picture = scripted::Get(window->Picture1).place;
        EXPECT_EQ(picture.y, 0);
        EXPECT_EQ(picture.width, 100) << "the picture keeps its size";
    }
}

// A rate too wide for the window widens it once, to the right, with room for
// two more digits: the button and the window's corner stay where they are,
// the picture stays in the middle, later runs that fit keep the size, and the
// widest rate planned for is reserved. At every scale.
TEST(RateLabel, ALongRateWidensTheWindowOnceAndKeepsThePictureCentred) {
    for (const LayoutCase& c : kLayoutCases) {
        SCOPED_TRACE(c.scale.dpi);
        const auto opened = OpenAt<fire::Format32>(c.scale);
        auto* window = opened.window;
        ASSERT_NE(window, nullptr);
        const auto margins = [&] {
            const platform::Rect client = scripted::Get(window->Window).place;
            const platform::Rect picture = scripted::Get(window->Picture1).place;
            return (client.width - picture.x - picture.width) - picture.x;  // right less left
        };
        const int designMargins = margins();
        const auto run = [&](int frames, uint32_t msPerPump, uint32_t awaitMs) {
            scripted::SetAwaitTime(awaitMs);
            scripted::SetClock(1000, msPerPump);
            scripted::QueueClick(window->Command1, scripted::Pumps() + frames);
            scripted::Click(window->Command1);
        };
        const auto measured = [&](const std::string& text) { return platform::MeasureText(window->Label1, text); };
        const int margin = (4 * c.scale.dpi + 48) / 96;
        const int spare = measured("00");
        const int reserved = c.label.x + measured("888888.88 FPS") + margin + spare;
        EXPECT_EQ(scripted::Get(window->Window).reservedWidth, reserved);

        run(1000, 1, 0);  // 1000.00 FPS: too wide for every scale's window
        const platform::Rect widened = scripted::Get(window->Window).place;
        EXPECT_EQ(scripted::Get(window->Label1).caption, "1000.00 FPS");
        EXPECT_EQ(widened.width, c.label.x + measured("1000.00 FPS") + margin + spare);
        EXPECT_EQ(widened.x, c.client.x);
        EXPECT_EQ(widened.y, c.client.y);
        EXPECT_TRUE(Same(scripted::Get(window->Command1).place, c.button));
        EXPECT_EQ(scripted::Get(window->Label1).place.width, measured("1000.00 FPS") + margin);
        EXPECT_GE(margins() - designMargins, 0);
        EXPECT_LE(margins() - designMargins, 1) << "the picture in the middle";
        EXPECT_LE(widened.width, scripted::Get(window->Window).reservedWidth);

        run(2, 1, 0);  // 2000.00 FPS, as wide: the spare room is not needed
        run(4, 1, 0);  // 4000.00 FPS
        EXPECT_EQ(scripted::Get(window->Window).place.width, widened.width) << "a run that fits keeps the size";
        run(10, 0, 1);  // 10000.00 FPS: one digit more fits in the spare room
        EXPECT_EQ(scripted::Get(window->Label1).caption, "10000.00 FPS");
        EXPECT_EQ(scripted::Get(window->Window).place.width, widened.width);
        run(4, 2, 0);  // 500.00 FPS: shorter; the window never narrows
        EXPECT_EQ(scripted::Get(window->Window).place.width, widened.width);
        EXPECT_EQ(scripted::Get(window->Label1).place.width, measured("500.00 FPS") + margin);
        EXPECT_EQ(scripted::Get(window->Window).reservedWidth, reserved) << "the reserve holds from run to run";
    }
}

// Moved to another scale after a run widened it, the window is laid out for
// the new scale and its label fitted again there.
TEST(RateLabel, IsFittedAgainOnAnotherScale) {
    const auto opened = OpenAt<fire::Format16>(kLayoutCases[0].scale);
    auto* window = opened.window;
    ASSERT_NE(window, nullptr);
    scripted::SetClock(1000, 1);
    scripted::QueueClick(window->Command1, 1000);
    scripted::Click(window->Command1);
    const LayoutCase& to = kLayoutCases[3];
    scripted::Rescale(window->Window, to.scale);
    const int text = platform::MeasureText(window->Label1, "1000.00 FPS");
    const int margin = (4 * to.scale.dpi + 48) / 96;
    EXPECT_EQ(scripted::Get(window->Label1).place.width, text + margin);
    EXPECT_EQ(scripted::Get(window->Window).place.width,
              std::max(to.client.width, to.label.x + text + margin + platform::MeasureText(window->Label1, "00")));
    EXPECT_TRUE(Same(scripted::Get(window->Command1).place, to.button));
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

// While no one can see the window the run computes nothing and its clock
// stops: the frames before go to the screen first, the run waits for an
// event, and it goes on when the window is seen again. The rate is the
// frames seen over the time seen. Each pump takes 10 ms from tick 1000.
TYPED_TEST(FireWindowTest, AMinimisedRunWaitsAndItsTimeDoesNotCount) {
    struct Case {
        const char* what;
        int minimisedAt, restoredAt;  // pumps; 0 for never
        uint32_t awayMs;              // how long the window stayed out of sight beyond the pumps
        int stopAt;
        int frames, awaits;
        const char* label;
    };
    const Case cases[] = {
        {"minimised for 5 s mid-run, then restored", 3, 50, 5000, 53, 6, 2, "100.00 FPS"},
        {"stopped while minimised (a screen reader's press)", 1, 0, 0, 10, 1, 2, "100.00 FPS"},
        {"minimised and restored within one pump", 4, 4, 0, 8, 8, 1, "100.00 FPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->SetUp();
        const platform::Handle w = this->window->Window;
        scripted::SetClock(1000, 10);
        if (c.minimisedAt) scripted::QueueCall([w] { scripted::SetMinimised(w, true); }, c.minimisedAt);
        if (c.restoredAt)
            scripted::QueueCall(
                [w, c] {
                    scripted::SetMinimised(w, false);
                    scripted::SetClock(platform::GetTickCount() + c.awayMs, 10);
                },
                c.restoredAt);
        scripted::QueueClick(this->window->Command1, c.stopAt);
        scripted::Click(this->window->Command1);
        EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, c.frames) << "frames computed out of sight";
        EXPECT_EQ(this->window->LastRunFrames(), c.frames);
        EXPECT_EQ(scripted::Get(this->window->Picture1).awaits, c.awaits);
        EXPECT_EQ(this->Label(), c.label);
        EXPECT_EQ(this->Button(), "Start");
    }
}

TYPED_TEST(FireWindowTest, ClosingAMinimisedRunEndsTheProgram) {
    scripted::SetClock(0, 10);
    const platform::Handle w = this->window->Window;
    scripted::QueueCall([w] { scripted::SetMinimised(w, true); }, 2);
    scripted::QueueClose(w, 40);
    EXPECT_THROW(scripted::Click(this->window->Command1), ProgramEnded);
    EXPECT_EQ(scripted::Get(this->window->Picture1).repaints, 2);
    EXPECT_EQ(scripted::Waits(), 1) << "one idle wait, not a pump per frame";
    EXPECT_EQ(this->Label(), "0 FPS");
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
        EXPECT_EQ(app::FormatFixed2(rate, "."), c.shown);
    }
    double rate = 0;
    EXPECT_FALSE(app::FrameRate(5, 77, 77, rate));
    EXPECT_FALSE(app::FrameRate(0, 0, 10, rate));
}

TEST(NumberFormat, UsesTheLocaleSeparatorAndNoGrouping) {
    EXPECT_EQ(app::FormatFixed2(56.9105, ","), "56,91");
    EXPECT_EQ(app::FormatFixed2(1234567.0, ","), "1234567,00");
    EXPECT_EQ(app::FormatFixed2(0.004, "."), "0.00");
    EXPECT_EQ(app::FormatFixed2(0.996, "."), "1.00");
}

// What a system's settings can hold, and what the label then shows: the
// separator as given where a reader reads the rate right, "." where not.
TEST(RateText, UsesTheSystemsSeparatorWhereItReadsRight) {
    struct Case {
        const char* separator;
        double value;
        const char* shown;
    };
    for (const Case c : {Case{",", 56.9105, "56,91"},
                         {"\u066B", 1.5, "1\u066B50"},       // Arabic decimal separator, two bytes
                         {"\u00B7", 1.5, "1\u00B750"},       // middle dot, as UTF-8
                         {".", 0.996, "1.00"},
                         {"ab", 1100.88, "1100ab88"},        // Windows allows up to three characters
                         {"\u00B7\u066B\u2396", 3.0, "3\u00B7\u066B\u239600"},
                         {"abcd", 3.0, "3.00"},              // four: more than any system allows
                         {"", 2.0, "2.00"},
                         {"5", 8765.59, "8765.59"},          // a digit would read as one more
                         {"\u0663", 1.0, "1.00"},            // an Arabic-Indic digit
                         {"\uFF11", 1.0, "1.00"},            // a fullwidth digit
                         {",7", 1.0, "1.00"},
                         {"\n", 12.34, "12.34"},             // a newline cuts the rate off
                         {"\t", 12.34, "12.34"},
                         {"\x7F", 12.34, "12.34"},
                         {"\u0085", 12.34, "12.34"},         // C1: next line
                         {"\u2028", 12.34, "12.34"},
                         {"\xB7", 1.5, "1.50"},              // ISO-8859-1's middle dot, not UTF-8
                         {"\xC2", 1.5, "1.50"},              // a cut sequence
                         {"\xC0\xAE", 1.5, "1.50"},          // an overlong "."
                         {"\xED\xA0\x80", 1.5, "1.50"},   // a surrogate
                         // By the characters' Unicode categories: digits of
                         // any script, format characters, separators.
                         {"\u200B", 1432.58, "1432.58"},   // zero-width space (Cf)
                         {"\u202E", 14.76, "14.76"},       // right-to-left override (Cf)
                         {"\u2066", 14.76, "14.76"},       // left-to-right isolate (Cf)
                         {"\u00AD", 1.5, "1.50"},          // soft hyphen (Cf)
                         {"\u09EB", 1.0, "1.00"},          // a Bengali digit (Nd)
                         {"\U0001D7CE", 1.0, "1.00"},      // a mathematical digit, outside the BMP (Nd)
                         {"\u2029", 1.0, "1.00"},          // paragraph separator (Zp)
                         {"\u00A0", 1.5, "1\u00A050"},     // a no-break space is a space: kept
                         {"\u3001", 1.5, "1\u300150"}}) {  // an ideographic comma: kept
        SCOPED_TRACE(testing::PrintToString(std::string(c.separator)));
        scripted::Reset(32);
        scripted::SetDecimalSeparator(c.separator);
        EXPECT_EQ(app::FormatNumber(c.value), c.shown);
    }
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

// A label as wide as its text; its window widens only for a text that passes
// its right edge, then with room to spare, and never narrows.
TEST(FitLabelToText, WidensTheWindowOnlyForATextThatDoesNotFit) {
    struct Case {
        const char* what;
        int labelX, textWidth, margin, windowWidth, spare;
        int labelWidth, newWindowWidth;
    };
    const Case cases[] = {
        {"fits", 48, 20, 2, 104, 10, 22, 104},
        {"fits exactly: no spare room added", 48, 54, 2, 104, 10, 56, 104},
        {"one pixel too wide", 48, 55, 2, 104, 10, 57, 115},
        {"a shorter text after a long one", 48, 10, 2, 130, 10, 12, 130},
        {"no spare asked", 48, 70, 2, 104, 0, 72, 120},
        {"a negative spare is none", 48, 70, 2, 104, -5, 72, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::LabelFit fit = app::FitLabelToText(c.labelX, c.textWidth, c.margin, c.windowWidth, c.spare);
        EXPECT_EQ(fit.labelWidth, c.labelWidth);
        EXPECT_EQ(fit.windowWidth, c.newWindowWidth);
    }
}
