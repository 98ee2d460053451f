// docs/reference.md cannot drift: every example in it runs on the sim and
// must do what its "; =>" lines say; every command of the command table
// has its section with the syntax line of the parameter table; every key
// name and every error message is listed.
//
// An example is a ```parvel block. Lines "; sim: ..." arrange the desktop
// before the run, lines "; => ..." state the outcome (docs/reference.md,
// "Reading the examples", lists both).
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/startup.h"
#include "input/key_sender.h"
#include "lang/command_table.h"
#include "platform/desktop.h"
#include "platform/environment.h"
#include "platform/sim/faults.h"
#include "script_runner.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/archive_writer.h"
#include "tools/parvelc/command_syntax.h"
#include "window/control_finder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are in the file. A file that cannot be opened reads as an
// empty string, not as an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Reference() { return ReadText(std::string(PARVEL_SOURCE_DIR) + "/docs/reference.md"); }

struct Example {
    int line;  // where the block starts in the reference
    std::string script;
};

// Collects the fenced blocks in document order. A fence must match its whole row exactly, so an
// indented one is not seen, and a block without a closing fence runs to the end of the text.
std::vector<Example> Examples(const std::string& text) {
    std::vector<Example> examples;
    std::istringstream in(text);
    std::string row;
    int number = 0;
    // Points into the vector, which may reallocate on growth. That is harmless because push_back
    // happens only while this is null.
    Example* open = nullptr;
    while (std::getline(in, row)) {
        ++number;
        if (open == nullptr && row == "```parvel") {
            examples.push_back({number, ""});
            open = &examples.back();
        } else if (open != nullptr && row == "```") {
            open = nullptr;
        } else if (open != nullptr) {
            // getline drops the newline, so it is put back to keep the script's line numbers right
            // for the error checks.
            open->script += row + "\n";
        }
    }
    return examples;
}

// The first quoted text of `text`; `rest` keeps what follows. With
// `escapes`, \n, \r, \t, \" and \\ are resolved (texts); without, the
// text is taken as written (paths and titles).
std::string Unquote(const std::string& text, std::string* rest = nullptr, bool escapes = true) {
    std::string out;
    size_t at = text.find('"');
    // Text without a quote comes back whole, and `rest` is left untouched. Callers that need "no
    // quoted text" as a separate case look for the quote first.
    if (at == std::string::npos) return text;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (escapes && text[at] == '\\' && at + 1 < text.size()) {
            char next = text[++at];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
        } else {
            out += text[at];
        }
    }
    // `at` stands on the closing quote here, so "ab" id 5 returns ab and leaves " id 5" with its
    // leading space. If the closing quote is missing, `rest` becomes empty.
    if (rest) *rest = at + 1 < text.size() ? text.substr(at + 1) : std::string();
    return out;
}

// For paths and titles: with escapes on, the \n in C:\new would turn into a line break.
std::string Written(const std::string& text, std::string* rest = nullptr) {
    return Unquote(text, rest, false);
}

std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The position in the table is the reply code, numbered as Windows numbers its message box
// results: OK is 1, YES is 6. Slot 0 is a filler, and a word not listed gives 0.
int ReplyCode(const std::string& word) {
    static const char* const kWords[] = {"",      "OK",     "CANCEL", "ABORT",
                                         "RETRY", "IGNORE", "YES",    "NO"};
    for (int i = 1; i <= 7; ++i) {
        if (word == kWords[i]) return i;
    }
    return 0;
}

// Returns the first living top-level window whose title is exactly equal, or null. The callback
// has no captures, so the title and the result travel through the context pointer; returning false
// ends the enumeration.
platform::Window FindWindowTitled(const std::string& title) {
    struct Search {
        std::string title;
        platform::Window found;
    } search = {title, nullptr};
    platform::EnumerateTopWindows(
        [](platform::Window window, void* context) {
            Search* s = static_cast<Search*>(context);
            if (!platform::IsWindowAlive(window) || sim::Info(window).title != s->title)
                return true;
            s->found = window;
            return false;
        },
        &search);
    return search.found;
}

