// The sim's fault injection: counters per service, armed failures, denied
// paths, and windows that vanish or stop answering.
#include "platform/sim/faults.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sim/state.h"

namespace sim {
namespace {

// Keeps the planned failures in one shared record and tells the simulated services when a call
// must fail. Asking through Failing also counts the call, so a service has to ask once per call
// for the numbering to hold. Denied paths and silent windows stay listed until the reset, while a
// vanishing window leaves its list once it is reported.
struct Armed {
    int failAt = 0;  // the call number that fails; 0: none
    bool every = false;
};

struct Faults {
    int calls[int(Service::kCount)] = {};
    Armed armed[int(Service::kCount)];
    std::vector<std::string> deniedPrefixes;
    std::vector<platform::Window> vanishing;
    std::vector<platform::Window> silent;
};

Faults& F() {
    static Faults faults;
    return faults;
}

// Folds only ASCII letters and treats both slashes alike. The match is on plain text, not whole
// path parts: "C:\Data" also covers "c:/database".
bool StartsWithFolded(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void FailCall(Service service, int nth, bool every) {
    Faults& f = F();
    // Counts from the calls already made: after 5 calls, an nth of 2 arms call 7. Zero or less
    // disarms the service, and a new arming replaces the old one.
    f.armed[int(service)] = {nth <= 0 ? 0 : f.calls[int(service)] + nth, every};
}

int CallCount(Service service) { return F().calls[int(service)]; }

void DenyPath(const char* prefix) { F().deniedPrefixes.push_back(prefix); }

void VanishAfterEnumeration(platform::Window window) { F().vanishing.push_back(window); }

void StopAnswering(platform::Window window) { F().silent.push_back(window); }

bool IsAnswering(platform::Window window) {
    const std::vector<platform::Window>& silent = F().silent;
    return std::find(silent.begin(), silent.end(), window) == silent.end();
}

bool Failing(Service service) {
    Faults& f = F();
    // Counted before the comparison, so calls number from 1 and 0 is free to mean none.
    int call = ++f.calls[int(service)];
    const Armed& armed = f.armed[int(service)];
    if (armed.failAt == 0) return false;
    return armed.every ? call >= armed.failAt : call == armed.failAt;
}

bool Denied(const char* path) {
    if (path == nullptr) return false;
    std::string text(path);
    for (const std::string& prefix : F().deniedPrefixes)
        if (StartsWithFolded(text, prefix)) return true;
    return false;
}

void NoteEnumerated(platform::Window window) {
    std::vector<platform::Window>& vanishing = F().vanishing;
    auto found = std::find(vanishing.begin(), vanishing.end(), window);
    if (found == vanishing.end()) return;
    vanishing.erase(found);
    RemoveWindow(window);
}

void ResetFaults() { F() = Faults(); }

}  // namespace sim
