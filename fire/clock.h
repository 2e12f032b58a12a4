// The time of day, which seeds the heat sources' generator: one file for each
// system (clock_posix.cpp, clock_win32.cpp, clock_web.cpp), the same for every
// backend of it. The millisecond tick counter of the frame rate is not here:
// it is the toolkit's (platform/toolkit.h), so that the scripted backend of
// the tests can drive it by hand.
#pragma once

namespace fire {

// Seconds since local midnight, as a single-precision value.
float SecondsSinceMidnight();

}  // namespace fire
