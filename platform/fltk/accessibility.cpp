#include "platform/fltk/accessibility.h"

#include <FL/Fl.H>
#include <X11/Xatom.h>
#include <atk-bridge.h>
#include <atk/atk.h>

#include <FL/x.H>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::fltk::accessibility {
namespace {

constexpr double kServeEverySeconds = 1.0;  // GLib's timers are looked at this often; requests wake the loop

struct Node {
    AtkRole role = ATK_ROLE_UNKNOWN;
    AtkObject* object = nullptr;
    Node* parent = nullptr;
    std::vector<Node*> children;
    std::function<void()> press;
    bool showing = true;
    bool focused = false;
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
    if (node->role == ATK_ROLE_FRAME && showing) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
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

void InitClass(gpointer klass, gpointer) {
    auto* objectClass = ATK_OBJECT_CLASS(klass);
    baseClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
    objectClass->get_n_children = CountChildren;
    objectClass->ref_child = RefChild;
    objectClass->get_index_in_parent = IndexInParent;
    objectClass->ref_state_set = RefStateSet;
}

GType AccessibleType() {
    static const GType type = [] {
        const GTypeInfo info{sizeof(FireAccessibleClass), nullptr, nullptr, InitClass, nullptr, nullptr,
                             sizeof(FireAccessible), 0, nullptr, nullptr};
        const GType made = g_type_register_static(ATK_TYPE_OBJECT, "FireAccessible", &info, GTypeFlags(0));
        const GInterfaceInfo action{InitAction, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_ACTION, &action);
        return made;
    }();
    return type;
}

Node* Make(Node* parent, AtkRole role, const std::string& name) {
    auto node = std::make_unique<Node>();
    node->role = role;
    node->parent = parent;
    node->object = ATK_OBJECT(g_object_new(AccessibleType(), nullptr));
    reinterpret_cast<FireAccessible*>(node->object)->node = node.get();
    atk_object_initialize(node->object, nullptr);
    atk_object_set_role(node->object, role);
    atk_object_set_name(node->object, name.c_str());
    if (parent) {
        atk_object_set_parent(node->object, parent->object);
        parent->children.push_back(node.get());
        g_signal_emit_by_name(parent->object, "children-changed::add", static_cast<gint>(parent->children.size() - 1),
                              node->object);
    }
    Node* made = node.get();
    Nodes().push_back(std::move(node));
    return made;
}

AtkObject* Root() { return root ? root->object : nullptr; }
const gchar* ToolkitName() { return "FLTK"; }
#define FIRE_STRING(x) #x
#define FIRE_VERSION_OF(major, minor, patch) FIRE_STRING(major) "." FIRE_STRING(minor) "." FIRE_STRING(patch)
const gchar* ToolkitVersion() { return FIRE_VERSION_OF(FL_MAJOR_VERSION, FL_MINOR_VERSION, FL_PATCH_VERSION); }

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

// A session with an accessibility bus: the session's bus, or the bus that the
// accessibility service announces on the display.
bool HasAccessibilityBus() {
    if (std::getenv("NO_AT_BRIDGE")) return false;
    if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); session && *session) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* value = nullptr;
    const Atom bus = XInternAtom(fl_display, "AT_SPI_BUS", True);
    if (bus == None) return false;
    XGetWindowProperty(fl_display, DefaultRootWindow(fl_display), bus, 0, 1024, False, AnyPropertyType, &type, &format,
                       &items, &left, &value);
    if (value) XFree(value);
    return items > 0;
}

}  // namespace

void Start(const std::string& program) {
    if (!HasAccessibilityBus()) return;
    auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    root = Make(nullptr, ATK_ROLE_APPLICATION, program);
    if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        root = nullptr;
        return;
    }
    ServeNow();
    Fl::add_timeout(kServeEverySeconds, Serve);
}

void Stop() {
    if (!root) return;
    root = nullptr;
    atk_bridge_adaptor_cleanup();
}

Object AddWindow(const std::string& caption) {
    if (!root) return nullptr;
    Node* node = Make(root, ATK_ROLE_FRAME, caption);
    node->showing = false;
    return node;
}

Object AddButton(Object window, const std::string& caption, std::function<void()> press) {
    if (!window) return nullptr;
    Node* node = Make(static_cast<Node*>(window), ATK_ROLE_PUSH_BUTTON, caption);
    node->press = std::move(press);
    return node;
}

Object AddLabel(Object window, const std::string& text) {
    return window ? Make(static_cast<Node*>(window), ATK_ROLE_LABEL, text) : nullptr;
}

Object AddPicture(Object window) {
    if (!window) return nullptr;
    auto* parent = static_cast<Node*>(window);
    return Make(parent, ATK_ROLE_IMAGE, atk_object_get_name(parent->object));
}

void SetName(Object object, const std::string& name) {
    if (object) atk_object_set_name(static_cast<Node*>(object)->object, name.c_str());
}

void SetShowing(Object window, bool showing) {
    if (!window) return;
    auto* node = static_cast<Node*>(window);
    node->showing = showing;
    atk_object_notify_state_change(node->object, ATK_STATE_SHOWING, showing);
    atk_object_notify_state_change(node->object, ATK_STATE_VISIBLE, showing);
}

void SetFocused(Object object, bool focused) {
    if (!object) return;
    auto* node = static_cast<Node*>(object);
    node->focused = focused;
    atk_object_notify_state_change(node->object, ATK_STATE_FOCUSED, focused);
}

}  // namespace platform::fltk::accessibility
