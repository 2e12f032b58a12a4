// The window toolkit, bitmap services, tick counter and the user's number
// format that the program's windows use, as free functions. They are the
// contract's front (platform/toolkit.cpp): it keeps the one table of handles
// with their kinds and the callbacks, and makes every check below once.
// Behind it exactly one backend is linked into a program, which supplies
// only what differs between systems (platform/backend.h); each lives in its
// own folder with a checklist at the top of its source:
//   platform/fltk      Linux and other X11 desktops, on FLTK and Xlib
//   platform/win32     Windows, on the Windows API
//   platform/web       a web page, on the DOM and a canvas (Emscripten)
//   platform/scripted  the tests: everything in memory, driven by the test
//   platform/template  where a new backend starts: every function of
//                      platform/backend.h, in its order, with what it must do
// CMake's FIRE_BACKEND chooses the one a program links (platform/CMakeLists.txt).
// tests/contract/ holds one table of this contract's cases, which every
// backend runs (ctest -L contract).
//
// The rules that hold for every function
// - One thread. Every call comes from the thread that called Start, and every
//   callback (onActivate, onUnload, onRescale, onClick) runs on it, from
//   inside a call to this layer: Show, PumpEvents, AwaitEvents, RunEventLoop
//   or MessageBoxInfo. No callback runs at any other time.
// - Nesting. The app runs its animation loop inside a click's callback and
//   calls PumpEvents there once a frame, so callbacks nest: PumpEvents may run
//   any callback, another click of the same button, the close of a window,
//   which may call EndProgram. A backend must allow every call of this layer
//   from inside a callback, PumpEvents included.
// - Handles. Windows, controls and pictures' images are small numbers from
//   1; 0 is none. A handle stays valid, and its callbacks stay held, until
//   the program ends:
//   nothing is destroyed before then. A handle that is 0, unknown, or not of
//   the kind a call wants is ignored (or answered with 0 or an empty value),
//   never a crash and never an exception, on every backend.
// - Names. A control's `name` is its identifier in the app, unique in its
//   window; backends that show controls to other programs or to the page use
//   it as such (the page's element ids, Capabilities.names); others ignore it.
// - Places are in the display's pixels, as the app laid them out: a backend
//   puts windows and controls where it is told and adds no layout of its own;
//   it measures text for the app (MeasureText), which decides every size.
// - Images. A picture's image is in the display's pixel format: 16 bits a
//   pixel as 5-6-5 words (low byte first), 24 as blue, green, red bytes, 32
//   as blue, green, red and an unused byte. A display of 16 bits or more is
//   reported as one of the three (one of 30 or 48 bits as 32: what its
//   picture holds), one of fewer as it is, which the app refuses. Its rows
//   are top row first, each bmWidthBytes long (GetObjectA): the row's pixels,
//   then padding up to a multiple of 2 bytes, as in a Windows bitmap. It
//   starts in the system's menu-text colour (black where the system has none).
// - Errors. Start that cannot reach the display prints why in one line on
//   standard error and returns false. Later, a backend that cannot go on (the
//   display lost, a window destroyed by another program, something it must
//   create refused) says so in one line, "<id>: <what happened>", on standard
//   error, or in a message box titled with the program's name where a program
//   has no console (Windows), and ends the program with status 1. Nothing else
//   is printed and nothing is thrown.
// - Identity. The app names itself in Start (ProgramIdentity); a backend
//   writes no name of the program's own: window classes, the accessible
//   application and message prefixes are made from it.
// What a backend may leave out is told by GetCapabilities, as data.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fire/surface.h"

namespace platform {

using Handle = int32_t;       // a window or control; 0 is none
using ImageHandle = int32_t;  // a picture's persistent image; 0 is none

struct Rect {
    int x, y, width, height;
};

// The program as the system and its users know it.
struct ProgramIdentity {
    std::string_view name;  // what users read, capitalised as a title
    std::string_view id;    // the command's name, lower case: X's class instance, message prefixes
};

struct WindowStyle {
    std::string caption;
    Rect client;  // the client area, in screen pixels
    bool border = true;
    bool resizable = false;
    bool minMaxButtons = false;
    bool taskbarButton = true;
};

inline constexpr int kDesignDpi = 96;  // the scale 1 of DisplayScale

// How the display wants the windows drawn: their controls and text scaled by
// dpi / 96, their pictures by a whole factor, so that every pixel of the fire
// stays an equal square.
struct DisplayScale {
    int dpi = kDesignDpi;
    int pictureFactor = 1;
};
// The scale of a display of this DPI: the pictures' factor is the whole part
// of dpi / 96, at least 1 (2 from 192 DPI). The one rule of every backend.
inline DisplayScale ScaleForDpi(int dpi) {
    const int d = dpi < 1 ? 1 : dpi;
    return {d, d / kDesignDpi < 1 ? 1 : d / kDesignDpi};
}

// What this backend does of what the contract allows it to leave out.
struct Capabilities {
    bool taskbarButton = false;  // honours WindowStyle.taskbarButton = false
    bool minMaxButtons = false;  // honours WindowStyle.minMaxButtons
    bool displayScale = false;   // GetDisplayScale may be other than 96 DPI
    bool rescale = false;        // calls onRescale when a window comes to another scale
    bool names = false;          // shows the controls' names to other programs (the page's ids)
    bool windowPosition = false;  // GetPlace of a window tells where it stands on the screen
};

// Tells what the command line answered, in place of Start (no display is
// opened for it): `out` for --help and --version, `err` why an argument was
// refused; either may be empty. Written to the standard output and error
// where the program has them (a terminal, a file); where it has none (a
// Windows program started from its icon, or with a file dropped on it), in a
// message box titled with the program's name, so that nothing is refused in
// silence. False when the streams are there but refuse the text (a full disk,
// a closed stream): the backend has then said so in one line on standard
// error, where it can, and the program ends with a failure status.
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err);
// Connects to the display. On failure prints why on stderr and returns false.
// Called once, before anything else but TellCommandLineAnswer.
bool Start(const ProgramIdentity& program);
Capabilities GetCapabilities();
// The scale of the display where windows open; valid after Start.
DisplayScale GetDisplayScale();

