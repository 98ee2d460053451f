// The parameter check of Dispatch, shared with its tests.
#pragma once

#include <stdint.h>

// Whether at least `minimum` parameters follow position `start` of `line`:
// for 1, a non-empty rest of the line; for n of 2 or more, n - 1 further
// unescaped commas. Works on its own copy of the position.
bool CheckParamCount(const char* line, int32_t start, int32_t minimum);
