// What a contract test needs to do from outside the program: answer its
// message boxes, dialogs and menus, and arrange files, programs and windows
// of other programs. The sim arranges them in its own state; on Windows a
// helper thread finds the box on screen and presses the button, as a user
// would, and other programs are this test program started again.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/controls.h"
#include "platform/types.h"

namespace contract {

// Puts the platform into a known state before each test.
void Setup();
// Answers the next message box that has the caption `caption` with `reply`.
void AnswerNextBox(const char* caption, int reply);
// Waits until every answer arranged here has been given.
void FinishAnswers();

// Empties the clipboard, as another program could.
void ClearClipboard();
// Makes another thread hold the clipboard open (true) or close it (false).
void HoldClipboard(bool held);

// Sets or clears the read-only attribute of a file (a path of the
// script's kind).
void SetReadOnly(const char* path, bool readOnly);

// Removes a registry key that has no subkeys.
void RemoveRegistryKey(uint32_t root, const char* subkey);

// Makes `path` the current directory, as another part of the program could.
void ChangeCurrentDir(const char* path);

// How the window of another program takes a close request: it closes,
// it ignores the request, or it answers no message at all (its thread is
// busy elsewhere).
enum class Manner { Polite, Stubborn, Hung };
// The command line of another program that runs for `ms` milliseconds and
// then ends with `exitCode`. With a title it shows a window of that title
// meanwhile, which behaves as `manner` says.
std::string OtherProgram(int32_t exitCode, uint32_t ms, const char* title = nullptr,
                         Manner manner = Manner::Polite);
// The same, run from a program file of its own named `fileName` (e.g.
// "ParvelChildA.exe"), so that it can be told apart by its name.
std::string OtherProgramNamed(const char* fileName, int32_t exitCode, uint32_t ms,
                              const char* title = nullptr, Manner manner = Manner::Polite);
// The top-level window of that title once it is there; null after 10 s.
platform::Window WaitForWindow(const char* title);

// The user types `text` into the edit item 1000 of the next dialog with the
// title `title` and presses its OK item 1002.
void AnswerNextInput(const char* title, const char* text);
// The user chooses `path` in the next open-file dialog with the title
// `title`, or cancels it when `path` is null.
void AnswerNextFileDialog(const char* title, const char* path);
// The user picks the item of the next tray menu whose command is `command`
// (then closes the menu, should the item be greyed).
void ChooseNextMenuItem(uint32_t command);

// Makes the system's list view class known to the program (it lives in
// the common controls library, which the runtime does not load).
void LoadListViewClass();
// Fills a list box, combo box or list view with items, as its own program
// would.
void AddListItems(platform::Window control, platform::ListKind kind, const char* const* items,
                  int count);

// Lets the system take in the input events sent so far.
void TakeInput();
// The program's window that has the keyboard focus.
platform::Window FocusedWindow();

// The texts of the items that were appended to the window's system menu,
// separators as "-", joined by "|".
std::string SystemMenuItems(platform::Window window);
// Whether anything but the background is painted in the window's client
// area.
bool ShowsInk(platform::Window window);
// Whether a tray icon `id` of `window` is shown.
bool TrayIconShown(platform::Window window, uint32_t id);

// Holds the file open for writing (true) as another program does that
// writes it and lets others read and write it too (a second script's log,
// an editor), creating it when missing; or closes it again (false).
void HoldFileForWriting(const char* path, bool held);

}  // namespace contract
