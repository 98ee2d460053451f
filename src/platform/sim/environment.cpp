// The sim's environment: names match without regard to case, as on Windows.
#include <string.h>

#include "platform/environment.h"
#include "platform/sim/state.h"

namespace {

bool HasEqualsSign(const char* text) {
    for (; *text; ++text) {
        if (*text == '=') return true;
    }
    return false;
}

}  // namespace

namespace platform {

bool SetEnvVar(const char* name, const char* value) {
    // Windows refuses an empty name and one holding '=' after its first character.
    if (name[0] == '\0' || HasEqualsSign(name + 1)) return false;
    for (auto& entry : sim::S().environment) {
        if (sim::SameNoCase(entry.first, name)) {
            entry.second = value;
            return true;
        }
    }
    sim::S().environment.emplace_back(name, value);
    return true;
}

uint32_t GetEnvVar(const char* name, char* out, uint32_t outSize) {
    if (outSize == 0) return 0;
    out[0] = '\0';
    for (const auto& entry : sim::S().environment) {
        if (!sim::SameNoCase(entry.first, name)) continue;
        if (entry.second.size() >= outSize) return uint32_t(entry.second.size() + 1);
        memcpy(out, entry.second.c_str(), entry.second.size() + 1);
        return uint32_t(entry.second.size());
    }
    return 0;
}

}  // namespace platform
