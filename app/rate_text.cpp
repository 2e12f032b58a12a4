#include "app/rate_text.h"

#include <cstdio>

#include "platform/toolkit.h"
#include "util/utf8.h"

namespace app {
namespace {

// Windows lets a user type up to three characters for the separator.
constexpr int kMostSeparatorCharacters = 3;

bool UsableSeparator(std::string_view text) {
    if (text.empty()) return false;  // it would glue the decimals to the units
    for (int count = 0; !text.empty(); ++count) {
        const long c = util::NextCodePoint(text);
        // A character that would make the rate misread or cut it (util/utf8.h).
        if (c < 0 || util::MisleadsInNumber(c) || count == kMostSeparatorCharacters) return false;
    }
    return true;
}

}  // namespace

std::string ShownSeparator(std::string_view systemSeparator) {
    // Whatever the system's settings hold, the label shows a rate a person
    // reads right: a separator that could not be, "." instead.
    return std::string(UsableSeparator(systemSeparator) ? systemSeparator : std::string_view("."));
}

std::string FormatNumber(double value) { return FormatFixed2(value, ShownSeparator(platform::DecimalSeparator())); }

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

}  // namespace app
