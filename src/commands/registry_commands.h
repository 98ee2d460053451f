// The registry commands' root key names.
#pragma once

#include <stdint.h>

// The predefined root key a name stands for, without regard to case
// (HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG,
// HKEY_CURRENT_USER, HKEY_USERS); 0 for any other name.
uint32_t RootKeyFromName(const char* name);
