// The Send key language. Not built yet: Send passes its parameter check
// and types nothing.
#include "input/key_sender.h"

void KeySender::SendKeys(const char*) {}
