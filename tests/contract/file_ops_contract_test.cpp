// The file operations the file commands rely on, in a fresh directory
// under the system's temporary directory.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/system.h"

using namespace platform;

namespace {

// A name under the temporary directory that no other run uses (the
// clock as well as the process id: under Wine the ids come again soon).
std::string FreshBase() {
    char name[64];
#ifdef _WIN32
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    // When the buffer is too small, GetTempPathA returns the size it needs, so a length at or
    // above the buffer size means that temp holds no usable path. The empty result stops the test
    // in SetUp.
    if (length == 0 || length >= sizeof temp) return std::string();
    snprintf(name, sizeof name, "parvel-fileops-%lu-%lu",
             static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(GetTickCount()));
    // The temporary path already ends with a backslash, so the name follows directly.
    return std::string(temp) + name;
#else
    // Process 4711 gets Z:\tmp\parvel-fileops-4711. All tests of one process share this name, so
    // each must remove its directory before the next can create it.
    snprintf(name, sizeof name, "Z:\\tmp\\parvel-fileops-%ld", static_cast<long>(getpid()));
    return name;
#endif
}

// One search result in a form that can be sorted and compared with an expected list. Sorting by
// name alone is enough, as names within a directory differ; equality also checks the directory
// flag.
struct Found {
    std::string name;
    bool isDirectory;
    bool operator<(const Found& other) const { return name < other.name; }
    bool operator==(const Found& other) const {
        return name == other.name && isDirectory == other.isDirectory;
    }
};

// Every match of `pattern` but "." and "..", sorted.
std::vector<Found> Search(const std::string& pattern) {
    std::vector<Found> all;
    FoundFile found;
    FileSearch search = StartFileSearch(pattern.c_str(), &found);
    // Null means no match or no such directory. Both become an empty list, and there is no search
    // to end.
    if (search == nullptr) return all;
    // StartFileSearch has already filled in the first match, so it is handled before the next one
    // is fetched.
    do {
        // TearDown deletes what this function lists. With ".." in the list it would go on to
        // delete files in the parent directory.
        if (strcmp(found.name, ".") != 0 && strcmp(found.name, "..") != 0) {
            all.push_back({found.name, found.isDirectory});
        }
    } while (NextFoundFile(search, &found));
    EndFileSearch(search);
    // The expected lists are written in name order, so the tests do not depend on the order in
    // which the system delivers matches.
    std::sort(all.begin(), all.end());
    return all;
}

// Gives each test an empty directory and removes it afterwards. Path, Write and Read take names
// relative to that directory, with backslashes between the parts.
class FileOpsContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        base_ = FreshBase();
        ASSERT_FALSE(base_.empty());
        ASSERT_TRUE(CreateDirectoryAt(base_.c_str())) << base_;
    }
    void TearDown() override {
        // Cleaning goes one directory deep: files in a subdirectory are deleted, directories
        // inside it are not. A test that nests deeper, or leaves a file read-only or held open,
        // can make the last check below fail.
        for (const Found& f : Search(base_ + "\\*")) {
            std::string path = Path(f.name);
            if (f.isDirectory) {
                for (const Found& inner : Search(path + "\\*"))
                    DeleteFileAt((path + "\\" + inner.name).c_str());
                RemoveEmptyDirectory(path.c_str());
            } else {
                DeleteFileAt(path.c_str());
            }
        }
        EXPECT_TRUE(RemoveEmptyDirectory(base_.c_str()));
    }
    std::string Path(const std::string& name) { return base_ + "\\" + name; }
    // A failed ASSERT here leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Write(const std::string& name, const std::string& text) {
        File file = CreateFileForWrite(Path(name).c_str());
        ASSERT_NE(nullptr, file) << name;
        ASSERT_TRUE(FileWrite(file, text.data(), int32_t(text.size())));
        ASSERT_TRUE(FileClose(file));
    }
    std::string Read(const std::string& name) {
        File file = OpenFileForRead(Path(name).c_str());
        // The marker keeps a missing file distinct from an empty one, which reads as "".
        if (file == nullptr) return "<missing>";
        // Content beyond 256 bytes is cut off, so the tests compare short files only.
        char buffer[256];
        int32_t got = FileRead(file, buffer, sizeof buffer);
        FileClose(file);
        return std::string(buffer, size_t(got));
    }
    std::string base_;
};

