// Flow control: jumps to labels, subroutines, counted and endless loops,
// and the If-commands that run the rest of their line when they hold.
#include "interp/flow_control.h"

#include <stdlib.h>
#include <string.h>

#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "package/script_store.h"
#include "platform/file_ops.h"
#include "platform/memory.h"
#include "resources/resource_ids.h"

bool PathExists(const char* path) {
    // A search that finds anything, closed again at once.
    platform::FoundFile found;
    platform::FileSearch search = platform::StartFileSearch(path, &found);
    if (search == nullptr) return false;
    platform::EndFileSearch(search);
    return true;
}

namespace {

// Pushes a node; false when no memory could be had for it.
bool Push(StackNode*& top, int32_t line, int32_t count) {
    StackNode* node = static_cast<StackNode*>(platform::AllocateBlock(sizeof(StackNode)));
    if (node == nullptr) return false;
    node->next = top;
    node->line = line;
    node->count = count;
    top = node;
    return true;
}

// Takes a variable name and a value from the line and compares the
// variable with the value. It is done before the command on the same line
// runs, so its buffers can be shared by every nesting level.
bool VariableCondition(const char* line, int32_t& pos, int32_t id) {
    static char current[kTextSize];
    static char name[kScratchSize];
    static char value[kScratchSize];
    ArgSplitter(',', line, name, pos);
    ArgSplitter(',', line, value, pos);
    GetVariable(name, current, kMaxText);
    switch (id) {
        case Cmd::IFEQUAL:
        case Cmd::IFNOTEQUAL: {
            bool equal = interpreter.StringCaseSense ? strcmp(current, value) == 0
                                                     : EqualsNoCase(current, value);
            return equal == (id == Cmd::IFEQUAL);
        }
        case Cmd::IFGREATER: return DecimalValue(current) > DecimalValue(value);
        case Cmd::IFLESS: return DecimalValue(current) < DecimalValue(value);
        case Cmd::IFGREATEROREQUAL: return DecimalValue(current) >= DecimalValue(value);
        default: return DecimalValue(current) <= DecimalValue(value);
    }
}

}  // namespace

void Interpreter::CmdGoto(char*, char* rest, int32_t&, int32_t) {
    int32_t index = scriptStore.FindLabel(rest);
    if (index == 0) {
        ReportError(IDS_LABEL_NOT_FOUND);
        return;
    }
    InAdlib = false;
    CurrentLine = index;
}

void Interpreter::CmdGosub(char*, char* rest, int32_t&, int32_t) {
    int32_t index = scriptStore.FindLabel(rest);
    if (index == 0) {
        ReportError(IDS_LABEL_NOT_FOUND);
        return;
    }
    if (!Push(ReturnStack, CurrentLine, 0)) {
        ReportError(IDS_OUT_OF_MEMORY);
        return;
    }
    CurrentLine = index;
}

void Interpreter::CmdReturn(char*, char*, int32_t&, int32_t) {
    StackNode* top = ReturnStack;
    if (top == nullptr) {
        ReportError(IDS_STACK_UNDERFLOW);
        return;
    }
    CurrentLine = top->line;
    ReturnStack = top->next;
    free(top);
}

void Interpreter::CmdRepeat(char*, char* rest, int32_t&, int32_t) {
    if (!Push(RepeatStack, CurrentLine, DecimalValue(rest))) ReportError(IDS_OUT_OF_MEMORY);
}

void Interpreter::CmdEndRepeat(char*, char*, int32_t&, int32_t) {
    StackNode* top = RepeatStack;
    if (top == nullptr) {
        ReportError(IDS_STACK_UNDERFLOW);
        return;
    }
    // Popping and pushing the same entry again is done in place.
    if (top->count == 1) {
        RepeatStack = top->next;
        free(top);
        return;
    }
    if (top->count != 0) top->count = int32_t(uint32_t(top->count) - 1u);
    CurrentLine = top->line;
}

void Interpreter::CmdIfExist(char* line, char* rest, int32_t& pos, int32_t id) {
    ArgSplitter(',', line, rest, kScratchSize, pos);
    RunIf(PathExists(rest) == (id == Cmd::IFEXIST), line, pos);
}

void Interpreter::CmdIfMsgBox(char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(',', line, rest, kScratchSize, pos);
    RunIf(EqualsNoCase(rest, MsgBoxResult), line, pos);
}

void Interpreter::CmdIfEqual(char* line, char*, int32_t& pos, int32_t id) {
    RunIf(VariableCondition(line, pos, id), line, pos);
}

void Interpreter::CmdIfCompare(char* line, char*, int32_t& pos, int32_t id) {
    RunIf(VariableCondition(line, pos, id), line, pos);
}
