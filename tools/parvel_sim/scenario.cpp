// Reading a scenario file: TOML, with every table and key checked, so that
// a misspelt key is an error instead of a setting quietly left out.
#include "tools/parvel_sim/scenario.h"

#include "lang/registry_roots.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include <toml++/toml.h>
#include <set>

#include "platform/registry.h"
#include "platform/ui.h"

namespace scenario {
namespace {

// Walks the parsed tables from Root downwards and fills the Scenario in place. Each method returns
// false after recording an error, and its caller must return at once; an absent optional key is no
// error and leaves its target as it was.
struct Reader {
    std::string file;
    std::string error;

    bool Fail(const toml::node& at, const std::string& message) {
        // Only the first error is kept, so a later failure can't replace the message nearest the
        // cause.
        if (error.empty()) {
            error = file + ":" + std::to_string(at.source().begin.line) + ": " + message;
        }
        return false;
    }

    // Every key of `table` is one of `allowed`.
    bool KnownKeys(const toml::table& table, const std::string& where,
                   std::initializer_list<const char*> allowed) {
        // The error stands at the line of the unknown entry and lists the allowed names, so the
        // list passed in must match the keys the caller really reads.
        for (const auto& entry : table) {
            bool known = false;
            for (const char* name : allowed)
                known = known || entry.first.str() == name;
            if (!known) {
                std::string list;
                for (const char* name : allowed)
                    list += std::string(list.empty() ? "" : ", ") + name;
                return Fail(entry.second, "unknown key '" + std::string(entry.first.str()) +
                                              "' in " + where + " (known: " + list + ")");
            }
        }
        return true;
    }

    bool Text(const toml::table& table, const char* key, std::string* out, bool required,
              const std::string& where) {
        const toml::node* node = table.get(key);
        if (node == nullptr) {
            // A missing key has no place of its own in the file, so the error gives the line of
            // the table that lacks it.
            if (required) return Fail(table, where + " needs " + key);
            return true;
        }
        if (!node->is_string()) return Fail(*node, std::string(key) + " must be a text");
        *out = node->as_string()->get();
        return true;
    }

    // Both bounds are inclusive. When the key is absent `*out` is not written, so callers set it
    // beforehand or look at `present`, which may be null if they don't need it.
    bool Number(const toml::table& table, const char* key, int64_t low, int64_t high, int64_t* out,
                bool* present) {
        const toml::node* node = table.get(key);
        if (present != nullptr) *present = node != nullptr;
        if (node == nullptr) return true;
        // A float is refused even when it is whole: 3.0 is not an integer in TOML.
        if (!node->is_integer()) return Fail(*node, std::string(key) + " must be a whole number");
        int64_t value = node->as_integer()->get();
        if (value < low || value > high) {
            return Fail(*node, std::string(key) + " must lie between " + std::to_string(low) +
                                   " and " + std::to_string(high));
        }
        *out = value;
        return true;
    }

    bool Flag(const toml::table& table, const char* key, bool* out) {
        const toml::node* node = table.get(key);
        if (node == nullptr) return true;
        if (!node->is_boolean()) return Fail(*node, std::string(key) + " must be true or false");
        *out = node->as_boolean()->get();
        return true;
    }

    // The tables of an array of tables `[[name]]` (a single table is taken too).
    bool Tables(const toml::table& root, const char* name, std::vector<const toml::table*>* out) {
        // Adds to `out` without clearing it, so a caller that reuses its list must clear it
        // between names. The pointers lead into the parsed document and are good only while that
        // lives. An absent name adds nothing and succeeds.
        const toml::node* node = root.get(name);
        if (node == nullptr) return true;
        if (const toml::table* one = node->as_table()) {
            out->push_back(one);
            return true;
        }
        const toml::array* array = node->as_array();
        if (array == nullptr)
            return Fail(*node, std::string(name) + " must be written [[" + name + "]]");
        // A list mixing tables with other values is refused at the first item that isn't a table.
        for (const toml::node& item : *array) {
            if (!item.is_table())
                return Fail(item, std::string(name) + " must be written [[" + name + "]]");
            out->push_back(item.as_table());
        }
        return true;
    }

