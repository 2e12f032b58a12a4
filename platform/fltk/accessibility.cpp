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

namespace platform::fltk::accessibility {
namespace {

constexpr double kServeEverySeconds = 1.0;  // GLib's timers are looked at this often; requests wake the loop
constexpr auto kKeyPatience = std::chrono::milliseconds(200);  // a screen reader's word on a key, at most
constexpr auto kKeyRest = std::chrono::seconds(5);  // then it gets no keys for this long

struct Node {
    AtkRole role = ATK_ROLE_UNKNOWN;
    AtkObject* object = nullptr;
    Fl_Widget* widget = nullptr;  // where it stands on the screen; none for the application
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::function<void()> press;
    bool showing = true;
    bool focused = false;
    bool active = false;  // windows: they have the keyboard (X's input focus)
    Node* describes = nullptr;  // labels: the control whose description they are
    bool live = false;          // labels: a status, each new text announced
};

std::vector<std::unique_ptr<Node>>& Nodes() {
    static std::vector<std::unique_ptr<Node>> nodes;
    return nodes;
}
Node* root = nullptr;

}  // namespace
}  // namespace platform::fltk::accessibility

// The one accessible class: an AtkObject whose children, states and action
// come from its Node.
extern "C" {
struct FireAccessible {
    AtkObject parent;
    platform::fltk::accessibility::Node* node;
};
struct FireAccessibleClass {
    AtkObjectClass parent;
};
}

namespace platform::fltk::accessibility {
namespace {

AtkObjectClass* baseClass = nullptr;

Node* NodeOf(AtkObject* object) { return reinterpret_cast<FireAccessible*>(object)->node; }

gint CountChildren(AtkObject* object) { return static_cast<gint>(NodeOf(object)->children.size()); }

AtkObject* RefChild(AtkObject* object, gint i) {
    Node* node = NodeOf(object);
    if (i < 0 || static_cast<size_t>(i) >= node->children.size()) return nullptr;
    return ATK_OBJECT(g_object_ref(node->children[static_cast<size_t>(i)]->object));
}

gint IndexInParent(AtkObject* object) {
    Node* node = NodeOf(object);
    if (!node->parent) return -1;
    const auto& siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == node) return static_cast<gint>(i);
    return -1;
}

AtkStateSet* RefStateSet(AtkObject* object) {
    AtkStateSet* states = baseClass->ref_state_set(object);
    Node* node = NodeOf(object);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    bool showing = node->showing;
    for (Node* up = node->parent; up; up = up->parent) showing = showing && up->showing;
    if (showing) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (node->role == ATK_ROLE_FRAME && showing && node->active) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
    if (node->press) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (node->focused) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    return states;
}

// A press runs from the toolkit's loop once the request has been answered:
// Start runs the fire until Stop, and Stop must reach the program meanwhile.
void RunPress(void* data) {
    auto* node = static_cast<Node*>(data);
    if (node->press) node->press();
}

gint CountActions(AtkAction* action) { return NodeOf(ATK_OBJECT(action))->press ? 1 : 0; }

gboolean DoAction(AtkAction* action, gint i) {
    Node* node = NodeOf(ATK_OBJECT(action));
    if (i != 0 || !node->press) return FALSE;
    Fl::add_timeout(0, RunPress, node);
    return TRUE;
}

const gchar* ActionName(AtkAction* action, gint i) {
    return i == 0 && NodeOf(ATK_OBJECT(action))->press ? "click" : nullptr;
}

void InitAction(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkActionIface*>(interface);
    iface->get_n_actions = CountActions;
    iface->do_action = DoAction;
    iface->get_name = ActionName;
}

// Component: where each object stands, for magnifiers, flat review and a
// pointer's "what is here". A window is its client area on the screen, a
// control its box in it.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};
Box ScreenBox(const Node* node) {
    Fl_Widget* widget = node->widget;
    if (!widget) return {};
    Fl_Window* top = widget->as_window() ? widget->as_window() : widget->window();
    if (!top || !top->shown()) return {};
    const bool isWindow = widget == top;
    return {top->x_root() + (isWindow ? 0 : widget->x()), top->y_root() + (isWindow ? 0 : widget->y()), widget->w(),
            widget->h()};
}
Node* WindowNodeOf(Node* node) {
    while (node && node->role != ATK_ROLE_FRAME) node = node->parent;
    return node;
}

void GetExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    Node* node = NodeOf(ATK_OBJECT(component));
    Box box = ScreenBox(node);
    if (type != ATK_XY_SCREEN) {
        // ATK_XY_WINDOW and ATK_XY_PARENT alike: the controls' parent is their window.
        const Node* window = WindowNodeOf(node);
        const Box origin = window && window != node ? ScreenBox(window) : box;
        box.x -= origin.x;
        box.y -= origin.y;
    }
    if (x) *x = box.x;
    if (y) *y = box.y;
    if (width) *width = box.width;
    if (height) *height = box.height;
}

gboolean Contains(AtkComponent* component, gint x, gint y, AtkCoordType type) {
    gint left = 0, top = 0, width = 0, height = 0;
    GetExtents(component, &left, &top, &width, &height, type);
    return x >= left && y >= top && x < left + width && y < top + height;
}

