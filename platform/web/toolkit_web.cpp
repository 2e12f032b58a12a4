// The web backend, in a page (Emscripten): top-level windows as boxes with a
// caption and a close box, the button, the label, the picture as a canvas,
// each window scaled to whole screen pixels, the message box as a modal
// dialog of the page, the colour depth from screen.colorDepth (or ?depth=N),
// the page's clock, and the locale's decimal separator from Intl. The nested
// event pump runs on Asyncify: it hands the browser control every few
// milliseconds, not every frame, and every frame is put into the canvas. The
// page side is platform/web/toolkit_web.js.
//
// Implements: platform/backend.h; names as the element ids
//   of the window on the screen; RepaintNow synchronous (putImageData); a
//   window that widens keeps its left edge, and the scale allows for the
//   reserved width.
// Leaves out (GetCapabilities): taskbarButton and minMaxButtons (a page has
//   neither); a display scale other than 1 (the page scales the whole window
//   instead), and so onRescale; a window's place on the screen.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/web/rgba.h"
#include "util/utf8.h"

// The page side, in platform/web/toolkit_web.js.
extern "C" {
void fire_web_setup();
int fire_web_depth();
int fire_web_decimal();
double fire_web_now();
void fire_web_window(int handle, const char* caption, int width, int height, int border);
void fire_web_button(int handle, int window, const char* name, int x, int y, int w, int h, const char* caption);
void fire_web_label(int handle, int window, const char* name, int x, int y, int w, int h, const char* caption);
void fire_web_picture(int handle, int window, const char* name, int x, int y, int w, int h, int imageWidth,
                      int imageHeight);
void fire_web_describe(int control, int label);
void fire_web_live(int label);
void fire_web_caption(int handle, const char* caption);
void fire_web_place(int handle, int x, int y, int w, int h);
int fire_web_measure(int handle, const char* text);
int fire_web_measure_height(int handle);
void fire_web_reserve(int handle, int width);
void fire_web_get_place(int handle, int* place);
void fire_web_show(int handle, int shown);
void fire_web_put(int handle, const unsigned char* rgba, int width, int height);
int fire_web_next_event(int* handle);
int fire_web_seen();
// These suspend the program until the page resumes it (Asyncify).
void fire_web_yield();
void fire_web_wait_event();
void fire_web_message_box(const char* text, const char* title);
void fire_web_end(int status);
void fire_web_halt();
}

namespace platform {
namespace {

constexpr double kYieldEveryMs = 8;  // how long the loop may keep the browser waiting

// As the page side numbers them (Module.fire.event).
enum Event { kNoEvent = 0, kClick = 1, kClose = 2, kSight = 3 };

// A window or control: what the page was told of it.
struct Entry : Object {
    bool window = false;
    std::string caption;
    Rect place{};
};

// A picture, with its image in the display's format and what the canvas is given.
struct Picture : Entry {
    std::vector<uint8_t> image;
    std::vector<uint8_t> rgba;
    fire::BITMAP description{};
};

Entry& EntryOf(Object& object) { return static_cast<Entry&>(object); }
Picture& PictureOf(Object& object) { return static_cast<Picture&>(object); }

int& Depth() {
    static int depth = 24;
    return depth;
}

// The depth of the picture's image on a screen of this depth. A canvas holds
// 8 bits a channel whatever the screen: 16 and 24 are drawn as such, any
// other depth from 16 up (30 on some Macs, 48, 18) gets the 32-bit window,
// and one below 16 is reported as it is, which the start-up check refuses.
int PictureDepth(int screen) {
    if (screen < 16) return screen;
    return screen == 16 || screen == 24 ? screen : 32;
}

std::string& Separator() {
    static std::string separator = ".";
    return separator;
}

// Whether the page can be seen, as its last visibilitychange told (read once
// at Start): the loop asks every frame, without a call into the page.
bool& PageSeen() {
    static bool seen = true;
    return seen;
}

double& LastYield() {
    static double last = 0;
    return last;
}

void DispatchAll() {
    Handle handle = 0;
    for (int event; (event = fire_web_next_event(&handle)) != kNoEvent;) {
        if (event == kClick) front::Clicked(handle);
        if (event == kClose) front::CloseAsked(handle);
        if (event == kSight) PageSeen() = handle != 0;
    }
}

template <class Made>
std::unique_ptr<Made> Control(Rect place, std::string_view caption) {
    auto entry = std::make_unique<Made>();
    entry->caption = caption;
    entry->place = place;
    return entry;
}

// A button or a label: made on the page by `make`, its text kept here.
using MakeText = void (*)(int handle, int window, const char* name, int x, int y, int w, int h, const char* caption);
std::unique_ptr<Object> TextControl(MakeText make, Object& window, Handle self, std::string_view name, Rect place,
                                    std::string_view caption) {
    auto entry = Control<Entry>(place, caption);
    const std::string id(name);
    make(self, window.handle, id.c_str(), place.x, place.y, place.width, place.height, entry->caption.c_str());
    return entry;
}

}  // namespace

namespace backend {

// The page passes no arguments; the console would show an answer.
bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    return front::WriteToStandardStreams(program, out, err);
}

bool Start(const ProgramIdentity&) {
    // The page names the program itself (its title and manifest).
    fire_web_setup();
    Depth() = PictureDepth(fire_web_depth());
    PageSeen() = fire_web_seen() != 0;
    Separator().clear();
    util::AppendUtf8(Separator(), fire_web_decimal());
    LastYield() = fire_web_now();
    return true;
}

Capabilities GetCapabilities() {
    Capabilities c;
    c.names = true;
    return c;
}

// The page scales the whole window instead.
int DisplayDpi() { return kDesignDpi; }

std::string DecimalSeparator() { return Separator(); }

std::unique_ptr<Object> CreateTopLevel(Handle self, const WindowStyle& style) {
    auto entry = Control<Entry>(style.client, style.caption);
    entry->window = true;
    fire_web_window(self, style.caption.c_str(), style.client.width, style.client.height, style.border ? 1 : 0);
    return entry;
}

std::unique_ptr<Object> CreateButton(Object& window, Handle self, std::string_view name, Rect place,
                                     std::string_view caption) {
    return TextControl(fire_web_button, window, self, name, place, caption);
}

std::unique_ptr<Object> CreateLabel(Object& window, Handle self, std::string_view name, Rect place,
                                    std::string_view caption) {
    return TextControl(fire_web_label, window, self, name, place, caption);
}

std::unique_ptr<Object> CreatePicture(Object& window, Handle self, std::string_view name, Rect place,
                                      int imageWidth, int imageHeight) {
    auto e = Control<Picture>(place, "");
    const std::string id(name);
    fire_web_picture(self, window.handle, id.c_str(), place.x, place.y, place.width, place.height, imageWidth,
                     imageHeight);
    // The image in the display's pixel format, black like the menu text.
    const int32_t rowBytes = RowBytes(imageWidth, Depth());
    const auto pixels = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    e->image.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight), 0);
    e->rgba.assign(pixels * 4, 0);
    e->description.bmWidth = imageWidth;
    e->description.bmHeight = imageHeight;
    e->description.bmWidthBytes = rowBytes;
    e->description.bmPlanes = 1;
    e->description.bmBitsPixel = static_cast<int16_t>(Depth());
    return e;
}

