// The scripted backend: the platform layer for tests, everything in memory,
// nothing on a screen. The model for a new backend: each function of
// platform/toolkit.h, in its order, doing what the contract there asks.
//
// Implements: windows, buttons, labels and pictures as records the test can
//   read (scripted.h); activation when a hidden window is shown; images of the
//   depth the test chose; a tick counter and event queue the test drives; any
//   display scale the test chose, and a change of it (Rescale).
// Leaves out: drawing; labels keep the place they were given (no text is
//   measured); taskbarButton and minMaxButtons are only recorded.
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/bitmap_copy.h"
#include "platform/number_format.h"
#include "platform/scripted/scripted.h"

namespace platform {
namespace scripted {
namespace {

struct Queued {
    int pump;
    Handle target;
    bool close;
    std::function<void()> call;
};

struct State {
    int bitsPerPixel = 32;
    std::map<Handle, Control> controls;
    std::vector<Handle> windows;
    std::vector<MessageShown> messages;
    std::vector<Queued> queue;
    uint32_t now = 0;
    uint32_t msPerPump = 0;
    uint32_t msPerAwait = 0;
    int pumps = 0;
    DisplayScale scale;
};

State& Scene() {
    static State state;
    return state;
}

Control& ControlAt(Handle h) {
    auto it = Scene().controls.find(h);
    if (it == Scene().controls.end()) throw std::logic_error("no such control");
    return it->second;
}

Control NewControl(Kind kind, Handle parent, std::string_view name, std::string_view caption, Rect place) {
    Control c;
    c.kind = kind;
    c.parent = parent;
    c.name = name;
    c.caption = caption;
    c.place = place;
    return c;
}

Handle Add(Control control) {
    const Handle h = static_cast<Handle>(Scene().controls.size() + 1);
    Scene().controls.emplace(h, std::move(control));
    return h;
}

void Deliver(const Queued& event) {
    if (event.call) {
        event.call();
        return;
    }
    Control& c = ControlAt(event.target);
    if (event.close) {
        c.onUnload();
    } else {
        c.onClick();
    }
}

}  // namespace

void Reset(int bitsPerPixel, DisplayScale scale) {
    Scene() = State{};
    Scene().bitsPerPixel = bitsPerPixel;
    Scene().scale = scale;
}
const Control& Get(Handle control) { return ControlAt(control); }
std::vector<Handle> Windows() { return Scene().windows; }
const std::vector<MessageShown>& Messages() { return Scene().messages; }
void SetAwaitTime(uint32_t ms) { Scene().msPerAwait = ms; }

void SetClock(uint32_t start, uint32_t msPerPump) {
    Scene().now = start;
    Scene().msPerPump = msPerPump;
}
int Pumps() { return Scene().pumps; }
void QueueClick(Handle button, int pump) { Scene().queue.push_back({pump, button, false, {}}); }
void QueueClose(Handle window, int pump) { Scene().queue.push_back({pump, window, true, {}}); }
void QueueCall(std::function<void()> call, int pump) {
    Scene().queue.push_back({pump, 0, false, std::move(call)});
}
void Click(Handle button) { ControlAt(button).onClick(); }
void Close(Handle window) { ControlAt(window).onUnload(); }
void Rescale(Handle window, DisplayScale scale) {
    if (ControlAt(window).onRescale) ControlAt(window).onRescale(scale);
}
void SetImageBitsPerPixel(ImageHandle image, int bitsPerPixel) {
    ControlAt(image).description.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
}

}  // namespace scripted

using scripted::ControlAt;
using scripted::Scene;

bool Start() { return true; }

DisplayScale GetDisplayScale() { return Scene().scale; }

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> onRescale) {
    scripted::Control c = scripted::NewControl(scripted::Kind::Window, 0, "", style.caption, style.client);
    c.style = style;
    c.onActivate = std::move(onActivate);
    c.onUnload = std::move(onUnload);
    c.onRescale = std::move(onRescale);
    const Handle h = scripted::Add(std::move(c));
    Scene().windows.push_back(h);
    return h;
}

Handle CreateButton(Handle window, std::string_view name, Rect place, std::string_view caption,
                    std::function<void()> onClick) {
    scripted::Control c = scripted::NewControl(scripted::Kind::Button, window, name, caption, place);
    c.onClick = std::move(onClick);
    return scripted::Add(std::move(c));
}

Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption) {
    return scripted::Add(scripted::NewControl(scripted::Kind::Label, window, name, caption, place));
}

Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight) {
    scripted::Control c = scripted::NewControl(scripted::Kind::Picture, window, name, "", place);
    const int bits = Scene().bitsPerPixel;
    const int32_t rowBytes = (imageWidth * bits + 15) / 16 * 2;  // rows padded to 16 bits
    c.pixels.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight), 0);
    c.description.bmWidth = imageWidth;
    c.description.bmHeight = imageHeight;
    c.description.bmWidthBytes = rowBytes;
    c.description.bmPlanes = 1;
    c.description.bmBitsPixel = static_cast<int16_t>(bits);
    return scripted::Add(std::move(c));
}

void SetCaption(Handle control, std::string_view caption) { ControlAt(control).caption = caption; }

void Place(Handle handle, Rect place) {
    scripted::Control& c = ControlAt(handle);
    if (c.kind == scripted::Kind::Window) {
        c.place.width = place.width;  // a window keeps where it stands
        c.place.height = place.height;
    } else {
        c.place = place;
    }
}

void Show(Handle window) {
    // Activation as every backend reports it: when a hidden window appears,
    // not when a shown one is shown again.
    scripted::Control& c = ControlAt(window);
    const bool wasVisible = c.visible;
    c.visible = true;
    if (!wasVisible) {
        ++c.activations;
        c.onActivate();
    }
}

void Hide(Handle window) {
    ControlAt(window).visible = false;
}

ImageHandle PictureImage(Handle picture) {
    return ControlAt(picture).kind == scripted::Kind::Picture ? picture : 0;
}

void RepaintNow(Handle picture) { ++ControlAt(picture).repaints; }

void AwaitRepaints(Handle picture) {
    ++ControlAt(picture).awaits;
    Scene().now += Scene().msPerAwait;
}

void PumpEvents() {
    const int pump = ++Scene().pumps;
    Scene().now += Scene().msPerPump;
    // Events due now, in the order queued; a handler may end the program.
    std::vector<scripted::Queued> due;
    auto& queue = Scene().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->pump == pump) {
            due.push_back(*it);
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_partition(due.begin(), due.end(), [](const auto& e) { return !e.call; });
    for (const auto& event : due) scripted::Deliver(event);
}

void RunEventLoop() {}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    Scene().messages.push_back({std::string(text), std::string(title)});
}

void EndProgram(int status) { throw scripted::ProgramEnded{status}; }

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    auto it = Scene().controls.find(image);
    if (it == Scene().controls.end() || it->second.kind != scripted::Kind::Picture) return 0;
    return CopySurfaceRecord(it->second.description, size, out);
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    auto it = Scene().controls.find(image);
    if (it == Scene().controls.end() || it->second.kind != scripted::Kind::Picture) return 0;
    return static_cast<int32_t>(CopyBits(it->second.pixels, count, bits));
}

uint32_t GetTickCount() { return Scene().now; }

}  // namespace platform
