// Writes the libFuzzer dictionary of the script target: every command name
// of the command table, each key name of the Send language (read from the
// standard input, one a line), the built-in variables and the language's
// marks, so the fuzzer builds real lines instead of guessing names.
#include <stdio.h>
#include <string.h>

#include "lang/command_table.h"

static void Entry(const char* text) {
    putchar('"');
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') putchar('\\');
        putchar(*p);
    }
    puts("\"");
}

int main() {
    char line[256];
    for (const CommandInfo& command : kCommandTable) {
        char withComma[64];
        snprintf(withComma, sizeof withComma, "%s, ", command.name());
        Entry(withComma);
    }
    int keys = 0;
    while (fgets(line, sizeof line, stdin) != nullptr) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') continue;
        char braced[300];
        snprintf(braced, sizeof braced, "{%s}", line);
        Entry(braced);
        ++keys;
    }
    const char* const kOthers[] = {
        "%A_SEC%",
        "%A_MIN%",
        "%A_HOUR%",
        "%A_MDAY%",
        "%A_MON%",
        "%A_YEAR%",
        "%A_WDAY%",
        "%A_YDAY%",
        "%A_NUMBATCHLINES%",
        "%clipboard%",
        "%ERRORLEVEL%",
        "%0%",
        "%1%",
        "%A_SCRIPTDIR%",
        "[ADLIB]",
        ", {",
        "} Else {",
        "} Else ",
        "Else {",
        "\\\\",
        "\\,",
        "\\%",
        "\\n",
        "label:",
        ", , ",
        "{ASC 65}",
        "{LEFT 3}",
        "+",
        "^",
        "!",
        "#",
        "On",
        "Off",
        "REG_SZ",
        "REG_DWORD",
        "HKEY_CURRENT_USER",
        "HKEY_LOCAL_MACHINE",
        "C:\\\\",
        "*.*",
    };
    for (const char* other : kOthers)
        Entry(other);
    return keys > 0 ? 0 : 1;  // no key names read: the table's layout changed
}
