// Makes the editors' syntax files from their templates (editors/) when
// Parvel is built, with the command and key names of the language's own
// tables, so that a new command is highlighted as soon as it is in the
// table:
//   parvel_editor_files TEMPLATE OUTPUT [TEMPLATE OUTPUT]...
//   parvel_editor_files --commands | --keys    the names, one a line
// In a template, @COMMAND_ALTERNATION@ and @KEY_ALTERNATION@ become the
// names joined by "|" (a TextMate expression), @COMMAND_VIM_ALTERNATION@
// and @KEY_VIM_ALTERNATION@ by "\|" (a Vim one), @PARVEL_VERSION@ the
// version. Longer names come first, so that no name stops at a shorter one.
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lang/command_table.h"
#include "lang/key_names.h"
#include "parvel_version.h"
#include "tools/parvelc/command_syntax.h"

namespace {

std::string Joined(std::vector<std::string> names, const std::string& bar) {
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() > b.size();
    });
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : bar) + name;
    return out;
}

void ReplaceAll(std::string& text, const std::string& mark, const std::string& value) {
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--commands" || std::string(argv[1]) == "--keys")) {
        for (const std::string& name :
             std::string(argv[1]) == "--commands" ? parvelc::CommandNames() : parvelc::KeyNames())
            printf("%s\n", name.c_str());
        return 0;
    }
    if (argc < 3 || argc % 2 != 1) {
        fprintf(stderr, "usage: parvel_editor_files TEMPLATE OUTPUT [TEMPLATE OUTPUT]...\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            fprintf(stderr, "parvel_editor_files: cannot read %s\n", argv[i]);
            return 1;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        ReplaceAll(text, "@COMMAND_ALTERNATION@", Joined(parvelc::CommandNames(), "|"));
        ReplaceAll(text, "@KEY_ALTERNATION@", Joined(parvelc::KeyNames(), "|"));
        ReplaceAll(text, "@COMMAND_VIM_ALTERNATION@", Joined(parvelc::CommandNames(), "\\|"));
        ReplaceAll(text, "@KEY_VIM_ALTERNATION@", Joined(parvelc::KeyNames(), "\\|"));
        ReplaceAll(text, "@PARVEL_VERSION@", PARVEL_VERSION);
        std::ofstream out(argv[i + 1], std::ios::binary);
        out << text;
        if (!out) {
            fprintf(stderr, "parvel_editor_files: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
