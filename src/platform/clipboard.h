// The system clipboard as text: what the variable clipboard reads and
// writes. Every call opens the clipboard, uses it and closes it again; it is
// never held open between calls, since other programs share it.
#pragma once

#include "platform/types.h"

namespace platform {

// Whether the clipboard offers text. Does not open the clipboard.
bool ClipboardHasText();

enum class ClipboardRead {
    Text,        // `out` holds the clipboard's text
    NoText,      // the clipboard offers no text; `out` is empty
    Unreadable,  // text is offered but could not be had; `out` is empty
};

// Copies at most `limit` characters of the clipboard's text into `out`
// (limit + 1 bytes, always terminated). `owner` is the window that opens
// the clipboard (may be none). A clipboard without text is not opened.
ClipboardRead ReadClipboardText(Window owner, char* out, uint32_t limit);

// Replaces the clipboard's contents with `text`. False when no memory could
// be had (the clipboard is then left as it was), when the clipboard could
// not be opened (another program holds it) or when it refused the text.
bool WriteClipboardText(Window owner, const char* text);

}  // namespace platform
