// The file search on Windows: FindFirstFileA, closed again at once.
#include <windows.h>

#include "platform/file_search.h"

namespace platform {

bool AnyFileMatches(const char* pattern) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

}  // namespace platform
