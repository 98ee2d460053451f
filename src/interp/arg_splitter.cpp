// ArgSplitter: one pass over the characters it consumes, escapes resolved
// on the way, blanks trimmed at the end.
#include "interp/arg_splitter.h"

#include <string.h>

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void TrimBlanks(char* text) {
    size_t start = 0;
    while (IsBlank(text[start])) ++start;
    size_t length = strlen(text + start);
    if (start > 0) memmove(text, text + start, length + 1);
    while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
}

bool ArgSplitter(char delimiter, const char* line, char* out, size_t outSize, int32_t& pos) {
    size_t length = 0;
    bool escaped = false;
    bool notFound = true;
    // The position never moves before the start; a caller's negative one reads from 0.
    if (pos < 0) pos = 0;
    while (line[pos] != '\0' && notFound) {
        char c = line[pos];
        bool append = true;
        if (c == '\\') {
            append = escaped;
            escaped = !escaped;
        } else if (delimiter != kRestOfLine && c == delimiter) {
            if (escaped) {
                escaped = false;
            } else {
                notFound = false;
                append = false;
            }
        } else if (escaped) {
            if (c == 'n') c = '\n';
            else if (c == 'r') c = '\r';
            else if (c == 't') c = '\t';
            escaped = false;
        }
        if (append && length + 1 < outSize) out[length++] = c;
        ++pos;
    }
    if (outSize > 0) {
        out[length] = '\0';
        TrimBlanks(out);
    }
    return delimiter != kRestOfLine && notFound;
}
