// The platform layer in a web page (Emscripten): top-level windows as boxes
// with a caption and a close box, the button, the label, the picture as a
// 100 x 100 canvas shown at a whole-number zoom, the message box as a modal
// dialog of the page, the colour depth from screen.colorDepth (or ?depth=N),
// the page's clock, and the locale's decimal separator from Intl. The nested
// event pump runs on Asyncify: it hands the browser control every few
// milliseconds, not every frame, and every frame is put into the canvas.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap_copy.h"
#include "platform/handle_table.h"
#include "platform/number_format.h"
#include "platform/toolkit.h"

// clang-format off
EM_JS(void, fire_web_setup, (), {
  Module.fire = { nodes: {}, events: [], wake: null };
  Module.fire.push = function(handle, kind) {
    Module.fire.events.push([handle, kind]);
    if (Module.fire.wake) { const wake = Module.fire.wake; Module.fire.wake = null; wake(); }
  };
});
EM_JS(int, fire_web_depth, (), {
  const asked = new URLSearchParams(location.search).get("depth");
  return asked ? parseInt(asked, 10) || 0 : screen.colorDepth;
});
EM_JS(int, fire_web_decimal, (), {
  const part = new Intl.NumberFormat().formatToParts(1.5).find(p => p.type === "decimal");
  return part ? part.value.codePointAt(0) : 46;
});
EM_JS(double, fire_web_now, (), { return performance.now(); });
EM_JS(void, fire_web_window, (int handle, const char* caption, int width, int height, int border), {
  const zoom = Math.max(1, parseInt(new URLSearchParams(location.search).get("zoom") || "3", 10) || 3);
  const box = document.createElement("div");
  box.className = "fire-window";
  box.hidden = true;
  box.style.transform = "scale(" + zoom + ")";
  box.dataset.zoom = zoom;
  if (border) {
    const bar = document.createElement("div");
    bar.className = "fire-caption";
    const title = document.createElement("span");
    title.textContent = UTF8ToString(caption);
    const close = document.createElement("button");
    close.className = "fire-close";
    close.title = "Close";
    close.textContent = "\u00d7";
    close.onclick = () => Module.fire.push(handle, 2);
    bar.append(title, close);
    box.append(bar);
  }
  const client = document.createElement("div");
  client.className = "fire-client";
  client.style.width = width + "px";
  client.style.height = height + "px";
  box.append(client);
  box.fireClient = client;
  document.getElementById("fire-desktop").append(box);
  Module.fire.nodes[handle] = box;
});
EM_JS(void, fire_web_control, (int handle, int window, int kind, int x, int y, int w, int h, const char* caption), {
  const names = ["Command1", "Label1", "Picture1"];
  const tags = ["button", "span", "canvas"];
  const node = document.createElement(tags[kind]);
  node.className = "fire-" + tags[kind];
  node.dataset.name = names[kind];
  node.style.left = x + "px";
  node.style.top = y + "px";
  if (kind === 0) {
    node.style.width = w + "px";
    node.style.height = h + "px";
    node.textContent = UTF8ToString(caption);
    node.onclick = () => Module.fire.push(handle, 1);
  } else if (kind === 1) {
    node.style.height = h + "px";
    node.textContent = UTF8ToString(caption);
  } else {
    node.width = w;
    node.height = h;
    node.getContext("2d").fillRect(0, 0, w, h);
  }
  Module.fire.nodes[window].fireClient.append(node);
  Module.fire.nodes[handle] = node;
});
EM_JS(void, fire_web_caption, (int handle, const char* caption), {
  const node = Module.fire.nodes[handle];
  node.textContent = UTF8ToString(caption);
  if (node.tagName === "SPAN") {
    // A label takes the size of its text; a long one widens its window.
    const client = node.parentNode;
    const needed = node.offsetLeft + node.offsetWidth + 4;
    if (needed > client.offsetWidth) client.style.width = needed + "px";
  }
});
EM_JS(void, fire_web_show, (int handle, int shown), {
  const box = Module.fire.nodes[handle];
  box.hidden = !shown;
  // The control names are the element ids of the window on the screen.
  for (const node of box.querySelectorAll("[data-name]")) node.id = shown ? node.dataset.name : "";
  if (shown) { const button = box.querySelector("button.fire-button"); if (button) button.focus(); }
});
EM_JS(void, fire_web_put, (int handle, const unsigned char* rgba, int width, int height), {
  // The image is a view on the program's memory, made once (the memory never
  // grows): each frame's put reads the pixels as they are now.
  const canvas = Module.fire.nodes[handle];
  if (canvas.fireFrom !== rgba) {
    canvas.fireImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    canvas.fireContext = canvas.getContext("2d");
    canvas.fireFrom = rgba;
  }
  canvas.fireContext.putImageData(canvas.fireImage, 0, 0);
});
EM_JS(int, fire_web_next_event, (int* handle), {
  const event = Module.fire.events.shift();
  if (!event) return 0;
  HEAP32[handle >> 2] = event[0];
  return event[1];
});
EM_ASYNC_JS(void, fire_web_yield, (), {
  // A message to ourselves returns control to the browser without the
  // 4 ms that a chain of zero timeouts is held to.
  await new Promise(resolve => { const c = new MessageChannel(); c.port1.onmessage = () => resolve(); c.port2.postMessage(0); });
});
EM_ASYNC_JS(void, fire_web_wait_event, (), {
  if (Module.fire.events.length) return;
  await new Promise(resolve => { Module.fire.wake = resolve; });
});
EM_ASYNC_JS(void, fire_web_message_box, (const char* text, const char* title), {
  const overlay = document.createElement("div");
  overlay.className = "fire-modal";
  const dialog = document.createElement("div");
  dialog.className = "fire-window fire-dialog";
  dialog.setAttribute("role", "dialog");
  dialog.setAttribute("aria-modal", "true");
  const bar = document.createElement("div");
  bar.className = "fire-caption";
  bar.textContent = UTF8ToString(title);
  const body = document.createElement("div");
  body.className = "fire-message";
  const icon = document.createElement("span");
  icon.className = "fire-info";
  icon.textContent = "i";
  const words = document.createElement("p");
  words.id = "Message";
  words.textContent = UTF8ToString(text);
  body.append(icon, words);
  const ok = document.createElement("button");
  ok.id = "OK";
  ok.textContent = "OK";
  dialog.append(bar, body, ok);
  overlay.append(dialog);
  document.body.append(overlay);
  ok.focus();
  await new Promise(resolve => { ok.onclick = resolve; });
  overlay.remove();
});
EM_JS(void, fire_web_end, (int status), {
  for (const box of document.querySelectorAll(".fire-window")) box.hidden = true;
  const note = document.getElementById("fire-ended");
  if (note) note.hidden = false;
  document.body.dataset.ended = status;
});
EM_ASYNC_JS(void, fire_web_halt, (), {
  // The program has ended: its stack stays suspended for good, so that
  // nothing of it runs again and nothing is thrown through the page.
  await new Promise(() => {});
});
// clang-format on