TEST_F(FileOpsContract, DirectoriesAreCreatedOnceAndRemovedOnlyWhenEmpty) {
    EXPECT_FALSE(CreateDirectoryAt(base_.c_str()));  // exists already
    ASSERT_TRUE(CreateDirectoryAt(Path("sub").c_str()));
    // Missing parent directories are not created along the way.
    EXPECT_FALSE(CreateDirectoryAt(Path("missing\\sub").c_str()));
    Write("sub\\f.txt", "x");
    // The refusal must also leave the content alone: f.txt is still there to be deleted two lines
    // below.
    EXPECT_FALSE(RemoveEmptyDirectory(Path("sub").c_str()));
    EXPECT_FALSE(DeleteFileAt(Path("sub").c_str()));  // a directory is no file
    EXPECT_TRUE(DeleteFileAt(Path("sub\\f.txt").c_str()));
    EXPECT_FALSE(DeleteFileAt(Path("sub\\f.txt").c_str()));
    EXPECT_TRUE(RemoveEmptyDirectory(Path("SUB").c_str()));  // found without regard to case
    EXPECT_FALSE(RemoveEmptyDirectory(Path("sub").c_str()));
}

// Names as Windows takes them: NUL is the null device in any directory
// (writes go nowhere, reads end at once, no file is made); a "\\?\" path
// is the path after its prefix; a drive's root is never removed.
TEST_F(FileOpsContract, DeviceNamesLongPathsAndDriveRoots) {
    File null = CreateFileForWrite(Path("NUL").c_str());
    ASSERT_NE(nullptr, null);
    EXPECT_TRUE(FileWrite(null, "gone", 4));
    EXPECT_TRUE(FileClose(null));
    File nullRead = OpenFileForRead(Path("nul").c_str());
    ASSERT_NE(nullptr, nullRead);
    char buffer[8];
    EXPECT_EQ(0, FileRead(nullRead, buffer, sizeof buffer));
    EXPECT_TRUE(FileClose(nullRead));
    EXPECT_EQ(std::vector<Found>(), Search(base_ + "\\*"));

    std::string prefixed = "\\\\?\\" + Path("long.txt");
    File file = CreateFileForWrite(prefixed.c_str());
    ASSERT_NE(nullptr, file) << prefixed;
    EXPECT_TRUE(FileWrite(file, "held", 4));
    EXPECT_TRUE(FileClose(file));
    EXPECT_EQ("held", Read("long.txt"));

    std::string root = base_.substr(0, 3);  // "C:\"
    EXPECT_FALSE(RemoveEmptyDirectory(root.c_str())) << root;
    EXPECT_FALSE(RemoveEmptyDirectory(base_.substr(0, 2).c_str()));
}

