// Dispatch: one script line to the execution of one command. The command
// word is looked up in the table, the parameter count checked, and the
// command handed to its handler through the handler table made from the
// command list (interp/handler_table.h).
#include <stdlib.h>
#include <string.h>

#include "interp/dispatch.h"
#include "interp/handler_table.h"
#include "interp/interpreter.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/text.h"
#include "platform/own_windows.h"
#include "resources/resource_ids.h"

// Whether at least `minimum` parameters follow `start`.
bool CheckParamCount(const char* line, int32_t start, int32_t minimum) {
    if (minimum <= 0) return true;
    if (minimum == 1) {
        // A non-empty rest: something other than blanks once escapes are
        // resolved. An escaped blank (or \t) is still a blank and trimmed; a
        // backslash that ends the line resolves to nothing.
        for (const char* p = line + (start < 0 ? 0 : start); *p; ++p) {
            if (*p == ' ' || *p == '\t') continue;
            if (*p != '\\') return true;
            char next = p[1];
            if (next == '\0') return false;
            if (next != ' ' && next != '\t' && next != 't') return true;
            ++p;
        }
        return false;
    }
    // n - 1 unescaped commas must follow.
    int32_t needed = minimum - 1;
    bool escaped = false;
    for (const char* p = line + (start < 0 ? 0 : start); *p; ++p) {
        if (escaped) {
            escaped = false;
        } else if (*p == '\\') {
            escaped = true;
        } else if (*p == ',' && --needed == 0) {
            return true;
        }
    }
    return false;
}

// A memo: 0 nothing known yet, -1 a label line, -2 the "{" of a line that
// opens a block, else the command's id + 1 and the position after its word
// (shifted by 8 bits); the line passed the parameter check.
constexpr int32_t kLabelMemo = -1;
constexpr int32_t kBlockStartMemo = -2;
static_assert(kCommandCount + 1 <= 0xFF, "a memo keeps the id + 1 in 8 bits");
// The note for the command that an If-command on a memo'd line runs.
static int32_t* innerMemo = nullptr;

void Interpreter::Dispatch(char* line, int32_t& pos, int32_t* memo) {
    char rest[kScratchSize];
    int32_t id;
    const bool top = memo != nullptr;
    if (!top) memo = innerMemo;
    innerMemo = nullptr;
    if (memo != nullptr && *memo != 0) {
        if (*memo == kLabelMemo) return;
        if (*memo == kBlockStartMemo) {
            platform::NoteBranch(LineNumber, true);
            return;
        }
        id = (*memo & 0xFF) - 1;
        pos = *memo >> 8;
    } else {
        ArgSplitter(',', line, rest, pos);
        id = FindCommand(rest);
        if (id < 0) {
            // An If-command's "{" on a line the block map knows to open a
            // block: its condition holds, and the lines below run.
            if (BlockSkip != 0 && dispatchDepth_ > 0 && rest[0] == '{' && rest[1] == '\0') {
                if (memo != nullptr) *memo = kBlockStartMemo;
                platform::NoteBranch(LineNumber, true);
                return;
            }
            if (!IsLabel(rest)) {
                ReportError(IDS_UNKNOWN_COMMAND);
            } else if (memo != nullptr) {
                *memo = kLabelMemo;
            }
            return;
        }
        if (!CheckParamCount(line, pos, kCommandTable[id].minParams)) {
            ReportError(IDS_WRONG_PARAM_COUNT);
            return;
        }
        if (memo != nullptr) *memo = (pos << 8) | (id + 1);
    }
    // The remainder of the line is what the commands of at most one
    // parameter read; the handlers of the others take every argument from
    // `pos` themselves and use `rest` only as scratch space.
    if (kCommandTable[id].minParams <= 1) {
        int32_t restPos = pos;
        ArgSplitter(kRestOfLine, line, rest, restPos);
    } else {
        rest[0] = '\0';
    }

    // If-commands come back here for the command on their line; each level
    // costs two scratch buffers of stack, so the depth is bounded.
    if (dispatchDepth_ >= kMaxDispatchDepth) {
        ReportError(IDS_NESTED_TOO_DEEP);
        return;
    }
    ++dispatchDepth_;
    if (top) innerMemo = memo + 1;
    const CommandHandler handler = kCommandHandlers[id];
    handler(*this, line, rest, pos, id);
    innerMemo = nullptr;
    --dispatchDepth_;
}

void Interpreter::RunIf(bool holds, char* line, int32_t& pos) {
    if (holds) {
        Dispatch(line, pos);
    } else if (BlockSkip != 0) {
        CurrentLine = BlockSkip;
        BlockSkip = 0;  // one line skips its block once
        platform::NoteBranch(LineNumber, false);
    }
}
