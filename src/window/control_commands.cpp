// The control commands, the window getters and ControlWait. Each names its
// window by title and text as every window command does, and a control by
// one of the names of lang/control_names.h. ERRORLEVEL tells how it went:
// 0 done, 1 no such window or control (or the control is of a kind the
// command cannot act on), 2 the control did not answer in time. Every
// message to another program goes with a time limit, and one command waits
// at most kAnswerLimitMs in all on a window that stopped answering. The
// commands that act pause WinDelay afterwards.
#include <string.h>

#include "input/key_sender.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/control_names.h"
#include "lang/key_names.h"
#include "lang/text.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/timing.h"
#include "platform/window_info.h"
#include "window/control_commands.h"
#include "window/control_finder.h"
#include "window/window_finder.h"

using platform::Reply;
using platform::Window;

namespace {

constexpr uint32_t kAnswerLimitMs = 2000;
constexpr int32_t kTypingKeyPauseMs = 20;

// The part of a command's time limit that is left.
struct Budget {
    uint32_t start = platform::TickCount();
    uint32_t Left() const {
        uint32_t spent = platform::TickCount() - start;
        return spent >= kAnswerLimitMs ? 0 : kAnswerLimitMs - spent;
    }
};

char controlArg[kTextSize];
char valueArg[kTextSize];
char textOut[kTextSize];
char itemText[kTextSize];
char names[4][kScratchSize];
// ControlWait's control name, kept while it is pending.
char waitControl[kTextSize];

void SetLevel(Reply reply) { ErrorLevel(int32_t(reply)); }

// The kind of list a control is, from its class; false for a class the
// list commands cannot act on (list views and tree views among them).
bool ListKindOf(Window control, platform::ListKind* kind) {
    char className[256];
    platform::GetWindowClassName(control, className, sizeof className);
    for (char* c = className; *c != '\0'; ++c)
        *c = FoldCase(*c);
    if (strstr(className, "combobox") != nullptr) {
        *kind = platform::ListKind::ComboBox;
        return true;
    }
    if (strcmp(className, "syslistview32") == 0) {
        *kind = platform::ListKind::ListView;
        return true;
    }
    if (strcmp(className, "systreeview32") == 0) {
        *kind = platform::ListKind::TreeView;
        return true;
    }
    if (strstr(className, "listbox") != nullptr) {
        *kind = platform::ListKind::ListBox;
        return true;
    }
    return false;
}

bool IsButton(Window control) {
    char className[256];
    platform::GetWindowClassName(control, className, sizeof className);
    return EqualsNoCase(className, "Button");
}

// Check boxes and radio buttons, the automatic and the plain kinds
// (BS_CHECKBOX to BS_AUTO3STATE, BS_AUTORADIOBUTTON).
bool TakesCheckState(Window control) {
    uint32_t kind = platform::ButtonKind(control);
    return (kind >= 2 && kind <= 6) || kind == 9;
}

void AppendLine(char* out, size_t outSize, const char* line, bool first) {
    if (!first) AppendText(out, outSize, "\r\n");
    AppendText(out, outSize, line);
}

}  // namespace

// Takes "title, text, control" (the control ended by a comma when
// `moreFollow`, else the rest of the line) and finds the control: Done with
// it in *control, or the reply that becomes ERRORLEVEL.
static Reply TakeAndFindControl(Interpreter& in, char* line, int32_t& pos, bool moreFollow,
                                const Budget& budget, Window* control) {
    ArgSplitter(',', line, in.TitlePattern, pos);
    ArgSplitter(',', line, in.TextPattern, pos);
    ArgSplitter(moreFollow ? ',' : kRestOfLine, line, controlArg, pos);
    *control = nullptr;
    if (!FindTargetWindow(in)) return Reply::Gone;
    ControlSearch search = FindControl(in.FoundWindow, ParseControlName(controlArg), budget.Left());
    *control = search.control;
    return search.reply;
}

void CmdControlGetText(Interpreter& in, char* line, char*, int32_t& pos, int32_t) {
    Budget budget;
    ArgSplitter(',', line, names[0], pos);
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, false, budget, &control);
    textOut[0] = '\0';
    if (reply == Reply::Done) {
        int length = 0;
        reply = platform::ReadControlText(control, textOut, kTextSize, &length, budget.Left());
    }
    SetVariable(names[0], reply == Reply::Done ? textOut : "");
    SetLevel(reply);
}

