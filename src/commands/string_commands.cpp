// String and arithmetic commands: parts of a value, trimming, length,
// searching and replacing, testing for a text, integer arithmetic on a
// variable and pseudo-random integers. Inputs are read with GetVariable,
// results written with SetVariable; no command reports an error.
#include "commands/string_commands.h"

#include <string.h>

#include "interp/interpreter.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "package/script_archive.h"

namespace {

// Work buffers shared by every handler here. A handler is done with them
// before it hands its line to Dispatch (the If-commands), so nesting does
// not disturb them, and they stay off the stack that nesting consumes.
char outputName[kScratchSize];
char inputName[kScratchSize];
char argument[kScratchSize];
char searchText[kScratchSize];
char value[kTextSize];
char foldedValue[kTextSize];
char result[kTextSize];

// Clamps a 64-bit length or offset into 0..limit.
int32_t Clamp(int64_t n, int32_t limit) {
    if (n < 0) return 0;
    return n > limit ? limit : int32_t(n);
}

// Takes "output, input, " from the line and reads the input's value.
void TakeOutputAndInput(const char* line, int32_t& pos) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(',', line, inputName, pos);
    GetVariable(inputName, value, kMaxText);
}

// Sets the output variable to the first `n` characters of `text`.
void SetOutputPart(const char* text, int32_t n) {
    size_t count = size_t(n);
    memcpy(result, text, count);
    result[count] = '\0';
    SetVariable(outputName, result);
}

void FoldInPlace(char* text) {
    for (; *text; ++text)
        *text = FoldCase(*text);
}

// The offset of the first occurrence of `search` in `value` (both as taken
// by the handler), or -1. Without StringCaseSense, A-Z and a-z count as the
// same letters; the folding keeps lengths, so the offset is also that of
// the unfolded value. An empty search text is found at offset 0. `search`
// is folded in place.
int32_t FindInValue(char* search) {
    const char* haystack = value;
    if (!interpreter.StringCaseSense) {
        CopyText(foldedValue, value);
        FoldInPlace(foldedValue);
        FoldInPlace(search);
        haystack = foldedValue;
    }
    const char* found = strstr(haystack, search);
    return found == nullptr ? -1 : int32_t(found - haystack);
}

void SetDecimal(const char* name, int32_t number) {
    char digits[12];
    FormatDecimal(number, digits);
    SetVariable(name, digits);
}

}  // namespace

void CmdEnvArithmetic(Interpreter&, char* line, char*, int32_t& pos, int32_t id) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t operand = DecimalValue(argument);
    GetVariable(outputName, value, kMaxText);
    int32_t current = DecimalValue(value);
    int32_t number;
    switch (id) {
        case Cmd::EnvAdd: number = WrappingAdd(current, operand); break;
        case Cmd::EnvSub: number = WrappingSub(current, operand); break;
        case Cmd::EnvMult: number = WrappingMul(current, operand); break;
        default:
            if (operand == 0) operand = 1;
            // The one quotient without a 32-bit value wraps like the others.
            number = (operand == -1) ? WrappingSub(0, current) : current / operand;
            break;
    }
    SetDecimal(outputName, number);
}

void CmdStringLeftRight(Interpreter&, char* line, char*, int32_t& pos, int32_t id) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t length = int32_t(strlen(value));
    int32_t n = Clamp(DecimalValue(argument), length);
    if (id == Cmd::StringLeft) {
        SetOutputPart(value, n);
    } else {
        SetOutputPart(value + (length - n), n);
    }
}

void CmdStringLen(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(kRestOfLine, line, inputName, pos);
    GetVariable(inputName, value, kMaxText);
    SetDecimal(outputName, int32_t(strlen(value)));
}

