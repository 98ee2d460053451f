// The Interpreter's lifetime and the reporting of faults in script lines.
#include "interp/interpreter.h"

#include <stdlib.h>
#include <string.h>

#include "input/key_sender.h"
#include "interp/program_record.h"
#include "interp/variable_table.h"
#include "platform/desktop.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

Interpreter interpreter;
ProgramRecord programRecord;

// The start values are set by code at start-up rather than written as
// initialisers: the object's text buffers (about 130 KB) then stay in
// zero-filled storage instead of being stored in the program file.
Interpreter::Interpreter() {
    ReturnStack = nullptr;
    RepeatStack = nullptr;
    SetInitialValues();
}

void Interpreter::SetInitialValues() {
    FreeStack(ReturnStack);
    FreeStack(RepeatStack);
    ClearVariables();
    BatchLines = 1;
    CurrentLine = 1;
    LineNumber = 0;
    LineText[0] = '\0';
    BreakEnabled = true;
    AdlibEnabled = true;
    InAdlib = false;
    TitleMatchMode = 1;
    TitleForms = false;
    DetectHiddenText = false;
    InputHidden = false;
    WinDelay = 500;
    ExecState = Exec::Running;
    TrayHidden = false;
    DebugHidden = false;
    NextInterval = 0;
    StringCaseSense = false;
    Paused = false;
    ChildProcess = nullptr;
    MsgBoxResult[0] = '\0';
    DebugText[0] = '\0';
    SplashText[0] = '\0';
    InputTitle[0] = '\0';
    InputPrompt[0] = '\0';
    InputResult[0] = '\0';
    WaitTimedOut = false;
    TitlePattern[0] = '\0';
    TextPattern[0] = '\0';
    FoundWindow = nullptr;
    WindowNotFound = 0;
    StoppedByError = false;
    BlockSkip = 0;
    dispatchDepth_ = 0;
}

Interpreter::~Interpreter() {
    FreeStack(ReturnStack);
    FreeStack(RepeatStack);
}

void FreeStack(StackNode*& top) {
    while (top != nullptr) {
        StackNode* below = top->next;
        free(top);
        top = below;
    }
}

static const uint32_t kErrorBoxFlags =
    platform::kBoxSetForeground | platform::kBoxSystemModal | platform::kBoxIconError;

namespace {

// How much of the line the error box shows: a longer line would make the
// box wider or taller than the screen, and hide "Line N:", the message and
// the OK button.
constexpr size_t kBoxRows = 4;
constexpr size_t kBoxRowLength = 100;
constexpr size_t kBoxLineSize = kBoxRows * (kBoxRowLength + 1) + 3 + 1;

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }
bool EndsRow(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// Writes the line as the box shows it into `out` (kBoxLineSize bytes): at
// most kBoxRows rows of at most kBoxRowLength characters, each row broken
// at its last blank (the blank is dropped) or, in a run without blanks,
// after kBoxRowLength characters; a line break in the line starts a new
// row. When something is left over, "..." follows the last row.
void FormatBoxLine(const char* line, char* out) {
    size_t used = 0;
    const char* p = line;
    for (size_t row = 0; row < kBoxRows && *p != '\0'; ++row) {
        if (row > 0) out[used++] = '\n';
        size_t n = 0;
        while (n < kBoxRowLength && !EndsRow(p[n]))
            ++n;
        size_t take = n;
        size_t skip = n;
        if (!EndsRow(p[n])) {  // the row is full and the text goes on
            size_t blank = n;
            while (blank > 0 && !IsBlankChar(p[blank]))
                --blank;
            if (blank > 0) {
                take = blank;
                skip = blank + 1;
            }
        } else if (p[n] != '\0') {
            skip = n + ((p[n] == '\r' && p[n + 1] == '\n') ? 2 : 1);
        }
        memcpy(out + used, p, take);
        used += take;
        p += skip;
    }
    if (*p != '\0') {
        memcpy(out + used, "...", 3);
        used += 3;
    }
    out[used] = '\0';
}

}  // namespace

void Interpreter::ReportError(int stringId) {
    keySender.ReleaseUserInput();  // the user answers the box with no key held
    char message[kMaxText];
    platform::LoadResourceString(stringId, message, sizeof message);

    // "Line %d:\n%s\n\nError: %s", with the line cut to what the box can
    // show; "Line N:" and the message always stay whole.
    static char boxText[kScratchSize];
    char shownLine[kBoxLineSize];
    FormatBoxLine(LineText, shownLine);
    char number[12];
    FormatDecimal(LineNumber, number);
    size_t used = 0;
    auto put = [&](const char* text) {
        size_t length = strnlen(text, sizeof boxText - 1 - used);
        memcpy(boxText + used, text, length);
        used += length;
    };
    put("Line ");
    put(number);
    put(":\n");
    put(shownLine);
    put("\n\nError: ");
    put(message);
    boxText[used] = '\0';

    platform::Window main = programRecord.MainWindow;
    if (main != nullptr) platform::ShowWindowAs(main, platform::kShowShow);
    platform::ShowMessageBox(main, boxText, "Parvel Error", kErrorBoxFlags);
    ExecState = Exec::Stopped;
    StoppedByError = true;
}
