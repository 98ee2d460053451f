// File commands: FileReadLine, FileAppend, FileSelectFile, FileInstall,
// FileDelete, FileCreateDir, FileRemoveDir and FileCopy, and the path
// routines they share. Every outcome shows only as ERRORLEVEL (0 success,
// 1 failure); none of them stops the script. Text-mode reading and writing
// is done here over raw bytes, so both platforms behave alike.
#include "commands/file_commands.h"

#include <stdlib.h>
#include <string.h>

#include "commands/file_walk.h"
#include "interp/flow_control.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "package/script_archive.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

bool FlagIsOn(char first) { return first == '1'; }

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

// Writes `text` with every line feed as carriage return and line feed, in
// one write: the text lands whole or not at all, and the text of another
// program appending to the same file at the same time never comes between
// its lines.
bool WriteAsText(platform::File file, const char* text) {
    // Every character may become two.
    static char converted[2 * kScratchSize];
    int32_t length = 0;
    for (const char* at = text; *at != '\0' && length < int32_t(sizeof converted) - 1; ++at) {
        if (*at == '\n') converted[length++] = '\r';
        converted[length++] = *at;
    }
    return length == 0 || platform::FileWrite(file, converted, length);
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

bool CopyMatchingFiles(char* source, char* destination, bool overwrite) {
    PathParts sourceParts;
    PathParts destinationParts;
    char rebuilt[kAssembledPathSize];
    if (!CompletePattern(destination, &destinationParts, rebuilt, sizeof rebuilt)) return false;
    memcpy(destination, rebuilt, strlen(rebuilt) + 1);
    if (!CompletePattern(source, &sourceParts, rebuilt, sizeof rebuilt)) return false;
    memcpy(source, rebuilt, strlen(rebuilt) + 1);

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
    PathParts destinationParts;
    char rebuilt[kAssembledPathSize];
    if (!CompletePattern(destination, &destinationParts, rebuilt, sizeof rebuilt)) return -1;
    memcpy(destination, rebuilt, strlen(rebuilt) + 1);
    if (!CompletePattern(source, &sourceParts, rebuilt, sizeof rebuilt)) return -1;
    memcpy(source, rebuilt, strlen(rebuilt) + 1);
    // As for a copy, the names are taken first: a file renamed into the
    // searched directory is never found and moved again.
    NameList names;
    if (!names.TakeFiles(source)) return -1;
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

void Interpreter::CmdFileReadLine(char* line, char* rest, int32_t& pos, int32_t) {
    static char name[kScratchSize];
    static char path[kScratchSize];
    static char text[kScratchSize];
    TakeTwoAndRest(line, pos, name, path, rest);
    if (!ReadTextLine(path, DecimalValue(rest), text)) {
        ErrorLevel(1);
        return;
    }
    SetVariable(name, text);
    ErrorLevel(0);
}

void Interpreter::CmdFileAppend(char* line, char* rest, int32_t& pos, int32_t) {
    static char text[kScratchSize];
    text[0] = rest[0] = '\0';
    if (!ArgSplitter(',', line, text, pos)) ArgSplitter(kRestOfLine, line, rest, kScratchSize, pos);
    NoteFileWritten(rest);
    platform::File file = platform::OpenFileForAppend(rest);
    if (file == nullptr) {
        ErrorLevel(1);
        return;
    }
    // A write that fails (a full disk, say) loses text: it is reported.
    bool written = WriteAsText(file, text);
    written &= platform::FileClose(file);
    ErrorLevel(written ? 0 : 1);
}

void Interpreter::CmdFileSelectFile(char* line, char* rest, int32_t& pos, int32_t) {
    static const char kFilter[] = "All files (*.*)\0*.*\0";  // a further NUL ends it
    static char name[kScratchSize];
    static char flag[kScratchSize];
    char chosen[platform::kMaxPathSize];
    TakeTwoAndRest(line, pos, name, flag, rest);
    uint32_t flags = platform::kOpenFileHideReadOnly;
    if (FlagIsOn(flag[0])) flags |= platform::kOpenFileMustExist | platform::kOpenFilePathMustExist;
    // A start folder longer than the dialog's own path buffers is left out:
    // the dialog then opens where it would without one.
    const char* startFolder = strlen(rest) < size_t(platform::kMaxPathSize) ? rest : "";
    if (!platform::ChooseFileToOpen(programRecord.MainWindow, "Select File", kFilter, startFolder,
                                    flags, chosen, int(sizeof chosen))) {
        ErrorLevel(1);
        return;
    }
    SetVariable(name, chosen);
    ErrorLevel(0);
}

void Interpreter::CmdFileInstall(char* line, char* rest, int32_t& pos, int32_t) {
    static char entry[kScratchSize];
    static char destination[kScratchSize];
    char programPath[platform::kMaxPathSize];
    TakeTwoAndRest(line, pos, entry, destination, rest);
    if (platform::GetProgramPath(programPath, int(sizeof programPath)) == 0) {
        ErrorLevel(1);
        return;
    }
    ScriptArchive archive;
    if (archive.Open(programPath) != kArchiveOk) {
        ErrorLevel(1);
        archive.Close();
        return;
    }
    bool exists = PathExists(destination);
    if (!exists || FlagIsOn(rest[0])) {
        NoteFileWritten(destination);
        ErrorLevel(archive.ExtractToFile(entry, destination) == kArchiveOk ? 0 : 1);
    } else {
        ErrorLevel(1);  // an existing file is left untouched
    }
    archive.Close();
}

void Interpreter::CmdFileDelete(char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(DeleteMatchingFiles(rest) ? 0 : 1);
}

void Interpreter::CmdFileCreateDir(char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(CreateDirectoryPath(rest) ? 0 : 1);
}

void Interpreter::CmdFileRemoveDir(char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(platform::RemoveEmptyDirectory(rest) ? 0 : 1);
}

void Interpreter::CmdFileCopy(char* line, char* rest, int32_t& pos, int32_t) {
    static char source[kScratchSize];
    static char destination[kScratchSize];
    TakeTwoAndRest(line, pos, source, destination, rest);
    ErrorLevel(CopyMatchingFiles(source, destination, FlagIsOn(rest[0])) ? 0 : 1);
}
