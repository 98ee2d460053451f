// What a contract test needs to do from outside the program: answer its
// message boxes. The sim takes the reply from a queue; on Windows a helper
// thread finds the box on screen and presses the button.
#pragma once

namespace contract {

// Puts the platform into a known state before each test.
void Setup();
// Answers the next message box that has the caption `caption` with `reply`.
void AnswerNextBox(const char* caption, int reply);
// Waits until every answer arranged above has been given.
void FinishAnswers();

// Empties the clipboard, as another program could.
void ClearClipboard();
// Makes another thread hold the clipboard open (true) or close it (false).
void HoldClipboard(bool held);

// Holds the file open for writing (true) as another program does that
// writes it and lets others read and write it too (a second script's log,
// an editor), creating it when missing; or closes it again (false).
void HoldFileForWriting(const char* path, bool held);

}  // namespace contract
