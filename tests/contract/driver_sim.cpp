// Contract driver for the sim: replies go to the sim's queue.
#include "contract/driver.h"

#include "platform/sim/sim.h"

namespace contract {

void Setup() { sim::Reset(); }
void AnswerNextBox(const char*, int reply) { sim::QueueBoxReply(reply); }
void FinishAnswers() {}
void ClearClipboard() { sim::ClearClipboard(); }
void HoldClipboard(bool held) { sim::HoldClipboard(held); }
// The sim's files have no sharing modes: a holder never stands in the way.
void HoldFileForWriting(const char*, bool) {}

}  // namespace contract
