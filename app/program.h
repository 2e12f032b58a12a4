// The program's names, as the backends give them to the system (window
// classes, the accessible application, message prefixes) and as the
// windows and the command line show them.
#pragma once
#include "platform/toolkit.h"

namespace app {

inline constexpr platform::ProgramIdentity kProgram{"Fire", "fire"};

}  // namespace app
