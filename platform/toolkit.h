// The window toolkit, bitmap services, tick counter and number formatting
// that the program's windows use, as free functions. Exactly one backend is
// linked into a program; each lives in its own folder with a checklist at the
// top of its source:
//   platform/fltk      Linux and other X11 desktops, on FLTK and Xlib
//   platform/win32     Windows, on the Windows API
//   platform/web       a web page, on the DOM and a canvas (Emscripten)
//   platform/scripted  the tests: everything in memory, driven by the test;
//                      the model to start a new backend from
//
// What every backend must do
// - Handles are small numbers from 1, 0 is none; a handle that is not of the
//   kind a call wants is ignored (or answered with 0), never a crash.
// - Places are in the display's pixels, as the app laid them out; the
//   backend puts controls where it is told and adds no layout of its own.
//   A label may widen to show its text whole, and its window with it.
// - `name` is the control's identifier in the app, unique in its window;
//   backends that expose controls to other programs or to the page use it
//   as such (the page's element ids); others may ignore it.
// - A window's onActivate runs each time it appears on the screen after
//   being hidden (at its first Show, not at a Show of a visible window);
//   onUnload runs when the user asks to close it.
// - A picture's image is in the display's pixel format and starts in the
//   system's menu-text colour (black where the system has none).
//   GetObjectA and SetBitmapBits copy no more than asked and no more than
//   there is (platform/bitmap_copy.h), and refuse a missing buffer.
// - RepaintNow may return before the screen shows the image (one frame in
//   flight) but not before the previous repaint has reached the screen;
//   AwaitRepaints waits for all of them. A synchronous backend satisfies both.
// - PumpEvents delivers the clicks and closes that have arrived and returns
//   without waiting for new ones.
// - GetTickCount counts milliseconds and wraps at 2^32. FormatNumber is
//   common (platform/number_format.h); a backend sets the user's decimal
//   separator at Start.
//
// What a backend may leave out
// - WindowStyle.taskbarButton (a window left off the taskbar), where the
//   system has no such notion; WindowStyle.minMaxButtons where the window
//   manager or page decides the buttons.
// - A display scale other than 1 (GetDisplayScale's default).
// - onRescale and Place, where a window's scale stays the one it opened
//   with (Place may then do nothing).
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

struct WindowStyle {
    std::string caption;
    Rect client;  // the client area, in screen pixels
    bool border = true;
    bool resizable = false;
    bool minMaxButtons = false;
    bool taskbarButton = true;
};

// How the display wants the windows drawn: their controls and text scaled by
// dpi / 96, their pictures by a whole factor, so that every pixel of the fire
// stays an equal square.
struct DisplayScale {
    int dpi = 96;
    int pictureFactor = 1;
};

// Connects to the display. On failure prints why on stderr and returns false.
bool Start();
// The scale of the display where windows open; valid after Start.
DisplayScale GetDisplayScale();

// A top-level window, not yet shown. onActivate runs when it becomes the
// program's active window, onUnload when the user closes it, onRescale when
// it comes to a display of another scale (moved to another monitor): the app
// then lays it out again with Place.
Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> onRescale = {});
// A push button, which has the keyboard focus while its window is active.
Handle CreateButton(Handle window, std::string_view name, Rect place, std::string_view caption,
                    std::function<void()> onClick);
// A text label whose width follows its text.
Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption);
// A picture box with a persistent image in the display's pixel format, of the
// size `image` (the box itself is `place`: the image drawn at a whole factor).
Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight);

void SetCaption(Handle control, std::string_view caption);
// Moves a control to a new place in its window; for a top-level window, sets
// the size of its client area (where it stands is the system's choice then).
void Place(Handle handle, Rect place);
// Shows a window without modality and makes it the active one; see onActivate.
void Show(Handle window);
void Hide(Handle window);

ImageHandle PictureImage(Handle picture);
// Puts the picture's image on the screen. It may return while the display
// still copies it (one frame in flight), but only once the previous repaint
// has reached the screen; the image may be written again at once.
void RepaintNow(Handle picture);
// Returns once every repaint of the picture so far has reached the screen.
void AwaitRepaints(Handle picture);

// Runs all pending window events and returns.
void PumpEvents();
// Runs window events until the program ends.
void RunEventLoop();

// A modal message box with one OK button and the information icon.
void MessageBoxInfo(std::string_view text, std::string_view title);
[[noreturn]] void EndProgram(int status);

// Fills *out from an image (at most `size` bytes of it); returns the bytes
// written, 0 when the handle is not an image.
int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out);
// Replaces the first `count` pixel bytes of an image (no more than it holds);
// returns the bytes copied.
int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits);

// Milliseconds since some fixed moment, wrapping at 2^32.
uint32_t GetTickCount();
// The value with the picture "0.00": at least one digit before the decimal
// separator of the user's locale, exactly two after it, no grouping.
std::string FormatNumber(double value);

}  // namespace platform