// A top-level window, not yet shown. Its callbacks:
// - onActivate runs each time the window appears on the screen after being
//   hidden: at its first Show, and at a Show after a Hide; never at a Show of
//   a visible window. It runs inside Show, after the window is on the screen.
// - onUnload runs when the user asks to close the window (its close box,
//   the system's close command); the window stays until the app acts.
// - onRescale runs when the window comes to a display of another scale
//   (moved to another monitor), with that scale: the app then lays it out
//   again with Place. Only where Capabilities.rescale. It may also run inside
//   the first Show, before the window appears, with a smaller scale than the
//   display's, where the window at the display's scale would not fit on the
//   screen.
Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> onRescale = {});
// A push button, which has the keyboard focus while its window is active;
// Space and Enter press it. onClick runs once for each press.
Handle CreateButton(Handle window, std::string_view name, Rect place, std::string_view caption,
                    std::function<void()> onClick);
// A line of text at its place, left aligned and centred down it; text wider
// than its place is cut at the place's right edge.
Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption);
// A picture box with a persistent image in the display's pixel format, of the
// size `image` (the box itself is `place`: the image drawn at a whole factor).
Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight);

// What a label means for assistive technology (screen readers), which the
// app decides and each backend maps to its system's terms; a backend with no
// assistive technology of its own leaves both to the system:
// - `label` describes `control`: its text is read as the control's
//   description, after the control's name, and follows the label's text;
void SetDescribedBy(Handle control, Handle label);
// - `label` is a status line: each new text is announced politely (after
//   what is being said, the focus left where it is).
void SetLiveStatus(Handle label);

// A window's title, or a button's or label's text. Nothing else changes: the
// place stays as the app set it.
void SetCaption(Handle handle, std::string_view caption);
std::string GetCaption(Handle handle);
// Moves a control to a new place in its window; for a top-level window, sets
// the size of its client area, which keeps its top left corner on the screen.
void Place(Handle handle, Rect place);
// Where the app placed a control, or a window's client area (x and y on the
// screen where Capabilities.windowPosition, else as created); {} for none.
Rect GetPlace(Handle handle);
// The width in the display's pixels that `text` takes in the font of a
// button or label, as it draws it (the glyphs' overhang included); 0 for a
// handle of another kind.
int MeasureText(Handle control, std::string_view text);
// The height in the display's pixels of one line of text in the font of a
// button or label (its ascent and descent, as it draws them), which follows
// the user's text size where the system has one; 0 for a handle of another
// kind.
int MeasureTextHeight(Handle control);
// The widest the app may later make this window's client area. A backend
// that fits windows to a screen (the page's scale) plans for it, so that a
// later Place that widens the window within it neither changes that fit nor
// moves the window's left edge; others may ignore it.
void ReserveWidth(Handle window, int width);
// Shows a window without modality and makes it the active one; see onActivate.
void Show(Handle window);
void Hide(Handle window);
// Whether anyone can see the window now: shown by the app, and neither
// minimised (iconic, unmapped by the window manager) nor on a page whose
// document is hidden. Backends answer from what the system last told them,
// without a round trip: the loop asks once a frame. A run computes nothing
// while its window is not seen, and does not count that time.
bool IsSeen(Handle window);

// The handle of a picture's persistent image, which GetObjectA and
// SetBitmapBits take; 0 for a handle that is no picture.
ImageHandle PictureImage(Handle picture);
// Puts the picture's image on the screen. It may return while the display
// still copies it (one frame in flight), but only once the previous repaint
// has reached the screen; the image may be written again at once. "Reached"
// is the system's own word for that very put (on X11 its one completion,
// however many screens the server draws it on), so that a frame is counted
// once it is on the screen.
void RepaintNow(Handle picture);
// Returns once every repaint of the picture so far has reached the screen.
void AwaitRepaints(Handle picture);

// Runs the window events that have arrived (clicks, closes, keys, repaints)
// and returns without waiting for new ones. May run any callback; see Nesting.
void PumpEvents();
// As PumpEvents, but first waits, with the processor idle, until at least
// one event has arrived (a click, a close, the window seen again).
void AwaitEvents();
// Runs window events until a callback ends the program; does not return.
// Should every window go without one (destroyed by another program, or no
// event can come any more), it ends the program with status 1.
[[noreturn]] void RunEventLoop();

// A modal message box with one OK button and the information icon; returns
// when the user has closed it.
void MessageBoxInfo(std::string_view text, std::string_view title);
// Ends the program at once with this status: from any callback, from inside
// PumpEvents, or outside any. No callback runs after it, nothing of the
// program is torn down, and it does not return.
[[noreturn]] void EndProgram(int status);

// Fills *out from an image (at most `size` bytes of it); returns the bytes
// written, 0 when the handle is not an image or there is no buffer.
int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out);
// Replaces the first `count` pixel bytes of an image, in its row layout (no
// more than it holds: bmWidthBytes x bmHeight); returns the bytes copied.
int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits);

// Milliseconds since some fixed moment, wrapping at 2^32.
uint32_t GetTickCount();
// The user's decimal separator as the system reports it now, in UTF-8, as it
// stands: the app decides whether it reads right (app/rate_text.h).
std::string DecimalSeparator();

}  // namespace platform
