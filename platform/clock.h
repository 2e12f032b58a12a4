// The time of day, which seeds the generator. It lives here, in the platform's
// common part, because it is the same for every backend of one system. The
// millisecond tick counter is not here: it is part of each toolkit backend
// (platform/toolkit.h), so that the scripted backend of the tests can drive
// the frame-rate clock by hand.
#pragma once

namespace platform {

// Seconds since local midnight, as a single-precision value.
float SecondsSinceMidnight();

}  // namespace platform
