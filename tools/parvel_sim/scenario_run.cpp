// A scenario on the sim: arranging the desktop before the run and checking
// the expectations after it.
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

#include "platform/ini.h"
#include "platform/sim/faults.h"
#include "platform/sim/sim.h"
#include "platform/ui.h"
#include "tools/parvel_sim/scenario.h"

namespace scenario {
namespace {

// Builds the simulated desktop from a scenario before the script runs, and afterwards turns what
// the run left into a list of verdicts. Arrange places state at once, queues dialog answers and
// schedules windows that come or go later; it also installs a callback that picks box answers
// while the script runs. That callback and Check share the RunFacts: the callback marks answers as
// taken and records misfits, and Check reports them. Check also reads the sim's own records and
// sandbox, so it needs the same scenario and a sim that still holds the state of the run.
constexpr uint32_t kRegSz = 1, kRegDword = 4;

// Builds one window with its children in a fixed order: the static texts, the edit control, then
// the listed controls. It becomes the foreground window only after all of them exist. Arrange
// calls it directly or from a scheduled event, so it keeps no reference to `w` after it returns.
void OpenWindow(const Window& w) {
    sim::Window handle = sim::AddWindow(w.className.c_str(), w.title.c_str(), !w.hidden);
    for (const std::string& text : w.texts)
        sim::AddChild(handle, "Static", text.c_str());
    // The edit control becomes the focus child, which is what makes typed keys land in it; without
    // `hasEdit` this function sets no focus child.
    if (w.hasEdit) sim::Info(handle).focusChild = sim::AddChild(handle, "Edit", w.edit.c_str());
    sim::Info(handle).program = w.program;
    for (const Control& c : w.controls) {
        sim::Window control = sim::AddControl(handle, c.className.c_str(), c.text.c_str(), c.id);
        sim::SimWindow& info = sim::Info(control);
        // A nonzero check state alone is enough to make the control a check box, so a scenario can
        // write `checked` without `checkbox`.
        if (c.checkbox || c.checked != 0) info.style = 3;  // an auto check box
        info.checkState = c.checked;
        info.items = c.items;
        info.selected = c.selected;
        // The scenario stores the exceptions (disabled, hidden), so a control that says nothing
        // about them comes out enabled and visible.
        info.enabled = !c.disabled;
        info.visible = !c.hidden;
        if (c.hung) sim::StopAnswering(control);
    }
    if (w.active) sim::SetForeground(handle);
    sim::Trace("window", "\"" + w.title + "\" appears");
    if (w.closes) {
        // The handle and title are copied into the event because `w` may be gone when it fires.
        sim::At(w.close, [handle, title = w.title] {
            // The script may have closed the window first; then there is nothing to remove and no
            // closing to trace.
            if (!sim::Info(handle).alive) return;
            sim::RemoveWindow(handle);
            sim::Trace("window", "\"" + title + "\" closes by itself");
        });
    }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Names a value for a verdict line, using the key as the scenario wrote it: key
// HKEY_CURRENT_USER\Software\Demo with name Size gives HKEY_CURRENT_USER\Software\Demo\Size, and
// an empty name gives the key followed by "(default value)".
std::string RegistryName(const RegistrySetting& r) {
    return r.display + (r.name.empty() ? " (default value)" : "\\" + r.name);
}

}  // namespace

// Stops at the first file or INI value that fails, leaving what was placed before it and
// installing no box answerer. `facts` must outlive the run, since the answerer keeps the bare
// pointer and writes to it whenever a box appears.
bool Arrange(const Scenario& s, RunFacts* facts, std::string* error) {
    for (const FileSetting& f : s.files) {
        if (!sim::PutSandboxFile(f.path.c_str(), f.contents)) {
            *error = "cannot place the file " + f.path;
            return false;
        }
    }
    // INI values come after the files, so a scenario can place a whole INI file and then set
    // single keys in it.
    for (const IniSetting& i : s.inis) {
        if (!platform::WriteIniValue(i.file.c_str(), i.section.c_str(), i.key.c_str(),
                                     i.value.c_str())) {
            *error = "cannot write the INI file " + i.file + " (does its directory exist?)";
            return false;
        }
    }
    for (const RegistrySetting& r : s.registry) {
        if (r.isNumber) {
            sim::PutRegistryDword(r.root, r.key.c_str(), r.name.c_str(), r.number);
        } else {
            sim::PutRegistryString(r.root, r.key.c_str(), r.name.c_str(), r.text.c_str());
        }
    }
    for (const Program& p : s.programs) {
        sim::AddProgram(p.name.c_str(), p.exitCode, p.runMs,
                        p.window.empty() ? nullptr : p.window.c_str());
        for (const auto& rule : p.exitCodeByWord)
            sim::SetProgramExitCodeFor(p.name.c_str(), rule.first.c_str(), rule.second);
        if (!p.running) continue;
        // Started before the script, by no one it knows: a process of that
        // name, with its window, until its run time is over.
        sim::Window window =
            p.window.empty() ? nullptr : sim::AddWindow("SimProgram", p.window.c_str());
        // `p.name` carries no extension, so "notepad" is listed as the process "notepad.exe".
        uint32_t id = sim::AddProcess((p.name + ".exe").c_str(), window);
        // UINT64_MAX / 2 is the default run time and means no end was given; such a process gets
        // no end event. The event holds only the id, not the program.
        if (p.runMs < UINT64_MAX / 2) sim::At(p.runMs, [id] { sim::EndSimProcess(id); });
    }
    for (const DialogAnswer& d : s.inputs)
        sim::QueueInputReply(d.text.c_str(), d.cancel);
    for (const DialogAnswer& d : s.fileDialogs) {
        if (d.cancel) {
            sim::QueueFileCancel();
        } else {
            sim::QueueFileChoice(d.text.c_str());
        }
    }
    for (const Window& w : s.windows) {
        // Windows with `appear` 0 exist before the script's first command. Later ones are copied
        // into their event, so they do not depend on the scenario's lifetime.
        if (w.appear == 0) {
            OpenWindow(w);
        } else {
            sim::At(w.appear, [w] { OpenWindow(w); });
        }
    }
    // Box answers: one with the box's title first, else the next untitled one.
    auto used = std::make_shared<std::vector<bool>>(s.boxes.size(), false);
    // The answerer and `facts` share this one vector, so marks made during the run are visible to
    // Check. Its indexes are those of `s.boxes`.
    facts->boxAnswersUsed = used;
    std::vector<BoxAnswer> answers = s.boxes;
    sim::SetBoxAnswerer(
        [answers, used, facts](const char* caption, const char* text, uint32_t flags) {
            // An error box takes no answer, so the scenario's answers stay lined up with the
            // script's own boxes.
            if (IsErrorBox(caption, flags)) return 0;
            // `answers.size()` stands for "none picked yet"; both loops stop as soon as `pick` is
            // a real index.
            size_t pick = answers.size();
            // Titled answers go first wherever they stand. With an untitled "yes" followed by a
            // "no" titled Save, a box Save takes the "no", and a box with another title then takes
            // the "yes".
            for (size_t i = 0; i < answers.size() && pick == answers.size(); ++i) {
                if ((*used)[i] || answers[i].title.empty()) continue;
                // A title that differs only in case is reported but not picked. The box may still
                // get an untitled answer, and the mismatched one stays unused unless another box
                // takes it.
                if (answers[i].title == caption) {
                    pick = i;
                } else if (strcasecmp(answers[i].title.c_str(), caption) == 0) {
                    // Titles match exactly: an answer that differs in case
                    // was most likely meant for this box.
                    facts->answerErrors.push_back("the answer " + Quoted(answers[i].word) +
                                                  " for the title " + Quoted(answers[i].title) +
                                                  " does not answer the box " + Quoted(caption) +
                                                  ": titles match exactly, case included");
                }
            }
            for (size_t i = 0; i < answers.size() && pick == answers.size(); ++i) {
                if (!(*used)[i] && answers[i].title.empty()) pick = i;
            }
            if (pick == answers.size()) return 0;
            (*used)[pick] = true;
            const BoxAnswer& a = answers[pick];
            // The answer is already marked as used here, so one that does not fit is reported once
            // as a misfit and not again as left over.
            if (!BoxCanGive(flags, a.reply)) {
                facts->answerErrors.push_back("the box " + Quoted(caption) + " (" + Quoted(text) +
                                              ") has the buttons " + ButtonsOf(flags) +
                                              ", which cannot answer " + Quoted(a.word));
                return 0;
            }
            return a.reply;
        });
    return true;
}

// Returns verdicts in a fixed order. Checks on leftover or misfitting answers add an entry only
// when they fail, while the stated expectations add one either way. `detail` may be filled in for
// a pass too, so it means something only when `pass` is false.
std::vector<Verdict> Check(const Scenario& s, const RunFacts& facts) {
    std::vector<Verdict> verdicts;
    for (const std::string& e : facts.answerErrors)
        verdicts.push_back({false, "box answers fit the boxes", e});
    // Every answer given is for something that happened.
    for (size_t i = 0; facts.boxAnswersUsed && i < facts.boxAnswersUsed->size(); ++i) {
        if ((*facts.boxAnswersUsed)[i]) continue;
        // The same index serves both lists, which holds only if `s` is the scenario that Arrange
        // was given.
        const BoxAnswer& a = s.boxes[i];
        verdicts.push_back({false, "every box answer is used",
                            "the answer " + Quoted(a.word) +
                                (a.title.empty() ? std::string(" (no title)")
                                                 : " for the title " + Quoted(a.title)) +
                                " was left: no box took it"});
    }
    // Only dialog records with a nonzero `resourceId` count as InputBoxes; each comparison adds 0
    // or 1.
    size_t inputsShown = 0;
    for (const sim::DialogRecord& d : sim::Dialogs())
        inputsShown += d.resourceId != 0;
    // The comparison also keeps the unsigned subtraction below from wrapping. With 3 answers and 2
    // boxes shown, the message says 1 of 3 were left.
    if (s.inputs.size() > inputsShown) {
        verdicts.push_back({false, "every InputBox answer is used",
                            std::to_string(s.inputs.size() - inputsShown) + " of " +
                                std::to_string(s.inputs.size()) + " [[input]] answers were left"});
    }
    if (s.fileDialogs.size() > sim::FileDialogs().size()) {
        verdicts.push_back({false, "every file dialog answer is used",
                            std::to_string(s.fileDialogs.size() - sim::FileDialogs().size()) +
                                " of " + std::to_string(s.fileDialogs.size()) +
                                " [[file_dialog]] answers were left"});
    }
    // An error box fails the run unless the scenario expects a box with exactly this title. In
    // that case this verdict is dropped, and the loop over `expectedBoxes` decides whether the box
    // was shown.
    bool errorExpected = false;
    for (const BoxExpectation& b : s.expectedBoxes)
        errorExpected = errorExpected || (b.hasTitle && b.title == "Parvel Error");
    if (!errorExpected) {
        verdicts.push_back({!facts.errorBox, "the script shows no error box",
                            facts.errorBox ? "an error box stopped it" : ""});
    }
    if (s.expectsExitCode) {
        verdicts.push_back({facts.exitCode == s.exitCode, "exit code " + std::to_string(s.exitCode),
                            "it was " + std::to_string(facts.exitCode)});
    }
    // Pieces typed under the same title are joined in order before comparing: "ab", then "c" after
    // a switch to another window and back, must equal "abc". A window whose title changed in
    // between has its text split between the two titles.
    for (const TypedExpectation& t : s.typed) {
        std::string typed;
        for (const auto& piece : facts.typed) {
            if (piece.first == t.window) typed += piece.second;
        }
        verdicts.push_back({typed == t.text,
                            "typed into " + Quoted(t.window) + ": " + Quoted(t.text),
                            "it got " + Quoted(typed)});
    }
    for (const FileExpectation& f : s.expectedFiles) {
        std::string linuxPath = sim::MapPath(f.path.c_str());
        // Binary mode, so the contents are compared byte for byte, line endings included.
        FILE* in = fopen(linuxPath.c_str(), "rb");
        std::string data;
        if (in != nullptr) {
            char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, in)) > 0)
                data.append(chunk, n);
            fclose(in);
        }
        struct stat info;
        // On Linux fopen can open a directory for reading and fread then yields nothing, so
        // without this test a directory would pass as an existing empty file.
        bool directory = stat(linuxPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (directory) {
            // A directory fails both kinds of expectation, also the one that no such file exists.
            verdicts.push_back({false,
                                f.exists ? "the file " + f.path + " exists" : "no file " + f.path,
                                "it is a directory"});
        } else if (!f.exists) {
            verdicts.push_back({in == nullptr, "no file " + f.path, "it exists"});
        } else if (!f.checkContents) {
            verdicts.push_back({in != nullptr, "the file " + f.path + " exists", "it does not"});
        } else {
            verdicts.push_back({in != nullptr && data == f.contents,
                                "the file " + f.path + " holds " + Quoted(f.contents),
                                in == nullptr ? "it does not exist" : "it holds " + Quoted(data)});
        }
    }
    for (const RegistrySetting& r : s.expectedRegistry) {
        sim::RegistryValue value;
        bool found = sim::FindRegistryValue(r.root, r.key.c_str(), r.name.c_str(), &value);
        std::string want = r.isNumber ? std::to_string(r.number) : Quoted(r.text);
        std::string got = "it is missing";
        bool pass = false;
        // The size test guards the 4-byte copy; a number value of another length falls to the last
        // branch, which reports only its type.
        if (found && value.type == kRegDword && value.data.size() == 4) {
            uint32_t n = 0;
            memcpy(&n, value.data.data(), 4);
            got = "it is the number " + std::to_string(n);
            // The kind must match as well as the value: the text "5" does not satisfy an expected
            // number 5, nor the reverse.
            pass = r.isNumber && n == r.number;
        } else if (found && value.type == kRegSz) {
            std::string text = value.data;
            // Stored text may carry its terminating NULs as data; they are stripped so that
            // "abc\0" equals the expected "abc".
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            got = "it is the text " + Quoted(text);
            pass = !r.isNumber && text == r.text;
        } else if (found) {
            got = "it has the type " + std::to_string(value.type);
        }
        verdicts.push_back({pass, "the registry value " + RegistryName(r) + " is " + want, got});
    }
    for (const IniSetting& i : s.expectedInis) {
        // A default that no INI value can be tells a missing key apart.
        static const char kMissing[] = "\x01missing\x01";
        char value[16385];
        platform::ReadIniValue(i.file.c_str(), i.section.c_str(), i.key.c_str(), kMissing, value,
                               sizeof value);
        // Because the default is a marker, a key that exists with an empty value is not reported
        // as missing and can match an expected empty value.
        bool missing = strcmp(value, kMissing) == 0;
        verdicts.push_back({!missing && i.value == value,
                            "the INI value [" + i.section + "] " + i.key + " of " + i.file +
                                " is " + Quoted(i.value),
                            missing ? "it is missing" : "it is " + Quoted(value)});
    }
    for (const BoxExpectation& b : s.expectedBoxes) {
        bool shown = false;
        for (const sim::BoxRecord& box : sim::Boxes()) {
            // Title and text must match in the same box, exactly; a part the scenario left out
            // matches anything. Boxes are not used up, so one box can satisfy several
            // expectations.
            shown = shown ||
                    ((!b.hasTitle || box.caption == b.title) && (!b.hasText || box.text == b.text));
        }
        std::string what = "a box";
        if (b.hasTitle) what += " titled " + Quoted(b.title);
        if (b.hasText) what += " saying " + Quoted(b.text);
        size_t count = sim::Boxes().size();
        verdicts.push_back({shown, what + " is shown",
                            count == 1 ? "the one box shown is another"
                                       : std::to_string(count) + " boxes were shown, none such"});
    }
    return verdicts;
}

}  // namespace scenario
