// The window's icon: the artwork the package installs, as PNG files built
// into the program (it reads no files), at each size it comes in.
#pragma once

namespace platform::fltk {

struct WindowIcon {
    const unsigned char* png;
    int size;  // bytes
};

extern const WindowIcon kWindowIcons[];
extern const int kWindowIconCount;

}  // namespace platform::fltk