// Fixture that interprets the two kinds of directive: Arrange sets up the sim before a run, Expect
// checks it afterwards. The window and control members carry the current target from one directive
// to the next.
class ReferenceTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The temporary directory becomes drive C, so this real folder is what the script sees as
        // C:\script. It has to exist before it is made the current directory.
        fs::create_directories(dir_ + "/script");
        sim::SetDriveRoot('C', dir_.c_str());
        sim::SetCurrentDir("C:\\script");
    }

    // Carries out one "; sim:" line, given without that prefix. The keywords are matched with
    // their trailing space, which keeps "window " apart from "window-program ". A failed ASSERT
    // leaves only this method; the test itself goes on.
    void Arrange(const std::string& what) {
        std::string rest;
        if (what.rfind("window ", 0) == 0) {
            std::string title = Written(what.substr(7), &rest);
            platform::Window window = sim::AddWindow("Window", title.c_str());
            // Left, top, right, bottom: an untouched window would satisfy "at 100,100 400x300".
            sim::Info(window).rect = {100, 100, 500, 400};
            // The edit text is optional. The check is needed because Unquote hands back unquoted
            // text as it stands instead of an empty string.
            std::string text = rest.find('"') != std::string::npos ? Unquote(rest) : "";
            edit_ = sim::AddChild(window, "Edit", text.c_str());
            sim::SetForeground(window);
            // With the focus on the edit, "typed" can later read from it what the script sent.
            // Later "control" lines move control_ but not edit_.
            sim::SetFocus(edit_);
            window_ = window;
            control_ = edit_;
        } else if (what.rfind("control ", 0) == 0) {
            // control CLASS "TEXT" [id N] [checkbox] [items "A|B|C"]
            ASSERT_NE(nullptr, window_) << "a control needs a window first";
            std::istringstream words(what.substr(8));
            std::string className;
            words >> className;
            std::string text = Unquote(what.substr(8 + className.size()), &rest);
            control_ = sim::AddControl(window_, className.c_str(), text.c_str(), 0);
            std::istringstream options(rest);
            for (std::string word; options >> word;) {
                if (word == "id") {
                    options >> sim::Info(control_).childId;
                } else if (word == "checkbox") {
                    sim::Info(control_).style = 3;
                } else if (word == "items") {
                    // Read from `rest`, not from the stream, since an item may contain spaces. No
                    // other option is quoted, so the first quote belongs to the list.
                    std::string list = Unquote(rest.substr(rest.find('"')));
                    // The <= keeps a trailing empty item: "A|" gives "A" and "". With "A|B|C",
                    // `at` goes 0, 2, 4 and then 6, which ends the loop.
                    for (size_t at = 0; at <= list.size();) {
                        size_t bar = list.find('|', at);
                        if (bar == std::string::npos) bar = list.size();
                        sim::Info(control_).items.push_back(list.substr(at, bar - at));
                        at = bar + 1;
                    }
                    // The stream still holds the quoted list, which would be taken for unknown
                    // options. So "items" has to be the last option on the line.
                    break;
                } else {
                    ADD_FAILURE() << "unknown control option: " << word;
                }
            }
        } else if (what.rfind("window-program ", 0) == 0) {
            ASSERT_NE(nullptr, window_);
            sim::Info(window_).program = Trim(what.substr(15));
        } else if (what == "hung") {
            ASSERT_NE(nullptr, window_);
            sim::StopAnswering(window_);
        } else if (what.rfind("answer ", 0) == 0) {
            sim::QueueBoxReply(ReplyCode(Trim(what.substr(7))));
        } else if (what.rfind("input ", 0) == 0) {
            sim::QueueInputReply(Unquote(what.substr(6)).c_str());
        } else if (what.rfind("program ", 0) == 0) {
            // NAME CODE MS "TITLE": the numbers stay 0 when left out, and without a title a null
            // pointer is passed.
            std::istringstream words(what.substr(8));
            std::string name;
            int code = 0;
            uint64_t ms = 0;
            words >> name >> code >> ms;
            std::string title = what.find('"') != std::string::npos ? Written(what) : "";
            sim::AddProgram(name.c_str(), code, ms, title.empty() ? nullptr : title.c_str());
        } else if (what.rfind("file ", 0) == 0) {
            std::string path = Written(what.substr(5), &rest);
            // The path is taken as written, the contents with escapes. The temporary stream closes
            // at the end of the statement, so the file is complete before the script runs.
            std::ofstream(sim::MapPath(path.c_str()), std::ios::binary) << Unquote(rest);
        } else if (what.rfind("process ", 0) == 0) {
            sim::AddProcess(Trim(what.substr(8)).c_str());
        } else if (what.rfind("clipboard ", 0) == 0) {
            std::string text = Unquote(what.substr(10), &rest);
            // For a line ending in "at 500", the + 3 steps over "at " and atoll reads 500.
            uint64_t at = uint64_t(atoll(Trim(rest).c_str() + 3));
            // The text is captured by value because the callback can run after this method has
            // returned.
            sim::At(at, [text] { sim::SetClipboardText(text.c_str()); });
        } else if (what.rfind("choose ", 0) == 0) {
            sim::QueueFileChoice(Written(what.substr(7)).c_str());
        } else if (what.rfind("installs ", 0) == 0) {
            // The program's own file carries the entry, as parvelc makes it.
            std::string name = Unquote(what.substr(9), &rest);
            std::string data = Unquote(rest);
            // Entries add up over the "installs" lines of one example. Each line writes the
            // program file anew with all entries so far, so the last write holds the complete
            // archive.
            installs_.push_back({name, std::vector<uint8_t>(data.begin(), data.end()), ""});
            std::vector<uint8_t> program = {'M', 'Z'};
            std::string reason;
            ASSERT_TRUE(parvelc::AppendArchive(program, parvelc::kHeaderString, installs_, nullptr,
                                               reason));
            std::ofstream out(sim::MapPath("C:\\prog.exe"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(program.data()),
                      std::streamsize(program.size()));
            sim::SetProgramPath("C:\\prog.exe");
        } else {
            ADD_FAILURE() << "unknown arrangement: " << what;
        }
    }

    // Checks one "; =>" line after the run. Whatever matches no keyword is read as NAME = VALUE,
    // so a variable named like a keyword, such as "file", cannot be checked this way.
    void Expect(const std::string& what) {
        std::string rest;
        if (what.rfind("exit ", 0) == 0) {
            EXPECT_EQ(atoi(what.c_str() + 5), programRecord.ExitCode);
        } else if (what.rfind("box ", 0) == 0) {
            std::string text = Unquote(what.substr(4));
            bool shown = false;
            // Any box of the run will do, not just the last. Error boxes are left out so that an
            // error message cannot pass for the script's own output.
            for (const sim::BoxRecord& box : sim::Boxes())
                shown = shown || (box.caption != "Parvel Error" && box.text == text);
            EXPECT_TRUE(shown) << "no box shows " << text;
        } else if (what.rfind("error ", 0) == 0) {
            // atoi stops at the space before the quoted message: 3 "text" gives 3.
            int line = atoi(what.c_str() + 6);
            std::string message = Unquote(what.substr(6));
            // Must be fatal, since back() on an empty list is undefined.
            ASSERT_FALSE(sim::Boxes().empty());
            const sim::BoxRecord& box = sim::Boxes().back();
            EXPECT_EQ("Parvel Error", box.caption);
            EXPECT_EQ(0u, box.text.rfind("Line " + std::to_string(line) + ":\n", 0)) << box.text;
            EXPECT_EQ(message, LastError());
        } else if (what.rfind("typed ", 0) == 0) {
            ASSERT_NE(nullptr, edit_);
            EXPECT_EQ(Unquote(what.substr(6)), sim::Info(edit_).title);
        } else if (what.rfind("window ", 0) == 0) {
            std::string title = Written(what.substr(7), &rest);
            std::string state = Trim(rest);
            platform::Window w = FindWindowTitled(title);
            if (state == "gone") {
                // Dead windows are skipped by the search, so a closed window counts as gone, while
                // a hidden one does not. This case has to return before the check below that
                // demands a window.
                EXPECT_EQ(nullptr, w) << title;
                return;
            }
            ASSERT_NE(nullptr, w) << "no window " << title;
            const sim::SimWindow& info = sim::Info(w);
            if (state == "hidden") {
                EXPECT_FALSE(info.visible);
            } else if (state == "shown") {
                EXPECT_TRUE(info.visible && !info.minimized && !info.maximized);
            } else if (state == "minimized") {
                EXPECT_TRUE(info.minimized);
            } else if (state == "maximized") {
                EXPECT_TRUE(info.maximized);
            } else if (state == "active") {
                EXPECT_EQ(w, platform::GetForegroundWin());
            } else if (state.rfind("at ", 0) == 0) {
                int x, y, width, height;
                // All four numbers must be read before they are used. "at 10,20 300x200" expects
                // left 10, top 20, right 310 and bottom 220.
                ASSERT_EQ(4, sscanf(state.c_str(), "at %d,%d %dx%d", &x, &y, &width, &height));
                EXPECT_EQ(x, info.rect.left);
                EXPECT_EQ(y, info.rect.top);
                EXPECT_EQ(width, info.rect.right - info.rect.left);
                EXPECT_EQ(height, info.rect.bottom - info.rect.top);
            } else {
                ADD_FAILURE() << "unknown window state: " << state;
            }
        } else if (what.rfind("file ", 0) == 0) {
            std::string path = Written(what.substr(5), &rest);
            // Searched only behind the quoted path, so an equals sign inside the path does no
            // harm.
            size_t equals = rest.find('=');
            std::string mapped = sim::MapPath(path.c_str());
            if (Trim(rest) == "gone") {
                EXPECT_FALSE(fs::exists(mapped)) << path;
            } else {
                // Compared byte for byte, so line endings count: \r\n in the expectation has to be
                // \r\n on disk.
                EXPECT_EQ(Unquote(rest.substr(equals + 1)), ReadText(mapped)) << path;
            }
        } else if (what.rfind("control ", 0) == 0) {
            // control NAME "TEXT", control NAME checked|unchecked|pressed
            ASSERT_NE(nullptr, window_);
            std::istringstream words(what.substr(8));
            std::string name, state;
            // For a text check `state` starts with a quote, so a control whose text is "checked"
            // is not mistaken for the checked state.
            words >> name >> state;
            // Looked up by name within window_, so the check can reach any control there, not just
            // the one arranged last.
            ControlSearch search = FindControl(window_, ParseControlName(name.c_str()), 2000);
            ASSERT_NE(nullptr, search.control) << "no control " << name;
            const sim::SimWindow& info = sim::Info(search.control);
            if (state == "checked" || state == "unchecked") {
                EXPECT_EQ(state == "checked" ? 1 : 0, info.checkState) << name;
            } else if (state == "pressed") {
                EXPECT_GT(info.presses, 0) << name;
            } else {
                EXPECT_EQ(Unquote(what.substr(8 + name.size())), info.title) << name;
            }
        } else if (what.rfind("started ", 0) == 0) {
            std::string command = Written(what.substr(8));
            bool started = false;
            // One start with exactly this command line is enough; other programs may have been
            // started as well.
            for (const sim::StartRecord& start : sim::Started())
                started = started || start.commandLine == command;
            EXPECT_TRUE(started) << command;
        } else {
            // NAME = VALUE, or NAME = for the empty text.
            std::string row = what + " ";
            size_t equals = row.find(" = ");
            ASSERT_NE(std::string::npos, equals) << "unknown expectation: " << what;
            std::string name = row.substr(0, equals);
            std::string value = Trim(row.substr(equals + 3));
            // Quotes protect outer spaces and allow escapes; a bare value has been trimmed. A
            // single quote character is too short to be a pair and stays literal.
            if (value.size() >= 2 && value[0] == '"') value = Unquote(value);
            std::string got;
            if (name == "clipboard") {
                sim::ClipboardText(&got);
            } else {
                got = Var(name.c_str());
            }
            EXPECT_EQ(value, got) << "variable " << name;
        }
    }

    TempDir temp_{"parvel-reference"};
    // Members are initialized in the order of declaration, so this has to stay below temp_.
    const std::string dir_ = temp_.Path();
    platform::Window edit_ = nullptr;
    platform::Window window_ = nullptr;   // the last window arranged
    platform::Window control_ = nullptr;  // the last control arranged
    std::vector<parvelc::ArchiveEntry> installs_;
};

