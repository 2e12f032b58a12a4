// The platform layer for tests: everything in memory, nothing on a screen.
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
    Handle active = 0;
    uint32_t now = 0;
    uint32_t msPerPump = 0;
    uint32_t msPerAwait = 0;
    int pumps = 0;
};

State& S() {
    static State state;
    return state;
}

Control& At(Handle h) {
    auto it = S().controls.find(h);
    if (it == S().controls.end()) throw std::logic_error("no such control");
    return it->second;
}

Control Make(Kind kind, Handle parent, std::string_view caption, Rect place) {
    Control c;
    c.kind = kind;
    c.parent = parent;
    c.caption = caption;
    c.place = place;
    return c;
}

Handle Add(Control control) {
    const Handle h = static_cast<Handle>(S().controls.size() + 1);
    S().controls.emplace(h, std::move(control));
    return h;
}

void Deliver(const Queued& event) {
    if (event.call) {
        event.call();
        return;
    }
    Control& c = At(event.target);
    if (event.close) {
        c.onUnload();
    } else {
        c.onClick();
    }
}

}  // namespace

void Reset(int bitsPerPixel) {
    S() = State{};
    S().bitsPerPixel = bitsPerPixel;
}
const Control& Get(Handle control) { return At(control); }
std::vector<Handle> Windows() { return S().windows; }
const std::vector<MessageShown>& Messages() { return S().messages; }
void SetAwaitTime(uint32_t ms) { S().msPerAwait = ms; }

void SetClock(uint32_t start, uint32_t msPerPump) {
    S().now = start;
    S().msPerPump = msPerPump;
}
int Pumps() { return S().pumps; }
void QueueClick(Handle button, int pump) { S().queue.push_back({pump, button, false, {}}); }
void QueueClose(Handle window, int pump) { S().queue.push_back({pump, window, true, {}}); }
void QueueCall(std::function<void()> call, int pump) {
    S().queue.push_back({pump, 0, false, std::move(call)});
}
void Click(Handle button) { At(button).onClick(); }
void Close(Handle window) { At(window).onUnload(); }
void SetImageBitsPerPixel(ImageHandle image, int bitsPerPixel) {
    At(image).description.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
}

}  // namespace scripted

using scripted::At;
using scripted::S;

bool Start() { return true; }

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload) {
    scripted::Control c = scripted::Make(scripted::Kind::Window, 0, style.caption, style.client);
    c.style = style;
    c.onActivate = std::move(onActivate);
    c.onUnload = std::move(onUnload);
    const Handle h = scripted::Add(std::move(c));
    S().windows.push_back(h);
    return h;
}

Handle CreateButton(Handle window, Rect place, std::string_view caption, std::function<void()> onClick) {
    scripted::Control c = scripted::Make(scripted::Kind::Button, window, caption, place);
    c.onClick = std::move(onClick);
    return scripted::Add(std::move(c));
}

Handle CreateLabel(Handle window, Rect place, std::string_view caption) {
    return scripted::Add(scripted::Make(scripted::Kind::Label, window, caption, place));
}

Handle CreatePicture(Handle window, Rect place, Colour) {
    scripted::Control c = scripted::Make(scripted::Kind::Picture, window, "", place);
    const int bits = S().bitsPerPixel;
    const int32_t rowBytes = (place.width * bits + 15) / 16 * 2;  // rows padded to 16 bits
    c.pixels.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(place.height), 0);
    c.description.bmWidth = place.width;
    c.description.bmHeight = place.height;
    c.description.bmWidthBytes = rowBytes;
    c.description.bmPlanes = 1;
    c.description.bmBitsPixel = static_cast<int16_t>(bits);
    return scripted::Add(std::move(c));
}

void SetCaption(Handle control, std::string_view caption) { At(control).caption = caption; }

void Show(Handle window) {
    // Activation as every backend reports it: when a hidden window appears,
    // not when a shown one is shown again.
    scripted::Control& c = At(window);
    const bool wasVisible = c.visible;
    c.visible = true;
    S().active = window;
    if (!wasVisible) {
        ++c.activations;
        c.onActivate();
    }
}

void Hide(Handle window) {
    At(window).visible = false;
    if (S().active == window) S().active = 0;
}

ImageHandle PictureImage(Handle picture) {
    return At(picture).kind == scripted::Kind::Picture ? picture : 0;
}

void RepaintNow(Handle picture) { ++At(picture).repaints; }

void AwaitRepaints(Handle picture) {
    ++At(picture).awaits;
    S().now += S().msPerAwait;
}

void PumpEvents() {
    const int pump = ++S().pumps;
    S().now += S().msPerPump;
    // Events due now, in the order queued; a handler may end the program.
    std::vector<scripted::Queued> due;
    auto& queue = S().queue;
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
    S().messages.push_back({std::string(text), std::string(title)});
}

void EndProgram(int status) { throw scripted::ProgramEnded{status}; }

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    auto it = S().controls.find(image);
    if (it == S().controls.end() || it->second.kind != scripted::Kind::Picture) return 0;
    return CopySurfaceRecord(it->second.description, size, out);
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    auto it = S().controls.find(image);
    if (it == S().controls.end() || it->second.kind != scripted::Kind::Picture) return 0;
    return static_cast<int32_t>(CopyBits(it->second.pixels, count, bits));
}

uint32_t GetTickCount() { return S().now; }

}  // namespace platform
