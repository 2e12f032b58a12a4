// The time of day in a web page, from the page's own clock: the C library's
// coarse real-time clock is not there under Emscripten.
#include <emscripten.h>

#include "fire/clock.h"

// clang-format off
// This runs twice a frame: each wall-clock second is converted to local time
// once (a Date and its time-zone lookup), and the milliseconds added on top.
EM_JS(double, fire_web_seconds_since_midnight, (), {
  const now = Date.now();
  const second = Math.floor(now / 1000);
  const clock = Module['fireClock'] || (Module['fireClock'] = {second: NaN, sinceMidnight: 0});
  if (second !== clock.second) {
    const local = new Date(second * 1000);
    clock.second = second;
    clock.sinceMidnight = local.getHours() * 3600 + local.getMinutes() * 60 + local.getSeconds();
  }
  return clock.sinceMidnight + (now - second * 1000) / 1000;
});
// clang-format on

namespace fire {

float SecondsSinceMidnight() { return static_cast<float>(fire_web_seconds_since_midnight()); }

}  // namespace fire
