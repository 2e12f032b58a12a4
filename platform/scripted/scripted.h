// The scripted backend: windows and controls held in memory, images of any
// depth, a tick counter under the test's control, and an event pump that
// delivers queued clicks and closes in the pump in which they are due.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/toolkit.h"

namespace platform::scripted {

// What EndProgram throws, so that a test sees the end of the program.
struct ProgramEnded {
    int status;
};

enum class Kind { Window, Button, Label, Picture };

// Every character of a text is this wide at 96 DPI, and by dpi / 96 elsewhere;
// a line of it this high. SetTextSize scales both, as a system's text size does.
inline constexpr int kCharacterWidth = 6;
inline constexpr int kLineHeight = 13;

struct Control : Object {
    Kind kind = Kind::Window;
    Handle parent = 0;
    std::string name;
    std::string caption;
    Rect place{};
    WindowStyle style;  // windows only
    int reservedWidth = 0;  // windows: ReserveWidth's
    Handle describedBy = 0;  // controls: the label SetDescribedBy gave them
    bool liveStatus = false;  // labels: SetLiveStatus's
    bool visible = false;
    bool minimised = false;  // windows: shown, but no one can see them (SetMinimised)
    int activations = 0;
    std::vector<uint8_t> pixels;  // pictures: the persistent image
    fire::BITMAP description{};
    int repaints = 0;
    int awaits = 0;  // waits until every repaint had reached the screen
};

struct MessageShown {
    std::string text, title;
};

// Forgets every window and starts a display of the given bits per pixel and
// scale (its DPI: the pictures' factor follows from it, platform::ScaleForDpi).
void Reset(int bitsPerPixel, DisplayScale scale = {});
// The system's decimal separator from now on ("." after Reset).
void SetDecimalSeparator(std::string separator);
// The system's text size from now on, in percent (100 after Reset).
void SetTextSize(int percent);
// The record of a window or control (a picture's for its image); throws
// std::logic_error for no such handle.
const Control& Get(Handle control);
std::vector<Handle> Windows();  // in the order created
const std::vector<MessageShown>& Messages();

// Each pump advances the tick counter by msPerPump, starting from `start`.
// AwaitEvents waits until the next pump that has an event queued, the
// counter advancing by msPerPump for each pump it waits through.
void SetClock(uint32_t start, uint32_t msPerPump);
int Pumps();  // pumps run since Reset
// Each wait for the repaints to reach the screen advances the tick counter by
// this much, as the display finishing the last frame does (0 after Reset).
void SetAwaitTime(uint32_t ms);

// Delivered during the pump numbered `pump` (the first pump after Reset is 1).
void QueueClick(Handle button, int pump);
void QueueClose(Handle window, int pump);
// Runs during the pump numbered `pump`, after its clicks and closes: a probe.
void QueueCall(std::function<void()> call, int pump);
// The user minimises a window (or restores it): it stays shown, but no one
// sees it (IsSeen) until restored. Queue it with QueueCall to do it mid-run.
void SetMinimised(Handle window, bool minimised);
int Waits();  // AwaitEvents calls since Reset
// Delivered at once, as a user's click or close outside any loop.
void Click(Handle button);
void Close(Handle window);
// The window comes to a display of another scale, as when it is moved to
// another monitor (the display's scale, GetDisplayScale, becomes that one).
void Rescale(Handle window, DisplayScale scale);
// Changes how an image describes itself, as when the display changes depth.
void SetImageBitsPerPixel(ImageHandle image, int bitsPerPixel);

}  // namespace platform::scripted
