// Numbers and On/Off words as every command reads them.
#include <gtest/gtest.h>

#include "lang/text.h"

// Values are taken modulo 2^32: 4294967297 is 2^32 + 1 and reads as 1. A blank after the sign ends
// the number before any digit, so "- 5" gives 0.
TEST(DecimalValue, ReadsSignAndDigitsUpToTheFirstOtherCharacter) {
    struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"100", 100},
        {"  -42x", -42},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"2.9", 2},
        {"2abc", 2},
        {"\t\n 5", 5},
        {"- 5", 0},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},  // wraps around
        {"0005", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, DecimalValue(c.text)) << "[" << c.text << "]";
}

TEST(IsOn, OnlyTheWordOnInAnyCase) {
    EXPECT_TRUE(IsOn("On"));
    EXPECT_TRUE(IsOn("on"));
    EXPECT_TRUE(IsOn("ON"));
    // The whole text must match: neither the trailing blank in "On " nor the prefix "o" is
    // accepted.
    for (const char* off : {"Off", "yes", "1", "", "On ", "o"})
        EXPECT_FALSE(IsOn(off)) << off;
}

TEST(FormatDecimal, WritesSignedDecimalWithoutLeadingZeros) {
    // Room for the 11 characters of -2147483648 and the terminator.
    char out[12];
    FormatDecimal(INT32_MIN, out);
    EXPECT_STREQ("-2147483648", out);
    FormatDecimal(0, out);
    EXPECT_STREQ("0", out);
    FormatDecimal(2147483647, out);
    EXPECT_STREQ("2147483647", out);
    // The result is the length without the terminator.
    EXPECT_EQ(2, FormatDecimal(-7, out));
    EXPECT_STREQ("-7", out);
}

TEST(FormatUnsigned, WritesTheWholeUnsignedRange) {
    char out[11];
    EXPECT_EQ(10, FormatUnsigned(4294967295u, out));
    EXPECT_STREQ("4294967295", out);
    EXPECT_EQ(1, FormatUnsigned(0, out));
    EXPECT_STREQ("0", out);
    // 2^31 would come out negative if the value passed through a signed int32_t.
    EXPECT_EQ(10, FormatUnsigned(2147483648u, out));
    EXPECT_STREQ("2147483648", out);
}

TEST(IsLabel, TheTextEndsWithAColon) {
    for (const char* label : {"start:", ":", "a b:", "::"})
        EXPECT_TRUE(IsLabel(label)) << label;
    // Only the very last character counts, so a blank after the colon is enough to refuse "start:
    // ".
    for (const char* other : {"", "start", "start: ", ":start", "start:x"})
        EXPECT_FALSE(IsLabel(other)) << other;
}

TEST(EqualsNoCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCase("WinWait", "WINWAIT"));
    EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));  // Latin-1 A and a umlaut stay different
    // '[' (0x5B) and '{' (0x7B) differ by 0x20, just as 'A' and 'a' do, so folding that bit
    // without a letter check would match them.
    EXPECT_FALSE(EqualsNoCase("[", "{"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
}
