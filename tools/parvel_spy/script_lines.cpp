// The search for the shortest line that picks out one window. The
// candidates are tried on one snapshot of the desktop's titles and texts,
// with the window finder's own title test; the line found is then counted
// by the finder's own walk over the live desktop.
#include "tools/parvel_spy/script_lines.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "lang/text.h"
#include "platform/desktop.h"
#include "window/window_match.h"

namespace spy {

namespace {

// Fragments of a child text are taken from its first characters only, and
// are at most this long: a line names a window by labels, not by documents.
constexpr size_t kTextSourceLength = 256;
constexpr size_t kLongestTextFragment = 64;
// Title fragments (match mode 2) longer than this give way to the whole
// title, which keeps the search short on long titles.
constexpr size_t kLongestTitleFragment = 64;

struct Snapshot {
    std::vector<platform::Window> windows;
    std::vector<std::string> titles;
    size_t target = 0;  // index of the target in the lists
};

struct SnapshotContext {
    Snapshot* snapshot;
    platform::Window target;
    platform::Window skip;  // null: every window takes part
    bool detectHidden;
};

std::string ReadTitle(platform::Window window) {
    static char buffer[kMaxText];
    platform::GetWindowTitle(window, buffer, sizeof buffer);
    return buffer;
}

bool TakeWindow(platform::Window window, void* context) {
    SnapshotContext* c = static_cast<SnapshotContext*>(context);
    if (window == c->skip) return true;
    if (!c->detectHidden && !platform::IsWindowShown(window)) return true;
    if (window == c->target) c->snapshot->target = c->snapshot->windows.size();
    c->snapshot->windows.push_back(window);
    c->snapshot->titles.push_back(ReadTitle(window));
    return true;
}

struct TextContext {
    std::vector<std::string>* texts;
    bool detectHidden;
};

bool TakeText(platform::Window child, void* context) {
    TextContext* c = static_cast<TextContext*>(context);
    if (!c->detectHidden && !platform::IsWindowShown(child)) return true;
    c->texts->push_back(ReadTitle(child));
    return true;
}

// The texts of a window's children that the finder reads, in its order.
std::vector<std::string> ChildTexts(platform::Window window, bool detectHidden) {
    std::vector<std::string> texts;
    TextContext c = {&texts, detectHidden};
    platform::EnumerateChildWindows(window, TakeText, &c);
    return texts;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Usable(const std::string& pattern) {
    std::string ignored;
    return ScriptArgument(pattern, &ignored);
}

// The windows of the snapshot whose titles pass the title test.
std::vector<size_t> TitleMatches(const Snapshot& s, const std::string& pattern, int32_t mode) {
    std::vector<size_t> found;
    for (size_t i = 0; i < s.titles.size(); ++i) {
        if (::TitleMatches(s.titles[i].c_str(), pattern.c_str(), mode)) found.push_back(i);
    }
    return found;
}

// The longest pattern of `mode` taken from `title` that a script argument
// can hold: the title up to its first control character, without blanks
// at its end, nor (match mode 2) at its start. Under match mode 1 a title
// that begins with a blank leaves only the empty pattern.
std::string LongestUsable(const std::string& title, int32_t mode) {
    size_t end = 0;
    while (end < title.size() && static_cast<unsigned char>(title[end]) >= 0x20)
        ++end;
    while (end > 0 && IsBlank(title[end - 1]))
        --end;
    size_t start = 0;
    if (mode != 1) {
        while (start < end && IsBlank(title[start]))
            ++start;
    } else if (end > 0 && IsBlank(title[0])) {
        end = 0;
    }
    return title.substr(start, end - start);
}

// The shortest title pattern of `mode` that matches exactly the windows
// that the longest usable pattern matches; `*matches` receives them.
std::string ShortestTitle(const Snapshot& s, int32_t mode, std::vector<size_t>* matches) {
    std::string whole = LongestUsable(s.titles[s.target], mode);
    *matches = TitleMatches(s, whole, mode);
    size_t longest = mode == 1 ? whole.size() : std::min(whole.size(), kLongestTitleFragment + 1);
    for (size_t length = 1; length < longest; ++length) {
        size_t lastStart = mode == 1 ? 0 : whole.size() - length;
        for (size_t start = 0; start <= lastStart; ++start) {
            std::string pattern = whole.substr(start, length);
            if (!Usable(pattern)) continue;
            if (TitleMatches(s, pattern, mode).size() == matches->size()) return pattern;
        }
    }
    return whole;
}

bool AnyHolds(const std::vector<std::vector<std::string>>& others, const std::string& fragment) {
    for (const std::vector<std::string>& texts : others) {
        for (const std::string& text : texts) {
            if (text.find(fragment) != std::string::npos) return true;
        }
    }
    return false;
}

// The shortest fragment of the target's child texts that none of the other
// windows holds in a child text; false when there is none.
bool ShortestText(const std::vector<std::string>& own,
                  const std::vector<std::vector<std::string>>& others, std::string* out) {
    for (size_t length = 1; length <= kLongestTextFragment; ++length) {
        for (const std::string& whole : own) {
            std::string text = whole.substr(0, kTextSourceLength);
            for (size_t start = 0; start + length <= text.size(); ++start) {
                std::string fragment = text.substr(start, length);
                if (!Usable(fragment) || AnyHolds(others, fragment)) continue;
                *out = fragment;
                return true;
            }
        }
    }
    return false;
}

// The first whole child text of the target, short enough to be a label,
// that none of the other windows holds; false when there is none.
bool WholeText(const std::vector<std::string>& own,
               const std::vector<std::vector<std::string>>& others, std::string* out) {
    for (const std::string& text : own) {
        if (text.empty() || text.size() > kLongestTextFragment || !Usable(text)) continue;
        if (AnyHolds(others, text)) continue;
        *out = text;
        return true;
    }
    return false;
}

// The title at most this long stays whole in a lasting line; a longer one
// is cut at the last blank before it.
constexpr size_t kLongestLastingTitle = 60;

std::string CutAtWord(const std::string& title, bool* cut) {
    *cut = false;
    if (title.size() <= kLongestLastingTitle) return title;
    size_t blank = title.rfind(' ', kLongestLastingTitle);
    if (blank == std::string::npos || blank == 0) return title;
    *cut = true;
    return LongestUsable(title.substr(0, blank), 1);
}

bool TakeSnapshot(platform::Window target, bool detectHidden, Snapshot* s) {
    SnapshotContext c = {s, target, nullptr, detectHidden};
    s->target = size_t(-1);
    platform::EnumerateTopWindows(TakeWindow, &c);
    return s->target != size_t(-1);  // false: gone, or not a top-level window
}

// The child texts of the windows of `matches` other than the target.
std::vector<std::vector<std::string>> OthersTexts(const Snapshot& s,
                                                  const std::vector<size_t>& matches,
                                                  bool detectHidden) {
    std::vector<std::vector<std::string>> others;
    for (size_t i : matches) {
        if (i != s.target) others.push_back(ChildTexts(s.windows[i], detectHidden));
    }
    return others;
}

void Count(platform::Window target, WindowLine* line) {
    WindowQuery query = {line->title.c_str(), line->text.c_str(), line->matchMode,
                         line->detectHidden, nullptr};
    platform::Window first = nullptr;
    line->count = CountMatchingWindows(query, &first);
    line->picksTarget = first == target;
}

const char kGone[] = "the window is gone";
const char kNoName[] =
    "its title cannot be written in a script line and no text of its own tells it apart";

}  // namespace

bool ScriptArgument(const std::string& text, std::string* out) {
    if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) return false;
    std::string written;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '\\' || c == ',' || c == '%') written += '\\';
        written += c;
    }
    *out = written;
    return true;
}