void CmdControlSetText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    Budget budget;
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, true, budget, &control);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    if (reply == Reply::Done) reply = platform::WriteControlText(control, rest, budget.Left());
    SetLevel(reply);
    if (reply == Reply::Done) in.AddToInterval(in.WinDelay);
}

void CmdControlClick(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    Budget budget;
    ArgSplitter(',', line, in.TitlePattern, pos);
    ArgSplitter(',', line, in.TextPattern, pos);
    bool ended = ArgSplitter(',', line, controlArg, pos);
    valueArg[0] = '\0';
    rest[0] = '\0';
    if (!ended && !ArgSplitter(',', line, valueArg, pos))
        ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int button = platform::kButtonLeft;
    if (EqualsNoCase(valueArg, "Right")) button = platform::kButtonRight;
    if (EqualsNoCase(valueArg, "Middle")) button = platform::kButtonMiddle;
    int32_t count = rest[0] == '\0' ? 1 : DecimalValue(rest);
    if (count < 1) count = 1;
    if (count > 100) count = 100;

    Reply reply = Reply::Gone;
    if (FindTargetWindow(in)) {
        ControlSearch search =
            FindControl(in.FoundWindow, ParseControlName(controlArg), budget.Left());
        reply = search.reply;
        Window control = search.control;
        if (reply == Reply::Done && button == platform::kButtonLeft && IsButton(control)) {
            // A button is pressed as a click presses it, whatever covers it.
            for (int32_t i = 0; i < count && reply == Reply::Done; ++i)
                reply = platform::PressButton(control, budget.Left());
        } else if (reply == Reply::Done) {
            platform::Rect r = {0, 0, 0, 0};
            platform::GetWindowRectangle(control, &r);
            int32_t x = WrappingSub(r.right, r.left) / 2, y = WrappingSub(r.bottom, r.top) / 2;
            if (!platform::PostClick(control, button, x, y, int(count))) reply = Reply::Gone;
        }
    }
    SetLevel(reply);
    if (reply == Reply::Done) in.AddToInterval(in.WinDelay);
}

// Notes a {CTRLDOWN}, {ALTDOWN}, {LWINDOWN} or {RWINDOWN} and its release
// in `held`, a bit per key.
static void HoldKey(KeyAction action, uint32_t* held) {
    const struct {
        KeyAction down, up;
    } kKeys[] = {{KeyAction::CtrlDown, KeyAction::CtrlUp},
                 {KeyAction::AltDown, KeyAction::AltUp},
                 {KeyAction::LeftWinDown, KeyAction::LeftWinUp},
                 {KeyAction::RightWinDown, KeyAction::RightWinUp}};
    for (uint32_t i = 0; i < 4; ++i) {
        if (action == kKeys[i].down) *held |= 1u << i;
        if (action == kKeys[i].up) *held &= ~(1u << i);
    }
}