    // Fills an entry the caller has already added to its list. After a failure the entry may be
    // half filled, which is harmless only because the whole load then fails.
    bool Window(const toml::table& t, scenario::Window* w) {
        const std::string where = "[[window]]";
        if (!KnownKeys(t, where,
                       {"title", "class", "appear", "close", "active", "hidden", "texts", "edit",
                        "program", "controls"})) {
            return false;
        }
        int64_t number = 0;
        bool present = false;
        if (!Text(t, "title", &w->title, true, where) ||
            !Text(t, "class", &w->className, false, where) || !Flag(t, "active", &w->active) ||
            !Flag(t, "hidden", &w->hidden)) {
            return false;
        }
        // The upper limit is a quarter of the int64_t range, so adding up to four such times can't
        // overflow it.
        if (!Number(t, "appear", 0, INT64_MAX / 4, &number, &present)) return false;
        if (present) w->appear = uint64_t(number);
        if (!Number(t, "close", 0, INT64_MAX / 4, &number, &w->closes)) return false;
        // `number` is shared between keys and may still hold the appear time, so it is used only
        // when close was present.
        if (w->closes) {
            w->close = uint64_t(number);
            // Equal times are accepted. Without an appear key the comparison uses the value the
            // window already had.
            if (w->close < w->appear) return Fail(*t.get("close"), "close comes before appear");
        }
        if (const toml::node* texts = t.get("texts")) {
            const toml::array* array = texts->as_array();
            if (array == nullptr) return Fail(*texts, "texts must be a list of texts");
            for (const toml::node& item : *array) {
                if (!item.is_string()) return Fail(item, "texts must be a list of texts");
                w->texts.push_back(item.as_string()->get());
            }
        }
        // Presence is noted apart from the text, so edit = "" still gives the window an edit
        // field, just an empty one.
        if (t.get("edit") != nullptr) {
            w->hasEdit = true;
            if (!Text(t, "edit", &w->edit, false, where)) return false;
        }
        if (!Text(t, "program", &w->program, false, where)) return false;
        if (const toml::node* controls = t.get("controls")) {
            const toml::array* array = controls->as_array();
            if (array == nullptr) return Fail(*controls, "controls must be a list of tables");
            for (const toml::node& item : *array) {
                const toml::table* table = item.as_table();
                if (table == nullptr) return Fail(item, "controls must be a list of tables");
                // The control is added first and filled through back(); the pointer stays good
                // because the list doesn't grow during the call.
                w->controls.emplace_back();
                if (!ControlEntry(*table, &w->controls.back())) return false;
            }
        }
        return true;
    }

    bool ControlEntry(const toml::table& t, Control* c) {
        const std::string where = "a control of [[window]]";
        if (!KnownKeys(t, where,
                       {"class", "text", "id", "checked", "checkbox", "items", "selected",
                        "disabled", "hidden", "hung"})) {
            return false;
        }
        int64_t number = 0;
        bool present = false;
        if (!Text(t, "class", &c->className, true, where) ||
            !Text(t, "text", &c->text, false, where) || !Flag(t, "checkbox", &c->checkbox) ||
            !Flag(t, "disabled", &c->disabled) || !Flag(t, "hidden", &c->hidden) ||
            !Flag(t, "hung", &c->hung)) {
            return false;
        }
        // Text() makes sure that the key exists, but it accepts an empty string.
        if (c->className.empty()) return Fail(t, "a control's class is empty");
        // The limit is the largest unsigned 32-bit number, so the value goes through an int64_t
        // and not an int32_t.
        if (!Number(t, "id", 0, 0xFFFFFFFFll, &number, &present)) return false;
        if (present) c->id = number;
        if (!Number(t, "checked", 0, 2, &number, &present)) return false;
        if (present) c->checked = int32_t(number);
        // The items must be read before `selected`, whose upper bound is their count.
        if (const toml::node* items = t.get("items")) {
            const toml::array* array = items->as_array();
            if (array == nullptr) return Fail(*items, "items must be a list of texts");
            for (const toml::node& item : *array) {
                if (!item.is_string()) return Fail(item, "items must be a list of texts");
                c->items.push_back(item.as_string()->get());
            }
        }
        // Indexes start at 0: three items allow 0 to 2. Without items the upper bound is -1, so
        // any `selected` is refused.
        if (!Number(t, "selected", 0, int64_t(c->items.size()) - 1, &number, &present))
            return false;
        if (present) c->selected = int32_t(number);
        return true;
    }

