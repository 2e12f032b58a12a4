// The web backend, in a page (Emscripten): top-level windows as boxes with a
// caption and a close box, the button, the label, the picture as a canvas,
// each window scaled to whole screen pixels, the message box as a modal
// dialog of the page, the colour depth from screen.colorDepth (or ?depth=N),
// the page's clock, and the locale's decimal separator from Intl. The nested
// event pump runs on Asyncify: it hands the browser control every few
// milliseconds, not every frame, and every frame is put into the canvas. The
// page side is platform/web/toolkit_web.js.
//
// Implements: the contract of platform/toolkit.h; names as the element ids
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

#include "fire/cpu.h"
#include "platform/bitmap_copy.h"
#include "platform/handle_table.h"
#include "platform/number_format.h"
#include "platform/standard_streams.h"
#include "platform/toolkit.h"

// The page side, in platform/web/toolkit_web.js.
extern "C" {
void fire_web_setup();
int fire_web_depth();
int fire_web_decimal();
double fire_web_now();
void fire_web_window(int handle, const char* caption, int width, int height, int border);
void fire_web_control(int handle, int window, int kind, const char* name, int x, int y, int w, int h,
                      int imageWidth, int imageHeight, const char* caption);
void fire_web_caption(int handle, const char* caption);
void fire_web_place(int handle, int x, int y, int w, int h);
int fire_web_measure(int handle, const char* text);
void fire_web_reserve(int handle, int width);
void fire_web_get_place(int handle, int* place);
void fire_web_show(int handle, int shown);
void fire_web_put(int handle, const unsigned char* rgba, int width, int height);
int fire_web_next_event(int* handle);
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

// As the page side numbers them (Module.fire.kind, Module.fire.event).
enum Kind { kButton = 0, kLabel = 1, kPicture = 2, kWindow = 3 };
enum Event { kNoEvent = 0, kClick = 1, kClose = 2 };

struct Entry {
    Kind kind = kWindow;
    Handle window = 0;
    bool shown = false;
    std::string caption;
    Rect place{};
    std::function<void()> onActivate, onUnload, onClick;
    int width = 0, height = 0;   // pictures: the image's size
    std::vector<uint8_t> image;  // pictures: the persistent image, in the display's format
    std::vector<uint8_t> rgba;   // pictures: what the canvas is given
    fire::BITMAP description{};
};

Entry* Find(Handle h) { return Registry<Entry>().Find(h); }

int& Depth() {
    static int depth = 24;
    return depth;
}

double& LastYield() {
    static double last = 0;
    return last;
}

std::string Utf8(int codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// The image in the canvas's RGBA: 5-6-5 words, or blue, green, red (and an
// unused byte), each channel widened to eight bits, fully opaque. One loop
// for each pixel size; with WebAssembly's SIMD, eight words or four pixels
// of bytes at a time, the rest one by one.
template <int kBits>
void PixelsToRgba(const uint8_t* in, int pixels, uint8_t* out) {
    constexpr int kBytes = kBits / 8;
    int p = 0;
#if FIRE_HAVE_SIMD128
    if constexpr (kBits == 16) {
        const v128_t six = wasm_i16x8_splat(63), five = wasm_i16x8_splat(31);
        const v128_t opaque = wasm_i16x8_splat(static_cast<int16_t>(0xFF00));
        for (; p + 8 <= pixels; p += 8) {
            const v128_t w = wasm_v128_load(in + 2 * p);
            const v128_t r = wasm_u16x8_shr(w, 11);
            const v128_t g = wasm_v128_and(wasm_u16x8_shr(w, 5), six);
            const v128_t b = wasm_v128_and(w, five);
            const v128_t r8 = wasm_v128_or(wasm_i16x8_shl(r, 3), wasm_u16x8_shr(r, 2));
            const v128_t g8 = wasm_v128_or(wasm_i16x8_shl(g, 2), wasm_u16x8_shr(g, 4));
            const v128_t b8 = wasm_v128_or(wasm_i16x8_shl(b, 3), wasm_u16x8_shr(b, 2));
            const v128_t rg = wasm_v128_or(r8, wasm_i16x8_shl(g8, 8));  // a pixel's first two bytes
            const v128_t ba = wasm_v128_or(b8, opaque);                 // and its last two
            wasm_v128_store(out + 4 * p, wasm_i16x8_shuffle(rg, ba, 0, 8, 1, 9, 2, 10, 3, 11));
            wasm_v128_store(out + 4 * p + 16, wasm_i16x8_shuffle(rg, ba, 4, 12, 5, 13, 6, 14, 7, 15));
        }
    } else {
        // Four pixels a load (16 bytes read, so at 24 bits it stops six
        // pixels before the end); byte 16 is the opaque alpha.
        const v128_t opaque = wasm_i8x16_splat(static_cast<int8_t>(0xFF));
        constexpr int kRead = kBytes == 3 ? 6 : 4;
        for (; p + kRead <= pixels; p += 4) {
            const v128_t px = wasm_v128_load(in + kBytes * p);
            if constexpr (kBytes == 3)
                wasm_v128_store(out + 4 * p, wasm_i8x16_shuffle(px, opaque, 2, 1, 0, 16, 5, 4, 3, 16, 8, 7, 6, 16,
                                                                11, 10, 9, 16));
            else
                wasm_v128_store(out + 4 * p, wasm_i8x16_shuffle(px, opaque, 2, 1, 0, 16, 6, 5, 4, 16, 10, 9, 8, 16,
                                                                14, 13, 12, 16));
        }
    }
#endif
    for (; p < pixels; ++p) {
        uint8_t* to = out + 4 * p;
        if constexpr (kBits == 16) {
            const unsigned w = in[2 * p] | (in[2 * p + 1] << 8);
            const unsigned r = w >> 11, g = (w >> 5) & 63, b = w & 31;
            to[0] = static_cast<uint8_t>(r << 3 | r >> 2);
            to[1] = static_cast<uint8_t>(g << 2 | g >> 4);
            to[2] = static_cast<uint8_t>(b << 3 | b >> 2);
        } else {
            const uint8_t* px = in + p * kBytes;
            to[0] = px[2];
            to[1] = px[1];
            to[2] = px[0];
        }
        to[3] = 255;
    }
}

void PixelsToRgba(const uint8_t* in, int pixels, int bits, uint8_t* out) {
    switch (bits) {
        case 16: PixelsToRgba<16>(in, pixels, out); break;
        case 24: PixelsToRgba<24>(in, pixels, out); break;
        case 32: PixelsToRgba<32>(in, pixels, out); break;
        default: break;  // no picture has another depth
    }
}

// Rows are bmWidthBytes apart: for the fire's 100 pixels that is no padding,
// and the image goes in one pass; padded rows go one by one.
void ToRgba(const Entry& picture, uint8_t* out) {
    const int bits = picture.description.bmBitsPixel;
    const auto stride = static_cast<size_t>(picture.description.bmWidthBytes);
    if (stride == static_cast<size_t>(picture.width * (bits / 8))) {
        PixelsToRgba(picture.image.data(), picture.width * picture.height, bits, out);
        return;
    }
    for (int row = 0; row < picture.height; ++row)
        PixelsToRgba(picture.image.data() + static_cast<size_t>(row) * stride, picture.width, bits,
                     out + static_cast<size_t>(row) * static_cast<size_t>(picture.width) * 4);
}

void Dispatch(int event, Handle handle) {
    Entry* e = Find(handle);
    if (!e) return;
    if (event == kClick && e->onClick) e->onClick();
    if (event == kClose && e->onUnload) e->onUnload();
}

void DispatchAll() {
    Handle handle = 0;
    for (int event; (event = fire_web_next_event(&handle)) != kNoEvent;) Dispatch(event, handle);
}

Handle AddControl(Handle window, Kind kind, std::string_view name, Rect place, std::string_view caption,
                  int imageWidth = 0, int imageHeight = 0) {
    Entry* top = Find(window);
    if (!top || top->kind != kWindow) return 0;
    auto entry = std::make_unique<Entry>();
    entry->kind = kind;
    entry->window = window;
    entry->caption = caption;
    entry->place = place;
    const Handle h = Registry<Entry>().Add(std::move(entry));
    const std::string text(caption), id(name);
    fire_web_control(h, window, kind, id.c_str(), place.x, place.y, place.width, place.height, imageWidth,
                     imageHeight, text.c_str());
    return h;
}

}  // namespace

// The page passes no arguments; the console would show an answer.
void TellCommandLineAnswer(const ProgramIdentity&, std::string_view out, std::string_view err) {
    WriteToStandardStreams(out, err);
}

bool Start(const ProgramIdentity&) {
    // The page names the program itself (its title and manifest).
    fire_web_setup();
    Depth() = fire_web_depth();
    SetDecimalSeparator(Utf8(fire_web_decimal()));
    LastYield() = fire_web_now();
    return true;
}

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> /*onRescale*/) {
    auto entry = std::make_unique<Entry>();
    entry->onActivate = std::move(onActivate);
    entry->onUnload = std::move(onUnload);
    entry->caption = style.caption;
    entry->place = style.client;
    const Handle h = Registry<Entry>().Add(std::move(entry));
    fire_web_window(h, style.caption.c_str(), style.client.width, style.client.height, style.border ? 1 : 0);
    return h;
}

