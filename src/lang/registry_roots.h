// The registry commands' root key names.
#pragma once

#include <stdint.h>

// The predefined root keys a script can name, as the registry numbers them
// (the numbers the platform's registry calls take).
enum class RegistryRoot : uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
    CurrentConfig = 0x80000005u,
};

// Whether a name is one of the predefined root keys, without regard to case:
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG,
// HKEY_CURRENT_USER, HKEY_USERS.
bool IsRootKeyName(const char* name);

// The predefined root key a name stands for; any other name stands for
// HKEY_LOCAL_MACHINE.
RegistryRoot RootKeyFromName(const char* name);
