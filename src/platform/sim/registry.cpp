// The sim's registry: keys and values held in memory, names compared
// without regard to case, as on Windows.
#include <stdio.h>
#include <string.h>

#include "platform/registry.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace {

using sim::RegistryKeyRecord;
using sim::RegistryValue;
using sim::S;

// Only opening and creating through the platform calls check this; MakeKey and the sim functions
// at the end take any root number.
bool IsPredefinedRoot(uint32_t root) {
    return root == platform::kRootClassesRoot || root == platform::kRootCurrentUser ||
           root == platform::kRootLocalMachine || root == platform::kRootUsers ||
           root == platform::kRootCurrentConfig;
}

// Changes only the letters A to Z; every other byte stays as it is. Key paths and value names are
// both stored in this form, so later lookups can compare exactly. A null name folds like an empty
// one.
std::string Folded(const char* text) {
    std::string result(text == nullptr ? "" : text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return result;
}

// Eight digits at fixed width, so two different roots never give the same first part of a path.
std::string RootPath(uint32_t root) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", root);
    return hex;
}

// Whether the system refuses `subkey` for its length: a key name holds at
// most 255 characters, and the ANSI registry calls take a subkey path of at
// most 260 (they convert it in a fixed buffer of the thread), whatever its
// single names. (Wine still takes a name of 256.)
bool TooLong(const char* subkey) {
    if (strlen(subkey) > 260) return true;
    size_t name = 0;
    for (const char* p = subkey; *p != '\0'; ++p) {
        // The count restarts after each backslash, so the limit is per name: 255 characters pass
        // and the 256th fails.
        name = *p == '\\' ? 0 : name + 1;
        if (name > 255) return true;
    }
    return false;
}

// The folded paths of the key and of every key above it, root first.
// Empty names (a doubled or trailing backslash) are skipped.
std::vector<std::string> PathChain(uint32_t root, const char* subkey) {
    // The chain always holds at least the root. For example, "Soft\\App\" gives the root,
    // root\soft and root\soft\app: the two empty names add nothing.
    std::vector<std::string> chain{RootPath(root)};
    std::string folded = Folded(subkey);
    std::string path = chain.back();
    size_t start = 0;
    // Start moves one past each separator, so it passes the size after the last name and the loop
    // ends. An empty subkey takes one turn and adds nothing.
    while (start <= folded.size()) {
        size_t end = folded.find('\\', start);
        if (end == std::string::npos) end = folded.size();
        if (end > start) {
            path += "\\" + folded.substr(start, end - start);
            chain.push_back(path);
        }
        start = end + 1;
    }
    return chain;
}

// By the index, so that a loop that makes new keys stays linear.
RegistryKeyRecord* FindKey(const std::string& path) {
    auto at = S().registryKeyIndex.find(path);
    return at != S().registryKeyIndex.end() ? &S().registryKeys[at->second] : nullptr;
}

bool Denied(const std::string& path) {
    for (const std::string& denied : S().deniedRegistryKeys) {
        // The added backslash makes the match end at a whole name: denying a\b also denies a\b\c
        // but not a\bc.
        if (path == denied || path.compare(0, denied.size() + 1, denied + "\\") == 0) return true;
    }
    return false;
}

RegistryKeyRecord* MakeKey(uint32_t root, const char* subkey) {
    RegistryKeyRecord* key = nullptr;
    for (const std::string& path : PathChain(root, subkey)) {
        key = FindKey(path);
        if (key == nullptr) {
            S().registryKeyIndex[path] = S().registryKeys.size();
            S().registryKeys.push_back(RegistryKeyRecord{path, {}});
            key = &S().registryKeys.back();
        }
    }
    return key;
}

RegistryValue* FindValue(RegistryKeyRecord* key, const char* name) {
    std::string folded = Folded(name);
    for (auto& value : key->values) {
        if (value.first == folded) return &value.second;
    }
    return nullptr;
}

// A handle is the index + 1 of its key in the open list; a closed one's
// place is taken again, as the system reuses handle values.
platform::RegistryKey Handle(const std::string& path, uint32_t access) {
    auto& open = S().openRegistryKeys;
    size_t index = 0;
    // An empty path marks a free place. No real path is empty, because each begins with its root.
    while (index < open.size() && !open[index].first.empty())
        ++index;
    if (index < open.size()) {
        open[index] = {path, access};
    } else {
        open.push_back({path, access});
    }
    // Adding 1 keeps the first place from becoming a null handle, which callers get on failure.
    return reinterpret_cast<platform::RegistryKey>(index + 1);
}

// The rights of a handle that the value functions need, as Windows counts them.
constexpr uint32_t kQueryValue = 0x0001;
constexpr uint32_t kSetValue = 0x0002;

// The key a handle stands for; null when the handle is not open, lacks the
// right `needed` or its key is gone.
RegistryKeyRecord* KeyOf(platform::RegistryKey handle, uint32_t needed) {
    size_t index = reinterpret_cast<size_t>(handle);
    if (index == 0 || index > S().openRegistryKeys.size()) return nullptr;
    const auto& open = S().openRegistryKeys[index - 1];
    // Each bit of the needed right must be in the access the handle was opened with.
    if (open.first.empty() || (open.second & needed) != needed) return nullptr;
    return FindKey(open.first);
}

}  // namespace