// Posts the Send language's keys to `control`. Characters are posted as
// typed characters, named keys as presses and releases; a Shift (+ or
// {SHIFTDOWN}) shifts the letters. Ctrl, Alt and the Windows keys cannot be
// posted (the receiver reads them from the keyboard), so keys with them are
// left out, those after ^ or ! and those while {CTRLDOWN}, {ALTDOWN},
// {LWINDOWN} or {RWINDOWN} holds its key. False when the control went
// meanwhile.
static bool PostKeys(Window control, const char* keys) {
    bool shiftOnce = false, shiftHeld = false, skipOnce = false;
    // Bit per key held down: Ctrl, Alt, the left and the right Windows key.
    uint32_t held = 0;
    static char group[kScratchSize];
    for (size_t pos = 0; keys[pos] != '\0';) {
        if (keySender.EndRequested) return true;
        char c = keys[pos++];
        if (c == '+') {
            shiftOnce = true;
            continue;
        }
        if (c == '^' || c == '!' || c == '#') {
            skipOnce = c != '#' || skipOnce;
            continue;
        }
        bool shifted = shiftOnce || shiftHeld;
        bool skip = skipOnce || held != 0;
        shiftOnce = skipOnce = false;
        int32_t count = 1;
        uint8_t virtualKey = 0;
        if (c == '{') {
            const char* close = strchr(keys + pos, '}');
            if (close == keys + pos && close[1] == '}') close += 1;  // {}} is a brace
            if (close == nullptr) {
                c = '{';
            } else {
                size_t length = size_t(close - (keys + pos));
                if (length >= sizeof group) length = sizeof group - 1;
                memcpy(group, keys + pos, length);
                group[length] = '\0';
                pos = size_t(close + 1 - keys);
                char* blank = strchr(group, ' ');
                if (blank != nullptr) {
                    *blank = '\0';
                    count = DecimalValue(blank + 1);
                    if (count == 0) count = 1;
                }
                if (group[0] == '\0') continue;
                const KeyName* row = FindKeyName(group);
                if (row != nullptr && row->isAction) {
                    KeyAction action = KeyAction(row->code);
                    if (action == KeyAction::ShiftDown) shiftHeld = true;
                    if (action == KeyAction::ShiftUp) shiftHeld = false;
                    HoldKey(action, &held);
                    if (action == KeyAction::Asc && blank != nullptr && !skip) {
                        int32_t code = DecimalValue(blank + 1);
                        if (code > 0 && code < 256 &&
                            !platform::PostCharacter(control, uint16_t(code)))
                            return false;
                    }
                    continue;
                }
                if (row != nullptr) {
                    virtualKey = row->code;
                } else {
                    c = group[0];
                }
            }
        }
        if (skip) continue;
        for (int32_t i = 0; i < count; ++i) {
            bool posted = true;
            if (virtualKey != 0) {
                posted = platform::PostKey(control, virtualKey, false) &&
                         platform::PostKey(control, virtualKey, true);
            } else {
                char typed = c;
                if (shifted && typed >= 'a' && typed <= 'z') typed = char(typed - 32);
                if (typed == '\n') typed = '\r';  // a line break is typed as Enter
                posted = platform::PostCharacter(control, uint16_t(uint8_t(typed)));
            }
            if (!posted) return false;
            // A key that types does so once the receiver has translated it:
            // the next character waits at least kTypingKeyPauseMs for that.
            int32_t pause = keySender.KeyDelay;
            if (virtualKey != 0 && pause < kTypingKeyPauseMs) pause = kTypingKeyPauseMs;
            if (!keySender.PauseUnlessEnded(pause)) return true;
        }
    }
    return true;
}

void CmdControlSend(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    Budget budget;
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, true, budget, &control);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    if (reply == Reply::Done && !PostKeys(control, rest)) reply = Reply::Gone;
    SetLevel(reply);
    if (reply == Reply::Done) in.AddToInterval(in.WinDelay);
}

void CmdControlFocus(Interpreter& in, char* line, char*, int32_t& pos, int32_t) {
    Budget budget;
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, false, budget, &control);
    if (reply == Reply::Done) reply = platform::FocusControl(control, budget.Left());
    SetLevel(reply);
    if (reply == Reply::Done) in.AddToInterval(in.WinDelay);
}

// The four variables x, y, width, height of a rectangle; x and y relative
// to `origin`'s top-left corner (null: the screen's).
static void SetRectangleVariables(const platform::Rect& r, const platform::Rect* origin) {
    char number[12];
    FormatDecimal(origin ? WrappingSub(r.left, origin->left) : r.left, number);
    SetVariable(names[0], number);
    FormatDecimal(origin ? WrappingSub(r.top, origin->top) : r.top, number);
    SetVariable(names[1], number);
    FormatDecimal(WrappingSub(r.right, r.left), number);
    SetVariable(names[2], number);
    FormatDecimal(WrappingSub(r.bottom, r.top), number);
    SetVariable(names[3], number);
}

void CmdControlGetPos(Interpreter& in, char* line, char*, int32_t& pos, int32_t) {
    Budget budget;
    for (char* name : names)
        ArgSplitter(',', line, name, kScratchSize, pos);
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, false, budget, &control);
    platform::Rect r = {0, 0, 0, 0}, outer = {0, 0, 0, 0};
    if (reply == Reply::Done && (!platform::GetWindowRectangle(control, &r) ||
                                 !platform::GetWindowRectangle(in.FoundWindow, &outer))) {
        reply = Reply::Gone;
    }
    if (reply != Reply::Done) r = outer = {0, 0, 0, 0};
    SetRectangleVariables(r, &outer);
    SetLevel(reply);
}

