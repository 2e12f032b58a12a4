// The contract's front: the one table of handles, each with its kind, the
// callbacks, and every check of platform/toolkit.h made here once, so that
// the backend behind it (platform/backend.h) is called only with an object
// of the kind it wants and arguments already bounded.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/toolkit.h"

namespace platform {
namespace {

// Requests go down and events come up through one shared table of nodes. A create call reserves a
// slot, lets the backend build the object under that number, then adopts the object into the slot,
// which is when its kind and callbacks become findable. Later calls look the handle up by the kind
// they need and pass the node's object to the backend; a failed lookup ends in no action or an
// empty result. In the other direction the backend reports a click, close or scale change through
// namespace front, which finds the node and runs its stored callback. The table has no lock, so
// all this belongs on one thread.
enum class Kind { None, Window, Button, Label, Picture, Image };

struct Node {
    Kind kind = Kind::None;
    std::unique_ptr<Object> object;  // an image has none: it is its picture's
    // Picture and image point at each other through this field, so either handle leads to the
    // other.
    Handle owner = 0;                // controls: their window; images: their picture; pictures: their image
    bool shown = false;              // windows: on the screen, as far as the app asked
    // Fixed when the picture is created; SetBitmapBits uses it as the upper bound of a write.
    size_t imageBytes = 0;           // images: what the image holds (bmWidthBytes x bmHeight)
    std::function<void()> onActivate, onUnload, onClick;
    std::function<void(DisplayScale)> onRescale;
};

// Nodes are held by pointer so that growing the vector does not move them. A Node* or a running
// callback therefore stays valid while new handles are reserved, as when a click's callback
// creates a window.
std::vector<std::unique_ptr<Node>>& Nodes() {
    static std::vector<std::unique_ptr<Node>> nodes;
    return nodes;
}

Node* Find(Handle h) {
    auto& nodes = Nodes();
    // Handle h lives at index h - 1: with three nodes, 3 gives index 2, while 0, -1 and 4 give
    // null. The h >= 1 test comes first because a negative handle would turn into a huge size_t.
    return h >= 1 && static_cast<size_t>(h) <= nodes.size() ? nodes[static_cast<size_t>(h - 1)].get() : nullptr;
}
Node* Find(Handle h, Kind kind) {
    Node* n = Find(h);
    return n && n->kind == kind ? n : nullptr;
}
// A window, button or label: what has a caption.
Node* FindCaptioned(Handle h) {
    Node* n = Find(h);
    return n && (n->kind == Kind::Window || n->kind == Kind::Button || n->kind == Kind::Label) ? n : nullptr;
}
Node* FindText(Handle h) {
    Node* n = Find(h);
    return n && (n->kind == Kind::Button || n->kind == Kind::Label) ? n : nullptr;
}
// Testing the object rather than the kind turns away images and slots left without a kind, since
// neither holds one.
Node* FindPlaced(Handle h) {
    Node* n = Find(h);
    return n && n->object ? n : nullptr;
}

// The next handle, taken before the backend makes its object so that the
// object knows it; a backend that makes nothing leaves a slot of no kind.
Handle Reserve() {
    Nodes().push_back(std::make_unique<Node>());
    return static_cast<Handle>(Nodes().size());
}

// Fills the reserved slot. Without an object it returns 0 and the slot keeps Kind::None, so its
// number is spent but lookups by kind still miss it.
Handle Adopt(Handle h, Kind kind, std::unique_ptr<Object> object, Handle owner) {
    if (!object) return 0;
    object->handle = h;
    Node& n = *Find(h);
    n.kind = kind;
    n.object = std::move(object);
    n.owner = owner;
    return h;
}

}  // namespace

bool TellCommandLineAnswer(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    return backend::TellCommandLineAnswer(program, out, err);
}

bool Start(const ProgramIdentity& program) { return backend::Start(program); }

Capabilities GetCapabilities() { return backend::GetCapabilities(); }

DisplayScale GetDisplayScale() { return ScaleForDpi(backend::DisplayDpi()); }

std::string DecimalSeparator() { return backend::DecimalSeparator(); }

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload, std::function<void(DisplayScale)> onRescale) {
    const Handle h = Reserve();
    // The callbacks are stored only after this succeeds, so an event reported while the backend is
    // still making the window finds no callback and is dropped.
    if (!Adopt(h, Kind::Window, backend::CreateTopLevel(h, style), 0)) return 0;
    Node& n = *Find(h);
    n.onActivate = std::move(onActivate);
    n.onUnload = std::move(onUnload);
    n.onRescale = std::move(onRescale);
    return h;
}

