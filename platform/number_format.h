// The picture "0.00" with a given decimal separator, shared by the backends.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string FormatFixed2(double value, std::string_view decimalSeparator);

}  // namespace platform
