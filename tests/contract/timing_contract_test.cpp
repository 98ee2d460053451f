// Time: sleeps, the millisecond clock and the local calendar time.
#include <stdint.h>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/timing.h"

using namespace platform;

class TimingContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(TimingContract, SleepLetsTimePass) {
    uint32_t start = TickCount();
    SleepMs(120);
    EXPECT_GE(TickCount() - start, 100u);
    start = TickCount();
    SleepMs(0);  // both return at once
    SleepMs(-5);
    EXPECT_LT(TickCount() - start, 50u);
}

namespace {

// Days since 1970-01-01 of a calendar date (the civil calendar's rule).
int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

TEST_F(TimingContract, TheLocalTimeIsOneConsistentDate) {
    LocalTime now = ReadLocalTime();
    EXPECT_GE(now.year, 2020);
    EXPECT_LE(now.year, 9999);
    ASSERT_GE(now.month, 1);
    ASSERT_LE(now.month, 12);
    EXPECT_GE(now.monthDay, 1);
    EXPECT_LE(now.monthDay, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.second, 61);
    EXPECT_LE(now.millisecond, 999);
    int64_t days = DaysFromCivil(now.year, now.month, now.monthDay);
    EXPECT_EQ((days + 4) % 7, now.weekDay);  // 1970-01-01 was a Thursday
    EXPECT_EQ(days - DaysFromCivil(now.year, 1, 1), now.yearDay);
    // The seconds since 1970 lie within a day of the local date (time zones).
    int64_t local = days * 86400 + now.hour * 3600 + now.minute * 60 + now.second;
    EXPECT_LT(local - now.unixSeconds < 0 ? now.unixSeconds - local : local - now.unixSeconds,
              15 * 3600);
}
