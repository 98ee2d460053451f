// The block map. Lines are read one by one into their kind; pairing then
// walks them once with a stack of open blocks that lives in the lines'
// own skip fields (an open block's line holds the index of the block
// around it), and a second walk along each If-command's chain of branches
// fills in where a failed condition and an ended branch go on.
#include "lang/block_map.h"

#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "lang/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int32_t SkipBlanks(const char* text, int32_t pos) {
    while (IsBlank(text[pos]))
        ++pos;
    return pos;
}

// The word Else (in any case) at `pos`, ended by a blank, "{" or the end.
bool ElseAt(const char* text, int32_t pos) {
    static const char kElse[] = "else";
    for (int32_t i = 0; i < 4; ++i) {
        if (FoldCase(text[pos + i]) != kElse[i]) return false;
    }
    char after = text[pos + 4];
    return after == '\0' || after == '{' || IsBlank(after);
}

bool IsLabelWord(const char* text) {
    static char word[kScratchSize];
    int32_t pos = 0;
    ArgSplitter(',', text, word, pos);
    return IsLabel(word);
}

// The branch after an Else that ends at `pos`: "{" or an If-command that
// opens a block. False when it is neither.
bool ReadBranch(const char* text, int32_t pos, BlockLine& out) {
    pos = SkipBlanks(text, pos);
    out.branchAt = uint16_t(pos);
    if (text[pos] == '{' && text[pos + 1] == '\0') return true;
    out.branchIf = CommandOpensBlock(text, pos);
    return out.branchIf;
}

// The index of the Else line that continues the block closed at `close`,
// or 0 when the chain ends there.
int32_t ElseAfter(const BlockLine* lines, int32_t count, int32_t close) {
    if (lines[close - 1].kind == BlockKind::CloseElse) return close;
    if (close < count && lines[close].kind == BlockKind::Else) return close + 1;
    return 0;
}

// A block opened by an Else whose branch is no If-command: nothing may
// follow it but its "}".
bool IsPlainElse(const BlockLine& line) {
    return (line.kind == BlockKind::CloseElse || line.kind == BlockKind::Else) && !line.branchIf;
}

}  // namespace

bool IsIfCommand(int32_t id) {
    if (id < 0 || id >= kCommandCount) return false;
    const char* name = kCommandTable[id].name();
    return FoldCase(name[0]) == 'i' && FoldCase(name[1]) == 'f' && kCommandTable[id].minParams > 1;
}

bool CommandOpensBlock(const char* text, int32_t pos) {
    static char word[kScratchSize];
    // Each pass takes one If-command of the line.
    for (;;) {
        ArgSplitter(',', text, word, pos);
        int32_t id = FindCommand(word);
        if (!IsIfCommand(id)) return false;
        for (int32_t i = 1; i < kCommandTable[id].minParams; ++i) {
            if (ArgSplitter(',', text, word, pos)) return false;  // the condition is cut short
        }
        int32_t at = SkipBlanks(text, pos);
        if (text[at] == '{' && text[at + 1] == '\0') return true;
    }
}

BlockError ReadBlockLine(const char* text, BlockLine& out, int32_t* offset) {
    out = BlockLine();
    *offset = 0;
    if (text[0] == '}') {
        int32_t pos = SkipBlanks(text, 1);
        if (text[pos] == '\0') {
            out.kind = BlockKind::Close;
            return BlockError::None;
        }
        if (!ElseAt(text, pos)) {
            if (IsLabelWord(text)) return BlockError::None;
            out.kind = BlockKind::Close;
            *offset = pos;
            return BlockError::TextAfterClose;
        }
        out.kind = BlockKind::CloseElse;
        *offset = pos;
        return ReadBranch(text, pos + 4, out) ? BlockError::None : BlockError::BadElse;
    }
    if (ElseAt(text, 0)) {
        out.kind = BlockKind::Else;
        return ReadBranch(text, 4, out) ? BlockError::None : BlockError::BadElse;
    }
    if (text[0] == '{' && text[1] == '\0') return BlockError::LoneOpen;
    if (CommandOpensBlock(text, 0)) out.kind = BlockKind::Open;
    return BlockError::None;
}

int32_t PairBlocks(BlockLine* lines, int32_t count, BlockProblem* problems, int32_t maxProblems) {
    int32_t found = 0;
    auto problem = [&](BlockError error, int32_t index, int32_t offset) {
        if (found < maxProblems) problems[found] = {error, index, offset};
        ++found;
    };
    // The innermost open block's line, 0 for none; each open line's skip
    // holds the one around it, and a closed one's skip its "}" line.
    int32_t top = 0;
    // The "}" line that last closed a block, and whether that block was a
    // plain Else branch (which nothing may continue).
    int32_t lastClose = 0;
    bool lastClosedElse = false;
    auto open = [&](int32_t index) {
        lines[index - 1].skip = top;
        top = index;
    };
    for (int32_t index = 1; index <= count; ++index) {
        BlockLine& line = lines[index - 1];
        switch (line.kind) {
            case BlockKind::Open: open(index); break;
            case BlockKind::Close:
            case BlockKind::CloseElse:
                if (top == 0) {
                    problem(BlockError::UnpairedClose, index, 0);
                    lastClose = 0;
                    lastClosedElse = false;
                } else {
                    BlockLine& opener = lines[top - 1];
                    lastClosedElse = IsPlainElse(opener);
                    int32_t outer = opener.skip;
                    opener.skip = index;
                    top = outer;
                    lastClose = index;
                }
                if (line.kind == BlockKind::CloseElse) {
                    if (lastClose == index && lastClosedElse)
                        problem(BlockError::ElseWithoutIf, index, 0);
                    open(index);
                }
                break;
            case BlockKind::Else:
                if (lastClose == 0 || lastClose != index - 1 ||
                    lines[index - 2].kind != BlockKind::Close || lastClosedElse) {
                    problem(BlockError::ElseWithoutIf, index, 0);
                }
                open(index);
                break;
            default: break;
        }
    }
    for (; top != 0; top = lines[top - 1].skip)
        problem(BlockError::UnpairedOpen, top, 0);
    if (found > 0) return found;

    // Each chain from its If-command: first where it ends, then the targets.
    for (int32_t head = 1; head <= count; ++head) {
        if (lines[head - 1].kind != BlockKind::Open) continue;
        int32_t end = 0;
        for (int32_t at = head;;) {
            int32_t close = lines[at - 1].skip;
            int32_t next = ElseAfter(lines, count, close);
            if (next == 0) {
                end = close + 1;
                break;
            }
            at = next;
        }
        for (int32_t at = head;;) {
            int32_t close = lines[at - 1].skip;
            int32_t next = ElseAfter(lines, count, close);
            bool conditional = at == head || lines[at - 1].branchIf;
            lines[at - 1].skip = conditional ? (next != 0 ? -next : end) : 0;
            if (next == 0) break;
            lines[close - 1].exit = end;
            lines[next - 1].exit = end;
            at = next;
        }
    }
    return 0;
}
