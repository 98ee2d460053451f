// Started programs on the sim: programs a test has made known, started by
// the first word of the command line, ending after a virtual time with
// their exit code. The start and the environment they inherit are logged.
#include <stdint.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/process.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace {

// The first word of a command line (quotes group) without its directory,
// as written.
std::string FirstFileName(const char* commandLine) {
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
    return word;
}

std::string LowerCase(std::string word) {
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return word;
}

bool EndsInExe(const std::string& folded) {
    return folded.size() > 4 && folded.compare(folded.size() - 4, 4, ".exe") == 0;
}

// The program name of a command line: its first word, the directory and a
// trailing ".exe" left out, in lower case.
std::string ProgramName(const char* commandLine) {
    std::string word = LowerCase(FirstFileName(commandLine));
    if (EndsInExe(word)) word.resize(word.size() - 4);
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

// The first word of a command line without its directory, as written,
// with ".exe" added when it has no extension of that kind.
std::string ProcessName(const char* commandLine) {
    std::string word = FirstFileName(commandLine);
    if (!EndsInExe(LowerCase(word))) word += ".exe";
    return word;
}

// Whether the process still runs; one whose window has gone ended with it.
bool StillRunning(sim::SimProcess& process) {
    sim::State& s = sim::S();
    if (process.window != nullptr && !sim::Valid(process.window)) {
        if (process.endsAt > s.now) process.endsAt = s.now;
        process.window = nullptr;
    }
    return s.now < process.endsAt;
}

sim::SimProcess* FindSimProcess(uint32_t id) {
    for (sim::SimProcess& process : sim::S().processes) {
        if (process.id == id) return &process;
    }
    return nullptr;
}

std::string OwnProcessName() {
    const std::string& path = sim::S().programPath;
    size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? std::string("parvel.exe") : name;
}

// Ends the process now, and the started child that it is, with `exitCode`.
void EndNow(sim::SimProcess& process, int32_t exitCode) {
    sim::State& s = sim::S();
    if (process.endsAt > s.now) process.endsAt = s.now;
    for (sim::Child& child : s.children) {
        if (child.processId != process.id || child.endsAt <= s.now) continue;
        child.endsAt = s.now;
        child.exitCode = exitCode;
    }
    if (process.window != nullptr && sim::Valid(process.window)) sim::RemoveWindow(process.window);
    process.window = nullptr;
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
    uint32_t processId = s.nextProcessId;
    s.nextProcessId += 4;
    sim::Child child = {s.now + program->runMs, exitCode, false, nullptr, processId};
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
    sim::AppendToLog(s.processes,
                     sim::SimProcess{processId, ProcessName(commandLine), s.now + program->runMs,
                                     s.children[index].window});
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

void EnumerateProcesses(ProcessVisitor visit, void* context) {
    if (!visit(sim::kOwnProcessId, OwnProcessName().c_str(), context)) return;
    // A copy: the visitor may start or end processes.
    std::vector<sim::SimProcess> processes = sim::S().processes;
    for (sim::SimProcess& process : processes) {
        sim::SimProcess* current = FindSimProcess(process.id);
        if (current == nullptr || !StillRunning(*current)) continue;
        if (!visit(process.id, process.name.c_str(), context)) return;
    }
}

uint32_t OwnProcessId() { return sim::kOwnProcessId; }

bool EndProcess(uint32_t id, uint32_t ms, bool (*keepWaiting)()) {
    sim::SimProcess* process = FindSimProcess(id);
    if (id == sim::kOwnProcessId || process == nullptr || !StillRunning(*process)) return false;
    Window window = process->window;
    if (window != nullptr) {
        // Asked to close, a window that answers goes at once, and its
        // program with it; one that holds out or does not answer holds the
        // caller for the whole bound.
        if (sim::CloseOnRequest(window)) {
            sim::Trace("run", "\"" + process->name + "\" ended");
            EndNow(*process, 0);
            return true;
        }
        uint64_t end = sim::S().now + ms;
        while (sim::S().now < end) {
            if (keepWaiting != nullptr && !keepWaiting()) return false;
            sim::S().now += std::min<uint64_t>(50, end - sim::S().now);
        }
        process = FindSimProcess(id);
        if (process == nullptr || !StillRunning(*process)) return true;
    }
    sim::Trace("run", "\"" + process->name + "\" ended by force");
    if (process->window != nullptr && sim::Valid(process->window)) {
        sim::AppendToLog(sim::S().forceClosed, sim::Info(process->window).title);
    }
    EndNow(*process, 1);
    return true;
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
uint32_t AddProcess(const char* name, Window window) {
    State& s = S();
    uint32_t id = s.nextProcessId;
    s.nextProcessId += 4;
    AppendToLog(s.processes, SimProcess{id, name == nullptr ? "" : name, UINT64_MAX, window});
    return id;
}
void EndSimProcess(uint32_t id) {
    if (SimProcess* process = FindSimProcess(id)) EndNow(*process, 0);
}
bool ProcessRunning(uint32_t id) {
    SimProcess* process = FindSimProcess(id);
    return process != nullptr && StillRunning(*process);
}
void DenyShutdownPrivilege(bool denied) { S().shutdownDenied = denied; }
const std::vector<uint32_t>& ShutdownRequests() { return S().shutdownRequests; }

}  // namespace sim
