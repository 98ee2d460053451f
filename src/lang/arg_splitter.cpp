// ArgSplitter: one pass over the characters it consumes, escapes resolved
// on the way, blanks trimmed at the end.
#include "lang/arg_splitter.h"

#include "lang/text.h"

#include <string.h>

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void TrimBlanks(char* text) {
    size_t start = 0;
    while (IsBlank(text[start]))
        ++start;
    size_t length = strlen(text + start);
    if (start > 0) memmove(text, text + start, length + 1);
    while (length > 0 && IsBlank(text[length - 1]))
        text[--length] = '\0';
}

bool ArgSplitter(char delimiter, const char* line, char* out, size_t outSize, int32_t& pos) {
    int32_t at = pos < 0 ? 0 : pos;  // a caller's negative position reads from 0
    size_t length = 0;
    size_t room = outSize > 0 ? outSize - 1 : 0;
    bool notFound = true;
    // Blanks at the start would be trimmed, whether typed or made by an
    // escape, so they are never copied; those at the end are cut off below.
    for (;;) {
        if (length == 0) {
            while (IsBlank(line[at]))
                ++at;
        }
        char c;
        while ((c = line[at]) != '\0' && c != '\\' && c != delimiter) {
            if (length < room) out[length++] = c;
            ++at;
        }
        if (c == '\0') break;
        ++at;
        if (c != '\\') {  // the delimiter
            notFound = false;
            break;
        }
        // A backslash escapes the one character after it; one that ends
        // the line is dropped.
        c = line[at];
        if (c == '\0') break;
        ++at;
        if (c == 'n')
            c = '\n';
        else if (c == 'r')
            c = '\r';
        else if (c == 't')
            c = '\t';
        if (length < room && (length > 0 || !IsBlank(c))) out[length++] = c;
    }
    pos = at;
    if (outSize > 0) {
        while (length > 0 && IsBlank(out[length - 1]))
            --length;
        out[length] = '\0';
    }
    return delimiter != kRestOfLine && notFound;
}

void TakeTwoAndRest(const char* line, int32_t& pos, char* first, char* second, char* last) {
    second[0] = '\0';
    last[0] = '\0';
    if (ArgSplitter(',', line, first, kScratchSize, pos)) return;
    if (ArgSplitter(',', line, second, kScratchSize, pos)) return;
    ArgSplitter(kRestOfLine, line, last, kScratchSize, pos);
}
