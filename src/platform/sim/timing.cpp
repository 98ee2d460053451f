// Time on the sim: the virtual clock. Sleeping advances it; nothing waits.
#include <time.h>

#include "platform/sim/state.h"
#include "platform/timing.h"

namespace platform {

void SleepMs(int32_t ms) {
    if (ms > 0) sim::S().now += uint64_t(ms);
}

uint32_t TickCount() { return uint32_t(sim::S().now); }

LocalTime ReadLocalTime() {
    // The sim's calendar starts at Tuesday 2026-12-22 10:00:00 and runs with
    // the virtual clock.
    const int64_t kStart = 1797933600;
    int64_t seconds = kStart + int64_t(sim::S().now / 1000);
    time_t t = time_t(seconds);
    struct tm parts;
    gmtime_r(&t, &parts);
    LocalTime local = {};
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.monthDay = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    local.weekDay = parts.tm_wday;
    local.yearDay = parts.tm_yday;
    local.millisecond = int(sim::S().now % 1000);
    local.unixSeconds = seconds;
    return local;
}

}  // namespace platform
