// The process environment: the script's variable space. Names match
// without regard to case on every target; started programs inherit it.
#pragma once

#include "platform/types.h"

namespace platform {

// Sets `name` to `value` (an empty value makes an empty variable, it does
// not remove it). Returns false when the environment refuses the name.
bool SetEnvVar(const char* name, const char* value);

// Copies the value of `name` into `out` (outSize bytes, always terminated).
// Returns the value's length when it fitted; when it did not, `out` is empty
// and the result is the size needed including the terminator. 0 with an
// empty `out` when the variable is not set.
uint32_t GetEnvVar(const char* name, char* out, uint32_t outSize);

}  // namespace platform