// The deepest object at a point, below this one; none where only this one is.
AtkObject* RefAccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType type) {
    for (Node* child : NodeOf(ATK_OBJECT(component))->children) {
        if (!Contains(ATK_COMPONENT(child->object), x, y, type)) continue;
        if (AtkObject* deeper = RefAccessibleAtPoint(ATK_COMPONENT(child->object), x, y, type)) return deeper;
        return ATK_OBJECT(g_object_ref(child->object));
    }
    return nullptr;
}

AtkLayer GetLayer(AtkComponent* component) {
    return NodeOf(ATK_OBJECT(component))->role == ATK_ROLE_FRAME ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void InitComponent(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkComponentIface*>(interface);
    iface->get_extents = GetExtents;
    iface->contains = Contains;
    iface->ref_accessible_at_point = RefAccessibleAtPoint;
    iface->get_layer = GetLayer;
}

// Text: a label's (and a button's) text as its name, one line; others have
// none. Offsets count characters, as UTF-8 is read.
const gchar* TextOf(AtkText* text) {
    const Node* node = NodeOf(ATK_OBJECT(text));
    if (node->role != ATK_ROLE_LABEL && node->role != ATK_ROLE_PUSH_BUTTON) return "";
    const gchar* name = atk_object_get_name(ATK_OBJECT(text));
    return name ? name : "";
}
gint CharacterCount(AtkText* text) { return static_cast<gint>(g_utf8_strlen(TextOf(text), -1)); }

gchar* GetText(AtkText* text, gint start, gint end) {
    const gint count = CharacterCount(text);
    start = std::clamp(start, 0, count);
    end = end < 0 ? count : std::clamp(end, start, count);
    return g_utf8_substring(TextOf(text), start, end);
}

gunichar CharacterAt(AtkText* text, gint offset) {
    if (offset < 0 || offset >= CharacterCount(text)) return 0;
    return g_utf8_get_char(g_utf8_offset_to_pointer(TextOf(text), offset));
}

// One character, or the whole line for any larger unit (the text is one
// line; a word, to a screen reader reading the rate, is best the whole of it).
gchar* StringAt(AtkText* text, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    const gint count = CharacterCount(text);
    if (offset < 0 || offset > count) {
        *start = *end = 0;
        return g_strdup("");
    }
    if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
        *start = offset;
        *end = std::min(offset + 1, count);
    } else {
        *start = 0;
        *end = count;
    }
    return GetText(text, *start, *end);
}

gchar* TextAt(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return StringAt(text, offset,
                    boundary == ATK_TEXT_BOUNDARY_CHAR ? ATK_TEXT_GRANULARITY_CHAR : ATK_TEXT_GRANULARITY_LINE, start,
                    end);
}

gint CaretOffset(AtkText*) { return 0; }

void InitText(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkTextIface*>(interface);
    iface->get_text = GetText;
    iface->get_character_count = CharacterCount;
    iface->get_character_at_offset = CharacterAt;
    iface->get_string_at_offset = StringAt;
    iface->get_text_at_offset = TextAt;
    iface->get_caret_offset = CaretOffset;
}

void InitClass(gpointer klass, gpointer) {
    auto* objectClass = ATK_OBJECT_CLASS(klass);
    baseClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    objectClass->get_n_children = CountChildren;
    objectClass->ref_child = RefChild;
    objectClass->get_index_in_parent = IndexInParent;
    objectClass->ref_state_set = RefStateSet;
}

// Windows are of a kind of their own, which has AtkWindow's signals
// (activate, deactivate): screen readers follow the active window by them.
GType WindowType();

GType AccessibleType() {
    static const GType type = [] {
        const GTypeInfo info{sizeof(FireAccessibleClass), nullptr, nullptr, InitClass, nullptr, nullptr,
                             sizeof(FireAccessible), 0, nullptr, nullptr};
        const GType made = g_type_register_static(ATK_TYPE_OBJECT, "FireAccessible", &info, GTypeFlags(0));
        const GInterfaceInfo action{InitAction, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_ACTION, &action);
        const GInterfaceInfo component{InitComponent, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_COMPONENT, &component);
        const GInterfaceInfo text{InitText, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_TEXT, &text);
        return made;
    }();
    return type;
}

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

GType WindowType() {
    static const GType type = [] {
        const GTypeInfo info{sizeof(FireAccessibleClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                             sizeof(FireAccessible), 0, nullptr, nullptr};
        const GType made = g_type_register_static(AccessibleType(), "FireAccessibleWindow", &info, GTypeFlags(0));
        const GInterfaceInfo window{nullptr, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_WINDOW, &window);
        return made;
    }();
    return type;
}

Node* Make(Node* parent, AtkRole role, const std::string& name, Fl_Widget* widget = nullptr, bool listed = true) {
    auto node = std::make_unique<Node>();
    node->role = role;
    node->widget = widget;
    node->parent = parent;
    node->object = ATK_OBJECT(g_object_new(role == ATK_ROLE_FRAME ? WindowType() : AccessibleType(), nullptr));
    reinterpret_cast<FireAccessible*>(node->object)->node = node.get();
    atk_object_initialize(node->object, nullptr);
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
        if (node->role == ATK_ROLE_FRAME && node->active) g_signal_emit_by_name(node->object, "activate");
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

// GLib's messages as the program ends: none (see Stop).
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

void Start(const std::string& program) {
    if (std::getenv("NO_AT_BRIDGE")) return;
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
    // Some versions of the bridge complain as they let go of what they held
    // (GLib criticals about objects already released); the program is
    // ending, and the terminal is its user's.
    g_log_set_default_handler(Quiet, nullptr);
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
