// The path routines of the file commands: splitting and completing paths,
// the existence test of IfExist, and the deletions, directory creation and
// copies over the files a pattern matches.
#include "commands/file_paths.h"

#include <stdlib.h>
#include <string.h>

#include "commands/file_walk.h"
#include "lang/text.h"
#include "platform/file_ops.h"
#include "platform/memory.h"

namespace {

// Copies at most `count` characters of `src` into `dst` (dstSize bytes);
// false when they do not fit.
bool CopyPart(char* dst, size_t dstSize, const char* src, size_t count) {
    if (count >= dstSize) {
        memcpy(dst, src, dstSize - 1);
        dst[dstSize - 1] = '\0';
        return false;
    }
    memcpy(dst, src, count);
    dst[count] = '\0';
    return true;
}

// `out` := a + b + c + d; false (and `out` empty) when that does not fit.
bool JoinPath(char* out, size_t outSize, const char* a, const char* b, const char* c = "",
              const char* d = "") {
    const char* parts[] = {a, b, c, d};
    size_t used = 0;
    for (const char* part : parts) {
        size_t length = strlen(part);
        if (used + length >= outSize) {
            out[0] = '\0';
            return false;
        }
        memcpy(out + used, part, length);
        used += length;
    }
    out[used] = '\0';
    return true;
}

// The names of the files (not directories) a search finds, in the order it
// delivers them, as NUL-ended texts one after the other.
class NameList {
  public:
    NameList() = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;
    ~NameList() { free(names_); }

    // False when no memory could be had; a pattern that matches nothing
    // gives an empty list.
    bool TakeFiles(const char* pattern) {
        platform::FoundFile found;
        platform::FileSearch search = platform::StartFileSearch(pattern, &found);
        if (search == nullptr) return true;
        bool ok = true;
        do {
            if (!found.isDirectory) ok = Add(found.name);
        } while (ok && platform::NextFoundFile(search, &found));
        platform::EndFileSearch(search);
        return ok;
    }
    const char* First() const { return used_ > 0 ? names_ : nullptr; }
    const char* Next(const char* name) const {
        const char* next = name + strlen(name) + 1;
        return next < names_ + used_ ? next : nullptr;
    }

  private:
    bool Add(const char* name) {
        size_t length = strlen(name) + 1;
        if (used_ + length > capacity_) {
            size_t capacity =
                capacity_ * 2 > used_ + length ? capacity_ * 2 : used_ + length + 4096;
            char* grown = static_cast<char*>(platform::ResizeBlock(names_, capacity));
            if (grown == nullptr) return false;
            names_ = grown;
            capacity_ = capacity;
        }
        memcpy(names_ + used_, name, length);
        used_ += length;
        return true;
    }

    char* names_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
};

}  // namespace

bool PathExists(const char* path) {
    // A search that finds anything, closed again at once.
    platform::FoundFile found;
    platform::FileSearch search = platform::StartFileSearch(path, &found);
    if (search == nullptr) return false;
    platform::EndFileSearch(search);
    return true;
}

bool SplitPath(const char* path, PathParts* parts) {
    size_t length = strlen(path);
    size_t driveEnd = (length >= 2 && path[1] == ':') ? 2 : 0;
    size_t directoryEnd = driveEnd;  // just past the last separator
    size_t lastDot = length;         // none yet
    for (size_t i = driveEnd; i < length; ++i) {
        if (path[i] == '\\' || path[i] == '/') {
            directoryEnd = i + 1;
            lastDot = length;
        } else if (path[i] == '.') {
            lastDot = i;
        } else if (platform::IsLeadByte(path[i]) && i + 1 < length) {
            ++i;  // the second byte is never a separator or a dot
        }
    }
    CopyPart(parts->drive, sizeof parts->drive, path, driveEnd);
    bool whole = CopyPart(parts->directory, sizeof parts->directory, path + driveEnd,
                          directoryEnd - driveEnd);
    whole &= CopyPart(parts->name, sizeof parts->name, path + directoryEnd, lastDot - directoryEnd);
    whole &= CopyPart(parts->extension, sizeof parts->extension, path + lastDot, length - lastDot);
    return whole;
}

