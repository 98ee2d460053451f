// parvelc's findings quote the error box a line will show ("the program
// stops here with "Unknown command.""). Each quote must be, character for
// character, a string of the runtime's string table (resources/strings.inc),
// so that a user finds in the finding the box the program shows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "tools/parvelc/script_check.h"
#include "tools/parvelc/script_scan.h"

namespace {

struct TableString {
    int id;
    const char* text;
};

const TableString kRuntimeStrings[] = {
#define PARVEL_STRING(id, text) {id, text},
#include "resources/strings.inc"
#undef PARVEL_STRING
};

std::string RuntimeString(int id) {
    for (const TableString& entry : kRuntimeStrings) {
        if (entry.id == id) return entry.text;
    }
    return "(no string " + std::to_string(id) + ")";
}

// The box texts a message quotes after "stops ... with" or "refuses the
// script at its start with".
std::vector<std::string> QuotedBoxTexts(const std::string& message) {
    std::vector<std::string> quotes;
    for (const char* lead : {"stops here with \"", "stops with \"", "stops at this line with \"",
                             "refuses the script at its start with \""}) {
        const std::string marker = lead;
        for (size_t at = message.find(marker); at != std::string::npos;
             at = message.find(marker, at + 1)) {
            const size_t begin = at + marker.size();
            const size_t close = message.find('"', begin);
            if (close != std::string::npos) quotes.push_back(message.substr(begin, close - begin));
        }
    }
    return quotes;
}

std::vector<std::string> CheckerQuotes(const std::string& script) {
    std::vector<std::string> quotes;
    for (const parvelc::Diagnostic& d : parvelc::CheckScript(script, {}).diagnostics) {
        for (const std::string& quote : QuotedBoxTexts(d.message))
            quotes.push_back(quote);
    }
    return quotes;
}

struct QuoteCase {
    const char* script;
    int stringId;  // the runtime's string the finding must quote
};

// One script for every place of the checker that quotes a box.
const QuoteCase kCheckerCases[] = {
    {"Sendd, hi\n", IDS_UNKNOWN_COMMAND},
    {"IfEqual, x, 1, Sendd, hi\n", IDS_UNKNOWN_COMMAND},
    {"WinWait,   \n", IDS_WRONG_PARAM_COUNT},
    {"MsgBox, 0, Title\n", IDS_WRONG_PARAM_COUNT},
    {"[ADLIB]\nUntitled\n", IDS_WRONG_PARAM_COUNT},
    {"SetEnv, rate, 50%\n", IDS_BAD_VARIABLES},
    {"Goto, nowhere\n", IDS_LABEL_NOT_FOUND},
    {"Gosub, Sub\nSub:\nReturn\n", IDS_STACK_UNDERFLOW},
    {"Exit\nReturn\n", IDS_STACK_UNDERFLOW},
    {"EndRepeat\n", IDS_STACK_UNDERFLOW},
    {"Repeat, 2\nRepeat, 2\nSend, a\nEndRepeat\nEndRepeat\nEndRepeat\n", IDS_STACK_UNDERFLOW},
    {"Send, x\n}\n", IDS_BLOCK_CLOSE_UNPAIRED},
    {"IfEqual, a, 1, {\nSend, x\n", IDS_BLOCK_OPEN_UNPAIRED},
    {"IfEqual, a, 1, {\n} Else {\n}  else {\n}\n", IDS_ELSE_WITHOUT_IF},
    {"IfEqual, a, 1, {\n} Else Send, x\n}\n", IDS_BAD_ELSE},
    {"IfEqual, a, 1, {\n} Exit\n", IDS_TEXT_AFTER_BLOCK_END},
    {"{\n", IDS_BLOCK_WITHOUT_IF},
};

TEST(CheckerQuotes, EveryQuotedBoxTextIsTheRuntimesString) {
    for (const QuoteCase& c : kCheckerCases) {
        SCOPED_TRACE(c.script);
        const std::vector<std::string> quotes = CheckerQuotes(c.script);
        ASSERT_EQ(quotes.size(), 1u);
        EXPECT_EQ(quotes[0], RuntimeString(c.stringId));
    }
}

TEST(CheckerQuotes, TheFileInstallScanQuotesTheRuntimesString) {
    const parvelc::ScanResult scan = parvelc::ScanFileInstalls("FileInstall, a.txt\n");
    std::vector<std::string> quotes;
    for (const parvelc::ScanMessage& warning : scan.warnings) {
        for (const std::string& quote : QuotedBoxTexts(warning.text))
            quotes.push_back(quote);
    }
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(quotes[0], RuntimeString(IDS_WRONG_PARAM_COUNT));
}

}  // namespace
