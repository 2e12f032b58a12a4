#include "platform/fltk/accessibility.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <atk-bridge.h>
#include <atk/atk.h>
#include <unistd.h>

#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fltk/accessibility_bus.h"
#include "platform/fltk/accessible_object.h"

namespace platform::fltk::accessibility {
namespace {

constexpr double kServeEverySeconds = 1.0;  // GLib's timers are looked at this often; requests wake the loop
constexpr auto kKeyPatience = std::chrono::milliseconds(200);  // a screen reader's word on a key, at most
constexpr auto kKeyRest = std::chrono::seconds(5);  // then it gets no keys for this long

std::vector<std::unique_ptr<Node>>& Nodes() {
    static std::vector<std::unique_ptr<Node>> nodes;
    return nodes;
}
Node* root = nullptr;

// A child appears in its parent's list, and the bus is told.
void List(Node* node) {
    Node* parent = node->parent;
    if (!parent || std::find(parent->children.begin(), parent->children.end(), node) != parent->children.end()) return;
    parent->children.push_back(node);
    g_signal_emit_by_name(parent->object, "children-changed::add", static_cast<gint>(parent->children.size() - 1),
                          node->object);
}
void Unlist(Node* node) {
    Node* parent = node->parent;
    if (!parent) return;
    const auto at = std::find(parent->children.begin(), parent->children.end(), node);
    if (at == parent->children.end()) return;
    const auto index = static_cast<gint>(at - parent->children.begin());
    parent->children.erase(at);
    g_signal_emit_by_name(parent->object, "children-changed::remove", index, node->object);
}

Node* Make(Node* parent, AtkRole role, const std::string& name, Fl_Widget* widget = nullptr, bool listed = true) {
    auto node = std::make_unique<Node>();
    node->role = role;
    node->widget = widget;
    node->parent = parent;
    node->object = NewObject(node.get());
    atk_object_set_role(node->object, role);
    atk_object_set_name(node->object, name.c_str());
    if (parent) atk_object_set_parent(node->object, parent->object);
    Node* made = node.get();
    Nodes().push_back(std::move(node));
    if (listed) List(made);
    return made;
}

AtkObject* Root() { return root ? root->object : nullptr; }
const gchar* ToolkitName() { return "FLTK"; }
#define FIRE_STRING(x) #x
#define FIRE_VERSION_OF(major, minor, patch) FIRE_STRING(major) "." FIRE_STRING(minor) "." FIRE_STRING(patch)
const gchar* ToolkitVersion() { return FIRE_VERSION_OF(FL_MAJOR_VERSION, FL_MINOR_VERSION, FL_PATCH_VERSION); }

// Key listeners (the bridge's, which asks the screen reader): each key in
// the program's windows goes to them first.
struct KeyListener {
    AtkKeySnoopFunc listen = nullptr;
    gpointer data = nullptr;
};
std::vector<std::pair<guint, KeyListener>>& KeyListeners() {
    static std::vector<std::pair<guint, KeyListener>> listeners;
    return listeners;
}
guint AddKeyListener(AtkKeySnoopFunc listen, gpointer data) {
    static guint last = 0;
    KeyListeners().push_back({++last, {listen, data}});
    return last;
}
void RemoveKeyListener(guint id) {
    std::erase_if(KeyListeners(), [id](const auto& entry) { return entry.first == id; });
}

std::vector<int>& Watched() {
    static std::vector<int> fds;
    return fds;
}

void ServeNow();
void OnReadable(int, void*) { ServeNow(); }

// The toolkit's loop watches the connections GLib polls, so that a request
// is answered when it comes and the idle program does not wake to look.
void WatchConnections() {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    gint priority = 0, timeout = 0;
    g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(16);
    gint n = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()));
    if (n > static_cast<gint>(fds.size())) {
        fds.resize(static_cast<size_t>(n));
        n = g_main_context_query(context, priority, &timeout, fds.data(), n);
    }
    g_main_context_check(context, priority, fds.data(), n);
    g_main_context_release(context);
    std::vector<int> now;
    for (gint i = 0; i < n; ++i)
        if (fds[static_cast<size_t>(i)].events & G_IO_IN) now.push_back(fds[static_cast<size_t>(i)].fd);
    for (const int fd : Watched())
        if (std::find(now.begin(), now.end(), fd) == now.end()) Fl::remove_fd(fd);
    for (const int fd : now)
        if (std::find(Watched().begin(), Watched().end(), fd) == Watched().end()) Fl::add_fd(fd, FL_READ, OnReadable);
    Watched() = now;
}

void ServeNow() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    WatchConnections();
}

// A slow look as well, for GLib's own timers.
void Serve(void*) {
    ServeNow();
    Fl::repeat_timeout(kServeEverySeconds, Serve);
}

