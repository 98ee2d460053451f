// The registry commands' root key names.
#pragma once

// The predefined root keys a script can name.
enum class RegistryRoot { LocalMachine, ClassesRoot, CurrentConfig, CurrentUser, Users };

// Whether a name is one of the predefined root keys, without regard to case:
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG,
// HKEY_CURRENT_USER, HKEY_USERS.
bool IsRootKeyName(const char* name);

// The predefined root key a name stands for; any other name stands for
// HKEY_LOCAL_MACHINE.
RegistryRoot RootKeyFromName(const char* name);