// One fixture serves all examples and SetUp runs just once, so the loop resets the shared state
// itself. The temporary directory stays the same throughout, so a file left by one example can
// still be there for a later one.
TEST_F(ReferenceTest, EveryExampleDoesWhatTheReferenceSays) {
    const std::vector<Example> examples = Examples(Reference());
    // Fatal, so a reference that is missing or has lost its examples cannot pass with an empty
    // loop.
    ASSERT_GE(examples.size(), size_t(kCommandCount));
    for (const Example& example : examples) {
        SCOPED_TRACE("docs/reference.md:" + std::to_string(example.line));
        ResetProgramState();
        scriptStore.ClearStore();
        edit_ = window_ = control_ = nullptr;
        // Otherwise the entries of an earlier example would be packed into this one's program
        // file.
        installs_.clear();
        sim::SetDriveRoot('C', dir_.c_str());
        sim::SetCurrentDir("C:\\script");
        sim::SetTimeLimit(120000);
        platform::SetEnvVar("ERRORLEVEL", "");
        std::vector<std::string> expectations;
        bool expectsSomething = false;
        std::istringstream in(example.script);
        std::string row;
        while (std::getline(in, row)) {
            // Arrangements take effect at once, in the order written, while expectations wait
            // until the script has run. Both kinds of line stay in the script, where the semicolon
            // makes them comments.
            if (row.rfind("; sim: ", 0) == 0) Arrange(row.substr(7));
            if (row.rfind("; => ", 0) == 0) {
                expectations.push_back(row.substr(5));
                expectsSomething = true;
            }
        }
        EXPECT_TRUE(expectsSomething) << "an example without a \"; =>\" line";
        Run(example.script);
        for (const std::string& expectation : expectations) {
            SCOPED_TRACE(expectation);
            Expect(expectation);
        }
    }
}