namespace platform {

bool OpenRegistryKey(uint32_t root, const char* subkey, uint32_t access, RegistryKey* out) {
    *out = nullptr;
    if (sim::Failing(sim::Service::Registry)) return false;
    if (!IsPredefinedRoot(root) || TooLong(subkey)) return false;
    std::string path = PathChain(root, subkey).back();
    if (Denied(path)) return false;
    // A missing key is refused, but a predefined root always opens. The next line stores its
    // record if there is none yet, as KeyOf would otherwise find nothing behind the handle.
    if (FindKey(path) == nullptr && path != RootPath(root)) return false;
    if (FindKey(path) == nullptr) MakeKey(root, "");
    *out = Handle(path, access);
    return true;
}

bool CreateRegistryKey(uint32_t root, const char* subkey, RegistryKey* out) {
    *out = nullptr;
    if (sim::Failing(sim::Service::Registry)) return false;
    if (!IsPredefinedRoot(root) || TooLong(subkey)) return false;
    std::vector<std::string> chain = PathChain(root, subkey);
    // Checked before MakeKey, so a refused call leaves no new parent keys behind. Testing the last
    // path is enough, as Denied also covers everything below a denied key.
    if (Denied(chain.back())) return false;
    MakeKey(root, subkey);
    *out = Handle(chain.back(), platform::kKeyWrite);
    return true;
}

bool QueryRegistryValue(RegistryKey handle, const char* name, void* data, uint32_t* size) {
    if (sim::Failing(sim::Service::Registry)) return false;
    RegistryKeyRecord* key = KeyOf(handle, kQueryValue);
    RegistryValue* value = key != nullptr ? FindValue(key, name) : nullptr;
    // On entry the size is the room in the buffer, on success the bytes copied. A value that
    // doesn't fit is not copied in part: 4 bytes of data with a size of 3 give false and a size of
    // 0.
    if (value == nullptr || value->data.size() > *size) {
        *size = 0;
        return false;
    }
    value->data.copy(static_cast<char*>(data), value->data.size());
    *size = uint32_t(value->data.size());
    return true;
}

bool SetRegistryValue(RegistryKey handle, const char* name, uint32_t type, const void* data,
                      uint32_t size) {
    if (sim::Failing(sim::Service::Registry)) return false;
    RegistryKeyRecord* key = KeyOf(handle, kSetValue);
    if (key == nullptr) return false;
    // Built from the given size, so zero bytes inside the data are kept.
    std::string bytes(static_cast<const char*>(data), size);
    RegistryValue* value = FindValue(key, name);
    if (value != nullptr) {
        *value = RegistryValue{type, bytes};
    } else {
        key->values.push_back({Folded(name), RegistryValue{type, bytes}});
    }
    return true;
}

bool DeleteRegistryValue(RegistryKey handle, const char* name) {
    if (sim::Failing(sim::Service::Registry)) return false;
    RegistryKeyRecord* key = KeyOf(handle, kSetValue);
    if (key == nullptr) return false;
    std::string folded = Folded(name);
    for (size_t i = 0; i < key->values.size(); ++i) {
        if (key->values[i].first == folded) {
            key->values.erase(key->values.begin() + long(i));
            return true;
        }
    }
    return false;
}

void CloseRegistryKey(RegistryKey handle) {
    size_t index = reinterpret_cast<size_t>(handle);
    if (index == 0 || index > S().openRegistryKeys.size()) return;
    // Frees the place for Handle to reuse; the key and its values stay. The list never shrinks, so
    // the other handles keep their numbers.
    S().openRegistryKeys[index - 1].first.clear();
}

}  // namespace platform

namespace sim {

// Sets up keys directly: denied keys, forced failures and the length limits don't apply here.
void AddRegistryKey(uint32_t root, const char* subkey) { MakeKey(root, subkey); }

void PutRegistryValue(uint32_t root, const char* subkey, const char* name, uint32_t type,
                      const std::string& data) {
    RegistryKeyRecord* key = MakeKey(root, subkey);
    RegistryValue* value = FindValue(key, name);
    if (value != nullptr) {
        *value = RegistryValue{type, data};
    } else {
        key->values.push_back({Folded(name), RegistryValue{type, data}});
    }
}

void PutRegistryString(uint32_t root, const char* subkey, const char* name, const char* text) {
    // The closing zero is part of the stored data, so "ab" takes 3 bytes and a query needs room
    // for all of them.
    PutRegistryValue(root, subkey, name, platform::kRegString, std::string(text) + '\0');
}

void PutRegistryDword(uint32_t root, const char* subkey, const char* name, uint32_t number) {
    std::string bytes;
    // Lowest byte first, whatever the host's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes += char((number >> (8 * i)) & 0xFF);
    PutRegistryValue(root, subkey, name, platform::kRegDword, bytes);
}

// A root counts as existing only once its record has been made, though OpenRegistryKey accepts it
// before that.
bool RegistryKeyExists(uint32_t root, const char* subkey) {
    return FindKey(PathChain(root, subkey).back()) != nullptr;
}

bool FindRegistryValue(uint32_t root, const char* subkey, const char* name, RegistryValue* out) {
    RegistryKeyRecord* key = FindKey(PathChain(root, subkey).back());
    RegistryValue* value = key != nullptr ? FindValue(key, name) : nullptr;
    if (value == nullptr) return false;
    // A null out just asks whether the value exists.
    if (out != nullptr) *out = *value;
    return true;
}

// The key need not exist. Handles already open on it go on working, since only opening and
// creating look at this list.
void DenyRegistryKey(uint32_t root, const char* subkey) {
    S().deniedRegistryKeys.push_back(PathChain(root, subkey).back());
}

size_t OpenRegistryKeyCount() {
    size_t count = 0;
    for (const auto& open : S().openRegistryKeys) {
        // Closed places remain in the list with an empty path, so its size alone would count too
        // many.
        if (!open.first.empty()) ++count;
    }
    return count;
}

}  // namespace sim