    bool Answer(const toml::table& t, BoxAnswer* a) {
        if (!KnownKeys(t, "[[box]]", {"title", "answer"})) return false;
        if (!Text(t, "title", &a->title, false, "[[box]]") ||
            !Text(t, "answer", &a->word, true, "[[box]]")) {
            return false;
        }
        a->reply = ReplyOfWord(a->word);
        // ReplyOfWord gives 0 for a word it doesn't know. The answer key is required above, so the
        // node fetched for the error's line can't be null.
        if (a->reply == 0) {
            return Fail(
                *t.get("answer"),
                "unknown answer '" + a->word +
                    "'; use ok, cancel, abort, retry, ignore, yes, no, tryagain or continue");
        }
        return true;
    }

    // Serves both [[input]] and [[file_dialog]], which differ only in their name and in the key
    // that holds the answer, "text" or "path".
    bool Dialog(const toml::table& t, const char* name, const char* textKey, DialogAnswer* d) {
        const std::string where = std::string("[[") + name + "]]";
        if (!KnownKeys(t, where, {textKey, "cancel"})) return false;
        if (!Text(t, textKey, &d->text, false, where) || !Flag(t, "cancel", &d->cancel))
            return false;
        // The key's presence is what counts, so an empty text is a valid answer. With cancel =
        // true the text may be left out, and giving both is accepted.
        if (!d->cancel && t.get(textKey) == nullptr) {
            return Fail(t, where + " needs " + textKey + " or cancel = true");
        }
        return true;
    }

    bool ProgramEntry(const toml::table& t, scenario::Program* p) {
        if (!KnownKeys(t, "[[program]]",
                       {"name", "window", "exit_code", "exit_codes", "run", "running"}))
            return false;
        if (!Flag(t, "running", &p->running)) return false;
        std::string name;
        if (!Text(t, "name", &name, true, "[[program]]") ||
            !Text(t, "window", &p->window, false, "[[program]]")) {
            return false;
        }
        // The name is stored in ProgramKey's short form; a lookup has to pass its own name through
        // the same function to match.
        p->name = ProgramKey(name);
        // This catches an empty name as well as one that ends in a slash, of which ProgramKey
        // leaves nothing.
        if (p->name.empty()) return Fail(*t.get("name"), "the program's name is empty");
        int64_t number = 0;
        bool present = false;
        if (!Number(t, "exit_code", INT32_MIN, INT32_MAX, &number, &present)) return false;
        // Number has already held the value to the int32_t range, so the conversion loses nothing.
        if (present) p->exitCode = int32_t(number);
        if (!Number(t, "run", 0, INT64_MAX / 4, &number, &present)) return false;
        if (present) p->runMs = uint64_t(number);
        // exit_codes = { "--fail" = 3 }: the code when the command line holds the word.
        if (const toml::node* codes = t.get("exit_codes")) {
            const toml::table* table = codes->as_table();
            if (table == nullptr) {
                return Fail(*codes,
                            "exit_codes must be a table of command-line words and codes, "
                            "as exit_codes = { \"--fail\" = 3 }");
            }
            // The keys of this table are free words of a command line, so there is no list of
            // known keys to hold them against.
            for (const auto& entry : *table) {
                if (!entry.second.is_integer()) {
                    return Fail(entry.second, "the exit code of '" +
                                                  std::string(entry.first.str()) +
                                                  "' must be a whole number");
                }
                p->exitCodeByWord.push_back(
                    {std::string(entry.first.str()), int32_t(entry.second.as_integer()->get())});
            }
        }
        return true;
    }

