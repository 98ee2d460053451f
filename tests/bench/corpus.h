// The benchmark corpus: script-like text made from a fixed seed by a
// generator of our own, so that it is the same on every machine. Command
// lines whose arguments are English-like sentences drawn from a word list
// with Zipf-like frequencies, labels, comments and numbers.
#pragma once

#include <stdint.h>

#include <string>

namespace corpus {

constexpr uint32_t kSeed = 20240601;

// A small generator of our own, so the corpus is the same everywhere.
class Generator {
  public:
    explicit Generator(uint32_t seed) : state_(seed) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t Below(uint32_t bound) { return Next() % bound; }
    // Index into a list of `count` items, the first ones far more likely.
    uint32_t Skewed(uint32_t count) {
        uint32_t a = Below(count);
        uint32_t b = Below(count);
        uint32_t c = Below(count);
        return a < b ? (a < c ? a : c) : (b < c ? b : c);
    }

  private:
    uint32_t state_;
};

inline const char* const kWords[] = {
    "the",      "of",      "and",      "to",      "a",        "in",        "is",       "that",
    "for",      "it",      "as",       "was",     "with",     "be",        "by",       "on",
    "not",      "this",    "are",      "or",      "from",     "at",        "which",    "but",
    "have",     "an",      "they",     "you",     "were",     "their",     "one",      "all",
    "we",       "can",     "has",      "there",   "been",     "if",        "more",     "when",
    "will",     "would",   "who",      "so",      "no",       "window",    "file",     "open",
    "save",     "changes", "before",   "closing", "please",   "wait",      "until",    "setup",
    "finished", "copying", "settings", "program", "continue", "cancel",    "select",   "folder",
    "install",  "update",  "report",   "values",  "each",     "line",      "text",     "user",
    "press",    "enter",   "again",    "later",   "message",  "error",     "found",    "missing",
    "document", "printer", "network",  "drive",   "option",   "restart",   "computer", "system",
    "today",    "morning", "evening",  "weekly",  "monthly",  "number",    "account",  "balance",
    "customer", "order",   "invoice",  "payment", "address",  "street",    "city",     "country",
    "question", "answer",  "simple",   "quickly", "slowly",   "carefully", "together", "between",
    "through",  "against", "without",  "another", "however",  "because",   "although", "whether",
};
constexpr uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

inline const char* const kTitles[] = {"Untitled - Notepad", "Calculator", "Save As", "Setup",
                                      "Microsoft Word",     "Open",       "Print",   "Options"};

inline std::string Sentence(Generator& random) {
    std::string text;
    uint32_t words = 3 + random.Below(10);
    for (uint32_t i = 0; i < words; ++i) {
        if (i > 0) text += random.Below(8) == 0 ? ", " : " ";
        text += kWords[random.Skewed(kWordCount)];
    }
    return text;
}

inline std::string ScriptLine(Generator& random, uint32_t index) {
    const char* title = kTitles[random.Skewed(8)];
    switch (random.Below(12)) {
        case 0:
            return std::string("WinWait, ") + title + ", , " + std::to_string(1 + random.Below(30));
        case 1: return std::string("WinActivate, ") + title;
        case 2: return "Send, " + Sentence(random) + "{ENTER}";
        case 3: return "MsgBox, 4, " + std::string(title) + ", " + Sentence(random) + "?";
        case 4: return "Sleep, " + std::to_string(100 * (1 + random.Below(20)));
        case 5: return "Label" + std::to_string(index) + ":";
        case 6: return "; " + Sentence(random);
        case 7:
            return "IfWinExist, " + std::string(title) + ", , Gosub, Label" +
                   std::to_string(random.Below(index + 1));
        case 8: return "SetEnv, var" + std::to_string(random.Below(50)) + ", " + Sentence(random);
        case 9:
            return "FileAppend, %var" + std::to_string(random.Below(50)) +
                   "%\\n, C:\\\\logs\\\\report" + std::to_string(random.Below(10)) + ".txt";
        case 10: return "Send, !f" + std::string(1, char('a' + random.Below(26)));
        default: return "    " + Sentence(random);  // indented continuation of prose
    }
}

// Random-like text: printable ASCII, each character drawn evenly; little
// for any compressor to find.
inline std::string RandomText(size_t size, Generator& random) {
    std::string out;
    out.reserve(size);
    while (out.size() < size)
        out += char(' ' + random.Below(95));
    return out;
}

// A script of the same four lines over and over.
inline std::string RepetitiveScript(size_t size) {
    static const char* const kLines[] = {"WinWait, Untitled - Notepad, , 5\r\n",
                                         "Send, hello{ENTER}\r\n", "Sleep, 100\r\n",
                                         "WinClose, Untitled - Notepad\r\n"};
    std::string out;
    for (size_t i = 0; out.size() < size; ++i)
        out += kLines[i % 4];
    out.resize(size);
    return out;
}

}  // namespace corpus
