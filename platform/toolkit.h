// The window toolkit, bitmap services, tick counter and number formatting
// that the fire windows use, as free functions. Exactly one backend is linked
// into a program: platform/fltk (Linux/X11), platform/win32 (Windows) or
// platform/scripted (tests).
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

enum class Colour {
    MenuText,  // the system colour of menu text
};

// Connects to the display. On failure prints why on stderr and returns false.
bool Start();

// A top-level window, not yet shown. onActivate runs when it becomes the
// program's active window, onUnload when the user closes it.
Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload);
Handle CreateButton(Handle window, Rect place, std::string_view caption,
                    std::function<void()> onClick);
// A text label whose size follows its text.
Handle CreateLabel(Handle window, Rect place, std::string_view caption);
// A picture box with a persistent image of its size in the display's pixel
// format, filled with the background colour.
Handle CreatePicture(Handle window, Rect place, Colour background);

void SetCaption(Handle control, std::string_view caption);
// Shows a window without modality and makes it the active one.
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