TEST(ReferenceDoc, EveryCommandHasItsSectionWithSyntaxAndExample) {
    const std::string text = Reference();
    for (int32_t id = 0; id < kCommandCount; ++id) {
        // The line breaks on both sides make it match a whole heading line, not a longer name that
        // starts the same way.
        const std::string heading =
            std::string("\n#### ") + parvelc::SyntaxOf(id).displayName + "\n";
        size_t at = text.find(heading);
        ASSERT_NE(std::string::npos, at) << heading;
        // Starts one past the heading's own line break, which would otherwise be found again. The
        // section ends at the next heading of level three or deeper, or at the end of the text for
        // the last one.
        size_t end = text.find("\n###", at + 1);
        std::string section =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // With the backticks included, the syntax must stand alone as one code span; a longer line
        // containing it does not count.
        EXPECT_NE(std::string::npos, section.find("`" + parvelc::SyntaxLine(id) + "`"))
            << parvelc::SyntaxLine(id);
        EXPECT_NE(std::string::npos, section.find("```parvel")) << heading;
    }
}

TEST(ReferenceDoc, ListsEveryKeyNameAndErrorMessage) {
    const std::string text = Reference();
    for (int32_t i = 0; i < kKeyNameCount; ++i)
        EXPECT_NE(std::string::npos, text.find(std::string("{") + KeyNameAt(i) + "}"))
            << KeyNameAt(i);
    std::istringstream strings(ReadText(std::string(PARVEL_SOURCE_DIR) + "/resources/strings.inc"));
    std::string row;
    int messages = 0;
    while (std::getline(strings, row)) {
        if (row.rfind("PARVEL_STRING(", 0) != 0) continue;
        // The first quoted text in the row is the message. Its escapes are resolved, so the
        // reference must show the text as the user sees it.
        std::string message = Unquote(row);
        EXPECT_NE(std::string::npos, text.find(message)) << message;
        ++messages;
    }
    // Guards the loop above, which would pass without checking anything if the rows were no longer
    // recognized. Adding or removing a message means changing this number.
    EXPECT_EQ(19, messages);
}

}  // namespace
