// The time of day on POSIX systems.
#include <ctime>

#include "fire/clock.h"

namespace fire {

float SecondsSinceMidnight() {
    // The coarse clock (a few milliseconds) is plenty for a seed and costs a
    // fraction of the precise one; this runs twice a frame.
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // localtime_r is costly and this runs twice a frame: convert each wall-clock
    // second once and add the fraction of the second on top.
    static thread_local time_t cachedSecond = -1;
    static thread_local long cachedSinceMidnight = 0;
    if (now.tv_sec != cachedSecond) {
        tm local{};
        localtime_r(&now.tv_sec, &local);
        cachedSecond = now.tv_sec;
        cachedSinceMidnight = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    }
    return static_cast<float>(static_cast<double>(cachedSinceMidnight) +
                              static_cast<double>(now.tv_nsec) * 1e-9);
}

}  // namespace fire
