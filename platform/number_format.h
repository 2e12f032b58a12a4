// Numbers as the label shows them: fixed, two decimals, the user's decimal
// separator. FormatNumber (platform/toolkit.h) is written here once; each
// backend only tells it the separator its system reports.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The picture "0.00" with a given decimal separator.
std::string FormatFixed2(double value, std::string_view decimalSeparator);

// The separator FormatNumber puts for the point: "." until a backend, at
// Start or when the user changes it, passes the one of the user's locale, in
// UTF-8. One that is empty, not UTF-8, longer than three characters, or holds
// a digit or a control character gives "." instead.
void SetDecimalSeparator(std::string_view separator);

}  // namespace platform
