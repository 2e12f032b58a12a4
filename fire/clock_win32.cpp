// Time of day on Windows.
#include <windows.h>

#include "fire/clock.h"

namespace fire {

float SecondsSinceMidnight() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return static_cast<float>(now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond +
                              now.wMilliseconds / 1000.0);
}

}  // namespace fire
