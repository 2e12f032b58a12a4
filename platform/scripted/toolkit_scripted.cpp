// The scripted backend: the platform layer for tests, everything in memory,
// nothing on a screen; each function of platform/toolkit.h, in its order,
// doing what the contract there asks. (A new backend starts from
// platform/template/.)
//
// Implements: windows, buttons, labels and pictures as records the test can
//   read (scripted.h); activation when a hidden window is shown; images of the
//   depth the test chose; a tick counter and event queue the test drives; any
//   display scale the test chose, and a change of it (Rescale); text measured
//   at a fixed width a character (kCharacterWidth at 96 DPI).
// Leaves out: drawing; taskbarButton, minMaxButtons and names are only
//   recorded, which the capabilities count as honoured. EndProgram throws
//   ProgramEnded, so that a test sees the end; RunEventLoop delivers what is
//   queued and, as no other event can come, then ends the program with 1.
#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/bitmap_copy.h"
#include "platform/number_format.h"
#include "platform/scripted/scripted.h"
#include "platform/standard_streams.h"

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

// The record of a handle, or nullptr: the contract's calls ignore unknown
// handles; only the test's own Get insists.
Control* Find(Handle h) {
    auto it = Scene().controls.find(h);
    return it == Scene().controls.end() ? nullptr : &it->second;
}
Control* Find(Handle h, Kind kind) {
    Control* c = Find(h);
    return c && c->kind == kind ? c : nullptr;
}
Control* FindText(Handle h) {
    Control* c = Find(h);
    return c && (c->kind == Kind::Button || c->kind == Kind::Label) ? c : nullptr;
}

Control& ControlAt(Handle h) {
    Control* c = Find(h);
    if (!c) throw std::logic_error("no such control: " + std::to_string(h));
    return *c;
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
    if (event.close) {
        if (Control* c = Find(event.target, Kind::Window); c && c->onUnload) c->onUnload();
    } else if (Control* c = Find(event.target, Kind::Button); c && c->onClick) {
        c->onClick();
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
void Click(Handle button) { Deliver({0, button, false, {}}); }
void Close(Handle window) { Deliver({0, window, true, {}}); }
void Rescale(Handle window, DisplayScale scale) {
    Control* c = Find(window, Kind::Window);
    if (!c || !c->onRescale) return;
    Scene().scale = scale;
    c->onRescale(scale);
}
void SetImageBitsPerPixel(ImageHandle image, int bitsPerPixel) {
    ControlAt(image).description.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
}

}  // namespace scripted

using scripted::Find;
using scripted::FindText;
using scripted::Kind;
using scripted::Scene;

void TellCommandLineAnswer(const ProgramIdentity&, std::string_view out, std::string_view err) {
    WriteToStandardStreams(out, err);
}

bool Start(const ProgramIdentity&) { return true; }

Capabilities GetCapabilities() {
    Capabilities c;
    c.taskbarButton = c.minMaxButtons = c.displayScale = c.rescale = c.names = c.windowPosition = true;
    return c;
}

DisplayScale GetDisplayScale() { return Scene().scale; }

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> onRescale) {
    scripted::Control c = scripted::NewControl(Kind::Window, 0, "", style.caption, style.client);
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
    if (!Find(window, Kind::Window)) return 0;
    scripted::Control c = scripted::NewControl(Kind::Button, window, name, caption, place);
    c.onClick = std::move(onClick);
    return scripted::Add(std::move(c));
}

Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption) {
    if (!Find(window, Kind::Window)) return 0;
    return scripted::Add(scripted::NewControl(Kind::Label, window, name, caption, place));
}

Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight) {
    if (!Find(window, Kind::Window) || imageWidth <= 0 || imageHeight <= 0) return 0;
    scripted::Control c = scripted::NewControl(Kind::Picture, window, name, "", place);
    const int bits = Scene().bitsPerPixel;
    const int32_t rowBytes = RowBytes(imageWidth, bits);
    c.pixels.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight), 0);
    c.description.bmWidth = imageWidth;
    c.description.bmHeight = imageHeight;
    c.description.bmWidthBytes = rowBytes;
    c.description.bmPlanes = 1;
    c.description.bmBitsPixel = static_cast<int16_t>(bits);
    return scripted::Add(std::move(c));
}

void SetCaption(Handle handle, std::string_view caption) {
    if (scripted::Control* c = Find(handle); c && c->kind != Kind::Picture) c->caption = caption;
}

std::string GetCaption(Handle handle) {
    scripted::Control* c = Find(handle);
    return c && c->kind != Kind::Picture ? c->caption : std::string();
}

void Place(Handle handle, Rect place) {
    scripted::Control* c = Find(handle);
    if (!c) return;
    if (c->kind == Kind::Window) {
        c->place.width = place.width;  // a window keeps where it stands
        c->place.height = place.height;
    } else {
        c->place = place;
    }
}

Rect GetPlace(Handle handle) {
    scripted::Control* c = Find(handle);
    return c ? c->place : Rect{};
}

int MeasureText(Handle control, std::string_view text) {
    if (!FindText(control)) return 0;
    int characters = 0;
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;  // UTF-8 leads
    return (characters * scripted::kCharacterWidth * Scene().scale.dpi + 48) / 96;
}

void ReserveWidth(Handle window, int width) {
    if (scripted::Control* c = Find(window, Kind::Window)) c->reservedWidth = width;
}

void Show(Handle window) {
    // Activation as every backend reports it: when a hidden window appears,
    // not when a shown one is shown again.
    scripted::Control* c = Find(window, Kind::Window);
    if (!c) return;
    const bool wasVisible = c->visible;
    c->visible = true;
    if (!wasVisible) {
        ++c->activations;
        if (c->onActivate) c->onActivate();
    }
}

void Hide(Handle window) {
    if (scripted::Control* c = Find(window, Kind::Window)) c->visible = false;
}

ImageHandle PictureImage(Handle picture) { return Find(picture, Kind::Picture) ? picture : 0; }

void RepaintNow(Handle picture) {
    if (scripted::Control* c = Find(picture, Kind::Picture)) ++c->repaints;
}

void AwaitRepaints(Handle picture) {
    scripted::Control* c = Find(picture, Kind::Picture);
    if (!c) return;
    ++c->awaits;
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

void RunEventLoop() {
    while (!Scene().queue.empty()) PumpEvents();
    EndProgram(1);  // nothing can happen any more: as when every window is gone
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    Scene().messages.push_back({std::string(text), std::string(title)});
}

void EndProgram(int status) { throw scripted::ProgramEnded{status}; }

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    scripted::Control* c = Find(image, Kind::Picture);
    return c ? CopySurfaceRecord(c->description, size, out) : 0;
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    scripted::Control* c = Find(image, Kind::Picture);
    return c ? static_cast<int32_t>(CopyBits(c->pixels, count, bits)) : 0;
}

uint32_t GetTickCount() { return Scene().now; }

}  // namespace platform