// The accessibility bus's address where the session gives it outright: the
// environment's, or the display's (the accessibility service's announcement).
std::string AnnouncedBus() {
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return address;
    if (!fl_display) return {};  // Wayland announces nothing: the session bus is asked
    const Atom bus = XInternAtom(fl_display, "AT_SPI_BUS", True);
    if (bus == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    std::string address;
    if (XGetWindowProperty(fl_display, DefaultRootWindow(fl_display), bus, 0, 1024, False, XA_STRING, &type, &format,
                           &items, &left, &value) == Success &&
        value && format == 8)
        address.assign(reinterpret_cast<const char*>(value), items);
    if (value) XFree(value);
    return address;
}

bool bridged = false;

// The bus has answered: the bridge connects to it there (the address in
// AT_SPI_BUS_ADDRESS, so that it asks no one again), and what screen readers
// follow is said again, for one that was listening all along.
void Bridge(int wake, void*) {
    Fl::remove_fd(wake);
    ::close(wake);
    const std::optional<std::string> address = FoundBus();
    if (!address || ::setenv("AT_SPI_BUS_ADDRESS", address->c_str(), 1) != 0) return;
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return;
    bridged = true;
    for (const auto& node : Nodes()) {
        if (IsWindowRole(node->role) && node->active) g_signal_emit_by_name(node->object, "activate");
        if (node->focused) atk_object_notify_state_change(node->object, ATK_STATE_FOCUSED, TRUE);
    }
    ServeNow();
    Fl::add_timeout(kServeEverySeconds, Serve);
}

// Screen readers that take announcements (ATK 2.50 and later carry them as
// notifications) say the label's new text as one, politely: after what they
// are saying. Those before hear the description change.
constexpr gint kPolite = 1;  // ATK_LIVE_POLITE

void RedoDescription(void* data) {
    auto* label = static_cast<Node*>(data);
    const gchar* text = atk_object_get_name(label->object);
    if (label->describes) atk_object_set_description(label->describes->object, text);
    static const guint notification = g_signal_lookup("notification", ATK_TYPE_OBJECT);
    if (label->live && notification != 0 && text && *text)
        g_signal_emit(label->object, notification, 0, text, kPolite);
}

// What GLib, ATK and the bridge would say (a registry that is not there, a
// bus that answers nonsense, no descriptor for the bridge's server) is about
// accessibility, which the program then goes without; none of it is the
// terminal user's to act on. Shown only where GLib is asked for its messages.
GLogWriterOutput QuietWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (std::getenv("G_MESSAGES_DEBUG")) return g_log_writer_default(level, fields, count, nullptr);
    return G_LOG_WRITER_HANDLED;
}

}  // namespace

void Start(const std::string& program) {
    if (std::getenv("NO_AT_BRIDGE")) return;
    g_log_set_writer_func(QuietWriter, nullptr, nullptr);
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const int wake = FindBus(AnnouncedBus(), session ? session : "");
    if (wake < 0) return;
    // The objects are made now and served once the bus answers.
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->add_key_event_listener = AddKeyListener;
    util->remove_key_event_listener = RemoveKeyListener;
    util->get_toolkit_version = ToolkitVersion;
    root = Make(nullptr, ATK_ROLE_APPLICATION, program);
    Fl::add_fd(wake, FL_READ, Bridge);
}

void Stop() {
    static bool stopped = false;
    if (!bridged || stopped) return;
    stopped = true;
    // What some versions of the bridge complain of as they let go (GLib
    // criticals about objects already released) goes to the quiet writer.
    atk_bridge_adaptor_cleanup();  // it asks for the root as it leaves
}

Object AddWindow(const std::string& caption, Fl_Widget* widget) {
    if (!root) return nullptr;
    // In the application's list while it is on the screen only: a window
    // never shown (the start-up check's) is never met.
    Node* node = Make(root, ATK_ROLE_FRAME, caption, widget, false);
    node->showing = false;
    return node;
}

Object AddButton(Object window, const std::string& caption, Fl_Widget* widget, std::function<void()> press) {
    if (!window) return nullptr;
    Node* node = Make(static_cast<Node*>(window), ATK_ROLE_PUSH_BUTTON, caption, widget);
    node->press = std::move(press);
    return node;
}

Object AddLabel(Object window, const std::string& text, Fl_Widget* widget) {
    if (!window) return nullptr;
    return Make(static_cast<Node*>(window), ATK_ROLE_LABEL, text, widget);
}

Alert AddAlert(const std::string& title, const std::string& text, Fl_Window* box, Fl_Widget* message,
               Fl_Button* ok) {
    if (!root || !box) return {};
    // Listed once shown, as a window is.
    Node* alert = Make(root, ATK_ROLE_ALERT, title, box, false);
    alert->showing = false;
    Make(alert, ATK_ROLE_LABEL, text, message);
    Node* button = nullptr;
    if (ok) {
        button = Make(alert, ATK_ROLE_PUSH_BUTTON, ok->label() ? ok->label() : "", ok);
        button->press = [ok] { ok->do_callback(); };
    }
    return {alert, button};
}

