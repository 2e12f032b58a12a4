// The fire window: the picture, the Start/Stop button, the frame-rate label,
// and the animation loop that runs inside the Start click. One template serves
// the three windows; what differs between them is in WindowTraits.
#pragma once
#include <concepts>
#include <cstdint>
#include <string>

#include "app/label_fit.h"
#include "app/layout.h"
#include "app/program.h"
#include "app/rate_text.h"
#include "fire/random.h"
#include "fire/simulation.h"
#include "platform/toolkit.h"

namespace app {

inline constexpr const char* kRateSuffix = " FPS";
// Shown when a run ended within one tick of the counter: no rate can be told.
inline constexpr const char* kNoRate = "-- FPS";
inline constexpr const char* kFirstRate = "0 FPS";  // until the first run ends
// The label keeps this much free right of its text, in design units.
inline constexpr int kLabelMargin = 4;
// A rate that widens the window widens it by this text more, two digits, so
// that later and faster runs fit too and the window keeps its size.
inline constexpr const char* kSpareText = "00";
// The widest rate planned for, where a backend fits windows to a screen.
inline constexpr const char* kWidestRate = "888888.88 FPS";
// What a button's caption needs around it, across and down, in design units:
// its border and a little air. The design's button holds its captions with
// this to spare at the systems' default text sizes; a larger text size
// makes the button, and the row with the label, grow to hold them.
inline constexpr int kCaptionRoomAcross = 10;
inline constexpr int kCaptionRoomDown = 3;

// The fire windows' geometry in design units (96 DPI); see app/layout.h.
inline constexpr platform::Rect kFireClient = {105, 103, 104, 0};  // height: WindowTraits
inline constexpr platform::Rect kFirePicture = {0, 0, fire::kSide, fire::kSide};
inline constexpr platform::Rect kStartButton = {0, 104, 41, 17};
inline constexpr platform::Rect kRateLabel = {48, 104, 29, 13};

template <class Format>
struct WindowTraits;
template <>
struct WindowTraits<fire::Format16> {
    static constexpr int kClientHeight = 121;
    static constexpr bool kResizable = false;
};
template <>
struct WindowTraits<fire::Format24> {
    static constexpr int kClientHeight = 122;
    static constexpr bool kResizable = true;  // with minimise and maximise buttons
};
template <>
struct WindowTraits<fire::Format32> {
    static constexpr int kClientHeight = 121;
    static constexpr bool kResizable = false;
};

// Average frames per second over `elapsed` milliseconds; false when no tick
// passed (or no frame came).
inline bool FrameRate(int64_t frames, uint32_t elapsed, double& rate) {
    if (elapsed == 0 || frames < 1) return false;
    rate = static_cast<double>(frames) / (static_cast<double>(elapsed) / 1000.0);
    return true;
}
// The same from a run's first and last tick. The tick difference is taken
// modulo 2^32, so a run across the counter's wrap still measures its true
// length.
inline bool FrameRate(int64_t frames, uint32_t startTick, uint32_t endTick, double& rate) {
    return FrameRate(frames, endTick - startTick, rate);
}

// The time a run was seen: from its start to its end, less the pauses while
// no one could see its window. Differences modulo 2^32, as FrameRate's.
class SeenClock {
public:
    explicit SeenClock(uint32_t start) : since_(start) {}
    void Pause(uint32_t now) { seen_ += now - since_; }
    void Resume(uint32_t now) { since_ = now; }
    uint32_t Seen(uint32_t now) const { return seen_ + (now - since_); }

private:
    uint32_t since_;
    uint32_t seen_ = 0;
};

class FireWindowBase {
public:
    virtual ~FireWindowBase() = default;
    virtual void Show() = 0;
};

template <class Format>
class FireWindow final : public FireWindowBase {
public:
    FireWindow() : layout_(platform::GetDisplayScale()), places_(PlacesFor(layout_)) {
        using Traits = WindowTraits<Format>;
        platform::WindowStyle style;
        style.caption = std::string(kProgram.name);
        style.client = places_.client;
        style.resizable = Traits::kResizable;
        style.minMaxButtons = Traits::kResizable;
        // The handlers capture `this`: a fire window lives until the program
        // ends (the start-up window owns it, and no backend forgets a handler
        // or destroys a window before then), so they never outlive it.
        Window = platform::CreateTopLevel(
            style, [this] { Form_Activate(); },
            [this] {
                int16_t Cancel = 0;
                Form_Unload(Cancel);
            },
            [this](platform::DisplayScale scale) { Rescale(scale); });
        Picture1 = platform::CreatePicture(Window, "Picture1", places_.picture, kFirePicture.width,
                                           kFirePicture.height);
        Command1 = platform::CreateButton(Window, "Command1", places_.button, "Start", [this] { Command1_Click(); });
        Label1 = platform::CreateLabel(Window, "Label1", places_.label, labelText_);
        // The label tells what the button's last run did: the button's
        // description, and a status announced as each run ends.
        platform::SetDescribedBy(Command1, Label1);
        platform::SetLiveStatus(Label1);
        FitRowToText();
        FitLabel();
    }
    FireWindow(const FireWindow&) = delete;
    FireWindow& operator=(const FireWindow&) = delete;

