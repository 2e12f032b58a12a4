#include "platform/fltk/accessible_object.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
    bool showing = node->showing && !node->iconified;
    for (Node* up = node->parent; up; up = up->parent) showing = showing && up->showing && !up->iconified;
    if (node->iconified) atk_state_set_add_state(states, ATK_STATE_ICONIFIED);
    if (showing) {
        atk_state_set_add_state(states, ATK_STATE_VISIBLE);
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    }
    if (IsWindowRole(node->role) && showing && node->active) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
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
    while (node && !IsWindowRole(node->role)) node = node->parent;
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
    return IsWindowRole(NodeOf(ATK_OBJECT(component))->role) ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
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

// Where each character stands, as the widget draws its text in one line: a
// label's left aligned 3 pixels in, a button's centred; both centred down the
// box. edges[i] is where character i begins, from the line's left; the last
// where the text ends. In the display's pixels, so at every scale.
constexpr int kLabelTextInset = 3;  // FLTK's own, left of a left-aligned label
struct Line {
    Box box;  // the line's box on the screen (or in the coordinates asked for)
    std::vector<int> edges;
};
Box InCoordinates(const Node* node, Box box, AtkCoordType type) {
    if (type == ATK_XY_SCREEN) return box;
    const Node* window = WindowNodeOf(const_cast<Node*>(node));
    const Box origin = window ? ScreenBox(window) : Box{};
    box.x -= origin.x;
    box.y -= origin.y;
    return box;
}
Line LayOut(AtkText* text, AtkCoordType type) {
    const Node* node = NodeOf(ATK_OBJECT(text));
    Line line;
    const gchar* s = TextOf(text);
    const Box box = ScreenBox(node);
    if (!node->widget || box.width == 0) return line;
    fl_font(node->widget->labelfont(), node->widget->labelsize());
    line.edges.push_back(0);
    for (const gchar* p = s; *p; p = g_utf8_next_char(p)) {
        const gchar* next = g_utf8_next_char(p);
        line.edges.push_back(static_cast<int>(fl_width(s, static_cast<int>(next - s)) + 0.5));
    }
    const int width = line.edges.back(), height = fl_height();
    const int left = node->role == ATK_ROLE_LABEL ? box.x + kLabelTextInset : box.x + (box.width - width) / 2;
    line.box = InCoordinates(node, {left, box.y + (box.height - height) / 2, width, height}, type);
    return line;
}

void CharacterExtents(AtkText* text, gint offset, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
    const Line line = LayOut(text, type);
    const auto n = static_cast<gint>(line.edges.size()) - 1;
    Box box{};
    if (offset >= 0 && offset < n) {
        const auto i = static_cast<size_t>(offset);
        box = {line.box.x + line.edges[i], line.box.y, line.edges[i + 1] - line.edges[i], line.box.height};
    }
    if (x) *x = box.x;
    if (y) *y = box.y;
    if (width) *width = box.width;
    if (height) *height = box.height;
}

void RangeExtents(AtkText* text, gint start, gint end, AtkCoordType type, AtkTextRectangle* rect) {
    const Line line = LayOut(text, type);
    const auto n = static_cast<gint>(line.edges.size()) - 1;
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, std::max(n, 0));
    if (n <= 0 || start >= end) {
        *rect = {0, 0, 0, 0};
        return;
    }
    const int from = line.edges[static_cast<size_t>(start)], to = line.edges[static_cast<size_t>(end)];
    *rect = {line.box.x + from, line.box.y, to - from, line.box.height};
}

gint OffsetAtPoint(AtkText* text, gint x, gint y, AtkCoordType type) {
    const Line line = LayOut(text, type);
    if (line.edges.size() < 2 || y < line.box.y || y >= line.box.y + line.box.height) return -1;
    for (size_t i = 0; i + 1 < line.edges.size(); ++i)
        if (x >= line.box.x + line.edges[i] && x < line.box.x + line.edges[i + 1]) return static_cast<gint>(i);
    return -1;
}

void InitText(gpointer interface, gpointer) {
    auto* iface = static_cast<AtkTextIface*>(interface);
    iface->get_text = GetText;
    iface->get_character_count = CharacterCount;
    iface->get_character_at_offset = CharacterAt;
    iface->get_string_at_offset = StringAt;
    iface->get_text_at_offset = TextAt;
    iface->get_caret_offset = CaretOffset;
    iface->get_character_extents = CharacterExtents;
    iface->get_range_extents = RangeExtents;
    iface->get_offset_at_point = OffsetAtPoint;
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
        const GInterfaceInfo component{InitComponent, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_COMPONENT, &component);
        const GInterfaceInfo text{InitText, nullptr, nullptr};
        g_type_add_interface_static(made, ATK_TYPE_TEXT, &text);
        return made;
    }();
    return type;
}

// Windows are of a kind of their own, which has AtkWindow's signals
// (activate, deactivate): screen readers follow the active window by them.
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

}  // namespace

AtkObject* NewObject(Node* node) {
    AtkObject* object = ATK_OBJECT(g_object_new(IsWindowRole(node->role) ? WindowType() : AccessibleType(), nullptr));
    reinterpret_cast<FireAccessible*>(object)->node = node;
    atk_object_initialize(object, nullptr);
    return object;
}

}  // namespace platform::fltk::accessibility
