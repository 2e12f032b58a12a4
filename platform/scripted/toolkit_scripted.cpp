// The scripted backend: the platform layer for tests, everything in memory,
// nothing on a screen; each function of platform/backend.h, in its order.
// (A new backend starts from platform/template/.)
//
// Implements: windows, buttons, labels and pictures as records the test can
//   read (scripted.h); images of the depth the test chose; a tick counter and
//   event queue the test drives; any display scale the test chose, and a
//   change of it (Rescale); text measured at a fixed width a character
//   (kCharacterWidth at 96 DPI); the decimal separator the test set.
// Leaves out: drawing; taskbarButton, minMaxButtons and names are only
//   recorded, which the capabilities count as honoured. EndProgram throws
//   ProgramEnded, so that a test sees the end; RunEventLoop delivers what is
//   queued and, as no other event can come, then ends the program with 1.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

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
    std::vector<Handle> windows;
    std::vector<MessageShown> messages;
    std::vector<Queued> queue;
    uint32_t now = 0;
    uint32_t msPerPump = 0;
    uint32_t msPerAwait = 0;
    int pumps = 0;
    int waits = 0;
    int dpi = kDesignDpi;
    std::string separator = ".";
    int textSize = 100;  // percent
};

State& Scene() {
    static State state;
    return state;
}

// The test's view of a handle: the front's object behind it.
Control* Find(Handle h) { return static_cast<Control*>(front::ObjectOf(h)); }

Control& ControlAt(Handle h) {
    Control* c = Find(h);
    if (!c) throw std::logic_error("no such control: " + std::to_string(h));
    return *c;
}

std::unique_ptr<Control> NewControl(Kind kind, Handle parent, std::string_view name, std::string_view caption,
                                    Rect place) {
    auto c = std::make_unique<Control>();
    c->kind = kind;
    c->parent = parent;
    c->name = name;
    c->caption = caption;
    c->place = place;
    return c;
}

void Deliver(const Queued& event) {
    if (event.call)
        event.call();
    else if (event.close)
        front::CloseAsked(event.target);
    else
        front::Clicked(event.target);
}

}  // namespace

void Reset(int bitsPerPixel, DisplayScale scale) {
    front::ForgetEverything();
    Scene() = State{};
    Scene().bitsPerPixel = bitsPerPixel;
    Scene().dpi = scale.dpi;
}
void SetDecimalSeparator(std::string separator) { Scene().separator = std::move(separator); }
void SetTextSize(int percent) { Scene().textSize = percent; }
const Control& Get(Handle control) { return ControlAt(control); }
std::vector<Handle> Windows() { return Scene().windows; }
const std::vector<MessageShown>& Messages() { return Scene().messages; }
void SetAwaitTime(uint32_t ms) { Scene().msPerAwait = ms; }

void SetClock(uint32_t start, uint32_t msPerPump) {
    Scene().now = start;
    Scene().msPerPump = msPerPump;
}
int Pumps() { return Scene().pumps; }
int Waits() { return Scene().waits; }
void SetMinimised(Handle window, bool minimised) {
    if (Control* c = Find(window); c && c->kind == Kind::Window) c->minimised = minimised;
}
void QueueClick(Handle button, int pump) { Scene().queue.push_back({pump, button, false, {}}); }
void QueueClose(Handle window, int pump) { Scene().queue.push_back({pump, window, true, {}}); }
void QueueCall(std::function<void()> call, int pump) {
    Scene().queue.push_back({pump, 0, false, std::move(call)});
}
void Click(Handle button) { Deliver({0, button, false, {}}); }
void Close(Handle window) { Deliver({0, window, true, {}}); }
void Rescale(Handle window, DisplayScale scale) {
    if (!front::Rescales(window)) return;
    Scene().dpi = scale.dpi;
    front::Rescaled(window, scale.dpi);
}
void SetImageBitsPerPixel(ImageHandle image, int bitsPerPixel) {
    ControlAt(image).description.bmBitsPixel = static_cast<int16_t>(bitsPerPixel);
}

}  // namespace scripted

using scripted::Control;
using scripted::Kind;
using scripted::Scene;

namespace backend {

bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    return front::WriteToStandardStreams(program, out, err);
}

bool Start(const ProgramIdentity&) { return true; }

Capabilities GetCapabilities() {
    Capabilities c;
    c.taskbarButton = c.minMaxButtons = c.displayScale = c.rescale = c.names = c.windowPosition = true;
    return c;
}

int DisplayDpi() { return Scene().dpi; }

std::string DecimalSeparator() { return Scene().separator; }

