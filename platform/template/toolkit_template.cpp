// The template backend: where a new backend starts (a native Wayland one, say).
// Every function of platform/backend.h is here, in its order, with what it
// must do; the front (platform/toolkit.cpp) has already checked every handle
// and argument, so a function here only does its system's part. As it stands
// it builds, and a program linked with it says at Start that nothing is
// implemented and ends with status 1. Copy this folder, rename it, fill each
// function in, and run the contract's table on it (tests/contract/).
//
// Implements: nothing yet.
// Leaves out: everything (GetCapabilities says so, as a new backend's first
//   honest answer).
// Derive one Object for each kind (window, button, label, picture) holding
// what the toolkit needs of it: its toolkit object, and for pictures the
// image, its BITMAP record and what the screen needs of it. Report the user's
// acts with platform::front::Clicked, CloseAsked and Rescaled, by the
// object's handle.
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"

namespace platform::backend {

// A program with a terminal writes it there (front::WriteToStandardStreams);
// where it may have none (as a GUI program on Windows), show it in a box.
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    return front::WriteToStandardStreams(program, out, err);
}

bool Start(const ProgramIdentity& program) {
    // Connect to the display; name the program to it from `program` (window
    // class, application id). On failure say why in one line and return false.
    std::fprintf(stderr, "%.*s: this program was built with the template backend, which implements nothing\n",
                 static_cast<int>(program.id.size()), program.id.data());
    return false;
}

// What this backend honours of what it may leave out (Capabilities).
Capabilities GetCapabilities() { return {}; }

// The DPI where windows open (96 without a scale); the front makes the
// pictures' factor of it.
int DisplayDpi() { return kDesignDpi; }

// The user's decimal separator as the system reports it, in UTF-8.
std::string DecimalSeparator() { return "."; }

// A hidden top-level window with the style's border and buttons, its client
// area exactly style.client.
std::unique_ptr<Object> CreateTopLevel(Handle, const WindowStyle&) { return nullptr; }

// A push button at `place` in `window` that takes the window's focus; Space
// and Enter press it (front::Clicked, once per press).
std::unique_ptr<Object> CreateButton(Object&, Handle, std::string_view, Rect, std::string_view) { return nullptr; }

// A left-aligned line of text, centred down its place, cut at its right edge.
std::unique_ptr<Object> CreateLabel(Object&, Handle, std::string_view, Rect, std::string_view) { return nullptr; }

// A picture box at `place` with an image of imageWidth x imageHeight in the
// display's pixel format (rows of RowBytes), drawn at the whole factor
// place.width / imageWidth, starting in the menu-text colour.
std::unique_ptr<Object> CreatePicture(Object&, Handle, std::string_view, Rect, int, int) { return nullptr; }

// For assistive technology: the label as the control's description, and the
// label as a status line announced politely (where the system has none of
// its own, nothing).
void SetDescribedBy(Object&, Object&) {}
void SetLiveStatus(Object&) {}

// A window's title or a control's text; the place does not change.
void SetCaption(Object&, std::string_view) {}
std::string GetCaption(Object&) { return {}; }

// A control's new place; a window's new client size, its top left kept.
void PlaceControl(Object&, Rect) {}
void SetClientSize(Object&, int, int) {}
Rect GetPlace(Object&) { return {}; }

// The text's width in the control's font at its window's scale, overhang included.
int MeasureText(Object&, std::string_view) { return 0; }
// One line's height in the control's font.
int MeasureTextHeight(Object&) { return 0; }

// The widest this window may become: plan for it where the backend fits
// windows to a screen.
void ReserveWidth(Object&, int) {}

// Show without modality and activate; the front runs onActivate after it.
void Show(Object&, bool) {}
void Hide(Object&) {}
// Whether the system shows the window to anyone now (not minimised, its page
// not hidden), from what it last said: no round trip, the loop asks each frame.
bool IsSeen(Object&) { return true; }

// Put the image on the screen; at most one frame in flight.
void RepaintNow(Object&) {}
// Wait until every repaint so far is on the screen.
void AwaitRepaints(Object&) {}

// The image's record: its size, row bytes and bits a pixel.
fire::BITMAP DescribeImage(Object&) { return {}; }
// Copy `count` bytes (the front bounded them) into the image.
int32_t WriteImage(Object&, const uint8_t*, uint32_t) { return 0; }

// Deliver what has arrived, without waiting; any callback may run here.
void PumpEvents() {}
// Wait idle until an event arrives (the window seen again counts), then
// deliver as PumpEvents.
void AwaitEvents() {}

// Deliver events until a callback ends the program; with no window left,
// end it with status 1.
void RunEventLoop() { EndProgram(1); }

// Modal, one OK button, the information icon; return when it is closed.
void MessageBoxInfo(std::string_view, std::string_view) {}

// End the process at once, from anywhere, tearing nothing down.
void EndProgram(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

// A millisecond counter that wraps at 2^32.
uint32_t GetTickCount() { return 0; }

}  // namespace platform::backend
