// The Interpreter's lifetime and the reporting of faults in script lines.
#include "interp/interpreter.h"

#include <stdlib.h>
#include <string.h>

#include "host/host_window.h"
#include "interp/variable_table.h"
#include "platform/desktop.h"
#include "platform/ui.h"
#include "resources/resource_ids.h"

Interpreter interpreter;

// The start values are set by code at start-up rather than written as
// initialisers: the object's 150 KB of text buffers then stay in zero-filled
// storage instead of being stored in the program file.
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

void Interpreter::ReportError(int stringId) {
    char message[kMaxText];
    platform::LoadResourceString(stringId, message, sizeof message);

    // "Line %d:\n%s\n\nError: %s". The line is cut where needed so that the
    // whole message always fits behind it in the box text.
    static char boxText[kScratchSize];
    static const char kErrorLabel[] = "\n\nError: ";
    char number[12];
    FormatDecimal(LineNumber, number);
    size_t used = 0;
    auto put = [&](const char* text, size_t length) {
        if (length > sizeof boxText - 1 - used) length = sizeof boxText - 1 - used;
        memcpy(boxText + used, text, length);
        used += length;
    };
    put("Line ", 5);
    put(number, strlen(number));
    put(":\n", 2);
    size_t tail = strlen(kErrorLabel) + strlen(message);
    size_t room = sizeof boxText - 1 - used;
    size_t lineLength = strnlen(LineText, kMaxText);
    if (lineLength + tail > room) lineLength = room > tail ? room - tail : 0;
    put(LineText, lineLength);
    put(kErrorLabel, strlen(kErrorLabel));
    put(message, strlen(message));
    boxText[used] = '\0';

    if (hostWindow.mainWindow != nullptr) {
        platform::ShowWindowAs(hostWindow.mainWindow, platform::kShowShow);
    }
    platform::ShowMessageBox(hostWindow.mainWindow, boxText, "Parvel Error", kErrorBoxFlags);
    ExecState = Exec::Stopped;
}

void ShowLoadError(int titleId, int messageId, platform::Window owner) {
    char caption[256];
    char text[256];
    platform::LoadResourceString(titleId, caption, sizeof caption);
    platform::LoadResourceString(messageId, text, sizeof text);
    if (owner != nullptr) platform::ShowWindowAs(owner, platform::kShowShow);
    platform::ShowMessageBox(owner, text, caption, kErrorBoxFlags);
}
