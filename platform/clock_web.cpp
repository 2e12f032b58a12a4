// The time of day in a web page, from the page's own clock: the C library's
// coarse real-time clock is not there under Emscripten.
#include <emscripten.h>

#include "platform/clock.h"

// clang-format off
EM_JS(double, fire_web_seconds_since_midnight, (), {
  const now = new Date();
  return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
});
// clang-format on

namespace platform {

float SecondsSinceMidnight() { return static_cast<float>(fire_web_seconds_since_midnight()); }

}  // namespace platform
