// The edit distance and the nearest-name search behind the checker's
// "did you mean" hints.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/parvelc/edit_distance.h"

namespace {

using parvelc::EditDistance;
using parvelc::NearestName;

TEST(EditDistance, CountsInsertionsDeletionsAndChangesIgnoringCase) {
    struct {
        const char* a;
        const char* b;
        size_t distance;
    } cases[] = {
        {"", "", 0},
        {"abc", "", 3},
        {"", "abc", 3},
        {"Send", "send", 0},
        {"Sendd", "Send", 1},
        {"WinWiat", "WinWait", 2},
        {"kitten", "sitting", 3},
        {"Strat", "Start", 2},
        {"flaw", "lawn", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.distance, EditDistance(c.a, c.b, 100)) << c.a << " / " << c.b;
        EXPECT_EQ(c.distance, EditDistance(c.b, c.a, 100)) << c.b << " / " << c.a;
    }
}

TEST(EditDistance, StopsAtTheBoundAndCountsItsWork) {
    EXPECT_EQ(2u, EditDistance("abcdef", "uvwxyz", 2));
    EXPECT_EQ(1u, EditDistance("abc", "abd", 2));
    size_t cut = 0;
    EditDistance("abcdefghij", "zyxwvutsrq", 1, &cut);
    size_t full = 0;
    EditDistance("abcdefghij", "zyxwvutsrq", 100, &full);
    EXPECT_EQ(100u, full);  // every cell of a 10 by 10 table
    EXPECT_LT(cut, full);   // a hopeless pair ends after few rows
}

TEST(NearestName, FindsTheFirstOfTheNearestOrNoneWhenAllAreFar) {
    const std::vector<std::string> names = {"WinWait", "WinWaitActive", "Send", "Sleep", "Start"};
    EXPECT_EQ("WinWait", NearestName("WinWiat", names));
    EXPECT_EQ("Send", NearestName("sendd", names));
    EXPECT_EQ("Sleep", NearestName("Sleep", names));
    EXPECT_EQ("Send", NearestName("Snd", names));  // Send and Start's neighbour: the first
    EXPECT_EQ("", NearestName("Frobnicate", names));
    EXPECT_EQ("", NearestName("x", {}));
    // Two changes are allowed in a short word, a third of the letters in a long one.
    EXPECT_EQ("abcdefghijkl", NearestName("abcdXXXXijkl", {"abcdefghijkl"}));
    EXPECT_EQ("", NearestName("abcdXXXXXjkl", {"abcdefghijkl"}));
}

TEST(NearestName, AnExhaustedBudgetGivesNoGuessAndStaysSpent) {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("Label" + std::to_string(i));
    size_t budget = 1000000;
    EXPECT_EQ("Label500", NearestName("Labl500", names, &budget));
    EXPECT_LT(budget, 1000000u);
    EXPECT_GT(budget, 0u);
    size_t small = 50;
    EXPECT_EQ("", NearestName("Lable17", names, &small));
    EXPECT_EQ(0u, small);
    EXPECT_EQ("", NearestName("Label1", names, &small));
}

}  // namespace