    void Show() override { platform::Show(Window); }

    void Form_Activate() {
        fire::BITMAP surface{};
        platform::GetObjectA(platform::PictureImage(Picture1), sizeof surface, &surface);
        // A surface the field refuses leaves it inert: Start then runs no loop.
        fire::Activate(field_, surface, random_);
    }

    void Command1_Click() {
        if (field_.Running == fire::kTrue) {
            field_.StopRequested = fire::kTrue;  // the running loop sees it after its pump
            return;
        }
        field_.Running = fire::kTrue;
        field_.StopRequested = fire::kFalse;
        platform::SetCaption(Command1, "Stop");
        if (fire::IsReady(field_)) {
            if constexpr (std::same_as<Format, fire::Format16>) DoFire_16bit();
            if constexpr (std::same_as<Format, fire::Format24>) DoFire_24bit();
            if constexpr (std::same_as<Format, fire::Format32>) DoFire_32bit();
        }
        field_.StopRequested = fire::kFalse;
        field_.Running = fire::kFalse;
        platform::SetCaption(Command1, "Start");
    }

    void Form_Unload(int16_t& /*Cancel: never set, the window always closes*/) {
        field_.Running = fire::kFalse;
        field_.StopRequested = fire::kTrue;
        platform::EndProgram(0);
    }

    void DoFire_16bit() requires std::same_as<Format, fire::Format16> { AnimationLoop(); }
    void DoFire_24bit() requires std::same_as<Format, fire::Format24> { AnimationLoop(); }
    void DoFire_32bit() requires std::same_as<Format, fire::Format32> { AnimationLoop(); }

    const fire::FireField<Format>& Field() const { return field_; }
    // The frames of the last run, the count its rate was made of.
    int64_t LastRunFrames() const { return lastRunFrames_; }

    platform::Handle Window = 0;
    platform::Handle Picture1 = 0;
    platform::Handle Command1 = 0;
    platform::Handle Label1 = 0;

private:
    // Where the window and its controls go on a display of one scale.
    struct Places {
        platform::Rect client, picture, button, label;
    };
    static Places PlacesFor(const Layout& layout) {
        platform::Rect client = kFireClient;
        client.height = WindowTraits<Format>::kClientHeight;
        return {layout.Client(client), layout.PictureIn(kFirePicture, client), layout.Control(kStartButton),
                layout.LabelBesideButton(kRateLabel, kStartButton)};
    }

    // Moved to a display of another scale: laid out as opened there, the
    // client area first, then the label fitted to its text at the new scale.
    void Rescale(platform::DisplayScale scale) {
        layout_ = Layout(scale);
        places_ = PlacesFor(layout_);
        platform::Place(Window, places_.client);
        platform::Place(Picture1, places_.picture);
        platform::Place(Command1, places_.button);
        platform::Place(Label1, places_.label);
        FitRowToText();
        FitLabel();
    }

