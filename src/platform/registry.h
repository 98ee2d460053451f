// The system registry: opening keys below a predefined root, reading,
// writing and deleting values. The constants carry the system's own values.
#pragma once

#include "platform/types.h"

namespace platform {

struct RegistryKeyTag;
using RegistryKey = RegistryKeyTag*;

// The predefined root keys.
constexpr uint32_t kRootClassesRoot = 0x80000000u;
constexpr uint32_t kRootCurrentUser = 0x80000001u;
constexpr uint32_t kRootLocalMachine = 0x80000002u;
constexpr uint32_t kRootUsers = 0x80000003u;
constexpr uint32_t kRootCurrentConfig = 0x80000005u;

// Access rights for OpenRegistryKey.
constexpr uint32_t kKeyRead = 0x20019u;
constexpr uint32_t kKeyWrite = 0x20006u;

// Value types.
constexpr uint32_t kRegString = 1;
constexpr uint32_t kRegExpandString = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiString = 7;

// Opens the existing key `subkey` (backslash-separated; empty: the root
// itself) below `root` with `access`. False when it cannot be opened.
bool OpenRegistryKey(uint32_t root, const char* subkey, uint32_t access, RegistryKey* out);
// Opens `subkey` for writing, creating it and every missing key above it.
bool CreateRegistryKey(uint32_t root, const char* subkey, RegistryKey* out);
// Copies the data of the value `name` (empty: the key's default value) into
// `data`, which offers `*size` bytes; `*size` becomes the number of bytes
// delivered. False when the value does not exist, cannot be read or is
// larger than the space offered (nothing is then delivered).
bool QueryRegistryValue(RegistryKey key, const char* name, void* data, uint32_t* size);
// Stores `size` bytes of `data` under the value `name` with `type`.
bool SetRegistryValue(RegistryKey key, const char* name, uint32_t type, const void* data,
                      uint32_t size);
// Deletes the value `name`; the key stays.
bool DeleteRegistryValue(RegistryKey key, const char* name);
// Closes a key from OpenRegistryKey or CreateRegistryKey.
void CloseRegistryKey(RegistryKey key);

}  // namespace platform
