// Bounded reading of parvelc's inputs. The path's status is taken before
// the file is opened (opening a pipe would wait for a writer), and the read
// stops at the bound should the file grow meanwhile.
#include "tools/parvelc/file_reading.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <sys/stat.h>

namespace parvelc {
namespace {

std::string TooLarge(uint64_t size, uint64_t limit) {
    return "it holds " + std::to_string(size) + " bytes, more than the " + SizeText(limit) +
           " such a file may have";
}

// Whether `path` names a regular file of at most `limit` bytes; its size.
bool CheckFile(const std::string& path, uint64_t limit, uint64_t* size, std::string& reason) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        reason = strerror(errno);
        return false;
    }
    if ((info.st_mode & S_IFMT) != S_IFREG) {
        reason = (info.st_mode & S_IFMT) == S_IFDIR
                     ? "it is a directory"
                     : "it is not a regular file (a device or a pipe)";
        return false;
    }
    *size = uint64_t(info.st_size);
    if (*size > limit) {
        reason = TooLarge(*size, limit);
        return false;
    }
    return true;
}

template <typename Buffer>
bool ReadInto(const std::string& path, uint64_t limit, Buffer& bytes, std::string& reason) {
    bytes.clear();
    uint64_t size = 0;
    if (!CheckFile(path, limit, &size, reason)) return false;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        reason = strerror(errno);
        return false;
    }
    bytes.reserve(size_t(size));
    char chunk[65536];
    size_t got;
    bool failed = false;
    while (!failed && (got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > limit) {
            reason = TooLarge(bytes.size() + got, limit);  // it grew while read
            fclose(file);
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    failed = ferror(file) != 0;
    int readError = errno;
    fclose(file);
    if (failed) {
        reason = strerror(readError);
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace

bool ReadBoundedFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                     std::string& reason) {
    return ReadInto(path, limit, bytes, reason);
}

bool CanReadBoundedFile(const std::string& path, uint64_t limit, std::string& reason) {
    uint64_t size = 0;
    if (!CheckFile(path, limit, &size, reason)) return false;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        reason = strerror(errno);
        return false;
    }
    fclose(file);
    return true;
}

bool ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes,
                     std::string& reason) {
    return ReadInto(path, limit, bytes, reason);
}

std::string SizeText(uint64_t bytes) {
    if (bytes >= (uint64_t(1) << 30) && bytes % (uint64_t(1) << 30) == 0)
        return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (uint64_t(1) << 20) && bytes % (uint64_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace parvelc