    // The button and the label's row as the system's text needs them: the
    // row as tall as a line of its font with room, the button as wide as its
    // longer caption with room, never smaller than the design. The label
    // moves right by what the button grew, and the window down by what the
    // row grew.
    void FitRowToText() {
        const Places design = PlacesFor(layout_);
        const int line = platform::MeasureTextHeight(Command1);
        const int caption = std::max(platform::MeasureText(Command1, "Start"), platform::MeasureText(Command1, "Stop"));
        const int height = std::max(design.button.height, line + layout_.Scaled(kCaptionRoomDown));
        const int width = std::max(design.button.width, caption + layout_.Scaled(kCaptionRoomAcross));
        if (height == design.button.height && width == design.button.width) return;
        places_.button.width = width;
        places_.button.height = height;
        places_.label.x = design.label.x + (width - design.button.width);
        places_.label.height = height;
        places_.client.height = design.client.height + (height - design.button.height);
        platform::Place(Window, places_.client);
        platform::Place(Command1, places_.button);
        platform::Place(Label1, places_.label);
    }

    // The label as wide as its text (app/label_fit.h). A text that does not
    // fit widens the window once, with room to spare, to the right, so that
    // the button stays where it is on the screen; the picture stays in the
    // middle, as far from the design's place as half of what the window grew.
    void FitLabel() {
        const Places design = PlacesFor(layout_);
        const int margin = layout_.Scaled(kLabelMargin);
        const int text = platform::MeasureText(Label1, labelText_);
        // What two more digits add to the text (a control's own padding cancels out).
        const int spare = platform::MeasureText(Label1, labelText_ + kSpareText) - text;
        const LabelFit fit = FitLabelToText(places_.label.x, text, margin, places_.client.width, spare);
        if (fit.windowWidth != places_.client.width) {
            places_.client.width = fit.windowWidth;
            places_.picture.x = design.picture.x + (fit.windowWidth - design.client.width) / 2;
            platform::Place(Window, places_.client);
            platform::Place(Picture1, places_.picture);
        }
        places_.label.width = fit.labelWidth;
        platform::Place(Label1, places_.label);
        // The widest the window may become, the same from run to run, for a
        // backend that fits windows to a screen.
        const LabelFit widest = FitLabelToText(places_.label.x, platform::MeasureText(Label1, kWidestRate), margin,
                                               design.client.width, spare);
        platform::ReserveWidth(Window, widest.windowWidth);
    }

    void ShowRate(std::string text) {
        labelText_ = std::move(text);
        platform::SetCaption(Label1, labelText_);
        FitLabel();
    }

    // Frames as fast as the machine allows until a Stop, then the average
    // rate of this run alone: the frames that reached the screen over the
    // time the window was seen. Clicks and the closing of the window are
    // handled in the pump, nested in this loop.
    void AnimationLoop() {
        SeenClock clock(platform::GetTickCount());
        int64_t frames = 0;  // 64 bits: a long run at thousands of frames a second never overflows
        do {
            if (!platform::IsSeen(Window)) {
                WaitUntilSeen(clock);
                continue;  // to the Stop test: a Stop or a close may have come meanwhile
            }
            fire::SimulateFrame(field_, random_);
            platform::SetBitmapBits(platform::PictureImage(Picture1),
                                    static_cast<uint32_t>(field_.FrameBuffer.size()),
                                    field_.FrameBuffer.data());
            platform::RepaintNow(Picture1);
            platform::PumpEvents();
            ++frames;
        } while (field_.StopRequested == fire::kFalse);
        // The last frames count once they are on the screen, within the time
        // they took to get there.
        platform::AwaitRepaints(Picture1);
        const uint32_t seen = clock.Seen(platform::GetTickCount());
        lastRunFrames_ = frames;
        double rate = 0;
        ShowRate(FrameRate(frames, seen, rate) ? FormatNumber(rate) + kRateSuffix : std::string(kNoRate));
    }

    // No one can see the window (minimised, or its page hidden): the frames
    // so far finish, the clock stops, and the run waits idle until the window
    // is seen again or a Stop or a close comes.
    void WaitUntilSeen(SeenClock& clock) {
        platform::AwaitRepaints(Picture1);
        clock.Pause(platform::GetTickCount());
        while (!platform::IsSeen(Window) && field_.StopRequested == fire::kFalse) platform::AwaitEvents();
        clock.Resume(platform::GetTickCount());
    }

    Layout layout_;
    Places places_;
    std::string labelText_ = kFirstRate;
    fire::FireField<Format> field_;
    fire::ProcessRandom random_;
    int64_t lastRunFrames_ = 0;
};

using frmFire_16 = FireWindow<fire::Format16>;
using frmFire_24 = FireWindow<fire::Format24>;
using frmFire_32 = FireWindow<fire::Format32>;

}  // namespace app