// StringGetField, output, input, N, separators: the N-th field (from 1) of
// the input, the fields ended by any one of the separator characters
// (blanks and tabs when none are given). Two separators side by side hold
// an empty field. ERRORLEVEL 1, the output kept, past the last field.
void CmdStringGetField(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(',', line, argument, pos);
    int32_t wanted = DecimalValue(argument);
    ArgSplitter(kRestOfLine, line, searchText, pos);
    const char* separators = searchText[0] != '\0' ? searchText : " \t";
    const char* start = value;
    for (int32_t field = 1; field < wanted; ++field) {
        start += strcspn(start, separators);
        if (*start == '\0') {
            start = nullptr;  // fewer fields
            break;
        }
        ++start;
    }
    if (wanted < 1 || start == nullptr) {
        ErrorLevel(1);
        return;
    }
    SetOutputPart(start, int32_t(strcspn(start, separators)));
    ErrorLevel(0);
}

void CmdStringMid(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(',', line, argument, pos);
    int32_t length = int32_t(strlen(value));
    // 64-bit, so that the most negative start still means the first character.
    int32_t start = Clamp(int64_t(DecimalValue(argument)) - 1, length);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t n = Clamp(DecimalValue(argument), length - start);
    SetOutputPart(value + start, n);
}

void CmdStringTrim(Interpreter&, char* line, char*, int32_t& pos, int32_t id) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t length = int32_t(strlen(value));
    int64_t count = DecimalValue(argument);
    if (id == Cmd::StringTrimLeft) {
        int32_t n = Clamp(count, length);
        SetOutputPart(value + n, length - n);
    } else {
        SetOutputPart(value, Clamp(length - count, length));
    }
}

void CmdRandom(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    ArgSplitter(',', line, outputName, pos);
    ArgSplitter(',', line, argument, pos);
    int32_t low = DecimalValue(argument);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t high = DecimalValue(argument);
    // The program's mapping, in 32 bits with wrap-around: count = high -
    // low + 1 (0 taken as 1), step = 32767 / count (0 taken as 1), result =
    // low + draw / step. Bounds given the wrong way round are not swapped.
    int32_t count = int32_t(uint32_t(high) - uint32_t(low) + 1u);
    if (count == 0) count = 1;
    int32_t step = 32767 / count;
    if (step == 0) step = 1;
    int64_t mapped = int64_t(low) + NextRandom() / step;
    // The topmost draws would land just above the maximum (or, in 32 bits,
    // wrap round past it): a result outside low..high is held at the end
    // of the range it went past. Reversed bounds leave no range to hold to.
    if (low <= high && mapped > high) mapped = high;
    if (low <= high && mapped < low) mapped = low;
    SetDecimal(outputName, int32_t(uint32_t(uint64_t(mapped))));
}

void CmdIfInString(Interpreter& in, char* line, char*, int32_t& pos, int32_t id) {
    ArgSplitter(',', line, inputName, pos);
    ArgSplitter(',', line, searchText, pos);
    GetVariable(inputName, value, kMaxText);
    ErrorLevel(1);
    bool holds = (FindInValue(searchText) >= 0) == (id == Cmd::IfInString);
    if (holds) ErrorLevel(0);
    in.RunIf(holds, line, pos);
}

void CmdStringReplace(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(',', line, searchText, pos);
    ArgSplitter(kRestOfLine, line, argument, pos);
    int32_t searchLength = int32_t(strlen(searchText));
    int32_t at = FindInValue(searchText);
    if (at < 0) {
        ErrorLevel(1);
        SetVariable(outputName, value);
        return;
    }
    // value[0, at) + replacement + the value after the match, cut at the
    // longest text a variable holds.
    memcpy(result, value, size_t(at));
    result[at] = '\0';
    AppendText(result, sizeof result, argument);
    AppendText(result, sizeof result, value + at + searchLength);
    ErrorLevel(0);
    SetVariable(outputName, result);
}

void CmdStringGetPos(Interpreter&, char* line, char*, int32_t& pos, int32_t) {
    TakeOutputAndInput(line, pos);
    ArgSplitter(kRestOfLine, line, searchText, pos);
    int32_t at = FindInValue(searchText);
    if (at < 0) {
        ErrorLevel(1);
        return;
    }
    SetDecimal(outputName, at);
    ErrorLevel(0);
}
