// Time: blocking sleeps, the millisecond clock and the local calendar time.
#pragma once

#include "platform/types.h"

namespace platform {

// Blocks the program's thread for `ms` milliseconds; 0 or less returns at once.
void SleepMs(int32_t ms);

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t TickCount();

struct LocalTime {
    int year;      // full year, four digits
    int month;     // 1..12
    int monthDay;  // 1..31
    int hour;      // 0..23
    int minute;    // 0..59
    int second;    // 0..61
    int weekDay;   // 0 = Sunday .. 6 = Saturday
    int yearDay;   // 0..365
    int millisecond;
    int64_t unixSeconds;  // seconds since 1970
};
LocalTime ReadLocalTime();

}  // namespace platform