void CmdControlCheck(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    Budget budget;
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, true, budget, &control);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int32_t wanted = IsOn(rest) ? 1 : 0;
    // A push button (or a group box, or a drawn one) takes no state: it is
    // never pressed here, where its press could delete or confirm.
    if (reply == Reply::Done && !(IsButton(control) && TakesCheckState(control)))
        reply = Reply::Gone;
    int32_t state = 0;
    if (reply == Reply::Done) reply = platform::GetCheckState(control, &state, budget.Left());
    if (reply == Reply::Done && state != wanted) {
        // Pressed, so that its program hears of it as of the user's click;
        // a button that will not take the state (a radio button cannot be
        // cleared by a press) gives 1.
        reply = platform::PressButton(control, budget.Left());
        if (reply == Reply::Done) reply = platform::GetCheckState(control, &state, budget.Left());
        if (reply == Reply::Done && state != wanted) reply = Reply::Gone;
        if (reply != Reply::TimedOut) in.AddToInterval(in.WinDelay);
    }
    SetLevel(reply);
}

// The items of a list or combo box, one a line, into textOut.
static Reply ReadItems(Window control, platform::ListKind kind, const Budget& budget,
                       int32_t* count) {
    textOut[0] = '\0';
    Reply reply = platform::GetListCount(control, kind, count, budget.Left());
    for (int32_t i = 0; reply == Reply::Done && i < *count; ++i) {
        reply = platform::GetListItem(control, kind, i, itemText, kTextSize, budget.Left());
        if (reply == Reply::Done) AppendLine(textOut, kTextSize, itemText, i == 0);
    }
    return reply;
}

void CmdControlChoose(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    Budget budget;
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, true, budget, &control);
    ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    platform::ListKind kind = platform::ListKind::ListBox;
    if (reply == Reply::Done && !ListKindOf(control, &kind)) reply = Reply::Gone;
    int32_t count = 0, chosen = -1;
    if (reply == Reply::Done) reply = platform::GetListCount(control, kind, &count, budget.Left());
    // The item whose text is the parameter; failing that, a number is the
    // item's position (1 the first).
    for (int32_t i = 0; reply == Reply::Done && chosen < 0 && i < count; ++i) {
        reply = platform::GetListItem(control, kind, i, itemText, kTextSize, budget.Left());
        if (reply == Reply::Done && strcmp(itemText, rest) == 0) chosen = i;
    }
    if (reply == Reply::Done && chosen < 0) {
        int32_t position = DecimalValue(rest);
        bool number = rest[0] >= '0' && rest[0] <= '9';
        if (number && position >= 1 && position <= count) chosen = position - 1;
    }
    if (reply == Reply::Done && chosen < 0) reply = Reply::Gone;
    if (reply == Reply::Done)
        reply = platform::SelectListItem(control, kind, chosen, budget.Left());
    SetLevel(reply);
    if (reply == Reply::Done) in.AddToInterval(in.WinDelay);
}

void CmdControlGetList(Interpreter& in, char* line, char*, int32_t& pos, int32_t) {
    Budget budget;
    ArgSplitter(',', line, names[0], pos);
    Window control = nullptr;
    Reply reply = TakeAndFindControl(in, line, pos, false, budget, &control);
    platform::ListKind kind = platform::ListKind::ListBox;
    if (reply == Reply::Done && !ListKindOf(control, &kind)) reply = Reply::Gone;
    int32_t count = 0;
    textOut[0] = '\0';
    if (reply == Reply::Done) reply = ReadItems(control, kind, budget, &count);
    SetVariable(names[0], reply == Reply::Done ? textOut : "");
    SetLevel(reply);
}