    // Shared by [[ini]] and [[expect.ini]]; `where` only names the table in errors. All four keys
    // are required, and the chain stops at the first one that fails.
    bool Ini(const toml::table& t, const std::string& where, IniSetting* s) {
        if (!KnownKeys(t, where, {"file", "section", "key", "value"})) return false;
        return Text(t, "file", &s->file, true, where) &&
               Text(t, "section", &s->section, true, where) &&
               Text(t, "key", &s->key, true, where) && Text(t, "value", &s->value, true, where);
    }

    // Shared by [[registry]] and [[expect.registry]], so an expected value is written just like
    // one set up beforehand, and both must give a value.
    bool Registry(const toml::table& t, const std::string& where, RegistrySetting* r) {
        if (!KnownKeys(t, where, {"key", "name", "value"})) return false;
        if (!Text(t, "key", &r->display, true, where) || !Text(t, "name", &r->name, false, where)) {
            return false;
        }
        std::string reason;
        if (!SplitRegistryKey(r->display, &r->root, &r->key, &reason)) {
            // The reason from SplitRegistryKey is worded to finish this sentence after the key's
            // name.
            return Fail(*t.get("key"), "the key '" + r->display + "' " + reason);
        }
        const toml::node* value = t.get("value");
        if (value == nullptr) return Fail(t, where + " needs value");
        // The TOML type chooses the registry type: value = 5 is a number, while value = "5" is a
        // text.
        if (value->is_integer()) {
            int64_t n = value->as_integer()->get();
            // A REG_DWORD is an unsigned 32-bit number, so negative values are refused here
            // instead of wrapping in the conversion below.
            if (n < 0 || n > int64_t(UINT32_MAX)) {
                return Fail(*value, "a number value must lie between 0 and 4294967295");
            }
            r->isNumber = true;
            r->number = uint32_t(n);
        } else if (value->is_string()) {
            r->text = value->as_string()->get();
        } else {
            return Fail(*value, "value must be a text (REG_SZ) or a whole number (REG_DWORD)");
        }
        return true;
    }

