// Time: sleeps and the millisecond clock.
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
    SleepMs(-5);  // returns at once
}