// ControlWait, title, text, control [, seconds]: pending until the control
// is there, shown and enabled; ERRORLEVEL 1 when the time-out passes first,
// 2 when its window stopped answering.
void CmdControlWait(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    in.WaitTimedOut = false;
    ArgSplitter(',', line, in.TitlePattern, pos);
    ArgSplitter(',', line, in.TextPattern, pos);
    bool ended = ArgSplitter(',', line, waitControl, pos);
    rest[0] = '\0';
    if (!ended) ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    int32_t timeout = SaturatingMultiply(DecimalValue(rest), 1000);
    if (timeout > 0) programRecord.WaitTimer = timeout;
    in.ExecState = id;
    in.AddToInterval(1);
}

void ControlWaitTick(Interpreter& in) {
    if (in.WaitTimedOut) {
        ErrorLevel(1);
        in.ExecState = Exec::Running;
        return;
    }
    Reply reply = Reply::Gone;
    if (FindTargetWindow(in)) {
        ControlSearch search =
            FindControl(in.FoundWindow, ParseControlName(waitControl), kAnswerLimitMs);
        reply = search.reply;
        if (reply == Reply::Done && (!platform::IsWindowShown(search.control) ||
                                     !platform::IsWindowEnabled(search.control))) {
            reply = Reply::Gone;
        }
    }
    if (reply == Reply::Gone) return;
    ErrorLevel(int32_t(reply));
    in.ExecState = Exec::Running;
    in.AddToInterval(in.WinDelay);
    programRecord.WaitTimer = kStopWaitTimer;  // the host stops it
}

// WinGetText, var, title, text: the texts of the window's controls in the
// finder's order, one a line (hidden ones with DetectHiddenText on).
namespace {
struct TextWalk {
    bool detectHidden;
    Budget budget;
    Reply reply;
    bool first;
};
bool CollectText(Window control, void* context) {
    TextWalk* walk = static_cast<TextWalk*>(context);
    if (!walk->detectHidden && !platform::IsWindowShown(control)) return true;
    int length = 0;
    Reply reply =
        platform::ReadControlText(control, itemText, kTextSize, &length, walk->budget.Left());
    if (reply == Reply::TimedOut) {
        walk->reply = reply;
        return false;
    }
    if (reply != Reply::Done) return true;  // gone meanwhile
    AppendLine(textOut, kTextSize, itemText, walk->first);
    walk->first = false;
    return true;
}
}  // namespace

void CmdWinGetText(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    ArgSplitter(',', line, names[0], pos);
    TakeWindowArgs(in, line, rest, pos);
    textOut[0] = '\0';
    TextWalk walk = {in.DetectHiddenText, Budget(), Reply::Done, true};
    if (!FindTargetWindow(in)) {
        walk.reply = Reply::Gone;
    } else {
        platform::EnumerateChildWindows(in.FoundWindow, CollectText, &walk);
    }
    SetVariable(names[0], walk.reply == Reply::Gone ? "" : textOut);
    SetLevel(walk.reply);
}

// WinGetClass, WinGetProgram, WinGetId: var, title, text.
void CmdWinGetInfo(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    ArgSplitter(',', line, names[0], pos);
    TakeWindowArgs(in, line, rest, pos);
    textOut[0] = '\0';
    bool found = FindTargetWindow(in);
    if (found && id == Cmd::WinGetClass) {
        platform::GetWindowClassName(in.FoundWindow, textOut, 256);
    } else if (found && id == Cmd::WinGetProgram) {
        platform::GetWindowProgramName(in.FoundWindow, textOut, 1024);
    } else if (found) {
        uint64_t windowId = platform::WindowIdOf(in.FoundWindow);
        FormatUnsigned(uint32_t(windowId), textOut);
    }
    SetVariable(names[0], textOut);
    ErrorLevel(found ? 0 : 1);
}

// WinGetPos, x, y, width, height, title, text: in screen coordinates.
void CmdWinGetPos(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t) {
    for (char* name : names)
        ArgSplitter(',', line, name, kScratchSize, pos);
    TakeWindowArgs(in, line, rest, pos);
    platform::Rect r = {0, 0, 0, 0};
    bool found = FindTargetWindow(in) && platform::GetWindowRectangle(in.FoundWindow, &r);
    if (!found) r = {0, 0, 0, 0};
    SetRectangleVariables(r, nullptr);
    ErrorLevel(found ? 0 : 1);
}

void CmdSetTitleForms(Interpreter& in, char*, char* rest, int32_t&, int32_t) {
    in.TitleForms = IsOn(rest);
}
