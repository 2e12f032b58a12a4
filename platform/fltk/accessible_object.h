// The one accessible class that a screen reader meets in the program: an
// AtkObject whose children, states, action, place on the screen and text
// come from its Node, the tree's record of a window or control
// (platform/fltk/accessibility.cpp keeps the tree).
#pragma once
#include <FL/Fl_Widget.H>
#include <atk/atk.h>

#include <functional>
#include <vector>

namespace platform::fltk::accessibility {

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
    bool iconified = false;  // windows: minimised by the window manager
    Node* describes = nullptr;  // labels: the control whose description they are
    bool live = false;          // labels: a status, each new text announced
};

// A top-level window of the program's: a frame, or a message box's alert.
inline bool IsWindowRole(AtkRole role) { return role == ATK_ROLE_FRAME || role == ATK_ROLE_ALERT; }

// A new accessible object for the node, initialised, of the window kind for a
// frame (with AtkWindow's activate and deactivate, which screen readers
// follow).
AtkObject* NewObject(Node* node);

}  // namespace platform::fltk::accessibility
