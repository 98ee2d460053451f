// parvelc: the script compiler's entry point. Finds its own file (the
// default runtime lies beside it) and runs the command.
#include <stdio.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#include "tools/parvel_lsp/language_server.h"
#include "tools/parvelc/compiler_cli.h"

static std::string OwnPath(const char* argv0) {
#ifdef _WIN32
    char path[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length > 0 && length < sizeof path) return std::string(path, length);
#else
    char path[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length > 0) return std::string(path, size_t(length));
#endif
    return argv0 ? argv0 : "";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The language server talks on standard input and output as it goes.
    if (args.size() == 1 && args[0] == "--lsp") return parvel_lsp::ServeStandardStreams();
    std::string out;
    std::string err;
    int code = parvelc::RunParvelc(args, OwnPath(argv[0]), out, err);
    // Warnings first, so that they stand above the summary of the result.
    fputs(err.c_str(), stderr);
    fflush(stderr);
    fputs(out.c_str(), stdout);
    return code;
}
