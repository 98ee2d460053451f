// The process environment as the variables rely on it: names without
// regard to case, missing and too long values, refused names.
#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/environment.h"

using namespace platform;

// Each test starts from the driver's Setup. The tests use variable names of their own, because
// nothing here removes a variable once it is set.
class EnvironmentContract : public ::testing::Test {
  protected:
    void SetUp() override { contract::Setup(); }
    void TearDown() override { contract::FinishAnswers(); }
};

TEST_F(EnvironmentContract, EnvironmentNamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(SetEnvVar("ParvelContractName", "first"));
    char out[64];
    // On success the count leaves out the terminator: "first" gives 5.
    EXPECT_EQ(5u, GetEnvVar("PARVELCONTRACTNAME", out, sizeof out));
    EXPECT_STREQ("first", out);
    // Another spelling must replace the same variable; the length going from 5 to 6 shows that no
    // second one was made.
    ASSERT_TRUE(SetEnvVar("parvelcontractname", "second"));
    EXPECT_EQ(6u, GetEnvVar("ParvelContractName", out, sizeof out));
    EXPECT_STREQ("second", out);
}

TEST_F(EnvironmentContract, EnvironmentReportsMissingAndTooLongValues) {
    char out[8] = "junk";
    EXPECT_EQ(0u, GetEnvVar("ParvelContractNeverSet", out, sizeof out));
    EXPECT_STREQ("", out);

    ASSERT_TRUE(SetEnvVar("ParvelContractLong", "0123456789"));
    // Ten characters and the terminator need 11 bytes but out has 8. The terminator counts only in
    // this case, so a result above the buffer size means that nothing was delivered.
    EXPECT_EQ(11u, GetEnvVar("ParvelContractLong", out, sizeof out));  // size needed
    EXPECT_STREQ("", out);

    ASSERT_TRUE(SetEnvVar("ParvelContractEmpty", ""));
    // An empty value gives the same result as a missing one, so callers cannot tell them apart by
    // it.
    EXPECT_EQ(0u, GetEnvVar("ParvelContractEmpty", out, sizeof out));
    EXPECT_STREQ("", out);
}

TEST_F(EnvironmentContract, EnvironmentRefusesNamesWithEqualsSign) {
    EXPECT_FALSE(SetEnvVar("a=b", "x"));
    EXPECT_FALSE(SetEnvVar("", "x"));
}
