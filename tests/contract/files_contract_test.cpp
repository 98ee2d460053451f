// Files as byte streams, as the archive reader and the file commands rely
// on them: the program's own file, writing, appending, seeking and reading.
// The files lie next to the test program.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "contract/driver.h"
#include "platform/file_ops.h"
#include "platform/files.h"

using namespace platform;

namespace {

// Each test works on one scratch file beside the test program and checks that bytes come back with
// the right length and at the right position. SetUp derives the scratch path from the program's
// own path; if that fails, the test body is skipped. The write and read helpers each open and
// close their own handle, so data passes between steps through the file itself. TearDown deletes
// the file after a failed test too, so no content carries over to the next.
class FilesContract : public ::testing::Test {
  protected:
    void SetUp() override {
        contract::Setup();
        char program[kMaxPathSize];
        ASSERT_GT(GetProgramPath(program, sizeof program), 0);
        path_ = program;
        // The + 1 keeps the backslash, so "C:\t\a.exe" gives "C:\t\" before the name is added.
        path_ = path_.substr(0, path_.find_last_of('\\') + 1) + "parvel-files-contract.bin";
    }
    void TearDown() override { DeleteFileAt(path_.c_str()); }
    // Writes the characters without the terminating zero, so the file's length equals
    // strlen(text). A fatal assertion here leaves only this helper; the calling test still runs
    // on.
    void WriteWhole(const char* text) {
        File file = CreateFileForWrite(path_.c_str());
        ASSERT_NE(nullptr, file);
        ASSERT_TRUE(FileWrite(file, text, int32_t(strlen(text))));
        ASSERT_TRUE(FileClose(file));
    }
    // Returns at most 64 bytes, enough for the short texts used here. "<missing>" keeps a file
    // that cannot be opened apart from an empty one.
    std::string ReadWhole() {
        File file = OpenFileForRead(path_.c_str());
        if (file == nullptr) return "<missing>";
        char buffer[64];
        int32_t got = FileRead(file, buffer, sizeof buffer);
        FileClose(file);
        return std::string(buffer, size_t(got));
    }
    std::string path_;
};

TEST_F(FilesContract, TheProgramsOwnFileIsAFullPathThatCanBeRead) {
    char program[kMaxPathSize];
    int length = GetProgramPath(program, sizeof program);
    ASSERT_GT(length, 3);
    EXPECT_EQ(size_t(length), strlen(program));
    EXPECT_EQ(':', program[1]);
    EXPECT_EQ('\\', program[2]);
    File self = OpenFileForRead(program);
    ASSERT_NE(nullptr, self);
    EXPECT_GT(FileLength(self), 10000);
    char magic[2] = {};
    EXPECT_EQ(2, FileRead(self, magic, 2));
    EXPECT_TRUE(FileClose(self));

    // A buffer too small for the path gives nothing rather than a cut path.
    char small[8] = "junk";
    EXPECT_EQ(0, GetProgramPath(small, sizeof small));
    EXPECT_STREQ("", small);
}

TEST_F(FilesContract, SeekingMovesTheReadPosition) {
    WriteWhole("0123456789");
    File file = OpenFileForRead(path_.c_str());
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(10, FileLength(file));
    char buffer[8] = {};
    ASSERT_TRUE(FileSeek(file, 4));
    EXPECT_EQ(3, FileRead(file, buffer, 3));
    EXPECT_EQ(std::string("456"), std::string(buffer, 3));
    // The read before stopped at offset 7, so of the 8 bytes asked for only "789" is left; a short
    // count is no failure.
    EXPECT_EQ(3, FileRead(file, buffer, 8));  // the rest
    ASSERT_TRUE(FileSeek(file, 0));
    EXPECT_EQ(2, FileRead(file, buffer, 2));
    EXPECT_EQ(std::string("01"), std::string(buffer, 2));
    EXPECT_TRUE(FileSeek(file, 20));  // beyond the end: reads nothing
    EXPECT_EQ(0, FileRead(file, buffer, 8));
    EXPECT_FALSE(FileSeek(file, -1));
    EXPECT_TRUE(FileClose(file));
}

TEST_F(FilesContract, WritingTruncatesAndAppendingAdds) {
    WriteWhole("a longer first text");
    // Without truncation the 19 characters of the first text would show through as "shortger first
    // text".
    WriteWhole("short");
    EXPECT_EQ("short", ReadWhole());
    File file = OpenFileForAppend(path_.c_str());
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(FileSeek(file, 0));  // appending writes at the end all the same
    ASSERT_TRUE(FileWrite(file, "+more", 5));
    ASSERT_TRUE(FileClose(file));
    EXPECT_EQ("short+more", ReadWhole());
    EXPECT_EQ(-1, FileLength(nullptr));
}

// A file's name matches without regard to case, as on Windows: read,
// appended to and created again under another case, it stays one file.
TEST_F(FilesContract, NamesMatchWithoutRegardToCase) {
    WriteWhole("one");
    std::string upper = path_.substr(0, path_.find_last_of('\\') + 1) + "PARVEL-FILES-CONTRACT.BIN";
    File read = OpenFileForRead(upper.c_str());
    ASSERT_NE(nullptr, read);
    char buffer[8] = {};
    EXPECT_EQ(3, FileRead(read, buffer, sizeof buffer));
    EXPECT_TRUE(FileClose(read));
    File append = OpenFileForAppend(upper.c_str());
    ASSERT_NE(nullptr, append);
    EXPECT_TRUE(FileWrite(append, "two", 3));
    EXPECT_TRUE(FileClose(append));
    EXPECT_EQ("onetwo", ReadWhole());
    File create = CreateFileForWrite(upper.c_str());
    ASSERT_NE(nullptr, create);
    EXPECT_TRUE(FileWrite(create, "three", 5));
    EXPECT_TRUE(FileClose(create));
    EXPECT_EQ("three", ReadWhole());
    EXPECT_TRUE(DeleteFileAt(upper.c_str()));
    EXPECT_EQ("<missing>", ReadWhole());
}

FileStamp StampOf(const std::string& path) {
    FileStamp stamp = {};
    File file = OpenFileForRead(path.c_str());
    EXPECT_NE(nullptr, file) << path;
    EXPECT_TRUE(ReadFileStamp(file, &stamp));
    FileClose(file);
    return stamp;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.volume == b.volume && a.index == b.index && a.size == b.size &&
           a.writeTime == b.writeTime;
}

TEST_F(FilesContract, AStampStaysWhileTheFileStaysAndTellsEveryChange) {
    WriteWhole("0123456789");
    FileStamp first = StampOf(path_);
    EXPECT_EQ(10, first.size);
    EXPECT_TRUE(SameStamp(first, StampOf(path_)));

    // Another file is another index, on the same volume.
    std::string other = path_ + ".other";
    File file = CreateFileForWrite(other.c_str());
    ASSERT_NE(nullptr, file);
    ASSERT_TRUE(FileWrite(file, "0123456789", 10));
    ASSERT_TRUE(FileClose(file));
    FileStamp second = StampOf(other);
    EXPECT_EQ(first.volume, second.volume);
    EXPECT_NE(first.index, second.index);
    DeleteFileAt(other.c_str());

    // An append changes the size; a new write time alone changes the stamp.
    file = OpenFileForAppend(path_.c_str());
    ASSERT_TRUE(FileWrite(file, "x", 1));
    ASSERT_TRUE(FileClose(file));
    FileStamp appended = StampOf(path_);
    EXPECT_EQ(first.index, appended.index);
    EXPECT_EQ(11, appended.size);
    ASSERT_TRUE(SetFileTimeAt(path_.c_str(), FileTimeKind::Modified, {2001, 2, 3, 4, 5, 6}));
    FileStamp touched = StampOf(path_);
    EXPECT_EQ(appended.size, touched.size);
    EXPECT_NE(appended.writeTime, touched.writeTime);
    EXPECT_FALSE(ReadFileStamp(nullptr, &touched));
}

// Opening a reserved device name, in any case, with an extension or a
// directory before it: NUL is the null device; the others are devices a
// program without a console or a port cannot open.
TEST_F(FilesContract, DeviceNamesOpenAsDevices) {
    std::string dir = path_.substr(0, path_.find_last_of('\\') + 1);
    auto answers = [&](const std::string& path) {
        std::string line;
        File read = OpenFileForRead(path.c_str());
        char buffer[8];
        line += read == nullptr ? "read=0" : "read=1:" + std::to_string(FileRead(read, buffer, 8));
        if (read != nullptr) FileClose(read);
        File write = CreateFileForWrite(path.c_str());
        line += write == nullptr ? " write=0" : " write=1";
        if (write != nullptr)
            line += FileWrite(write, "gone", 4) && FileClose(write) ? ":ok" : ":bad";
        File append = OpenFileForAppend(path.c_str());
        line += append == nullptr ? " append=0" : " append=1";
        if (append != nullptr)
            line += FileWrite(append, "gone", 4) && FileClose(append) ? ":ok" : ":bad";
        return line;
    };
    struct Case {
        std::string path;
        const char* expected;
    } cases[] = {
        {dir + "NUL", "read=1:0 write=1:ok append=1:ok"},
        {dir + "nul.txt", "read=1:0 write=1:ok append=1:ok"},
        {dir + "no-such-dir\\nul", "read=0 write=0 append=0"},
        {dir + "CON", "read=0 write=0 append=0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, answers(c.path)) << c.path;
}

TEST_F(FilesContract, MissingFilesAndDirectoriesCannotBeOpened) {
    std::string dir = path_.substr(0, path_.find_last_of('\\'));
    EXPECT_EQ(nullptr, OpenFileForRead((path_ + ".missing").c_str()));
    // Creating a file does not create the directories above it.
    EXPECT_EQ(nullptr, CreateFileForWrite((dir + "\\no-such-dir\\f.bin").c_str()));
    EXPECT_EQ(nullptr, CreateFileForWrite(dir.c_str()));
}

}  // namespace
