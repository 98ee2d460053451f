// The root key names of the registry commands.
#include "lang/registry_roots.h"

#include "lang/text.h"

bool IsRootKeyName(const char* name) {
    return EqualsNoCase(name, "HKEY_LOCAL_MACHINE") || EqualsNoCase(name, "HKEY_CLASSES_ROOT") ||
           EqualsNoCase(name, "HKEY_CURRENT_CONFIG") || EqualsNoCase(name, "HKEY_CURRENT_USER") ||
           EqualsNoCase(name, "HKEY_USERS");
}

// Any other name, the empty one and short forms such as HKCU included,
// stands for HKEY_LOCAL_MACHINE: scripts rely on it.
RegistryRoot RootKeyFromName(const char* name) {
    if (EqualsNoCase(name, "HKEY_CLASSES_ROOT")) return RegistryRoot::ClassesRoot;
    if (EqualsNoCase(name, "HKEY_CURRENT_CONFIG")) return RegistryRoot::CurrentConfig;
    if (EqualsNoCase(name, "HKEY_CURRENT_USER")) return RegistryRoot::CurrentUser;
    if (EqualsNoCase(name, "HKEY_USERS")) return RegistryRoot::Users;
    return RegistryRoot::LocalMachine;
}