    bool Expect(const toml::table& t, Scenario* s) {
        if (!KnownKeys(t, "[expect]", {"exit_code", "typed", "file", "registry", "ini", "box"})) {
            return false;
        }
        // Set as soon as the table exists, even when it holds no keys.
        s->expectsAnything = true;
        int64_t number = 0;
        if (!Number(t, "exit_code", INT32_MIN, INT32_MAX, &number, &s->expectsExitCode))
            return false;
        // An absent exit_code stores 0, so the value means something only together with
        // expectsExitCode.
        s->exitCode = int32_t(number);
        std::vector<const toml::table*> list;
        if (!Tables(t, "typed", &list)) return false;
        for (const toml::table* e : list) {
            TypedExpectation x;
            if (!KnownKeys(*e, "[[expect.typed]]", {"window", "text"}) ||
                !Text(*e, "window", &x.window, true, "[[expect.typed]]") ||
                !Text(*e, "text", &x.text, true, "[[expect.typed]]")) {
                return false;
            }
            s->typed.push_back(x);
        }
        // Tables() appends; without this the [[expect.typed]] tables would be read again as files
        // and fail on their keys.
        list.clear();
        if (!Tables(t, "file", &list)) return false;
        for (const toml::table* e : list) {
            FileExpectation x;
            if (!KnownKeys(*e, "[[expect.file]]", {"path", "contents", "exists"}) ||
                !Text(*e, "path", &x.path, true, "[[expect.file]]") ||
                !Text(*e, "contents", &x.contents, false, "[[expect.file]]") ||
                !Flag(*e, "exists", &x.exists)) {
                return false;
            }
            // Presence decides, not the text: contents = "" asks for an empty file, while leaving
            // the key out asks nothing about the contents.
            x.checkContents = e->get("contents") != nullptr;
            // x.exists can be false here only if the scenario says so or the struct starts that
            // way; asking for contents as well would contradict it.
            if (x.checkContents && !x.exists)
                return Fail(*e, "a file that must not exist has no contents");
            s->expectedFiles.push_back(x);
        }
        list.clear();
        if (!Tables(t, "registry", &list)) return false;
        for (const toml::table* e : list) {
            RegistrySetting x;
            if (!Registry(*e, "[[expect.registry]]", &x)) return false;
            s->expectedRegistry.push_back(x);
        }
        list.clear();
        if (!Tables(t, "ini", &list)) return false;
        for (const toml::table* e : list) {
            IniSetting x;
            if (!Ini(*e, "[[expect.ini]]", &x)) return false;
            s->expectedInis.push_back(x);
        }
        list.clear();
        if (!Tables(t, "box", &list)) return false;
        for (const toml::table* e : list) {
            BoxExpectation x;
            if (!KnownKeys(*e, "[[expect.box]]", {"title", "text"}) ||
                !Text(*e, "title", &x.title, false, "[[expect.box]]") ||
                !Text(*e, "text", &x.text, false, "[[expect.box]]")) {
                return false;
            }
            // As with files, an empty title or text is still an expectation and differs from a
            // missing one.
            x.hasTitle = e->get("title") != nullptr;
            x.hasText = e->get("text") != nullptr;
            if (!x.hasTitle && !x.hasText) return Fail(*e, "[[expect.box]] needs title or text");
            s->expectedBoxes.push_back(x);
        }
        return true;
    }

