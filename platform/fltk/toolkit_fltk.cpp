// The platform layer on FLTK 1.3 for Linux/X11: FLTK windows, buttons and
// labels, the X11Picture for the picture box, FLTK's message box, Fl::check()
// as the event pump, and a monotonic millisecond counter.
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/fltk/x11_picture.h"
#include "platform/handle_table.h"
#include "platform/number_format.h"
#include "platform/toolkit.h"

namespace platform {
namespace {

constexpr int kTextSize = 11;  // the small dialog font the 104-pixel layout is drawn for

class TopLevel : public Fl_Window {
public:
    TopLevel(const WindowStyle& style, std::function<void()> onActivate, std::function<void()> onUnload)
        : Fl_Window(style.client.x, style.client.y, style.client.width, style.client.height),
          onActivate_(std::move(onActivate)), onUnload_(std::move(onUnload)) {
        copy_label(style.caption.c_str());
        end();
        if (!style.border) border(0);
        if (style.resizable) {
            // An empty box in the far corner takes all the growth, so the
            // controls keep their places and sizes when the window is resized.
            auto* corner = new Fl_Box(style.client.width, style.client.height, 0, 0);
            add(corner);
            resizable(corner);
        } else {
            size_range(style.client.width, style.client.height, style.client.width, style.client.height);
        }
        callback([](Fl_Widget* w, void*) {
            // Escape closes FLTK windows by default; here only a real close does.
            if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
            static_cast<TopLevel*>(w)->onUnload_();
        });
    }
    void Activate() { onActivate_(); }

private:
    std::function<void()> onActivate_, onUnload_;
};

struct Entry {
    Fl_Widget* widget = nullptr;
    fltk::X11Picture* picture = nullptr;
    bool label = false;
    std::function<void()> onClick;
};

HandleTable<Entry>& Registry() {
    static HandleTable<Entry> table;
    return table;
}

Entry* Find(Handle h) { return Registry().Find(h); }

Handle Register(std::unique_ptr<Entry> entry) { return Registry().Add(std::move(entry)); }

Fl_Window* WindowOf(Handle h) {
    Entry* e = Find(h);
    return e && e->widget ? e->widget->as_window() : nullptr;
}

template <class Widget>
Widget* AddTo(Handle window, Widget* widget) {
    if (Fl_Window* win = WindowOf(window)) win->add(widget);
    return widget;
}

constexpr int kSmallestText = 7;
constexpr int kLabelMargin = 4;  // what the box keeps free around its text

// A label takes the size of its text. The windows are only 104 pixels wide, so
// a long text (a rate in the tens of thousands) is set smaller rather than
// running past the edge, where nobody could read it.
void FitLabel(Fl_Widget* label) {
    Fl_Window* win = label->window();
    const int room = win ? win->w() - label->x() - kLabelMargin : 1 << 20;
    int w = 0, h = 0;
    for (int size = kTextSize; size >= kSmallestText; --size) {
        label->labelsize(size);
        fl_font(label->labelfont(), size);
        w = h = 0;
        fl_measure(label->label(), w, h, 0);
        if (w <= room) break;
    }
    if (win) win->damage(FL_DAMAGE_ALL, label->x(), label->y(), label->w(), label->h());
    label->size(w + kLabelMargin, h);
    label->redraw();
}

int LostDisplay(Display*) {
    std::fputs("fire: lost the connection to the X display; ending.\n", stderr);
    _exit(1);
}

std::string& DecimalSeparator() {
    static std::string separator = ".";
    return separator;
}

}  // namespace

bool Start() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr,
                     "fire: cannot open the X display \"%s\". Run it from a desktop session, or set "
                     "DISPLAY to a running X server (for example DISPLAY=:0).\n",
                     XDisplayName(nullptr));
        return false;
    }
    fl_open_display(display);
    XSetIOErrorHandler(LostDisplay);
    if (fl_visual->c_class != TrueColor) {
        // Xft's XRender path draws text as solid boxes on colormapped displays,
        // which is where the depth message is shown: draw glyphs without it.
        if (FcPattern* defaults = FcPatternCreate()) {
            FcPatternAddBool(defaults, XFT_RENDER, FcFalse);
            XftDefaultSet(display, defaults);
        }
    }
    // The user's decimal separator, read without changing the program's locale.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        DecimalSeparator() = nl_langinfo_l(RADIXCHAR, user);
        freelocale(user);
    }
    fl_close = "OK";
    // The program's own X class ("fire", "Fire"), not the toolkit's, so that
    // taskbars, window rules and the desktop entry know its windows.
    Fl_Window::default_xclass("fire");
    return true;
}