Capabilities GetCapabilities() {
    Capabilities c;
    c.names = true;
    return c;
}

DisplayScale GetDisplayScale() { return {}; }

Handle CreateButton(Handle window, std::string_view name, Rect place, std::string_view caption,
                    std::function<void()> onClick) {
    const Handle h = AddControl(window, kButton, name, place, caption);
    if (h) Find(h)->onClick = std::move(onClick);
    return h;
}

Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption) {
    return AddControl(window, kLabel, name, place, caption);
}

Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) return 0;
    const Handle h = AddControl(window, kPicture, name, place, "", imageWidth, imageHeight);
    Entry* e = Find(h);
    if (!e) return 0;
    // The image in the display's pixel format, black like the menu text.
    e->width = imageWidth;
    e->height = imageHeight;
    const int32_t rowBytes = RowBytes(imageWidth, Depth());
    const auto pixels = static_cast<size_t>(imageWidth) * static_cast<size_t>(imageHeight);
    e->image.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight), 0);
    e->rgba.assign(pixels * 4, 0);
    e->description.bmWidth = imageWidth;
    e->description.bmHeight = imageHeight;
    e->description.bmWidthBytes = rowBytes;
    e->description.bmPlanes = 1;
    e->description.bmBitsPixel = static_cast<int16_t>(Depth());
    return h;
}