namespace platform {
namespace {

constexpr double kYieldEveryMs = 8;  // how long the loop may keep the browser waiting

enum Kind { kButton = 0, kLabel = 1, kPicture = 2, kWindow = 3 };

struct Entry {
    Kind kind = kWindow;
    Handle window = 0;
    bool shown = false;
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
// unused byte), each channel widened to eight bits, fully opaque.
void ToRgba(const Entry& picture, uint8_t* out) {
    const int pixels = picture.width * picture.height;
    const uint8_t* in = picture.image.data();
    const int bits = picture.description.bmBitsPixel;
    for (int p = 0; p < pixels; ++p, out += 4) {
        if (bits == 16) {
            const unsigned w = in[2 * p] | (in[2 * p + 1] << 8);
            const unsigned r = w >> 11, g = (w >> 5) & 63, b = w & 31;
            out[0] = static_cast<uint8_t>(r << 3 | r >> 2);
            out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
            out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
        } else {
            const uint8_t* px = in + p * (bits / 8);
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
        out[3] = 255;
    }
}

void Dispatch(int kind, Handle handle) {
    Entry* e = Find(handle);
    if (!e) return;
    if (kind == 1 && e->onClick) e->onClick();
    if (kind == 2 && e->onUnload) e->onUnload();
}

void DispatchAll() {
    Handle handle = 0;
    while (const int kind = fire_web_next_event(&handle)) Dispatch(kind, handle);
}

Handle AddControl(Handle window, Kind kind, Rect place, std::string_view caption) {
    auto entry = std::make_unique<Entry>();
    entry->kind = kind;
    entry->window = window;
    const Handle h = Registry<Entry>().Add(std::move(entry));
    const std::string text(caption);
    fire_web_control(h, window, kind, place.x, place.y, place.width, place.height, text.c_str());
    return h;
}

}  // namespace

bool Start() {
    fire_web_setup();
    Depth() = fire_web_depth();
    SetDecimalSeparator(Utf8(fire_web_decimal()));
    LastYield() = fire_web_now();
    return true;
}

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload) {
    auto entry = std::make_unique<Entry>();
    entry->onActivate = std::move(onActivate);
    entry->onUnload = std::move(onUnload);
    const Handle h = Registry<Entry>().Add(std::move(entry));
    fire_web_window(h, style.caption.c_str(), style.client.width, style.client.height, style.border ? 1 : 0);
    return h;
}

Handle CreateButton(Handle window, Rect place, std::string_view caption, std::function<void()> onClick) {
    const Handle h = AddControl(window, kButton, place, caption);
    Find(h)->onClick = std::move(onClick);
    return h;
}

Handle CreateLabel(Handle window, Rect place, std::string_view caption) {
    return AddControl(window, kLabel, place, caption);
}

Handle CreatePicture(Handle window, Rect place, Colour) {
    const Handle h = AddControl(window, kPicture, place, "");
    Entry* e = Find(h);
    // The image in the display's pixel format, black like the menu text.
    e->width = place.width;
    e->height = place.height;
    const int bytes = (Depth() + 7) / 8;
    e->image.assign(static_cast<size_t>(place.width * place.height * bytes), 0);
    e->rgba.assign(static_cast<size_t>(place.width * place.height * 4), 0);
    e->description.bmWidth = place.width;
    e->description.bmHeight = place.height;
    e->description.bmWidthBytes = place.width * bytes;
    e->description.bmPlanes = 1;
    e->description.bmBitsPixel = static_cast<int16_t>(Depth());
    return h;
}

void SetCaption(Handle control, std::string_view caption) {
    if (!Find(control)) return;
    const std::string text(caption);
    fire_web_caption(control, text.c_str());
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

void RunEventLoop() {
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