    // Reads the top level one kind of table at a time, reusing one list that is cleared before
    // each new name. Entries are stored in the order in which the file gives them.
    bool Root(const toml::table& root, Scenario* s) {
        if (!KnownKeys(root, "the scenario",
                       {"time_limit", "window", "box", "input", "file_dialog", "program", "files",
                        "ini", "registry", "expect"})) {
            return false;
        }
        int64_t number = 0;
        // hasTimeLimit tells a written limit of 0 from no limit at all, since both store 0.
        if (!Number(root, "time_limit", 0, 0xFFFFFFFFll, &number, &s->hasTimeLimit)) return false;
        s->timeLimit = uint64_t(number);
        std::vector<const toml::table*> list;
        if (!Tables(root, "window", &list)) return false;
        for (const toml::table* t : list) {
            // Each entry is added empty and then filled in place through back(), the pattern of
            // the loops below too.
            s->windows.emplace_back();
            if (!Window(*t, &s->windows.back())) return false;
        }
        list.clear();
        if (!Tables(root, "box", &list)) return false;
        for (const toml::table* t : list) {
            s->boxes.emplace_back();
            if (!Answer(*t, &s->boxes.back())) return false;
        }
        list.clear();
        if (!Tables(root, "input", &list)) return false;
        for (const toml::table* t : list) {
            s->inputs.emplace_back();
            if (!Dialog(*t, "input", "text", &s->inputs.back())) return false;
        }
        list.clear();
        if (!Tables(root, "file_dialog", &list)) return false;
        for (const toml::table* t : list) {
            s->fileDialogs.emplace_back();
            if (!Dialog(*t, "file_dialog", "path", &s->fileDialogs.back())) return false;
        }
        list.clear();
        if (!Tables(root, "program", &list)) return false;
        for (const toml::table* t : list) {
            s->programs.emplace_back();
            if (!ProgramEntry(*t, &s->programs.back())) return false;
        }
        if (const toml::node* files = root.get("files")) {
            const toml::table* table = files->as_table();
            if (table == nullptr)
                return Fail(*files, "files must be a table of PATH = \"contents\"");
            // Here the keys are paths and the values contents, so only the type of each value can
            // be checked.
            for (const auto& entry : *table) {
                if (!entry.second.is_string()) {
                    return Fail(entry.second, "the contents of a file must be a text");
                }
                s->files.push_back(
                    {std::string(entry.first.str()), std::string(entry.second.as_string()->get())});
            }
        }
        list.clear();
        if (!Tables(root, "ini", &list)) return false;
        for (const toml::table* t : list) {
            s->inis.emplace_back();
            if (!Ini(*t, "[[ini]]", &s->inis.back())) return false;
        }
        list.clear();
        if (!Tables(root, "registry", &list)) return false;
        for (const toml::table* t : list) {
            s->registry.emplace_back();
            if (!Registry(*t, "[[registry]]", &s->registry.back())) return false;
        }
        if (const toml::node* expect = root.get("expect")) {
            // A single table is required; [[expect]] would make an array and is refused.
            if (!expect->is_table()) return Fail(*expect, "expect must be a table [expect]");
            if (!Expect(*expect->as_table(), s)) return false;
        }
        return true;
    }
};

}  // namespace

namespace {

// The answer words and the names of the buttons, by reply code.
const char* const kReplyWords[] = {"",    "ok", "cancel", "abort", "retry",    "ignore",
                                   "yes", "no", "",       "",      "tryagain", "continue"};
// Both arrays are indexed by reply code and must stay the same length, as kReplyCount is taken
// from the words alone. Codes 8 and 9 have no answer: an empty word and "?" hold their places.
const char* const kReplyNames[] = {"none", "OK", "Cancel", "Abort", "Retry",     "Ignore",
                                   "Yes",  "No", "?",      "?",     "Try Again", "Continue"};
constexpr int kReplyCount = int(sizeof kReplyWords / sizeof kReplyWords[0]);

}  // namespace

// The search starts at 1 because 0 is the result for an unknown word. Case is ignored, so "Retry"
// gives 4.
int ReplyOfWord(const std::string& word) {
    for (int i = 1; i < kReplyCount; ++i) {
        // Without the test for an empty entry, an empty word would match code 8.
        if (kReplyWords[i][0] != '\0' && strcasecmp(word.c_str(), kReplyWords[i]) == 0) return i;
    }
    return 0;
}

// Codes outside the table, negative ones included, give "?" instead of reading past the array.
std::string ReplyName(int reply) {
    return reply >= 0 && reply < kReplyCount ? kReplyNames[reply] : "?";
}

bool BoxCanGive(uint32_t flags, int reply) {
    using namespace platform;
    // The low four bits hold the set of buttons; the icon and other flags above them are masked
    // off so that they don't disturb the choice.
    switch (flags & 0xF) {
        case kBoxOk: return reply == kReplyOk;
        case kBoxOkCancel: return reply == kReplyOk || reply == kReplyCancel;
        case kBoxAbortRetryIgnore:
            return reply == kReplyAbort || reply == kReplyRetry || reply == kReplyIgnore;
        case kBoxYesNoCancel:
            return reply == kReplyYes || reply == kReplyNo || reply == kReplyCancel;
        case kBoxYesNo: return reply == kReplyYes || reply == kReplyNo;
        case kBoxRetryCancel: return reply == kReplyRetry || reply == kReplyCancel;
        case kBoxCancelTryContinue:
            return reply == kReplyCancel || reply == kReplyTryAgain || reply == kReplyContinue;
        default: return reply == kReplyOk;  // the system shows an OK box for other types
    }
}

std::string ButtonsOf(uint32_t flags) {
    static const char* const kButtons[] = {
        "OK",     "OK/Cancel",    "Abort/Retry/Ignore",       "Yes/No/Cancel",
        "Yes/No", "Retry/Cancel", "Cancel/Try Again/Continue"};
    uint32_t type = flags & 0xF;
    // The type bits index the list, so its order must follow the type numbers 0 to 6. Larger types
    // show "OK", in line with the default case of BoxCanGive.
    return type <= 6 ? kButtons[type] : "OK";
}

// The caption must match exactly, case included, and must not be null.
bool IsErrorBox(const char* caption, uint32_t flags) {
    const uint32_t kErrorFlags = platform::kBoxIconError | platform::kBoxSystemModal;
    // Comparing with the whole mask demands both flags; a nonzero test would accept either one
    // alone.
    return strcmp(caption, "Parvel Error") == 0 && (flags & kErrorFlags) == kErrorFlags;
}

// Cuts the folder, lowers the case and then removes the ending, so "C:\Tools\App.EXE" becomes
// "app". Lowering has to come before the ending is compared, or ".EXE" would stay.
std::string ProgramKey(const std::string& name) {
    std::string key = name;
    size_t slash = key.find_last_of("\\/");
    if (slash != std::string::npos) key.erase(0, slash + 1);
    // The cast in the loop matters for bytes above 0x7F: tolower is undefined for negative values
    // other than EOF.
    for (char& c : key)
        c = char(tolower(static_cast<unsigned char>(c)));
    // The size must exceed 4, so a name that is just ".exe" is kept and doesn't become empty.
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".exe") == 0) key.erase(key.size() - 4);
    return key;
}