// What every file operation makes of a reserved device name, in any case,
// with or without an extension or a directory before it: one line of
// answers for each name, so that one difference shows them all.
TEST_F(FileOpsContract, DeviceNamesAreDevicesToEveryOperation) {
    Write("from.txt", "source");
    auto answers = [&](const std::string& path) {
        std::string line;
        FoundFile found;
        FileSearch search = StartFileSearch(path.c_str(), &found);
        if (search == nullptr) {
            line = "found=none";
        } else {
            line = std::string("found=") + found.name + (found.isDirectory ? "/" : "");
            line += NextFoundFile(search, &found) ? "+more" : "";
            EndFileSearch(search);
        }
        line += std::string(" delete=") + (DeleteFileAt(path.c_str()) ? "1" : "0");
        line += std::string(" mkdir=") + (CreateDirectoryAt(path.c_str()) ? "1" : "0");
        line += std::string(" rmdir=") + (RemoveEmptyDirectory(path.c_str()) ? "1" : "0");
        line += std::string(" copyto=") +
                (CopyFileTo(Path("from.txt").c_str(), path.c_str()) ? "1" : "0");
        bool copied = CopyFileTo(path.c_str(), Path("copy.txt").c_str());
        line += std::string(" copyfrom=") + (copied ? "1:" + Read("copy.txt") : "0");
        DeleteFileAt(Path("copy.txt").c_str());
        return line;
    };
    struct Case {
        std::string path;
        const char* expected;
    } cases[] = {
        {Path("NUL"), "found=NUL delete=0 mkdir=1 rmdir=0 copyto=1 copyfrom=0"},
        {Path("nul.txt"), "found=nul delete=0 mkdir=1 rmdir=0 copyto=1 copyfrom=0"},
        {"nul", "found=nul delete=0 mkdir=1 rmdir=0 copyto=1 copyfrom=0"},
        {Path("missing\\NUL"), "found=none delete=0 mkdir=0 rmdir=0 copyto=0 copyfrom=0"},
        {Path("Con"), "found=Con delete=0 mkdir=0 rmdir=0 copyto=0 copyfrom=0"},
        {Path("nulls"), "found=none delete=0 mkdir=1 rmdir=1 copyto=1 copyfrom=1:source"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, answers(c.path)) << c.path;
    // No device name made a file or a directory: only the source and the
    // copy to the name that is none are there.
    EXPECT_EQ(std::vector<Found>({{"from.txt", false}, {"nulls", false}}), Search(base_ + "\\*"));
}

TEST_F(FileOpsContract, AReadOnlyFileIsNotDeleted) {
    Write("locked.txt", "kept");
    contract::SetReadOnly(Path("locked.txt").c_str(), true);
    EXPECT_FALSE(DeleteFileAt(Path("locked.txt").c_str()));
    EXPECT_EQ("kept", Read("locked.txt"));
    // The attribute has to go again, or neither this deletion nor the one in TearDown could remove
    // the file.
    contract::SetReadOnly(Path("locked.txt").c_str(), false);
    EXPECT_TRUE(DeleteFileAt(Path("locked.txt").c_str()));
}

TEST_F(FileOpsContract, AMoveRenamesAFileAndReplacesOnlyWhenAsked) {
    Write("a.txt", "first");
    Write("b.txt", "second");
    ASSERT_TRUE(CreateDirectoryAt(Path("sub").c_str()));
    EXPECT_EQ(MoveResult::Moved, MoveFileTo(Path("a.txt").c_str(), Path("a.bak").c_str(), false));
    EXPECT_EQ("<missing>", Read("a.txt"));
    EXPECT_EQ("first", Read("a.bak"));
    // Into another directory of the same volume.
    EXPECT_EQ(MoveResult::Moved,
              MoveFileTo(Path("a.bak").c_str(), Path("sub\\a.bak").c_str(), false));
    EXPECT_EQ("first", Read("sub\\a.bak"));
    // An existing target stays unless replacing is asked for.
    EXPECT_EQ(MoveResult::Failed,
              MoveFileTo(Path("sub\\a.bak").c_str(), Path("b.txt").c_str(), false));
    EXPECT_EQ("second", Read("b.txt"));
    EXPECT_EQ("first", Read("sub\\a.bak"));
    EXPECT_EQ(MoveResult::Moved,
              MoveFileTo(Path("sub\\a.bak").c_str(), Path("b.txt").c_str(), true));
    EXPECT_EQ("first", Read("b.txt"));
    // Nothing to move, a directory, a directory as the target.
    EXPECT_EQ(MoveResult::Failed, MoveFileTo(Path("gone.txt").c_str(), Path("x").c_str(), true));
    EXPECT_EQ(MoveResult::Failed, MoveFileTo(Path("sub").c_str(), Path("sub2").c_str(), true));
    EXPECT_EQ(MoveResult::Failed, MoveFileTo(Path("b.txt").c_str(), Path("sub").c_str(), true));
    EXPECT_EQ("first", Read("b.txt"));
}

TEST_F(FileOpsContract, AMoveToAnotherDriveIsDoneOrLeftToTheCaller) {
    Write("far.txt", "far");
#ifdef _WIN32
    std::string target = "Z:\\tmp\\" + base_.substr(base_.find_last_of('\\') + 1) + "-far.txt";
#else
    std::string target = "C:\\" + base_.substr(base_.find_last_of('\\') + 1) + "-far.txt";
#endif
    // Windows moves only within a volume without being allowed to copy;
    // Wine renames between drives that lie on one Linux file system.
    MoveResult result = MoveFileTo(Path("far.txt").c_str(), target.c_str(), false);
    ASSERT_NE(MoveResult::Failed, result);
    if (result == MoveResult::Moved) {
        EXPECT_EQ("<missing>", Read("far.txt"));
        EXPECT_EQ(3, FileSizeAt(target.c_str()));
        DeleteFileAt(target.c_str());
    } else {
        EXPECT_EQ("far", Read("far.txt"));
        EXPECT_EQ(-1, FileSizeAt(target.c_str()));
    }
}

TEST_F(FileOpsContract, SizesAndAttributesOfFilesAndDirectories) {
    Write("five.txt", "12345");
    Write("empty.txt", "");
    ASSERT_TRUE(CreateDirectoryAt(Path("sub").c_str()));
    EXPECT_EQ(5, FileSizeAt(Path("five.txt").c_str()));
    EXPECT_EQ(0, FileSizeAt(Path("EMPTY.TXT").c_str()));
    EXPECT_EQ(-1, FileSizeAt(Path("sub").c_str()));
    EXPECT_EQ(-1, FileSizeAt(Path("gone.txt").c_str()));

    uint32_t attributes = 0;
    ASSERT_TRUE(GetFileAttributesAt(Path("five.txt").c_str(), &attributes));
    EXPECT_EQ(0u, attributes & (kAttribDirectory | kAttribReadOnly)) << attributes;
    ASSERT_TRUE(GetFileAttributesAt(Path("sub").c_str(), &attributes));
    EXPECT_NE(0u, attributes & kAttribDirectory);
    contract::SetReadOnly(Path("five.txt").c_str(), true);
    ASSERT_TRUE(GetFileAttributesAt(Path("five.txt").c_str(), &attributes));
    EXPECT_NE(0u, attributes & kAttribReadOnly);
    contract::SetReadOnly(Path("five.txt").c_str(), false);
    EXPECT_FALSE(GetFileAttributesAt(Path("gone.txt").c_str(), &attributes));
}

TEST_F(FileOpsContract, TimeStampsAreReadAndSetInLocalTime) {
    Write("t.txt", "x");
    ASSERT_TRUE(CreateDirectoryAt(Path("sub").c_str()));
    for (FileTimeKind kind : {FileTimeKind::Modified, FileTimeKind::Accessed}) {
        for (const char* name : {"t.txt", "sub"}) {
            const FileDateTime set = {2019, 11, 30, 23, 58, 7};
            ASSERT_TRUE(SetFileTimeAt(Path(name).c_str(), kind, set)) << name;
            FileDateTime got = {};
            ASSERT_TRUE(GetFileTimeAt(Path(name).c_str(), kind, &got)) << name;
            EXPECT_EQ(set.year, got.year);
            EXPECT_EQ(set.month, got.month);
            EXPECT_EQ(set.day, got.day);
            EXPECT_EQ(set.hour, got.hour);
            EXPECT_EQ(set.minute, got.minute);
            EXPECT_EQ(set.second, got.second);
        }
    }
    // Every file has a creation time; whether it can be set depends on the
    // file system.
    FileDateTime created = {};
    ASSERT_TRUE(GetFileTimeAt(Path("t.txt").c_str(), FileTimeKind::Created, &created));
    EXPECT_GE(created.year, 1980);
    SetFileTimeAt(Path("t.txt").c_str(), FileTimeKind::Created, {2018, 1, 2, 3, 4, 5});
    // What is no date is refused; a missing file has no times.
    EXPECT_FALSE(
        SetFileTimeAt(Path("t.txt").c_str(), FileTimeKind::Modified, {2019, 13, 1, 0, 0, 0}));
    EXPECT_FALSE(
        SetFileTimeAt(Path("t.txt").c_str(), FileTimeKind::Modified, {2019, 2, 30, 0, 0, 0}));
    EXPECT_FALSE(SetFileTimeAt(Path("gone.txt").c_str(), FileTimeKind::Modified, created));
    EXPECT_FALSE(GetFileTimeAt(Path("gone.txt").c_str(), FileTimeKind::Modified, &created));
}

TEST_F(FileOpsContract, TheOpenFileDialogGivesTheChosenFileAndMovesTheCurrentDirectory) {
    Write("chosen.txt", "x");
    char before[kMaxPathSize];
    // The dialog moves the current directory of the whole process, so the old one is kept and
    // restored after each half of the test.
    ASSERT_GT(GetCurrentDir(before, sizeof before), 0);
    // Each entry is a label and a pattern, both ended by a null byte. The literal's own terminator
    // adds the second null that closes the list.
    const char filter[] = "Text files\0*.txt\0All files\0*.*\0";
    const uint32_t flags = kOpenFileMustExist | kOpenFilePathMustExist | kOpenFileHideReadOnly;
    char out[kMaxPathSize] = "junk";
    // The answer is arranged first because ChooseFileToOpen does not return until the dialog is
    // closed.
    contract::AnswerNextFileDialog("Parvel contract open", Path("chosen.txt").c_str());
    EXPECT_TRUE(ChooseFileToOpen(nullptr, "Parvel contract open", filter, base_.c_str(), flags, out,
                                 kMaxPathSize));
    contract::FinishAnswers();
    EXPECT_STREQ(Path("chosen.txt").c_str(), out);
    // Without the flag that keeps it, the directory of the chosen file
    // becomes the current one.
    char now[kMaxPathSize];
    ASSERT_GT(GetCurrentDir(now, sizeof now), 0);
    EXPECT_STREQ(base_.c_str(), now);
    // Windows does not remove a directory that is the current one of a process, so TearDown needs
    // this. It also lets the cancelled half start elsewhere, so that its own move can be seen.
    contract::ChangeCurrentDir(before);

    // Cancelled, it leaves the directory it opened in as the current one.
    strcpy(out, "junk");
    contract::AnswerNextFileDialog("Parvel contract open", nullptr);
    EXPECT_FALSE(ChooseFileToOpen(nullptr, "Parvel contract open", filter, base_.c_str(), flags,
                                  out, kMaxPathSize));
    contract::FinishAnswers();
    // Cancelling empties the buffer instead of leaving "junk" in it.
    EXPECT_STREQ("", out);
    ASSERT_GT(GetCurrentDir(now, sizeof now), 0);
    EXPECT_STREQ(base_.c_str(), now);
    contract::ChangeCurrentDir(before);
}

// A scanner skips the byte after a lead byte, so an ASCII character taken for one would hide a
// separator that follows it.
TEST_F(FileOpsContract, NoAsciiByteIsALeadByte) {
    // The file commands look for separators byte by byte: whatever the
    // code page, the bytes below 128 stand for themselves.
    for (int c = 1; c < 128; ++c)
        EXPECT_FALSE(IsLeadByte(char(c))) << c;
}

TEST_F(FileOpsContract, AppendingCreatesTheFileAndWritesAtItsEnd) {
    // The first round creates the file and the second finds it there. An open that emptied the
    // file or wrote from its start would leave "cd".
    for (const char* part : {"ab", "cd"}) {
        File file = OpenFileForAppend(Path("log.txt").c_str());
        ASSERT_NE(nullptr, file);
        ASSERT_TRUE(FileWrite(file, part, 2));
        ASSERT_TRUE(FileClose(file));
    }
    EXPECT_EQ("abcd", Read("log.txt"));
    ASSERT_TRUE(CreateDirectoryAt(Path("dir").c_str()));
    // Only the file itself is created on demand: a directory of that name or a missing parent
    // makes the open fail.
    EXPECT_EQ(nullptr, OpenFileForAppend(Path("dir").c_str()));
    EXPECT_EQ(nullptr, OpenFileForAppend(Path("missing\\log.txt").c_str()));
}

// A log that another program holds open for writing is still appended to.
TEST_F(FileOpsContract, AppendingWorksWhileAnotherProgramHoldsTheFile) {
    Write("log.txt", "old\r\n");
    contract::HoldFileForWriting(Path("log.txt").c_str(), true);
    File file = OpenFileForAppend(Path("log.txt").c_str());
    // A fatal check would leave the test here with the file still held, and TearDown could then
    // fail to delete it.
    EXPECT_NE(nullptr, file);
    if (file != nullptr) {
        EXPECT_TRUE(FileWrite(file, "new\r\n", 5));
        EXPECT_TRUE(FileClose(file));
    }
    // The file is read while the other writer still has it open, so reading must tolerate that
    // writer as well.
    EXPECT_EQ("old\r\nnew\r\n", Read("log.txt"));
    contract::HoldFileForWriting(Path("log.txt").c_str(), false);
}

// Two writers open at once, each writing in turn: every write lands at the
// end of the file as it is then, so no line overwrites another.
TEST_F(FileOpsContract, TwoWritersAppendingInTurnLoseNoLine) {
    Write("log.txt", "start\r\n");
    // Both are opened before either writes, when the file is 7 bytes long. If each kept its own
    // position, "two 1" would land at offset 7, on top of "one 1".
    File first = OpenFileForAppend(Path("log.txt").c_str());
    File second = OpenFileForAppend(Path("log.txt").c_str());
    EXPECT_NE(nullptr, first);
    EXPECT_NE(nullptr, second);
    if (first != nullptr && second != nullptr) {
        for (const char* line : {"one 1\r\n", "two 1\r\n", "one 2\r\n", "two 2\r\n"}) {
            // The first letter picks the writer: lines with 'o' go to the first, the others to the
            // second, so the two alternate.
            EXPECT_TRUE(FileWrite(line[0] == 'o' ? first : second, line, int32_t(strlen(line))));
        }
    }
    for (File file : {first, second}) {
        if (file != nullptr) {
            EXPECT_TRUE(FileClose(file));
        }
    }
    EXPECT_EQ("start\r\none 1\r\ntwo 1\r\none 2\r\ntwo 2\r\n", Read("log.txt"));
}

TEST_F(FileOpsContract, SearchDeliversEveryMatchWithItsDirectoryFlag) {
    Write("a1.txt", "1");
    Write("a2.txt", "2");
    Write("b.log", "3");
    ASSERT_TRUE(CreateDirectoryAt(Path("sub").c_str()));
    std::vector<Found> expected = {
        {"a1.txt", false}, {"a2.txt", false}, {"b.log", false}, {"sub", true}};
    // "*.*" also has to find "sub", which has no dot, and so gives the same list as "*".
    EXPECT_EQ(expected, Search(Path("*.*")));
    EXPECT_EQ(expected, Search(Path("*")));
    expected = {{"a1.txt", false}, {"a2.txt", false}};
    // The question mark stands for the one digit here, and the next pattern shows that case does
    // not matter.
    EXPECT_EQ(expected, Search(Path("a?.txt")));
    EXPECT_EQ(expected, Search(Path("A*.TXT")));
    expected = {{"sub", true}};
    // A name without wildcards finds the directory itself, not what is in it.
    EXPECT_EQ(expected, Search(Path("sub")));
    EXPECT_TRUE(Search(Path("*.none")).empty());
    FoundFile found;
    // A path that ends in a separator names no entry to look for, so no search begins, just as in
    // a directory that does not exist.
    EXPECT_EQ(nullptr, StartFileSearch((base_ + "\\").c_str(), &found));
    EXPECT_EQ(nullptr, StartFileSearch(Path("missing\\*").c_str(), &found));
}

TEST_F(FileOpsContract, CopyReplacesATargetButNeverADirectoryOrItself) {
    Write("from.txt", "source");
    ASSERT_TRUE(CopyFileTo(Path("from.txt").c_str(), Path("to.txt").c_str()));
    EXPECT_EQ("source", Read("to.txt"));
    // The old content has 20 bytes and the new one 6. A copy that did not shorten the target would
    // leave "sourceer old content".
    Write("old.txt", "a longer old content");
    ASSERT_TRUE(CopyFileTo(Path("from.txt").c_str(), Path("old.txt").c_str()));
    EXPECT_EQ("source", Read("old.txt"));
    ASSERT_TRUE(CreateDirectoryAt(Path("dir").c_str()));
    // The file is not placed inside the directory under its own name; the target has to be a full
    // file path.
    EXPECT_FALSE(CopyFileTo(Path("from.txt").c_str(), Path("dir").c_str()));
    EXPECT_FALSE(CopyFileTo(Path("missing.txt").c_str(), Path("x.txt").c_str()));
    EXPECT_FALSE(CopyFileTo(Path("dir").c_str(), Path("x.txt").c_str()));
    // Opening the target for writing first would empty the source, so the refusal has to come
    // before that; the last check shows the content survived.
    EXPECT_FALSE(CopyFileTo(Path("from.txt").c_str(), Path("from.txt").c_str()));
    EXPECT_EQ("source", Read("from.txt"));
}

}  // namespace
