// Faults on purpose: the sim's services can be told to fail, as a full disk,
// a denied path, a busy clipboard, a program that cannot start or a window
// that vanishes would make them fail on Windows, so that every failure path
// of the commands can be reached by a test.
#pragma once

#include <stdint.h>

#include "platform/types.h"

namespace sim {

// The services that can be made to fail.
enum class Service {
    FileOpen,      // opening or creating a file
    FileRead,      // reading from an open file (the read delivers nothing)
    FileWrite,     // writing to an open file (nothing of that write lands)
    FileCopy,      // copying a file
    FileDelete,    // deleting a file
    Directory,     // creating or removing a directory
    Registry,      // every registry call
    Ini,           // every INI call
    Clipboard,     // opening the clipboard (another program holds it)
    ProcessStart,  // starting a program
    WindowCreate,  // creating a window
    MessageBox,    // showing a message box
    Allocation,    // a block of memory
    FileMove,      // renaming a file on its volume
    FileTimes,     // setting a file's time stamp
    FileStamp,     // telling an open file's identity, size and write time
    kCount
};

// The `nth` call of `service` from now on fails (1: the very next one);
// with `every`, that call and every later one fail.
void FailCall(Service service, int nth, bool every = false);
// How many calls of `service` were made since the desktop was reset: a test
// runs a script once to count, then fails each of those calls in turn.
int CallCount(Service service);
// Paths that begin with `prefix` (compared without regard to case) cannot be
// opened, created, deleted, copied from or to, as access is denied.
void DenyPath(const char* prefix);
// The window is gone as soon as an enumeration has reported it: every call
// on it after that finds it no longer there.
void VanishAfterEnumeration(platform::Window window);
// The window stops answering messages: sent ones give 0, posted ones are lost.
void StopAnswering(platform::Window window);
bool IsAnswering(platform::Window window);

// For the sim's own services: counts the call and tells whether it fails.
bool Failing(Service service);
bool Denied(const char* path);
// Called after an enumeration reported `window`.
void NoteEnumerated(platform::Window window);
// Back to no faults (part of sim::Reset).
void ResetFaults();

}  // namespace sim
