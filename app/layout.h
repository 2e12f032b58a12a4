// Where the windows' controls go on a display of a given scale. The windows
// are drawn at 96 DPI, in design units; on a larger scale the controls and
// the client area grow by dpi / 96 (rounded to the nearest pixel), and the
// pictures, which fill the top of their windows, by a whole factor, so that
// the controls below a picture move down with it. Where the controls grow
// more than the picture (120 and 144 DPI), the picture stands in the middle
// of the wider window rather than at its left edge.
#pragma once
#include <algorithm>

#include "platform/toolkit.h"

namespace app {

class Layout {
public:
    static constexpr int kDesignDpi = 96;
    // The top rows that the pictures fill, in design units.
    static constexpr int kPictureBand = 100;

    explicit Layout(platform::DisplayScale scale)
        : dpi_(std::max(scale.dpi, 1)), factor_(std::max(scale.pictureFactor, 1)) {}

    // A length in design units on this display, rounded to the nearest pixel.
    int Scaled(int v) const { return (v * dpi_ + kDesignDpi / 2) / kDesignDpi; }

    // A control: across by the display's scale; down by the picture's factor
    // inside the picture band and by the display's scale below it.
    platform::Rect Control(platform::Rect r) const {
        return {Scaled(r.x), Down(r.y), Scaled(r.width), Scaled(r.height)};
    }
    // A picture: every image pixel becomes factor x factor screen pixels.
    platform::Rect Picture(platform::Rect r) const {
        return {r.x * factor_, r.y * factor_, r.width * factor_, r.height * factor_};
    }
    // A picture at the top of a window's client area (both in design units):
    // moved right by half of what the client grew beyond the picture's band,
    // so that it stands in the middle with the design's margins either side.
    // Where the whole-factor picture keeps pace with the controls (96 and
    // 192 DPI) it stays where the design puts it.
    platform::Rect PictureIn(platform::Rect r, platform::Rect client) const {
        platform::Rect p = Picture(r);
        p.x += (Client(client).width - Down(client.width)) / 2;
        return p;
    }
    // A window's client area, placed on the screen by the display's scale:
    // wide enough for the widest of its controls and its picture.
    platform::Rect Client(platform::Rect r) const {
        return {Scaled(r.x), Scaled(r.y), std::max(Scaled(r.width), Down(r.width)), Down(r.height)};
    }
    // A label beside a button: across where its own place says, down exactly
    // the button's row, so that the two texts stand on one line at any scale.
    platform::Rect LabelBesideButton(platform::Rect label, platform::Rect button) const {
        const platform::Rect row = Control(button);
        return {Scaled(label.x), row.y, Scaled(label.width), row.height};
    }

private:
    int Down(int y) const {
        return y <= kPictureBand ? y * factor_ : kPictureBand * factor_ + Scaled(y - kPictureBand);
    }

    int dpi_, factor_;
};

}  // namespace app
