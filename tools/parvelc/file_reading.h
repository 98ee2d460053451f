// Reading the files parvelc is given: regular files only, each within a
// bound for its kind, checked before anything is read, so that a device,
// a pipe or a huge file is refused with a message instead of exhausting
// memory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace parvelc {

// The most bytes of each kind of input (docs/reference.md states them).
constexpr uint64_t kMaxScriptBytes = uint64_t(256) << 20;  // a script
constexpr uint64_t kMaxIconBytes = uint64_t(4) << 20;      // an --icon file
constexpr uint64_t kMaxRuntimeBytes = uint64_t(64) << 20;  // a --runtime (ours: under 200 KB)
constexpr uint64_t kMaxEntryBytes = uint64_t(1) << 30;     // an --add or FileInstall source
constexpr uint64_t kMaxProgramBytes = uint64_t(4) << 30;   // a program to --list

// Reads the whole file at `path` into `bytes`. False, with `reason` saying
// why, when it cannot be opened, is not a regular file (a directory, a
// device, a pipe), holds more than `limit` bytes (told before reading) or
// cannot be read to its end.
bool ReadBoundedFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                     std::string& reason);

// The same into a string.
bool ReadBoundedFile(const std::string& path, uint64_t limit, std::string& bytes,
                     std::string& reason);

// Whether ReadBoundedFile could read the file, without reading it.
bool CanReadBoundedFile(const std::string& path, uint64_t limit, std::string& reason);

// A size as people read it: "16 MiB", "1 GiB", else in bytes.
std::string SizeText(uint64_t bytes);

}  // namespace parvelc
