// The template backend: where a new backend starts (a native Wayland one, say).
// Every function of platform/toolkit.h is here, in the header's order, with
// the rule it must keep and what to do; as it stands it builds, and a program
// linked with it says at Start that nothing is implemented and ends with
// status 1. Copy this folder, rename it, fill each function in, and run the
// contract's table on it (tests/contract/).
//
// Implements: nothing yet.
// Leaves out: everything (GetCapabilities says so, as a new backend's first
//   honest answer).
// Keep one record for each window and control behind its handle
// (platform/handle_table.h): the toolkit's object, the callbacks, and for
// pictures the image, its BITMAP record and what the screen needs of it.
#include <cstdio>
#include <cstdlib>

#include "platform/standard_streams.h"
#include "platform/toolkit.h"

namespace platform {

// A program with a terminal writes it there; where it may have none (as a
// GUI program on Windows), show it in a box instead.
void TellCommandLineAnswer(const ProgramIdentity&, std::string_view out, std::string_view err) {
    WriteToStandardStreams(out, err);
}

bool Start(const ProgramIdentity& program) {
    // Connect to the display; name the program to it from `program` (window
    // class, application id); pass the user's decimal separator to
    // SetDecimalSeparator. On failure say why in one line and return false.
    std::fprintf(stderr, "%.*s: this program was built with the template backend, which implements nothing\n",
                 static_cast<int>(program.id.size()), program.id.data());
    return false;
}

// What this backend honours of what it may leave out (Capabilities).
Capabilities GetCapabilities() { return {}; }

// The display's scale where windows open: dpi and the pictures' whole factor.
DisplayScale GetDisplayScale() { return {}; }

// A hidden top-level window with the style's border and buttons, its client
// area exactly style.client; keep the callbacks for the window's life.
Handle CreateTopLevel(const WindowStyle&, std::function<void()>, std::function<void()>,
                      std::function<void(DisplayScale)>) {
    return 0;
}

// A push button at `place` that takes the window's focus; Space and Enter
// press it; onClick once per press. 0 when `window` is not a window.
Handle CreateButton(Handle, std::string_view, Rect, std::string_view, std::function<void()>) { return 0; }

// A left-aligned line of text, centred down its place, cut at its right edge.
Handle CreateLabel(Handle, std::string_view, Rect, std::string_view) { return 0; }

// A picture box at `place` with an image of imageWidth x imageHeight in the
// display's pixel format (rows of RowBytes, platform/bitmap_copy.h), drawn at
// the whole factor place.width / imageWidth, starting in the menu-text colour.
Handle CreatePicture(Handle, std::string_view, Rect, int, int) { return 0; }

// A window's title or a control's text; the place does not change.
void SetCaption(Handle, std::string_view) {}
std::string GetCaption(Handle) { return {}; }

// A control's new place; a window's new client size, its top left kept.
void Place(Handle, Rect) {}
Rect GetPlace(Handle) { return {}; }

// The text's width in the control's font at its window's scale, overhang included.
int MeasureText(Handle, std::string_view) { return 0; }

// The widest this window may become: plan for it where the backend fits
// windows to a screen.
void ReserveWidth(Handle, int) {}

// Show without modality and activate; onActivate when it was hidden.
void Show(Handle) {}
void Hide(Handle) {}

// The picture's handle when it is a picture (its image's handle), else 0.
ImageHandle PictureImage(Handle) { return 0; }

// Put the image on the screen; at most one frame in flight.
void RepaintNow(Handle) {}
// Wait until every repaint so far is on the screen.
void AwaitRepaints(Handle) {}

// Deliver what has arrived, without waiting; any callback may run here.
void PumpEvents() {}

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

// Let platform/bitmap_copy.h do the copying once the picture is found.
int32_t GetObjectA(ImageHandle, int32_t, fire::BITMAP*) { return 0; }
int32_t SetBitmapBits(ImageHandle, uint32_t, const void*) { return 0; }

// A millisecond counter that wraps at 2^32.
uint32_t GetTickCount() { return 0; }

}  // namespace platform
