// FileInstall source paths, on Windows and on Linux.
#include "tools/parvelc/source_path.h"

namespace parvelc {

std::string SourcePathFor(const std::string& scriptDirectory, const std::string& name) {
#ifdef _WIN32
    auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    const char separator = '\\';
    std::string path = name;
    // A drive prefix alone makes a name absolute here, so "C:a.txt" is never joined to the
    // script's directory.
    bool absolute = !path.empty() && (isSeparator(path[0]) || (path.size() > 1 && path[1] == ':'));
#else
    auto isSeparator = [](char c) { return c == '/'; };
    const char separator = '/';
    std::string path = name;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    bool absolute = !path.empty() && path[0] == '/';
#endif
    // With directory "scripts", the name "data\a.txt" becomes "scripts/data/a.txt" on Linux; an
    // empty directory leaves the name relative to the current one.
    if (absolute || scriptDirectory.empty()) return path;
    if (isSeparator(scriptDirectory.back())) return scriptDirectory + path;
    return scriptDirectory + separator + path;
}

}  // namespace parvelc
