// What a backend supplies behind the contract's front (platform/toolkit.cpp).
// The front keeps the one table of handles, knows each handle's kind, holds
// every callback, checks every call's arguments once and does the copies'
// bounds; it calls a backend only with an object of the kind the function
// names, and only with arguments already checked. A backend therefore keeps
// no table, guesses no kind and checks no handle: it makes its objects,
// draws them and reports the user's acts back to the front (platform::front,
// below).
//
// Exactly one backend is linked into a program (platform/CMakeLists.txt).
// Every function here is one of the contract's, in its order, with what it
// leaves to the backend; the rules of platform/toolkit.h hold for each.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fire/surface.h"
#include "platform/toolkit.h"

namespace platform {

// A window or control as the backend made it. The front owns it for the
// program's life and tells it its handle, by which the backend reports the
// user's acts on it. A backend derives one type for each kind it makes and
// may downcast an Object to the kind its function names.
struct Object {
    virtual ~Object() = default;
    Handle handle = 0;
};

// The bytes of one image row, as the contract lays rows out: the row's
// pixels, padded to a multiple of 2 bytes.
inline int32_t RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 15) / 16 * 2; }

namespace backend {

// The command line's answer, where the program shows it (platform/toolkit.h).
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err);
bool Start(const ProgramIdentity& program);
Capabilities GetCapabilities();
// The DPI of the display where windows open; the front makes the scale of it.
int DisplayDpi();
// The user's decimal separator as the system gives it, in UTF-8 (the app
// judges whether it reads right).
std::string DecimalSeparator();

// The objects, each given the handle the front will answer with. A backend
// that cannot make one says why and ends the program (the contract's
// Errors); nullptr only where it makes nothing at all (the template).
std::unique_ptr<Object> CreateTopLevel(Handle self, const WindowStyle& style);
std::unique_ptr<Object> CreateButton(Object& window, Handle self, std::string_view name, Rect place,
                                     std::string_view caption);
std::unique_ptr<Object> CreateLabel(Object& window, Handle self, std::string_view name, Rect place,
                                    std::string_view caption);
// imageWidth and imageHeight are positive.
std::unique_ptr<Object> CreatePicture(Object& window, Handle self, std::string_view name, Rect place,
                                      int imageWidth, int imageHeight);

// A control (button, label or picture) and a label; a label.
void SetDescribedBy(Object& control, Object& label);
void SetLiveStatus(Object& label);

// A window, a button or a label.
void SetCaption(Object& object, std::string_view caption);
std::string GetCaption(Object& object);
// A control's place in its window.
void PlaceControl(Object& control, Rect place);
// A window's client size, its top left corner kept.
void SetClientSize(Object& window, int width, int height);
// Where a control stands in its window, or a window's client area.
Rect GetPlace(Object& object);
// A button or a label.
int MeasureText(Object& control, std::string_view text);
int MeasureTextHeight(Object& control);
void ReserveWidth(Object& window, int width);
// `appearing`: the window was hidden (or never shown); the front runs its
// onActivate once this returns, with the window on the screen.
void Show(Object& window, bool appearing);
void Hide(Object& window);
// A window the front has shown: whether the system shows it to anyone now.
bool IsSeen(Object& window);

// Pictures.
void RepaintNow(Object& picture);
void AwaitRepaints(Object& picture);
// The image's record as GetObjectA gives it.
fire::BITMAP DescribeImage(Object& picture);
// `count` bytes (no more than the image holds; bits not null) into the image.
int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count);

void PumpEvents();
void AwaitEvents();
[[noreturn]] void RunEventLoop();
void MessageBoxInfo(std::string_view text, std::string_view title);
[[noreturn]] void EndProgram(int status);
uint32_t GetTickCount();

}  // namespace backend

// What the front offers its backend: the user's acts reported by handle, and
// the rules every backend shares.
namespace front {

// A press of a button (click, Space, Enter, a screen reader's action).
// False when the app gave the handle no callback for it.
bool Clicked(Handle button);
// The user asks to close a window (close box, the system's close command);
// false as above, where the system's own close may go on.
bool CloseAsked(Handle window);
// The window came to a display of this DPI; the app lays it out again.
void Rescaled(Handle window, int dpi);
// Whether the app lays this window out again on another scale.
bool Rescales(Handle window);
// The object behind a handle (a picture's for its image), or nullptr: for a
// backend that must find one from outside (the scripted backend's test view).
Object* ObjectOf(Handle handle);
// The command line's answer on standard output and error, for the backends
// whose programs always have them; false, with one line on standard error,
// when a stream refused it.
bool WriteToStandardStreams(const ProgramIdentity& program, std::string_view out, std::string_view err);
// Forgets every handle, for the scripted backend's Reset between tests only:
// the contract destroys nothing before the program ends.
void ForgetEverything();

}  // namespace front

}  // namespace platform