Handle CreateTopLevel(const WindowStyle& style, std::function<void()> onActivate,
                      std::function<void()> onUnload) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    entry->widget = new TopLevel(style, std::move(onActivate), std::move(onUnload));
    return Register(std::move(entry));
}

Handle CreateButton(Handle window, Rect place, std::string_view caption, std::function<void()> onClick) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    auto* button = AddTo(window, new Fl_Button(place.x, place.y, place.width, place.height));
    button->copy_label(std::string(caption).c_str());
    button->labelsize(kTextSize);
    entry->onClick = std::move(onClick);
    button->callback([](Fl_Widget*, void* data) { static_cast<Entry*>(data)->onClick(); }, entry.get());
    entry->widget = button;
    return Register(std::move(entry));
}

Handle CreateLabel(Handle window, Rect place, std::string_view caption) {
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    auto* box = AddTo(window, new Fl_Box(place.x, place.y, place.width, place.height));
    box->copy_label(std::string(caption).c_str());
    box->labelsize(kTextSize);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    FitLabel(box);
    entry->widget = box;
    entry->label = true;
    return Register(std::move(entry));
}

Handle CreatePicture(Handle window, Rect place, Colour) {
    // The menu-text colour is black, which is what the image starts as.
    Fl_Group::current(nullptr);
    auto entry = std::make_unique<Entry>();
    entry->picture = AddTo(window, new fltk::X11Picture(place.x, place.y, place.width, place.height));
    entry->widget = entry->picture;
    return Register(std::move(entry));
}

void SetCaption(Handle control, std::string_view caption) {
    Entry* e = Find(control);
    if (!e || !e->widget) return;
    e->widget->copy_label(std::string(caption).c_str());
    if (e->label) FitLabel(e->widget);
    e->widget->redraw();
}

void Show(Handle window) {
    auto* win = static_cast<TopLevel*>(WindowOf(window));
    if (!win) return;
    const bool wasActive = win->shown() && win->visible();
    win->show();
    if (!wasActive) win->Activate();
}

void Hide(Handle window) {
    if (Fl_Window* win = WindowOf(window)) win->hide();
}

ImageHandle PictureImage(Handle picture) {
    Entry* e = Find(picture);
    return e && e->picture ? picture : 0;
}

void RepaintNow(Handle picture) {
    if (Entry* e = Find(picture); e && e->picture) e->picture->RepaintNow();
}

void PumpEvents() { Fl::check(); }

void RunEventLoop() { Fl::run(); }

void MessageBoxInfo(std::string_view text, std::string_view title) {
    fl_message_title(std::string(title).c_str());
    fl_message("%s", std::string(text).c_str());
}

void EndProgram(int status) {
    // At once: this may run nested in the loop's pump, where tearing down the
    // toolkit's statics would pull the widgets out from under the callers.
    std::fflush(nullptr);
    if (fl_display) XFlush(fl_display);
    _exit(status);
}

int32_t GetObjectA(ImageHandle image, int32_t size, fire::BITMAP* out) {
    Entry* e = Find(image);
    if (!e || !e->picture || !out || size <= 0) return 0;
    const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(size), sizeof(fire::BITMAP)));
    std::memcpy(out, &e->picture->Description(), static_cast<size_t>(n));
    return n;
}

int32_t SetBitmapBits(ImageHandle image, uint32_t count, const void* bits) {
    Entry* e = Find(image);
    if (!e || !e->picture || !bits) return 0;
    return static_cast<int32_t>(e->picture->CopyIn(bits, count));
}

uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps at 2^32, like the Windows counter the loop is written for
}

std::string FormatNumber(double value) { return FormatFixed2(value, DecimalSeparator()); }

}  // namespace platform