Handle CreateButton(Handle window, std::string_view name, Rect place, std::string_view caption,
                    std::function<void()> onClick) {
    Node* w = Find(window, Kind::Window);
    if (!w) return 0;
    const Handle h = Reserve();
    if (!Adopt(h, Kind::Button, backend::CreateButton(*w->object, h, name, place, caption), window)) return 0;
    Find(h)->onClick = std::move(onClick);
    return h;
}

Handle CreateLabel(Handle window, std::string_view name, Rect place, std::string_view caption) {
    Node* w = Find(window, Kind::Window);
    if (!w) return 0;
    const Handle h = Reserve();
    return Adopt(h, Kind::Label, backend::CreateLabel(*w->object, h, name, place, caption), window);
}

// Takes two handles, the picture's and then its image's: after a single window with handle 1, the
// picture is 2 and the image 3. Only the picture's is returned; PictureImage gives the other.
Handle CreatePicture(Handle window, std::string_view name, Rect place, int imageWidth, int imageHeight) {
    Node* w = Find(window, Kind::Window);
    if (!w || imageWidth <= 0 || imageHeight <= 0) return 0;
    const Handle h = Reserve();
    if (!Adopt(h, Kind::Picture, backend::CreatePicture(*w->object, h, name, place, imageWidth, imageHeight),
               window))
        return 0;
    // Its image: a handle of its own, which GetObjectA and SetBitmapBits take.
    const fire::BITMAP record = backend::DescribeImage(*Find(h)->object);
    const Handle image = Reserve();
    Node& i = *Find(image);
    i.kind = Kind::Image;
    i.owner = h;
    // Negative sizes count as 0 before the cast, which would otherwise make them enormous. Rows of
    // 400 bytes and a height of 50 give 20000.
    i.imageBytes = static_cast<size_t>(std::max(record.bmWidthBytes, 0)) * static_cast<size_t>(std::max(record.bmHeight, 0));
    Find(h)->owner = image;
    return h;
}

void SetDescribedBy(Handle control, Handle label) {
    Node* c = Find(control);
    Node* l = Find(label, Kind::Label);
    // The kind test also ensures that c has an object to dereference, as an image node has none.
    if (!c || !l || c == l || !(c->kind == Kind::Button || c->kind == Kind::Label || c->kind == Kind::Picture)) return;
    backend::SetDescribedBy(*c->object, *l->object);
}

void SetLiveStatus(Handle label) {
    if (Node* n = Find(label, Kind::Label)) backend::SetLiveStatus(*n->object);
}

void SetCaption(Handle handle, std::string_view caption) {
    if (Node* n = FindCaptioned(handle)) backend::SetCaption(*n->object, caption);
}

std::string GetCaption(Handle handle) {
    Node* n = FindCaptioned(handle);
    return n ? backend::GetCaption(*n->object) : std::string();
}

void Place(Handle handle, Rect place) {
    Node* n = FindPlaced(handle);
    if (!n) return;
    // For a window only the width and height are passed on; x and y are ignored.
    if (n->kind == Kind::Window)
        backend::SetClientSize(*n->object, place.width, place.height);
    else
        backend::PlaceControl(*n->object, place);
}

Rect GetPlace(Handle handle) {
    Node* n = FindPlaced(handle);
    return n ? backend::GetPlace(*n->object) : Rect{};
}

int MeasureText(Handle control, std::string_view text) {
    Node* n = FindText(control);
    return n ? backend::MeasureText(*n->object, text) : 0;
}

int MeasureTextHeight(Handle control) {
    Node* n = FindText(control);
    return n ? backend::MeasureTextHeight(*n->object) : 0;
}

void ReserveWidth(Handle window, int width) {
    if (Node* n = Find(window, Kind::Window)) backend::ReserveWidth(*n->object, width);
}

void Show(Handle window) {
    Node* n = Find(window, Kind::Window);
    if (!n) return;
    // Activation as the contract has it: when a hidden window appears, not
    // when a shown one is shown again.
    const bool appearing = !n->shown;
    // Set before the backend and onActivate run, so that code nested in either sees the window as
    // shown: IsSeen can answer true, and a second Show from inside onActivate does not activate
    // again.
    n->shown = true;
    backend::Show(*n->object, appearing);
    if (appearing && n->onActivate) n->onActivate();
}

