// The registry on Windows: advapi32's ANSI functions.
#include <windows.h>

#include "platform/registry.h"

namespace platform {

namespace {

// The system's handle of a root key. The predefined handles are
// sign-extended on 64-bit Windows, so they are taken from the system's own
// definitions rather than built from the number.
HKEY RootHandle(uint32_t root) {
    switch (root) {
        case kRootClassesRoot: return HKEY_CLASSES_ROOT;
        case kRootCurrentUser: return HKEY_CURRENT_USER;
        case kRootLocalMachine: return HKEY_LOCAL_MACHINE;
        case kRootUsers: return HKEY_USERS;
        case kRootCurrentConfig: return HKEY_CURRENT_CONFIG;
        // Null makes both callers fail before they reach the registry.
        default: return nullptr;
    }
}

}  // namespace

// On success the caller owns the key and must pass it to CloseRegistryKey; on failure the key is
// null.
bool OpenRegistryKey(uint32_t root, const char* subkey, uint32_t access, RegistryKey* out) {
    *out = nullptr;
    HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(rootKey, subkey, 0, access, &key) != ERROR_SUCCESS) return false;
    *out = reinterpret_cast<RegistryKey>(key);
    return true;
}

// Opens the key if it is already there, and otherwise creates it with any missing parents. The
// caller isn't told which happened, and must close the key as after OpenRegistryKey.
bool CreateRegistryKey(uint32_t root, const char* subkey, RegistryKey* out) {
    *out = nullptr;
    HKEY rootKey = RootHandle(root);
    if (rootKey == nullptr) return false;
    HKEY key = nullptr;
    char noClass[1] = "";
    DWORD disposition = 0;
    // KEY_WRITE allows setting and deleting values but not querying them; reading needs a key from
    // OpenRegistryKey with read access.
    if (RegCreateKeyExA(rootKey, subkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, &disposition) != ERROR_SUCCESS) {
        return false;
    }
    *out = reinterpret_cast<RegistryKey>(key);
    return true;
}

// On entry size is the room in data, in bytes; on return it is the length of the value, or 0 on
// failure. The bytes come as stored, so a string may lack its terminator.
bool QueryRegistryValue(RegistryKey key, const char* name, void* data, uint32_t* size) {
    DWORD length = *size;
    LONG result = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, nullptr,
                                   static_cast<BYTE*>(data), &length);
    // The length test matters when data is null: the system then reports success and just the
    // length, so a 10-byte value with a size of 4 fails here.
    if (result != ERROR_SUCCESS || length > *size) {
        *size = 0;
        return false;
    }
    *size = length;
    return true;
}

// For string types size must count the terminator too.
bool SetRegistryValue(RegistryKey key, const char* name, uint32_t type, const void* data,
                      uint32_t size) {
    return RegSetValueExA(reinterpret_cast<HKEY>(key), name, 0, type,
                          static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool DeleteRegistryValue(RegistryKey key, const char* name) {
    return RegDeleteValueA(reinterpret_cast<HKEY>(key), name) == ERROR_SUCCESS;
}

void CloseRegistryKey(RegistryKey key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

}  // namespace platform
