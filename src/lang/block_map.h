// The block map: the structure of the lines an If-command guards. An
// If-command whose command, as written, is exactly "{" opens a block; a
// line "}" closes it; "} Else {" (or "}" and then "Else {" on the next
// line) opens the other branch, and "} Else If-command ..., {" chains.
// The map is found once, from the stored main lines as written (trimmed,
// never expanded), by the runtime's loader and by the checker alike. It
// records where the script goes on when a condition fails and when a
// branch ends; blocks keep no state while the script runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace BlockKind {
enum : uint8_t {
    Plain = 0,  // no part of a block's structure
    Open,       // an If-command line whose command is "{"
    Close,      // "}" alone
    CloseElse,  // "} Else ...": closes a block and opens the Else branch
    Else,       // "Else ..." on the line after a "}"
};
}

// What the map knows about one main line. Line indexes are the store's,
// from 1.
struct BlockLine {
    // An Open line, or an Else line whose branch is an If-command: where
    // the script goes on when the condition fails: the index of the line
    // after the chain's last "}", or, negated, the index of the Else line
    // whose branch it enters. 0 for every other line.
    int32_t skip;
    // A Close, CloseElse or Else line reached from the branch above it:
    // where the script goes on (the line after the chain's last "}"); 0 to
    // go on with the next line.
    int32_t exit;
    // A CloseElse or Else line: where its branch ("{" or the If-command)
    // starts in the line's text.
    uint16_t branchAt;
    uint8_t kind;
    bool branchIf;  // the branch is an If-command, with a condition of its own
};
static_assert(sizeof(BlockLine) == 12, "12 bytes a main line (docs/architecture.md)");

enum class BlockError : uint8_t {
    None = 0,
    UnpairedClose,   // a "}" with no open block
    UnpairedOpen,    // a block that no "}" closes
    ElseWithoutIf,   // an Else that does not follow the "}" of an If-command's block
    BadElse,         // an Else followed by neither "{" nor an If-command that opens a block
    TextAfterClose,  // something other than Else after "}"
    LoneOpen,        // a line "{": blocks open only at the end of an If-command's line
};

struct BlockProblem {
    BlockError error;
    int32_t index;   // the main line, from 1
    int32_t offset;  // where in its text, from 0 (PairBlocks: always 0)
};

// Whether command `id` is an If-command: one that takes its condition's
// arguments and then runs the command on the rest of its line. Its
// condition has minParams - 1 arguments.
bool IsIfCommand(int32_t id);

// Whether the command at `pos` of `text` is an If-command (or a chain of
// them on one line) whose command is exactly "{": the line opens a block.
bool CommandOpensBlock(const char* text, int32_t pos);

// Reads one stored line (trimmed) into `out` (kind, branchAt, branchIf;
// the rest 0). A malformed line of a block's structure gives its error
// and sets `*offset`; `out` is then its nearest well-formed reading (a
// "}" followed by other text closes, an Else with a wrong branch opens a
// plain Else branch, a lone "{" is Plain), so that one mistake does not
// unpair every block after it.
BlockError ReadBlockLine(const char* text, BlockLine& out, int32_t* offset);

// Pairs the lines `lines[0]` (index 1) to `lines[count - 1]`, read by
// ReadBlockLine, and fills in skip and exit. Problems found go into
// `problems` (room for `maxProblems`), in the order found; returns how
// many there were (possibly more than fit). With problems, skip and exit
// mean nothing.
int32_t PairBlocks(BlockLine* lines, int32_t count, BlockProblem* problems, int32_t maxProblems);