bool CompletePattern(const char* path, PathParts* parts, char* out, size_t outSize) {
    if (!SplitPath(path, parts)) return false;
    // Only a path that ends in a backslash means every file: a dot-file
    // name such as .profile (an empty name with an extension) is one file.
    if (parts->name[0] == '\0' && parts->extension[0] == '\0') {
        CopyText(parts->name, "*");
        CopyText(parts->extension, ".*");
    }
    return JoinPath(out, outSize, parts->drive, parts->directory, parts->name, parts->extension);
}

bool DeleteMatchingFiles(const char* pattern) {
    PathParts parts;
    if (!SplitPath(pattern, &parts)) return false;
    platform::FoundFile found;
    platform::FileSearch search = platform::StartFileSearch(pattern, &found);
    if (search == nullptr) return false;
    bool deleted = false;
    do {
        if (found.isDirectory) continue;
        deleted = true;
        char path[kAssembledPathSize];
        bool joined = JoinPath(path, sizeof path, parts.drive, parts.directory, found.name);
        if (joined) NoteFileWritten(path);
        if (!joined || !platform::DeleteFileAt(path)) {
            platform::EndFileSearch(search);
            return false;
        }
    } while (platform::NextFoundFile(search, &found));
    platform::EndFileSearch(search);
    return deleted;
}

bool CreateDirectoryPath(const char* path) {
    static char prefix[kScratchSize];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof prefix) return false;
    size_t i = 0;
    while (path[i] == '.')
        ++i;
    while (path[i] == '\\')
        ++i;
    for (;;) {
        size_t segmentStart = i;
        while (path[i] != '\0' && path[i] != '\\') {
            if (platform::IsLeadByte(path[i]) && path[i + 1] != '\0') ++i;
            ++i;
        }
        // An empty segment (a trailing or doubled backslash) names nothing
        // new: the directory before it was tested already.
        if (i > segmentStart) {
            memcpy(prefix, path, i);
            prefix[i] = '\0';
            bool isDrive = i == 2 && prefix[1] == ':';
            if (!isDrive && !PathExists(prefix) && !platform::CreateDirectoryAt(prefix)) {
                return false;
            }
        }
        if (path[i] == '\0') return true;
        ++i;  // past the backslash
    }
}

bool MergeNamePart(const char* found, const char* pattern, char* out, size_t outSize) {
    const char* star = strchr(pattern, '*');
    if (star == nullptr) return CopyPart(out, outSize, pattern, strlen(pattern));
    size_t used = 0;
    auto put = [&](char c) {
        if (used + 1 >= outSize) return false;
        out[used++] = c;
        return true;
    };
    bool fits = true;
    for (const char* at = pattern; at < star && fits; ++at)
        fits = put(*at);
    for (const char* at = found; *at != '\0' && fits; ++at)
        fits = put(*at);
    for (const char* at = star + 1; *at != '\0' && fits; ++at) {
        if (*at != '*') fits = put(*at);
    }
    out[used] = '\0';
    return fits;
}

bool MakeCopyTarget(const char* found, const char* pattern, char* out, size_t outSize) {
    if (strchr(pattern, '*') == nullptr) return CopyPart(out, outSize, pattern, strlen(pattern));
    PathParts foundParts;
    PathParts patternParts;
    if (!SplitPath(found, &foundParts) || !SplitPath(pattern, &patternParts)) return false;
    const char* foundExtension =
        foundParts.extension[0] == '.' ? foundParts.extension + 1 : foundParts.extension;
    const char* patternExtension =
        patternParts.extension[0] == '.' ? patternParts.extension + 1 : patternParts.extension;
    char extension[2 * kMaxPathPart + 1];
    char name[2 * kMaxPathPart + 1];
    if (!MergeNamePart(foundExtension, patternExtension, extension, sizeof extension) ||
        !MergeNamePart(foundParts.name, patternParts.name, name, sizeof name)) {
        return false;
    }
    const char* lastExtension = extension[0] != '\0' ? extension : foundExtension;
    const char* dot = lastExtension[0] != '\0' ? "." : "";
    char head[kAssembledPathSize];
    return JoinPath(head, sizeof head, patternParts.drive, patternParts.directory, name) &&
           JoinPath(out, outSize, head, dot, lastExtension);
}

