// Contract driver for the sim: replies go to the sim's queue.
#include "contract/driver.h"

#include <ctype.h>

#include "platform/sim/sim.h"

namespace contract {

void Setup() { sim::Reset(); }
void AnswerNextBox(const char*, int reply) { sim::QueueBoxReply(reply); }
void FinishAnswers() {}
void ClearClipboard() { sim::ClearClipboard(); }
void HoldClipboard(bool held) { sim::HoldClipboard(held); }

std::string EnvironmentDumpCommand() {
    sim::AddProgram("dumpenv", 0, 10);
    return "dumpenv";
}

std::map<std::string, std::string> ReadEnvironmentDump() {
    std::map<std::string, std::string> dump;
    if (sim::Started().empty()) return dump;
    for (const auto& entry : sim::Started().back().environment) {
        std::string name = entry.first;
        for (char& c : name)
            c = char(toupper(static_cast<unsigned char>(c)));
        dump[name] = entry.second;
    }
    return dump;
}

}  // namespace contract