std::unique_ptr<Object> CreateTopLevel(Handle self, const WindowStyle& style) {
    auto c = scripted::NewControl(Kind::Window, 0, "", style.caption, style.client);
    c->style = style;
    Scene().windows.push_back(self);
    return c;
}

std::unique_ptr<Object> CreateButton(Object& window, Handle, std::string_view name, Rect place,
                                     std::string_view caption) {
    return scripted::NewControl(Kind::Button, window.handle, name, caption, place);
}

std::unique_ptr<Object> CreateLabel(Object& window, Handle, std::string_view name, Rect place,
                                    std::string_view caption) {
    return scripted::NewControl(Kind::Label, window.handle, name, caption, place);
}

std::unique_ptr<Object> CreatePicture(Object& window, Handle, std::string_view name, Rect place, int imageWidth,
                                      int imageHeight) {
    auto c = scripted::NewControl(Kind::Picture, window.handle, name, "", place);
    const int bits = Scene().bitsPerPixel;
    const int32_t rowBytes = RowBytes(imageWidth, bits);
    c->pixels.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(imageHeight), 0);
    c->description.bmWidth = imageWidth;
    c->description.bmHeight = imageHeight;
    c->description.bmWidthBytes = rowBytes;
    c->description.bmPlanes = 1;
    c->description.bmBitsPixel = static_cast<int16_t>(bits);
    return c;
}

void SetDescribedBy(Object& control, Object& label) { static_cast<Control&>(control).describedBy = label.handle; }

void SetLiveStatus(Object& label) { static_cast<Control&>(label).liveStatus = true; }

void SetCaption(Object& object, std::string_view caption) { static_cast<Control&>(object).caption = caption; }

std::string GetCaption(Object& object) { return static_cast<Control&>(object).caption; }

void PlaceControl(Object& control, Rect place) { static_cast<Control&>(control).place = place; }

void SetClientSize(Object& window, int width, int height) {
    Control& c = static_cast<Control&>(window);
    c.place.width = width;  // a window keeps where it stands
    c.place.height = height;
}

Rect GetPlace(Object& object) { return static_cast<Control&>(object).place; }

int MeasureText(Object&, std::string_view text) {
    int characters = 0;
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;  // UTF-8 leads
    return (characters * scripted::kCharacterWidth * Scene().dpi * Scene().textSize + 4800) / 9600;
}

int MeasureTextHeight(Object&) { return (scripted::kLineHeight * Scene().dpi * Scene().textSize + 4800) / 9600; }

void ReserveWidth(Object& window, int width) { static_cast<Control&>(window).reservedWidth = width; }

void Show(Object& window, bool appearing) {
    Control& c = static_cast<Control&>(window);
    c.visible = true;
    if (appearing) ++c.activations;
}

void Hide(Object& window) { static_cast<Control&>(window).visible = false; }

bool IsSeen(Object& window) {
    const Control& c = static_cast<Control&>(window);
    return c.visible && !c.minimised;
}

void RepaintNow(Object& picture) { ++static_cast<Control&>(picture).repaints; }

void AwaitRepaints(Object& picture) {
    ++static_cast<Control&>(picture).awaits;
    Scene().now += Scene().msPerAwait;
}

fire::BITMAP DescribeImage(Object& picture) { return static_cast<Control&>(picture).description; }

int32_t WriteImage(Object& picture, const uint8_t* bits, uint32_t count) {
    if (count > 0) std::memcpy(static_cast<Control&>(picture).pixels.data(), bits, count);
    return static_cast<int32_t>(count);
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

void AwaitEvents() {
    auto& scene = Scene();
    ++scene.waits;
    int next = 0;  // the first pump still to come that has an event
    for (const auto& e : scene.queue)
        if (e.pump > scene.pumps && (next == 0 || e.pump < next)) next = e.pump;
    if (next == 0) throw std::logic_error("AwaitEvents with nothing queued: the program would wait for ever");
    // The pumps it waits through pass as time, with nothing to do.
    for (; scene.pumps + 1 < next; ++scene.pumps) scene.now += scene.msPerPump;
    PumpEvents();
}

void RunEventLoop() {
    while (!Scene().queue.empty()) PumpEvents();
    EndProgram(1);  // nothing can happen any more: as when every window is gone
}

void MessageBoxInfo(std::string_view text, std::string_view title) {
    Scene().messages.push_back({std::string(text), std::string(title)});
}

void EndProgram(int status) { throw scripted::ProgramEnded{status}; }

uint32_t GetTickCount() { return Scene().now; }

}  // namespace backend
}  // namespace platform