// Makes the destination and the source full patterns, in place (each
// buffer holds at least kAssembledPathSize bytes); `sourceParts` gets the
// source's parts. False when one does not fit.
static bool CompleteBothPatterns(char* source, char* destination, PathParts* sourceParts) {
    PathParts destinationParts;
    char rebuilt[kAssembledPathSize];
    if (!CompletePattern(destination, &destinationParts, rebuilt, sizeof rebuilt)) return false;
    memcpy(destination, rebuilt, strlen(rebuilt) + 1);
    if (!CompletePattern(source, sourceParts, rebuilt, sizeof rebuilt)) return false;
    memcpy(source, rebuilt, strlen(rebuilt) + 1);
    return true;
}

bool CopyMatchingFiles(char* source, char* destination, bool overwrite) {
    PathParts sourceParts;
    if (!CompleteBothPatterns(source, destination, &sourceParts)) return false;

    // The names are taken before anything is copied: copies made into the
    // searched directory could otherwise be found by the same search and
    // copied again, and again (old_a.txt, old_old_a.txt, ...).
    NameList names;
    if (!names.TakeFiles(source)) return false;
    for (const char* name = names.First(); name != nullptr; name = names.Next(name)) {
        char target[kAssembledPathSize];
        char from[kAssembledPathSize];
        if (!MakeCopyTarget(name, destination, target, sizeof target) ||
            !JoinPath(from, sizeof from, sourceParts.drive, sourceParts.directory, name)) {
            return false;
        }
        if (PathExists(target) && !overwrite) continue;  // kept as it is
        NoteFileWritten(target);
        if (!platform::CopyFileTo(from, target)) return false;
    }
    return true;
}

namespace {

// Moves one file; a move to another volume copies, then deletes the source
// only once the copy is whole. False when the file was not moved.
bool MoveOneFile(const char* from, const char* to, bool overwrite) {
    switch (platform::MoveFileTo(from, to, overwrite)) {
        case platform::MoveResult::Moved: return true;
        case platform::MoveResult::Failed: return false;
        case platform::MoveResult::OtherVolume: break;
    }
    bool existed = PathExists(to);
    if (!platform::CopyFileTo(from, to)) {
        // A part copied before the failure is no file of the user's.
        if (!existed) platform::DeleteFileAt(to);
        return false;
    }
    // A source that cannot be deleted stays beside its copy: nothing is lost.
    return platform::DeleteFileAt(from);
}

}  // namespace

int MoveMatchingFiles(char* source, char* destination, bool overwrite) {
    PathParts sourceParts;
    if (!CompleteBothPatterns(source, destination, &sourceParts)) return -1;
    // As for a copy, the names are taken first: a file renamed into the
    // searched directory is never found and moved again.
    NameList names;
    if (!names.TakeFiles(source)) return -1;
    // A file named without wildcards that is not there cannot have moved;
    // a pattern that matches nothing moved all it matched.
    if (names.First() == nullptr && strpbrk(source, "*?") == nullptr) return -1;
    int kept = 0;
    for (const char* name = names.First(); name != nullptr; name = names.Next(name)) {
        char target[kAssembledPathSize];
        char from[kAssembledPathSize];
        if (!MakeCopyTarget(name, destination, target, sizeof target) ||
            !JoinPath(from, sizeof from, sourceParts.drive, sourceParts.directory, name)) {
            return -1;
        }
        if (PathExists(target) && !overwrite) {
            ++kept;  // the target stays as it is, and the source too
            continue;
        }
        NoteFileWritten(from);
        NoteFileWritten(target);
        if (!MoveOneFile(from, target, overwrite)) return -1;
    }
    return kept;
}
