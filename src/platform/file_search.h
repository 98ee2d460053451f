// The platform's file search, as the existence tests use it.
#pragma once

namespace platform {

// Whether a search for `pattern` (a path whose last part may hold the
// wildcards * and ?) finds at least one file or directory. Names match
// without regard to case; a pattern that ends in a backslash finds nothing.
bool AnyFileMatches(const char* pattern);

}  // namespace platform