// On success fills `root` and `subkey`; on failure writes only `reason`, a phrase the caller puts
// after the key's name.
bool SplitRegistryKey(const std::string& key, uint32_t* root, std::string* subkey,
                      std::string* reason) {
    // The names as a script reads them: the five full names, any case.
    size_t slash = key.find('\\');
    // Without a backslash, substr takes the whole key as the root name and the subkey becomes
    // empty. "HKEY_USERS\A\B" splits at the first one, leaving "A\B".
    std::string first = key.substr(0, slash);
    if (IsRootKeyName(first.c_str())) {
        *root = uint32_t(RootKeyFromName(first.c_str()));
        *subkey = slash == std::string::npos ? "" : key.substr(slash + 1);
        return true;
    }
    // The short names are recognised only to give a more helpful error that names the full form;
    // they are refused like any other unknown root.
    static const char* const kShort[][2] = {{"HKCR", "HKEY_CLASSES_ROOT"},
                                            {"HKCU", "HKEY_CURRENT_USER"},
                                            {"HKLM", "HKEY_LOCAL_MACHINE"},
                                            {"HKU", "HKEY_USERS"},
                                            {"HKCC", "HKEY_CURRENT_CONFIG"}};
    for (const auto& name : kShort) {
        if (strcasecmp(first.c_str(), name[0]) == 0) {
            *reason = std::string("starts with ") + name[0] +
                      ", which a script does not know (its registry commands take any other "
                      "root name for HKEY_LOCAL_MACHINE): write " +
                      name[1];
            return false;
        }
    }
    *reason =
        "does not start with a root key name: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, "
        "HKEY_LOCAL_MACHINE, HKEY_USERS or HKEY_CURRENT_CONFIG";
    return false;
}

// Returns false with `error` set to the file, line and reason. Syntax errors come from the parser
// as exceptions and are turned into that form here; errors of content come from Reader in the same
// form.
bool Load(const std::string& path, Scenario* out, std::string* error) {
    Reader reader;
    reader.file = path;
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error& e) {
        *error = path + ":" + std::to_string(e.source().begin.line) + ": " +
                 std::string(e.description());
        return false;
    }
    *out = Scenario();
    // A syntax error leaves `*out` untouched, but a failure here leaves it partly filled, so
    // callers must not use it after false.
    if (!reader.Root(root, out)) {
        *error = reader.error;
        return false;
    }
    return true;
}

}  // namespace scenario