void SetCaption(Handle handle, std::string_view caption) {
    Entry* e = Find(handle);
    if (!e || e->kind == kPicture) return;
    e->caption = caption;
    fire_web_caption(handle, e->caption.c_str());
}

std::string GetCaption(Handle handle) {
    Entry* e = Find(handle);
    return e && e->kind != kPicture ? e->caption : std::string();
}

void Place(Handle handle, Rect place) {
    Entry* e = Find(handle);
    if (!e) return;
    if (e->kind == kWindow) {
        e->place.width = place.width;
        e->place.height = place.height;
    } else {
        e->place = place;
    }
    fire_web_place(handle, e->place.x, e->place.y, e->place.width, e->place.height);
}

// As the page shows it: what the app set, unless something else moved it.
// (A window's place on the screen is the page's: it reads as created.)
Rect GetPlace(Handle handle) {
    Entry* e = Find(handle);
    if (!e) return {};
    int place[4] = {};
    fire_web_get_place(handle, place);
    if (e->kind == kWindow) return {e->place.x, e->place.y, place[2], place[3]};
    return {place[0], place[1], place[2], place[3]};
}

int MeasureText(Handle control, std::string_view text) {
    Entry* e = Find(control);
    if (!e || (e->kind != kButton && e->kind != kLabel)) return 0;
    const std::string t(text);
    return fire_web_measure(control, t.c_str());
}

void ReserveWidth(Handle window, int width) {
    if (Entry* e = Find(window); e && e->kind == kWindow) fire_web_reserve(window, width);
}

void Show(Handle window) {
    Entry* e = Find(window);
    if (!e || e->kind != kWindow) return;
    const bool wasShown = e->shown;
    e->shown = true;
    fire_web_show(window, 1);
    if (!wasShown && e->onActivate) e->onActivate();
}

void Hide(Handle window) {
    Entry* e = Find(window);
    if (!e || e->kind != kWindow) return;
    e->shown = false;
    fire_web_show(window, 0);
}

ImageHandle PictureImage(Handle picture) {
    Entry* e = Find(picture);
    return e && e->kind == kPicture ? picture : 0;
}

void RepaintNow(Handle picture) {
    Entry* e = Find(picture);
    if (!e || e->kind != kPicture) return;
    ToRgba(*e, e->rgba.data());
    fire_web_put(picture, e->rgba.data(), e->width, e->height);
}

// putImageData has the pixels in the canvas when it returns.
void AwaitRepaints(Handle) {}

void PumpEvents() {
    DispatchAll();
    const double now = fire_web_now();
    if (now - LastYield() >= kYieldEveryMs) {
        fire_web_yield();
        LastYield() = fire_web_now();
        DispatchAll();
    }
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

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    Entry* e = Find(image);
    if (!e || e->kind != kPicture) return 0;
    return CopySurfaceRecord(e->description, size, out);
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    Entry* e = Find(image);
    if (!e || e->kind != kPicture) return 0;
    return static_cast<int32_t>(CopyBits(e->image, count, bits));
}

uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(fire_web_now())); }

}  // namespace platform
