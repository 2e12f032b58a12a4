#include "platform/number_format.h"

#include <cstdio>

#include "platform/toolkit.h"

namespace platform {
namespace {

std::string& Separator() {
    static std::string separator = ".";
    return separator;
}

}  // namespace

void SetDecimalSeparator(std::string_view separator) {
    // An empty answer from the system would glue the decimals to the units.
    Separator() = separator.empty() ? std::string_view(".") : separator;
}

std::string FormatNumber(double value) { return FormatFixed2(value, Separator()); }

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
