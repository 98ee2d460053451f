// Sleeps, the millisecond clock and local time on Windows.
#include <time.h>
#include <windows.h>

#include "platform/timing.h"

namespace platform {

void SleepMs(int32_t ms) {
    if (ms > 0) Sleep(DWORD(ms));
}

uint32_t TickCount() { return GetTickCount(); }

LocalTime ReadLocalTime() {
    LocalTime t = {};
    time_t now = time(nullptr);
    struct tm* local = localtime(&now);
    if (local != nullptr) {
        // The library counts years from 1900 and months from 0: 100 and 0 become 2000 and 1. Week
        // and year days stay counted from 0.
        t.year = local->tm_year + 1900;
        t.month = local->tm_mon + 1;
        t.monthDay = local->tm_mday;
        t.hour = local->tm_hour;
        t.minute = local->tm_min;
        t.second = local->tm_sec;
        t.weekDay = local->tm_wday;
        t.yearDay = local->tm_yday;
    }
    SYSTEMTIME st;
    GetLocalTime(&st);
    t.millisecond = st.wMilliseconds;
    t.unixSeconds = int64_t(now);
    return t;
}

}  // namespace platform