void Hide(Handle window) {
    Node* n = Find(window, Kind::Window);
    if (!n) return;
    n->shown = false;
    backend::Hide(*n->object);
}

bool IsSeen(Handle window) {
    Node* n = Find(window, Kind::Window);
    // A window the app has hidden answers false without asking the backend.
    return n && n->shown && backend::IsSeen(*n->object);
}

ImageHandle PictureImage(Handle picture) {
    Node* n = Find(picture, Kind::Picture);
    return n ? n->owner : 0;
}

void RepaintNow(Handle picture) {
    if (Node* n = Find(picture, Kind::Picture)) backend::RepaintNow(*n->object);
}

void AwaitRepaints(Handle picture) {
    if (Node* n = Find(picture, Kind::Picture)) backend::AwaitRepaints(*n->object);
}

void PumpEvents() { backend::PumpEvents(); }

void AwaitEvents() { backend::AwaitEvents(); }

void RunEventLoop() { backend::RunEventLoop(); }

void MessageBoxInfo(std::string_view text, std::string_view title) { backend::MessageBoxInfo(text, title); }

void EndProgram(int status) { backend::EndProgram(status); }

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    Node* i = Find(image, Kind::Image);
    // The size is checked while still signed: -1 cast to size_t would pass as a huge buffer.
    if (!i || !out || size <= 0) return 0;
    const fire::BITMAP record = backend::DescribeImage(*Find(i->owner)->object);
    // A smaller buffer gets the leading bytes of the record, a larger one just sizeof record
    // bytes.
    const size_t n = std::min(static_cast<size_t>(size), sizeof record);
    std::memcpy(out, &record, n);
    return static_cast<int32_t>(n);
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    Node* i = Find(image, Kind::Image);
    if (!i || !bits) return 0;
    // Compared as size_t so that imageBytes is not cut to 32 bits first; the result is at most
    // count, so it fits again. With 20000 bytes held, a count of 30000 writes 20000.
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, i->imageBytes));
    return backend::WriteImage(*Find(i->owner)->object, static_cast<const uint8_t*>(bits), n);
}

uint32_t GetTickCount() { return backend::GetTickCount(); }

namespace front {

// True means that a callback ran and returned, which may be long after the click if it runs a loop
// of its own.
bool Clicked(Handle button) {
    Node* n = Find(button, Kind::Button);
    if (!n || !n->onClick) return false;
    n->onClick();
    return true;
}

bool CloseAsked(Handle window) {
    Node* n = Find(window, Kind::Window);
    if (!n || !n->onUnload) return false;
    n->onUnload();
    return true;
}

void Rescaled(Handle window, int dpi) {
    if (Node* n = Find(window, Kind::Window); n && n->onRescale) n->onRescale(ScaleForDpi(dpi));
}

// Lets a backend ask before it acts: the scripted Rescale leaves the display's DPI alone when the
// window has no onRescale.
bool Rescales(Handle window) {
    Node* n = Find(window, Kind::Window);
    return n && n->onRescale;
}

Object* ObjectOf(Handle handle) {
    Node* n = Find(handle);
    // An image resolves to its picture's object, so a backend can be asked about either handle.
    if (n && n->kind == Kind::Image) n = Find(n->owner);
    return n ? n->object.get() : nullptr;
}

bool WriteToStandardStreams(const ProgramIdentity& program, std::string_view out, std::string_view err) {
    // Flushed here, each stream checked: an error found only at the exit
    // would leave the status 0.
    const auto write = [](std::FILE* stream, std::string_view text) {
        // An empty text succeeds without touching its stream, so a closed stream does no harm when
        // there is nothing to write to it.
        if (text.empty()) return true;
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
    };
    // If the first write fails, err is not attempted.
    if (write(stdout, out) && write(stderr, err)) return true;
    // Saved before further library calls can overwrite it.
    const int error = errno;
    std::fprintf(stderr, "%.*s: could not write the answer: %s\n", static_cast<int>(program.id.size()),
                 program.id.data(), std::strerror(error));
    return false;
}

// Destroys the objects and callbacks and restarts numbering at 1, so an old handle may come to
// name something new. Call it outside any callback, because the function being run would be
// destroyed with its node.
void ForgetEverything() { Nodes().clear(); }

}  // namespace front

}  // namespace platform
