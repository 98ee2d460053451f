// Flow control: jumps to labels, subroutines, counted and endless loops,
// and the If-commands that run the rest of their line when they hold.
#include "interp/flow_commands.h"

#include <stdlib.h>
#include <string.h>

#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "package/script_store.h"
#include "platform/memory.h"
#include "resources/resource_ids.h"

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
        case Cmd::IfEqual:
        case Cmd::IfNotEqual: {
            bool equal = interpreter.StringCaseSense ? strcmp(current, value) == 0
                                                     : EqualsNoCase(current, value);
            return equal == (id == Cmd::IfEqual);
        }
        case Cmd::IfGreater: return DecimalValue(current) > DecimalValue(value);
        case Cmd::IfLess: return DecimalValue(current) < DecimalValue(value);
        case Cmd::IfGreaterOrEqual: return DecimalValue(current) >= DecimalValue(value);
        default: return DecimalValue(current) <= DecimalValue(value);
    }
}

}  // namespace

void CmdGoto(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    int32_t index = scriptStore.FindLabel(rest);
    if (index == 0) {
        in.ReportError(IDS_LABEL_NOT_FOUND);
        return;
    }
    in.InAdlib = false;
    in.CurrentLine = index;
}

void CmdGosub(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    int32_t index = scriptStore.FindLabel(rest);
    if (index == 0) {
        in.ReportError(IDS_LABEL_NOT_FOUND);
        return;
    }
    if (!Push(in.ReturnStack, in.CurrentLine, 0)) {
        in.ReportError(IDS_OUT_OF_MEMORY);
        return;
    }
    in.CurrentLine = index;
}

void CmdReturn(Interpreter& in, char*, char*, int32_t&, int32_t) {
    StackNode* top = in.ReturnStack;
    if (top == nullptr) {
        in.ReportError(IDS_STACK_UNDERFLOW);
        return;
    }
    in.CurrentLine = top->line;
    in.ReturnStack = top->next;
    free(top);
}

void CmdRepeat(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    if (!Push(in.RepeatStack, in.CurrentLine, DecimalValue(rest)))
        in.ReportError(IDS_OUT_OF_MEMORY);
}

void CmdEndRepeat(Interpreter& in, char*, char*, int32_t&, int32_t) {
    StackNode* top = in.RepeatStack;
    if (top == nullptr) {
        in.ReportError(IDS_STACK_UNDERFLOW);
        return;
    }
    // Popping and pushing the same entry again is done in place.
    if (top->count == 1) {
        in.RepeatStack = top->next;
        free(top);
        return;
    }
    if (top->count != 0) top->count = int32_t(uint32_t(top->count) - 1u);
    in.CurrentLine = top->line;
}

void CmdIfMsgBox(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(',', line, rest, kScratchSize, pos);
    in.RunIf(EqualsNoCase(rest, in.MsgBoxResult), line, pos);
}

void CmdIfEqual(Interpreter& in, char* line, char*, int32_t& pos, int32_t id) {
    in.RunIf(VariableCondition(line, pos, id), line, pos);
}

void CmdIfCompare(Interpreter& in, char* line, char*, int32_t& pos, int32_t id) {
    in.RunIf(VariableCondition(line, pos, id), line, pos);
}