void SetDescribedBy(Object& control, Object& label) { fire_web_describe(control.handle, label.handle); }

void SetLiveStatus(Object& label) { fire_web_live(label.handle); }

void SetCaption(Object& object, std::string_view caption) {
    Entry& e = EntryOf(object);
    e.caption = caption;
    fire_web_caption(e.handle, e.caption.c_str());
}

std::string GetCaption(Object& object) { return EntryOf(object).caption; }

void PlaceControl(Object& control, Rect place) {
    Entry& e = EntryOf(control);
    e.place = place;
    fire_web_place(e.handle, place.x, place.y, place.width, place.height);
}

void SetClientSize(Object& window, int width, int height) {
    Entry& e = EntryOf(window);
    e.place.width = width;
    e.place.height = height;
    fire_web_place(e.handle, e.place.x, e.place.y, width, height);
}

// As the page shows it: what the app set, unless something else moved it.
// (A window's place on the screen is the page's: it reads as created.)
Rect GetPlace(Object& object) {
    const Entry& e = EntryOf(object);
    int place[4] = {};
    fire_web_get_place(e.handle, place);
    if (e.window) return {e.place.x, e.place.y, place[2], place[3]};
    return {place[0], place[1], place[2], place[3]};
}

int MeasureText(Object& control, std::string_view text) {
    const std::string t(text);
    return fire_web_measure(control.handle, t.c_str());
}

int MeasureTextHeight(Object& control) { return fire_web_measure_height(control.handle); }

void ReserveWidth(Object& window, int width) { fire_web_reserve(window.handle, width); }

void Show(Object& window, bool) { fire_web_show(window.handle, 1); }

void Hide(Object& window) { fire_web_show(window.handle, 0); }

// The page's own visibility: a window the app shows is on the page.
bool IsSeen(Object&) { return PageSeen(); }

void RepaintNow(Object& picture) {
    Picture& p = PictureOf(picture);
    web::ImageToRgba(p.image.data(), p.description, p.rgba.data());
    fire_web_put(p.handle, p.rgba.data(), p.description.bmWidth, p.description.bmHeight);
}

// putImageData has the pixels in the canvas when it returns.
void AwaitRepaints(Object&) {}

fire::BITMAP DescribeImage(Object& picture) { return PictureOf(picture).description; }

int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count) {
    if (count > 0) std::memcpy(PictureOf(picture).image.data(), bits, count);
    return static_cast<int32_t>(count);
}

void PumpEvents() {
    DispatchAll();
    const double now = fire_web_now();
    if (now - LastYield() >= kYieldEveryMs) {
        fire_web_yield();
        LastYield() = fire_web_now();
        DispatchAll();
    }
}

void AwaitEvents() {
    fire_web_wait_event();
    DispatchAll();
}

[[noreturn]] void RunEventLoop() {
    for (;;) {
        fire_web_wait_event();
        DispatchAll();
    }
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    const std::string t(text), c(title);
    fire_web_message_box(t.c_str(), c.c_str());
}

void EndProgram(int status) {
    fire_web_end(status);
    for (;;) fire_web_halt();
}

uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(fire_web_now())); }

}  // namespace backend
}  // namespace platform
