// How the fire window's label fits its text: the label is as wide as its
// text and a margin, and when that passes its window's right edge the window
// widens to show it whole, and by `spare` pixels more, so that a somewhat
// longer text later fits without another change of size; a window never
// narrows for a shorter text. The rate is the result the user ran the fire
// for, so it must stay readable, at its size, on every backend.
#pragma once
#include <algorithm>

namespace app {

struct LabelFit {
    int labelWidth;
    int windowWidth;
};

inline LabelFit FitLabelToText(int labelX, int textWidth, int margin, int windowWidth, int spare = 0) {
    const int width = textWidth + margin;
    return {width, labelX + width <= windowWidth ? windowWidth : labelX + width + std::max(spare, 0)};
}

}  // namespace app