WindowLine ShortestWindowLine(platform::Window target, int32_t matchMode) {
    WindowLine line;
    line.matchMode = matchMode;
    line.detectHidden = !platform::IsWindowShown(target);
    line.why = kGone;
    Snapshot s;
    if (!TakeSnapshot(target, line.detectHidden, &s)) return line;

    std::vector<size_t> matches;
    line.title = ShortestTitle(s, matchMode, &matches);
    // An empty title pattern names every window: a text must decide.
    if (matches.size() > 1 || line.title.empty()) {
        std::vector<std::vector<std::string>> others = OthersTexts(s, matches, line.detectHidden);
        if (!ShortestText(ChildTexts(target, line.detectHidden), others, &line.text)) {
            line.title = LongestUsable(s.titles[s.target], matchMode);
            if (line.title.empty()) {
                line.why = platform::IsWindowAlive(target) ? kNoName : kGone;
                return line;
            }
        }
    }
    if (!platform::IsWindowAlive(target)) return line;
    line.possible = true;
    line.why = "";
    Count(target, &line);
    return line;
}

WindowLine LastingWindowLine(platform::Window target) {
    WindowLine line;
    line.detectHidden = !platform::IsWindowShown(target);
    line.why = kGone;
    Snapshot s;
    if (!TakeSnapshot(target, line.detectHidden, &s)) return line;

    const std::string& title = s.titles[s.target];
    line.matchMode = LongestUsable(title, 1).empty() && !LongestUsable(title, 2).empty() ? 2 : 1;
    line.title = CutAtWord(LongestUsable(title, line.matchMode), &line.cut);
    std::vector<size_t> matches = TitleMatches(s, line.title, line.matchMode);
    if (matches.size() > 1 || line.title.empty()) {
        std::vector<std::vector<std::string>> others = OthersTexts(s, matches, line.detectHidden);
        std::vector<std::string> own = ChildTexts(target, line.detectHidden);
        if (!WholeText(own, others, &line.text) && !ShortestText(own, others, &line.text) &&
            line.title.empty()) {
            line.why = platform::IsWindowAlive(target) ? kNoName : kGone;
            return line;
        }
    }
    if (!platform::IsWindowAlive(target)) return line;
    line.possible = true;
    line.why = "";
    Count(target, &line);
    return line;
}

std::string WindowCommandLine(const char* command, const WindowLine& line) {
    std::string title, text;
    if (!ScriptArgument(line.title, &title)) title = line.title;
    if (!ScriptArgument(line.text, &text)) text = line.text;
    std::string out = std::string(command) + ", " + title;
    if (!text.empty()) out += ", " + text;
    return out;
}

}  // namespace spy
