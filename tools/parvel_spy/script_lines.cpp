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
    platform::Window skip;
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

// The shortest title pattern of `mode` that matches exactly the windows
// that the target's whole title matches; `*matches` receives them.
std::string ShortestTitle(const Snapshot& s, int32_t mode, std::vector<size_t>* matches) {
    const std::string& title = s.titles[s.target];
    *matches = TitleMatches(s, title, mode);
    size_t longest = mode == 1 ? title.size() : std::min(title.size(), kLongestTitleFragment + 1);
    for (size_t length = 1; length < longest; ++length) {
        size_t lastStart = mode == 1 ? 0 : title.size() - length;
        for (size_t start = 0; start <= lastStart; ++start) {
            std::string pattern = title.substr(start, length);
            if (!Usable(pattern)) continue;
            if (TitleMatches(s, pattern, mode).size() == matches->size()) return pattern;
        }
    }
    return title;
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

WindowLine ShortestWindowLine(platform::Window target, int32_t matchMode, platform::Window skip) {
    WindowLine line;
    line.matchMode = matchMode;
    line.detectHidden = !platform::IsWindowShown(target);
    Snapshot s;
    SnapshotContext c = {&s, target, skip, line.detectHidden};
    s.target = size_t(-1);
    platform::EnumerateTopWindows(TakeWindow, &c);
    if (s.target == size_t(-1)) return line;  // gone, or not a top-level window

    std::vector<size_t> matches;
    line.title = ShortestTitle(s, matchMode, &matches);
    if (matches.size() > 1) {
        std::vector<std::vector<std::string>> others;
        for (size_t i : matches) {
            if (i != s.target) others.push_back(ChildTexts(s.windows[i], line.detectHidden));
        }
        if (!ShortestText(ChildTexts(target, line.detectHidden), others, &line.text)) {
            line.title = s.titles[s.target];
        }
    }
    WindowQuery query = {line.title.c_str(), line.text.c_str(), matchMode, line.detectHidden, skip};
    platform::Window first = nullptr;
    line.count = CountMatchingWindows(query, &first);
    line.picksTarget = first == target;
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
