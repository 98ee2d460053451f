// File commands: FileReadLine, FileAppend, FileSelectFile, FileInstall,
// FileDelete, FileCreateDir, FileRemoveDir and FileCopy, and IfExist and
// IfNotExist; the path routines they share are in file_paths.cpp. Every
// outcome of the file commands shows only as ERRORLEVEL (0 success, 1
// failure); none of them stops the script. Text-mode reading and writing
// is done here over raw bytes, so both platforms behave alike.
#include "commands/file_commands.h"

#include <stdlib.h>
#include <string.h>

#include "commands/file_paths.h"
#include "commands/file_walk.h"
#include "interp/interpreter.h"
#include "interp/program_record.h"
#include "interp/variables.h"
#include "lang/arg_splitter.h"
#include "lang/command_table.h"
#include "package/script_archive.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

bool FlagIsOn(char first) { return first == '1'; }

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

}  // namespace

void CmdFileReadLine(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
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

void CmdFileAppend(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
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

void CmdFileSelectFile(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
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

void CmdFileInstall(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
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

void CmdFileDelete(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(DeleteMatchingFiles(rest) ? 0 : 1);
}

void CmdFileCreateDir(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(CreateDirectoryPath(rest) ? 0 : 1);
}

void CmdFileRemoveDir(Interpreter&, char*, char* rest, int32_t&, int32_t) {
    ErrorLevel(platform::RemoveEmptyDirectory(rest) ? 0 : 1);
}

void CmdFileCopy(Interpreter&, char* line, char* rest, int32_t& pos, int32_t) {
    static char source[kScratchSize];
    static char destination[kScratchSize];
    TakeTwoAndRest(line, pos, source, destination, rest);
    ErrorLevel(CopyMatchingFiles(source, destination, FlagIsOn(rest[0])) ? 0 : 1);
}

void CmdIfExist(Interpreter& in, char* line, char* rest, int32_t& pos, int32_t id) {
    ArgSplitter(',', line, rest, kScratchSize, pos);
    in.RunIf(PathExists(rest) == (id == Cmd::IfExist), line, pos);
}
