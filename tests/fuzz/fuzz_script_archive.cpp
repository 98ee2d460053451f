// Fuzz target: the archive reader on whole program files. Each input is
// written to a temporary file and opened; the script entry and a few other
// names are extracted into memory and into a file. Whatever the bytes, the
// reader must return a code without crashing, and an entry it extracts must
// come out the same both ways.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "format/archive_format.h"
#include "package/script_archive.h"

namespace {

std::string tempDir;

void RemoveTempDir() {
    unlink((tempDir + "/program.exe").c_str());
    unlink((tempDir + "/installed.bin").c_str());
    rmdir(tempDir.c_str());
}

// A directory of this process's own, removed when the run ends.
const std::string& TempDir() {
    if (tempDir.empty()) {
        char pattern[] = "/tmp/parvel-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        tempDir = pattern;
        atexit(RemoveTempDir);
    }
    return tempDir;
}

std::string ReadBack(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) abort();
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

void Check(ScriptArchive& archive, const char* name, const std::string& destination) {
    uint8_t* block = nullptr;
    uint32_t size = 0;
    int inMemory = archive.ExtractToMemory(name, &block, &size);
    if (inMemory == kArchiveOk) {
        if (block == nullptr || block[size] != 0) abort();
    } else if (block != nullptr || size != 0) {
        abort();
    }
    int inFile = archive.ExtractToFile(name, destination.c_str());
    if (inFile != inMemory) abort();
    if (inMemory == kArchiveOk) {
        std::string written = ReadBack(destination);
        if (written.size() != size || memcmp(written.data(), block, size) != 0) abort();
    }
    free(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string program = TempDir() + "/program.exe";
    const std::string destination = TempDir() + "/installed.bin";
    FILE* f = fopen(program.c_str(), "wb");
    if (f == nullptr) abort();
    if (size != 0 && fwrite(data, 1, size, f) != size) abort();
    fclose(f);
    unlink(destination.c_str());

    ScriptArchive archive;
    int opened = archive.Open(program.c_str());
    if (opened == kArchiveOk) {
        char aux[archive::kMaxAuxLength + 1];
        archive.FindEntry("setup.ini", aux);
        if (strlen(aux) > archive::kMaxAuxLength) abort();
        Check(archive, archive::kScriptEntryName, destination);
        Check(archive, "setup.ini", destination);
        Check(archive, "a", destination);
        Check(archive, archive::kScriptEntryName, destination);
    } else {
        uint8_t* block = nullptr;
        uint32_t blockSize = 0;
        if (archive.ExtractToMemory(archive::kScriptEntryName, &block, &blockSize) == kArchiveOk) {
            abort();
        }
    }
    archive.Close();
    return 0;
}
