#include "platform/number_format.h"

#include <cstdio>

namespace platform {

std::string FormatFixed2(double value, std::string_view decimalSeparator) {
    // printf in the "C" locale: a point, no grouping, at least one leading digit,
    // rounded to two decimals; then the locale's separator for the point.
    char text[400];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out(text);
    const size_t point = out.find('.');
    if (point != std::string::npos) out.replace(point, 1, decimalSeparator);
    return out;
}

}  // namespace platform
