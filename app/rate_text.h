// Numbers as the label shows them: fixed, two decimals, the user's decimal
// separator where it reads right. The system's separator comes from the
// toolkit as it stands (platform::DecimalSeparator); the judgement is here.
#pragma once
#include <string>
#include <string_view>

namespace app {

// The picture "0.00" with a given decimal separator: at least one digit
// before it, exactly two after it (rounded), no grouping.
std::string FormatFixed2(double value, std::string_view decimalSeparator);

// The separator the label puts for the point, given the system's (UTF-8): one
// that is empty, not UTF-8, longer than three characters, or holds a digit or
// a control character gives "." instead.
std::string ShownSeparator(std::string_view systemSeparator);

// The value with the picture "0.00" and the user's separator, as it is now.
std::string FormatNumber(double value);

}  // namespace app
