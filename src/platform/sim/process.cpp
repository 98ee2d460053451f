// Started programs on the sim: programs a test has made known, started by
// the first word of the command line, ending after a virtual time with
// their exit code. The start and the environment they inherit are logged.
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "platform/process.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace {

// The program name of a command line: its first word (quotes group), the
// directory and a trailing ".exe" left out, in lower case.
std::string ProgramName(const char* commandLine) {
    std::string word;
    const char* p = commandLine;
    while (*p == ' ')
        ++p;
    bool quoted = *p == '"';
    if (quoted) ++p;
    for (; *p && (quoted ? *p != '"' : *p != ' '); ++p)
        word += *p;
    size_t slash = word.find_last_of("\\/");
    if (slash != std::string::npos) word = word.substr(slash + 1);
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    if (word.size() > 4 && word.compare(word.size() - 4, 4, ".exe") == 0)
        word.resize(word.size() - 4);
    return word;
}

// Whether the command line holds `word` after its first word (a quoted
// first word included), without regard to case.
bool HasWord(const char* commandLine, const std::string& word) {
    const char* at = commandLine;
    while (*at == ' ')
        ++at;
    bool quoted = *at == '"';
    if (quoted) ++at;
    while (*at != '\0' && (quoted ? *at != '"' : *at != ' '))
        ++at;
    if (quoted && *at == '"') ++at;
    while (*at != '\0') {
        while (*at == ' ')
            ++at;
        const char* start = at;
        while (*at != '\0' && *at != ' ')
            ++at;
        if (size_t(at - start) == word.size() && strncasecmp(start, word.c_str(), word.size()) == 0)
            return true;
    }
    return false;
}

}  // namespace

namespace platform {

Process StartProgram(char* commandLine, const char* workingDir, int showCode) {
    sim::State& s = sim::S();
    if (sim::Failing(sim::Service::ProcessStart)) return nullptr;
    std::string name = ProgramName(commandLine);
    const sim::Program* program = nullptr;
    for (const sim::Program& p : s.programs) {
        if (p.name == name) program = &p;
    }
    if (program == nullptr) return nullptr;
    if (workingDir != nullptr) {
        struct stat info;
        if (stat(sim::MapPath(workingDir).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            return nullptr;
        }
    }
    sim::StartRecord record;
    record.commandLine = commandLine;
    record.workingDir = workingDir != nullptr ? workingDir : "";
    record.showCode = showCode;
    record.time = s.now;
    record.environment = s.environment;
    sim::AppendToLog(s.started, std::move(record));
    // The handle is the child's index + 1; the place of one that has ended
    // and whose handle is closed is taken again, as the system reuses
    // handle values.
    while (!s.closedChildren.empty() && s.closedChildren.top().first <= s.now) {
        s.freeChildPlaces.push(s.closedChildren.top().second);
        s.closedChildren.pop();
    }
    size_t index = s.children.size();
    if (!s.freeChildPlaces.empty()) {
        index = s.freeChildPlaces.top();
        s.freeChildPlaces.pop();
    }
    int32_t exitCode = program->exitCode;
    for (const auto& rule : program->exitCodeByWord) {
        if (HasWord(commandLine, rule.first)) {
            exitCode = rule.second;
            break;
        }
    }
    sim::Child child = {s.now + program->runMs, exitCode, false, nullptr};
    if (index < s.children.size()) {
        s.children[index] = child;
    } else {
        s.children.push_back(child);
    }
    sim::Trace("run", "\"" + std::string(commandLine) + "\" started");
    if (!program->windowTitle.empty()) {
        sim::Window w =
            sim::AddWindow("SimProgram", program->windowTitle.c_str(), showCode != kShowHide);
        if (showCode == kShowMaximized) sim::Info(w).maximized = true;
        if (showCode == kShowMinimize) sim::Info(w).minimized = true;
        s.children[index].window = w;
    }
    return reinterpret_cast<Process>(index + 1);
}

bool ProcessEnded(Process process, int32_t* exitCode) {
    sim::State& s = sim::S();
    size_t index = reinterpret_cast<size_t>(process);
    if (index == 0 || index > s.children.size()) {
        *exitCode = -1;
        return true;
    }
    const sim::Child& child = s.children[index - 1];
    if (s.now < child.endsAt) return false;
    *exitCode = child.exitCode;
    return true;
}

void CloseProcess(Process process) {
    size_t index = reinterpret_cast<size_t>(process);
    sim::State& s = sim::S();
    if (index == 0 || index > s.children.size() || s.children[index - 1].closed) return;
    s.children[index - 1].closed = true;
    s.closedChildren.push({s.children[index - 1].endsAt, index - 1});
}

bool EnableShutdownPrivilege() { return !sim::S().shutdownDenied; }

void RequestShutdown(uint32_t flags) {
    sim::AppendToLog(sim::S().shutdownRequests, flags);
    sim::Trace("shutdown", "flags " + std::to_string(flags));
}

}  // namespace platform

namespace sim {

void AddProgram(const char* name, int32_t exitCode, uint64_t runMs, const char* windowTitle) {
    S().programs.push_back({name, exitCode, runMs, windowTitle != nullptr ? windowTitle : "", {}});
}
void SetProgramExitCodeFor(const char* name, const char* word, int32_t exitCode) {
    for (Program& p : S().programs) {
        if (p.name == name) p.exitCodeByWord.push_back({word, exitCode});
    }
}
const std::vector<StartRecord>& Started() { return S().started; }
bool AllChildrenClosed() {
    for (const Child& c : S().children) {
        if (!c.closed) return false;
    }
    return true;
}
void DenyShutdownPrivilege(bool denied) { S().shutdownDenied = denied; }
const std::vector<uint32_t>& ShutdownRequests() { return S().shutdownRequests; }

}  // namespace sim