Object AddPicture(Object window, Fl_Widget* widget) {
    if (!window) return nullptr;
    auto* parent = static_cast<Node*>(window);
    return Make(parent, ATK_ROLE_IMAGE, atk_object_get_name(parent->object), widget);
}

// A screen reader that follows the control says the label's text as its
// description, which it would not for a label's new name.
void Describe(Object control, Object label) {
    if (!control || !label) return;
    auto* c = static_cast<Node*>(control);
    auto* l = static_cast<Node*>(label);
    if (l->describes) return;
    l->describes = c;
    atk_object_add_relationship(c->object, ATK_RELATION_DESCRIBED_BY, l->object);
    atk_object_add_relationship(l->object, ATK_RELATION_DESCRIPTION_FOR, c->object);
    atk_object_set_description(c->object, atk_object_get_name(l->object));
}

void MarkLive(Object label) {
    if (label) static_cast<Node*>(label)->live = true;
}

void SetName(Object object, const std::string& name) {
    if (!object) return;
    auto* node = static_cast<Node*>(object);
    atk_object_set_name(node->object, name.c_str());
    if (!node->describes && !node->live) return;
    // Said once the step that set it is over: a screen reader cuts off what it
    // is saying for each change, and the button's new name (Start, set after
    // the rate) must not cut off the rate.
    Fl::remove_timeout(RedoDescription, node);
    Fl::add_timeout(0, RedoDescription, node);
}

void SetShowing(Object window, bool showing) {
    if (!window) return;
    auto* node = static_cast<Node*>(window);
    node->showing = showing;
    if (showing) List(node);
    atk_object_notify_state_change(node->object, ATK_STATE_SHOWING, showing);
    atk_object_notify_state_change(node->object, ATK_STATE_VISIBLE, showing);
    if (!showing) Unlist(node);
}

void SetIconified(Object window, bool iconified) {
    if (!window) return;
    auto* node = static_cast<Node*>(window);
    if (node->iconified == iconified || !node->showing) return;
    node->iconified = iconified;
    atk_object_notify_state_change(node->object, ATK_STATE_ICONIFIED, iconified);
    atk_object_notify_state_change(node->object, ATK_STATE_SHOWING, !iconified);
    atk_object_notify_state_change(node->object, ATK_STATE_VISIBLE, !iconified);
}

void SetFocused(Object object, bool focused) {
    if (!object) return;
    auto* node = static_cast<Node*>(object);
    if (node->focused == focused) return;
    node->focused = focused;
    atk_object_notify_state_change(node->object, ATK_STATE_FOCUSED, focused);
}

bool KeyTaken(const XKeyEvent& key) {
    // The bridge waits up to half a second for the screen reader's word on
    // each key; one that keeps it waiting (hung) gets no keys for a while, so
    // that the program's own keyboard goes on.
    static std::chrono::steady_clock::time_point rested{};
    const auto now = std::chrono::steady_clock::now();
    if (!bridged || KeyListeners().empty() || now < rested) return false;
    // The key as typed (Shift applied); its text where it is one visible
    // ASCII character, else the key's name ("space", "Return", "aacute").
    char typed[8] = {};
    KeySym keysym = NoSymbol;
    XKeyEvent copy = key;
    const int length = XLookupString(&copy, typed, sizeof typed - 1, &keysym, nullptr);
    std::string text;
    if (length == 1 && typed[0] > ' ' && typed[0] < 0x7f) text = typed;
    else if (const char* name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr) text = name;
    AtkKeyEventStruct event{};
    event.type = key.type == KeyPress ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = static_cast<guint>(keysym);
    event.length = static_cast<gint>(text.size());
    event.string = text.data();
    event.keycode = static_cast<guint16>(key.keycode);
    event.timestamp = static_cast<guint32>(key.time);
    const auto listeners = KeyListeners();  // a listener may remove itself
    bool taken = false;
    for (const auto& [id, listener] : listeners) taken = listener.listen(&event, listener.data) || taken;
    if (std::chrono::steady_clock::now() - now > kKeyPatience) rested = std::chrono::steady_clock::now() + kKeyRest;
    return taken;
}

void SetActive(Object window, bool active) {
    if (!window) return;
    auto* node = static_cast<Node*>(window);
    if (node->active == active) return;
    node->active = active;
    atk_object_notify_state_change(node->object, ATK_STATE_ACTIVE, active);
    g_signal_emit_by_name(node->object, active ? "activate" : "deactivate");
}

}  // namespace platform::fltk::accessibility
