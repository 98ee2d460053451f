// The built-in variable names: computed when read, found before the
// script's own variables and the environment, so a value set under one of
// these names is never seen. Shared by the runtime, which computes them in
// this order, and the checker, which warns when a script assigns one.
#pragma once

constexpr int kBuiltinNameCount = 12;
inline constexpr const char* kBuiltinNames[kBuiltinNameCount] = {
    "CLIPBOARD", "A_SEC",  "A_MIN",  "A_HOUR",          "A_MDAY",      "A_MON",
    "A_YEAR",    "A_WDAY", "A_YDAY", "A_NUMBATCHLINES", "A_TICKCOUNT", "A_NOW",
};
