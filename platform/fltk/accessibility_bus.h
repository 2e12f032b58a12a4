// Where the accessibility bus is, asked in a thread of its own: a session bus
// or an accessibility bus that accepts a connection and never answers (a
// stopped daemon, a hung service) holds back neither the window nor the loop,
// and accessibility comes up when it does answer.
#pragma once
#include <optional>
#include <string>

namespace platform::fltk::accessibility {

// Starts asking, once. `announced` is the accessibility bus's address where
// the session says it outright (AT_SPI_BUS_ADDRESS, or the display's
// AT_SPI_BUS), `session` the session bus's (asked for the accessibility
// bus's otherwise); either may be empty. Both are read on the caller's
// thread: the asking thread reads no environment and no display. Returns a
// descriptor that becomes readable once the bus has answered (then
// FoundBus has its address), or -1 when there is nothing to ask.
int FindBus(const std::string& announced, const std::string& session);
// The accessibility bus's address once it has answered; nullopt until then
// (and for good if it never does).
std::optional<std::string> FoundBus();

}  // namespace platform::fltk::accessibility
