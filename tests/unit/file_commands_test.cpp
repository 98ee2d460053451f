// The file commands and their path routines, on the sim. Every test gets a
// fresh Linux directory that stands for drive T:.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/file_paths.h"
#include "interp/variables.h"
#include "platform/file_ops.h"
#include "test_support.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/archive_writer.h"

namespace fs = std::filesystem;

namespace {

// Checks the file commands end to end: a test lays out files with Write and MakeDir, passes script
// text through Run, then compares ERRORLEVEL, script variables or the files on disk. Host joins
// the two sides by turning a T: path into the Linux path that the checks read directly. The path
// routines are plain functions, so their tests call them without this fixture. FileInstallTest
// extends the fixture with a program file that carries an archive. ERRORLEVEL and variables last
// from one command to the next within a test, so several loops reset them before a command to keep
// an old value from passing as a new result.
class FileCommandsTest : public ProgramTest {
  protected:
    // dir_ is filled when the fixture object is constructed, before SetUp runs, so its path is
    // ready to be mapped here.
    void SetUp() override {
        ProgramTest::SetUp();
        sim::SetDriveRoot('t', dir_.c_str());
    }

    // The Linux path of T:\<relative> (relative uses backslashes).
    std::string Host(std::string relative) {
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        return dir_ + "/" + relative;
    }
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next command runs. Binary mode keeps line ends as given. The parent
    // directory must exist already, since ofstream makes none and a failed open is not reported
    // here.
    void Write(const std::string& relative, const std::string& bytes) {
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so a test that cares about the difference must ask
    // Exists as well.
    std::string Read(const std::string& relative) {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) { return fs::exists(Host(relative)); }
    void MakeDir(const std::string& relative) { fs::create_directories(Host(relative)); }

    // Runs a command whose text is given with single backslashes; they are
    // doubled, as a script must write them.
    void Run(const std::string& text) {
        // For example, the text T:\a.txt becomes T:\\a.txt. An escape such as \n cannot be sent
        // this way, because its backslash would be doubled too; such lines go to RunLine directly.
        std::string escaped;
        for (char c : text) {
            escaped += c;
            if (c == '\\') escaped += '\\';
        }
        RunLine(escaped);
    }
    // The static buffer is shared by all calls, but the return builds a new std::string from it,
    // so a result stays good after the next call.
    std::string Var(const char* name) {
        static char out[kTextSize];
        GetVariable(name, out, kMaxText);
        return out;
    }
    // atoi gives 0 for text that is not a number, so a junk ERRORLEVEL looks like success here. A
    // test that must tell the two apart compares Var("ERRORLEVEL") as text.
    int Level() { return atoi(Var("ERRORLEVEL").c_str()); }

    // temp_ must stay declared above dir_: members are initialised in the order of declaration,
    // and dir_ takes its value from temp_.
    TempDir temp_{"parvel-filecmd"};
    const std::string dir_ = temp_.Path();
};

// --- Path routines -------------------------------------------------------

TEST(SplitPathTest, GivesFourPartsThatMakeThePath) {
    struct Case {
        const char* path;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt"},
        {"C:file.txt", "C:", "", "file", ".txt"},
        {"dir/sub\\a.b.c", "", "dir/sub\\", "a.b", ".c"},
        {"D:\\out\\", "D:", "\\out\\", "", ""},
        {".profile", "", "", "", ".profile"},
        {"a.dir\\name", "", "a.dir\\", "name", ""},
        {"report", "", "", "report", ""},
        {"*.", "", "", "*", "."},
        {"C", "", "", "C", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        PathParts parts;
        EXPECT_TRUE(SplitPath(c.path, &parts)) << c.path;
        EXPECT_STREQ(c.drive, parts.drive) << c.path;
        EXPECT_STREQ(c.directory, parts.directory) << c.path;
        EXPECT_STREQ(c.name, parts.name) << c.path;
        EXPECT_STREQ(c.extension, parts.extension) << c.path;
    }
}

TEST(SplitPathTest, ReportsAPartTooLongInsteadOfNamingAnotherFile) {
    PathParts parts;
    // The directory part alone is 302 characters here: 300 letters and a backslash on either side.
    std::string longDir = "C:\\" + std::string(300, 'd') + "\\f.txt";
    EXPECT_FALSE(SplitPath(longDir.c_str(), &parts));
    // This pair marks the exact limit of the name part: 255 characters fit and 256 do not. The
    // extension is counted apart, so the whole path of 259 characters still passes.
    std::string longName = std::string(255, 'n') + ".txt";
    EXPECT_TRUE(SplitPath(longName.c_str(), &parts));
    EXPECT_EQ(255u, strlen(parts.name));
    longName = std::string(256, 'n') + ".txt";
    EXPECT_FALSE(SplitPath(longName.c_str(), &parts));
}

TEST(MakeCopyTargetTest, WorkedTargets) {
    // A star in the destination stands for the matching part of the found name: old_*.* turns
    // report.txt into old_report.txt, and *.bak turns it into report.bak. A found name without an
    // extension gains no stray dot, so report through x\*.* stays x\report. Note that "*." keeps
    // the extension of the found file.
    struct Case {
        const char* found;
        const char* destination;  // as written in the script
        const char* target;
    } cases[] = {
        {"report.txt", "D:\\out\\", "D:\\out\\report.txt"},
        {"report.txt", "D:\\out\\*.bak", "D:\\out\\report.bak"},
        {"report.txt", "D:\\out\\old_*.*", "D:\\out\\old_report.txt"},
        {"report.txt", "D:\\out\\new.txt", "D:\\out\\new.txt"},
        {"report", "*.bak", "report.bak"},
        {"report.txt", "*.", "report.txt"},
        {"a.b.c", "x\\*.*", "x\\a.b.c"},
        {"report", "x\\*.*", "x\\report"},
        {"report.txt", "*_old.*", "report_old.txt"},
        // A dot-file name is the whole name.
        {"report.txt", "D:\\out\\.bak", "D:\\out\\.bak"},
        {".profile", "D:\\out\\", "D:\\out\\.profile"},
    };
    for (const Case& c : cases) {
        PathParts parts;
        char pattern[kAssembledPathSize];
        ASSERT_TRUE(CompletePattern(c.destination, &parts, pattern, sizeof pattern));
        char target[kAssembledPathSize];
        ASSERT_TRUE(MakeCopyTarget(c.found, pattern, target, sizeof target)) << c.destination;
        EXPECT_STREQ(c.target, target) << c.found << " -> " << c.destination;
    }
}

TEST(MakeCopyTargetTest, RefusesATargetThatDoesNotFit) {
    // The pattern has 257 characters by itself, but the target would need 3 + 250 + 1 + 24 = 278.
    // It is the merged result that must be measured, not the inputs.
    std::string pattern = "D:\\" + std::string(250, 'd') + "\\*.*";
    std::string found = std::string(20, 'f') + ".txt";
    char target[kAssembledPathSize];
    EXPECT_FALSE(MakeCopyTarget(found.c_str(), pattern.c_str(), target, sizeof target));
}

TEST(MergeNamePartTest, ReplacesTheFirstStarAndDropsTheOthers) {
    // With found "ab" and pattern "x*y*z" the first star becomes "ab" and the second vanishes,
    // which gives "xabyz". A question mark is copied as it stands, and a pattern without a star
    // ignores the found text altogether.
    struct Case {
        const char* found;
        const char* pattern;
        const char* result;
    } cases[] = {
        {"report", "old_*", "old_report"}, {"report", "new", "new"},
        {"report", "*", "report"},         {"txt", "", ""},
        {"ab", "x*y*z", "xabyz"},          {"ab", "?*", "?ab"},
    };
    for (const Case& c : cases) {
        char out[64];
        ASSERT_TRUE(MergeNamePart(c.found, c.pattern, out, sizeof out));
        EXPECT_STREQ(c.result, out) << c.found << " / " << c.pattern;
    }
    // "report" needs 7 bytes with its terminator, so 4 must be refused rather than cut short.
    char small[4];
    EXPECT_FALSE(MergeNamePart("report", "*", small, sizeof small));
}

// --- FileReadLine ----------------------------------------------------------

TEST_F(FileCommandsTest, FileReadLineCases) {
    // A line ends at LF or CR LF, while a CR alone is part of the text, as in "a\rb". The byte
    // 0x1A ends the file: text before it still counts as a line, but a line that would begin with
    // it does not exist. In a C++ literal \x1A may be followed by "two" only because t is no hex
    // digit; a letter from a to f would be read into the escape.
    struct Case {
        const char* content;
        const char* number;
        int level;
        const char* value;  // the variable afterwards ("kept" when unchanged)
    } cases[] = {
        {"one\ntwo\n", "1", 0, "one"},
        {"one\ntwo\n", "2", 0, "two"},
        {"one\ntwo\n", "3", 1, "kept"},
        {"one\ntwo", "2", 0, "two"},
        {"one\r\ntwo\r\n", "1", 0, "one"},
        {"a\rb\r\nc", "1", 0, "a\rb"},
        {"one\n\nthree\n", "2", 0, ""},
        {"one\x1Atwo\n", "1", 0, "one"},
        {"one\n\x1Atwo\n", "2", 1, "kept"},
        {"one\n", "0", 1, "kept"},
        {"one\n", "-1", 1, "kept"},
        {"one\n", "first", 1, "kept"},
        {"", "1", 1, "kept"},
    };
    for (const Case& c : cases) {
        Write("in.txt", c.content);
        // The known value shows whether a failing read left the variable alone; an empty line, by
        // contrast, succeeds and stores an empty text.
        SetVariable("out", "kept");
        Run(std::string("FileReadLine, out, T:\\in.txt, ") + c.number);
        EXPECT_EQ(c.level, Level()) << c.content << " line " << c.number;
        EXPECT_EQ(c.value, Var("out")) << c.content << " line " << c.number;
    }
}

TEST_F(FileCommandsTest, FileReadLineTakesALongLineInPieces) {
    std::string longLine(16382 + 10, 'x');
    Write("long.txt", longLine + "\nnext\n");
    Run("FileReadLine, out, T:\\long.txt, 1");
    EXPECT_EQ(0, Level());
    EXPECT_EQ(std::string(16382, 'x'), Var("out"));
    Run("FileReadLine, out, T:\\long.txt, 2");
    EXPECT_EQ(std::string(10, 'x'), Var("out"));
    Run("FileReadLine, out, T:\\long.txt, 3");
    EXPECT_EQ("next", Var("out"));
}

TEST_F(FileCommandsTest, FileReadLineOfAMissingFileOrADirectorySetsOne) {
    MakeDir("folder");
    for (const char* path : {"T:\\missing.txt", "T:\\folder"}) {
        SetVariable("out", "kept");
        Run(std::string("FileReadLine, out, ") + path + ", 1");
        EXPECT_EQ(1, Level()) << path;
        EXPECT_EQ("kept", Var("out")) << path;
    }
}

// --- FileAppend -------------------------------------------------------------

TEST_F(FileCommandsTest, FileAppendCreatesTheFileAndWritesLineEndsAsCrLf) {
    // RunLine is used instead of Run because \n must reach the script as an escape for a line
    // feed. The backslash of the path is therefore doubled by hand, and doubled again for the C++
    // literal.
    RunLine("FileAppend, one\\ntwo\\n, T:\\\\log.txt");
    EXPECT_EQ(0, Level());
    EXPECT_EQ("one\r\ntwo\r\n", Read("log.txt"));
    RunLine("FileAppend, three, T:\\\\log.txt");
    EXPECT_EQ(0, Level());
    EXPECT_EQ("one\r\ntwo\r\nthree", Read("log.txt"));
    // Empty text still opens the file, so the command also serves to create an empty one.
    RunLine("FileAppend, , T:\\\\empty.txt");
    EXPECT_EQ(0, Level());
    EXPECT_TRUE(Exists("empty.txt"));
}

TEST_F(FileCommandsTest, FileAppendThatCannotOpenTheFileSetsOne) {
    MakeDir("folder");
    for (const char* path : {"T:\\folder", "T:\\no\\such\\dir\\log.txt"}) {
        // Without this reset, the 1 from the first path would let the second pass even if
        // FileAppend set nothing.
        ErrorLevel(0);
        Run(std::string("FileAppend, text, ") + path);
        EXPECT_EQ(1, Level()) << path;
    }
}

TEST_F(FileCommandsTest, FileAppendReportsAFailedWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A device that opens but refuses every write, as a full disk does.
    Run("FileAppend, text, /dev/full");
    // The open succeeds here, so this 1 has to come from the write or the close, unlike the
    // failures to open in the test above.
    EXPECT_EQ(1, Level());
}

// --- FileDelete -------------------------------------------------------------

TEST_F(FileCommandsTest, FileDeleteCases) {
    // Success means that at least one file went. The pattern su* matches only the directory sub,
    // which is left alone, so it counts as no match and gives 1. Names match without regard to
    // case, and the lists in `left` are in sorted order for the comparison below.
    struct Case {
        const char* pattern;
        int level;
        std::vector<std::string> left;
    } cases[] = {
        {"T:\\*.tmp", 0, {"keep.txt", "sub"}},
        {"T:\\A.TMP", 0, {"b.tmp", "c.tmp", "keep.txt", "sub"}},
        {"T:\\?.tmp", 0, {"keep.txt", "sub"}},
        {"T:\\*.none", 1, {"a.tmp", "b.tmp", "c.tmp", "keep.txt", "sub"}},
        {"T:\\su*", 1, {"a.tmp", "b.tmp", "c.tmp", "keep.txt", "sub"}},
        {"T:\\missing\\*.*", 1, {"a.tmp", "b.tmp", "c.tmp", "keep.txt", "sub"}},
        {"T:\\", 1, {"a.tmp", "b.tmp", "c.tmp", "keep.txt", "sub"}},
    };
    for (const Case& c : cases) {
        // This removes the drive's root directory too. MakeDir("sub") brings it back along with
        // sub, so it has to come before the writes.
        fs::remove_all(dir_);  // each case starts from an empty drive
        MakeDir("sub");
        for (const char* name : {"a.tmp", "b.tmp", "c.tmp", "keep.txt"})
            Write(name, "x");
        Run(std::string("FileDelete, ") + c.pattern);
        EXPECT_EQ(c.level, Level()) << c.pattern;
        std::vector<std::string> left;
        for (const auto& item : fs::directory_iterator(dir_))
            left.push_back(item.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so the names are sorted before
        // they are compared.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(c.left, left) << c.pattern;
    }
}

TEST_F(FileCommandsTest, FileDeleteRefusesAPathTooLongForItsBuffer) {
    std::string deep = "T:\\" + std::string(200, 'd') + "\\" + std::string(100, 'e');
    MakeDir(deep.substr(3));
    Write(deep.substr(3) + "\\f.tmp", "x");
    Run("FileDelete, " + deep + "\\*.tmp");
    EXPECT_EQ(1, Level());
    EXPECT_TRUE(Exists(deep.substr(3) + "\\f.tmp"));
}

// --- FileCreateDir and FileRemoveDir ---------------------------------------

TEST_F(FileCommandsTest, FileCreateDirCases) {
    // The rows share one drive and build on each other: the second needs the a\b\c made by the
    // first, and the third finds a\b under other capitals and adds d to it. Keep their order.
    struct Case {
        const char* path;
        int level;
        const char* made;  // must be a directory afterwards (or empty)
    } cases[] = {
        {"T:\\a\\b\\c", 0, "a\\b\\c"},
        {"T:\\a\\b\\c", 0, "a\\b\\c"},  // exists already
        {"T:\\A\\B\\d", 0, "a\\b\\d"},  // existing parts found without regard to case
        {"T:\\x\\y\\", 0, "x\\y"},      // a trailing backslash
        {"T:\\p\\\\q", 0, "p\\q"},      // a doubled backslash
        {"T:\\file.txt\\sub", 1, ""},   // a file in the way
        {"T:", 0, ""},
    };
    Write("file.txt", "x");
    for (const Case& c : cases) {
        Run(std::string("FileCreateDir, ") + c.path);
        EXPECT_EQ(c.level, Level()) << c.path;
        // An empty `made` is skipped because Host("") is the drive's root, which would pass as a
        // directory in any case.
        if (c.made[0] != '\0') {
            EXPECT_TRUE(fs::is_directory(Host(c.made))) << c.path;
        }
    }
    EXPECT_FALSE(CreateDirectoryPath(""));  // names no directory
}

TEST_F(FileCommandsTest, CreateDirectoryPathTakesTheLeadInWhole) {
    // The working directory belongs to the whole process, so it is saved here and restored before
    // the results are checked. The two calls under test use EXPECT, so that a failure in them
    // still reaches the chdir back.
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir_.c_str()));
    MakeDir("base");
    ASSERT_EQ(0, chdir(Host("base").c_str()));
    EXPECT_TRUE(CreateDirectoryPath(".\\one\\two"));
    EXPECT_TRUE(CreateDirectoryPath("..\\sibling"));
    EXPECT_EQ(0, chdir(cwd));
    EXPECT_TRUE(fs::is_directory(Host("base\\one\\two")));
    EXPECT_TRUE(fs::is_directory(Host("sibling")));
}

TEST_F(FileCommandsTest, FileRemoveDirRemovesOnlyAnEmptyDirectory) {
    MakeDir("empty");
    MakeDir("full");
    Write("full\\f.txt", "x");
    Run("FileRemoveDir, T:\\full");
    EXPECT_EQ(1, Level());
    EXPECT_TRUE(Exists("full\\f.txt"));
    Run("FileRemoveDir, T:\\empty");
    EXPECT_EQ(0, Level());
    EXPECT_FALSE(Exists("empty"));
    // The directory is gone by now, so removing it again is a failure, whereas FileCreateDir
    // accepts a directory that exists.
    Run("FileRemoveDir, T:\\empty");
    EXPECT_EQ(1, Level());
}

// --- FileCopy --------------------------------------------------------------

TEST_F(FileCommandsTest, FileCopyCases) {
    // ERRORLEVEL counts failed copies only. A pattern without a match gives 0, and so does a
    // target that exists and is kept because the last parameter is 0 or left out. With 1, the copy
    // onto the directory out\dir is really tried and fails, hence 1. In `expected`, an empty
    // content means that the file must not exist.
    struct Case {
        const char* line;
        int level;
        std::vector<std::pair<std::string, std::string>> expected;  // file, content
    } cases[] = {
        {"FileCopy, T:\\src\\*.txt, T:\\out\\",
         0,
         {{"out\\a.txt", "new a"}, {"out\\b.txt", "new b"}, {"out\\old.txt", "old"}}},
        {"FileCopy, T:\\src\\*.txt, T:\\out\\*.bak",
         0,
         {{"out\\a.bak", "new a"}, {"out\\b.bak", "new b"}}},
        {"FileCopy, T:\\src\\, T:\\out\\", 0, {{"out\\c.dat", "new c"}, {"out\\a.txt", "new a"}}},
        {"FileCopy, T:\\src\\*.none, T:\\out\\", 0, {{"out\\old.txt", "old"}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\old.txt", 0, {{"out\\old.txt", "old"}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\old.txt, 0", 0, {{"out\\old.txt", "old"}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\old.txt, 1", 0, {{"out\\old.txt", "new a"}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\dir", 0, {{"out\\a.txt", ""}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\dir, 1", 1, {{"out\\a.txt", ""}}},
        {"FileCopy, T:\\src\\a.txt, T:\\missing\\x.txt", 1, {}},
        {"FileCopy, T:\\src\\A.TXT, T:\\out\\copy_*.*", 0, {{"out\\copy_a.txt", "new a"}}},
        // A dot-file name is one file, in the source and in the destination.
        {"FileCopy, T:\\src\\.profile, T:\\out\\",
         0,
         {{"out\\.profile", "dot"}, {"out\\a.txt", ""}, {"out\\c.dat", ""}}},
        {"FileCopy, T:\\src\\a.txt, T:\\out\\.keep",
         0,
         {{"out\\.keep", "new a"}, {"out\\a.txt", ""}}},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);  // each case starts from an empty drive
        // The directory sub.txt matches *.txt on purpose, to show that the search passes over
        // directories. Making it also makes src, which the writes below need.
        MakeDir("src\\sub.txt");
        MakeDir("out\\dir");
        Write("src\\a.txt", "new a");
        Write("src\\b.txt", "new b");
        Write("src\\c.dat", "new c");
        Write("src\\.profile", "dot");
        Write("out\\old.txt", "old");
        Run(c.line);
        EXPECT_EQ(c.level, Level()) << c.line;
        for (const auto& file : c.expected) {
            if (file.second.empty()) {
                EXPECT_FALSE(Exists(file.first)) << c.line << ": " << file.first;
            } else {
                EXPECT_EQ(file.second, Read(file.first)) << c.line << ": " << file.first;
            }
        }
        EXPECT_FALSE(Exists("out\\sub.txt")) << c.line;  // directories are never copied
    }
}

TEST_F(FileCommandsTest, FileCopyIntoTheSearchedDirectoryCopiesEachFileOnce) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    // The new names match *.txt themselves. If the search picked up its own results, old_a.txt
    // would be copied again as old_old_a.txt, and the exact list below would not match.
    Run("FileCopy, T:\\*.txt, T:\\old_*.*");
    EXPECT_EQ(0, Level());
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir_))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a.txt", "b.txt", "old_a.txt", "old_b.txt"}), names);
    EXPECT_EQ("a", Read("old_a.txt"));
}

TEST_F(FileCommandsTest, FileCopyOntoItselfKeepsTheFile) {
    Write("a.txt", "content");
    // With replacing on, a copy that first emptied its target would lose the source as well. It
    // must fail with the content intact; without replacing, the target simply exists and is kept,
    // so the level is 0.
    Run("FileCopy, T:\\a.txt, T:\\a.txt, 1");
    EXPECT_EQ(1, Level());
    EXPECT_EQ("content", Read("a.txt"));
    Run("FileCopy, T:\\a.txt, T:\\a.txt");
    EXPECT_EQ(0, Level());
}

TEST_F(FileCommandsTest, FileCopyRefusesATargetTooLongForItsBuffer) {
    // The target directory takes 3 + 200 + 1 + 50 + 1 = 255 characters and the file name 20 more,
    // which makes 275. The directory is made first, so the failure cannot come from a missing
    // folder.
    std::string deep = std::string(200, 'd') + "\\" + std::string(50, 'e');
    MakeDir(deep);
    Write("a_long_file_name.txt", "x");
    Run("FileCopy, T:\\a_long_file_name.txt, T:\\" + deep + "\\");
    EXPECT_EQ(1, Level());
    EXPECT_TRUE(fs::is_empty(Host(deep)));
}

// --- FileInstall -----------------------------------------------------------

class FileInstallTest : public FileCommandsTest {
  protected:
    // The base class must run first, because it maps T:, where prog.exe is written. If the archive
    // cannot be built, the ASSERT leaves SetUp early and GoogleTest skips the test body.
    void SetUp() override {
        FileCommandsTest::SetUp();
        std::vector<uint8_t> program = {'M', 'Z', 'r', 'u', 'n'};
        std::vector<parvelc::ArchiveEntry> entries = {
            {">PARVEL SCRIPT<", Bytes("MsgBox, hi\n"), ""},
            {"Setup.ini", Bytes("[setup]\nkey=value\n"), ""},
        };
        std::string error;
        // AppendArchive extends `program` in place, so the vector written out below holds the five
        // program bytes followed by the archive.
        ASSERT_TRUE(
            parvelc::AppendArchive(program, parvelc::kHeaderString, entries, nullptr, error))
            << error;
        Write("prog.exe", std::string(program.begin(), program.end()));
        sim::SetProgramPath("T:\\prog.exe");
    }
    static std::vector<uint8_t> Bytes(const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
};

TEST_F(FileInstallTest, Cases) {
    // An existing file is replaced only when the last parameter is 1; with 0 or nothing the
    // command gives 1 and "mine" stays, where FileCopy would give 0. The line feeds come out as
    // they were stored, not as CR LF. A name that is not in the archive must not leave an empty
    // dest.ini behind.
    struct Case {
        const char* line;
        int level;
        const char* content;  // of T:\dest.ini afterwards; null: missing
    } cases[] = {
        {"FileInstall, Setup.ini, T:\\dest.ini", 0, "[setup]\nkey=value\n"},
        {"FileInstall, Setup.ini, T:\\dest.ini, 1", 0, "[setup]\nkey=value\n"},
        {"FileInstall, Setup.ini, T:\\dest.ini, 0", 1, "mine"},
        {"FileInstall, Setup.ini, T:\\dest.ini", 1, "mine"},
        {"FileInstall, setup.ini, T:\\dest.ini, 1", 1, "mine"},  // names are case-sensitive
        {"FileInstall, Missing.ini, T:\\dest.ini", 1, nullptr},
        {"FileInstall, Setup.ini, T:\\no\\dir\\dest.ini", 1, nullptr},
    };
    // The count and the range 1 to 4 below are tied to the order of the rows: those four start
    // with a dest.ini in place, the others without one. A new row means adjusting both.
    for (size_t i = 0; i < 7; ++i) {
        const Case& c = cases[i];
        fs::remove(Host("dest.ini"));
        if (i >= 1 && i <= 4) Write("dest.ini", "mine");
        ErrorLevel(0);
        Run(c.line);
        EXPECT_EQ(c.level, Level()) << c.line;
        if (c.content == nullptr) {
            EXPECT_FALSE(Exists("dest.ini")) << c.line;
        } else {
            EXPECT_EQ(c.content, Read("dest.ini")) << c.line;
        }
    }
}

TEST_F(FileInstallTest, WithoutAReadableProgramFileSetsOne) {
    // Two ways to fail are tried: no program path at all, and a file that can be read but holds no
    // archive.
    sim::SetProgramPath("");
    Run("FileInstall, Setup.ini, T:\\dest.ini");
    EXPECT_EQ(1, Level());
    Write("plain.exe", "no archive here");
    sim::SetProgramPath("T:\\plain.exe");
    ErrorLevel(0);
    Run("FileInstall, Setup.ini, T:\\dest.ini");
    EXPECT_EQ(1, Level());
    EXPECT_FALSE(Exists("dest.ini"));
}

// --- FileSelectFile --------------------------------------------------------

TEST_F(FileCommandsTest, FileSelectFileChosenAndCancelled) {
    // The answer is queued before the command, since the simulated dialog takes it while the
    // command runs.
    sim::QueueFileChoice("C:\\docs\\letter.txt");
    Run("FileSelectFile, picked, 1, C:\\docs");
    EXPECT_EQ(0, Level());
    EXPECT_EQ("C:\\docs\\letter.txt", Var("picked"));

    sim::QueueFileCancel();
    Run("FileSelectFile, picked, 0");
    EXPECT_EQ(1, Level());
    // A cancelled dialog leaves the earlier choice in the variable.
    EXPECT_EQ("C:\\docs\\letter.txt", Var("picked"));

    ASSERT_EQ(2u, sim::FileDialogs().size());
    const sim::FileDialogRecord& first = sim::FileDialogs()[0];
    EXPECT_EQ(0x1804u, first.flags);
    EXPECT_EQ("C:\\docs", first.initialDir);
    EXPECT_EQ("Select File", first.title);
    // The filter holds NUL characters, so its length is given: 15 + 1 + 3 + 1 = 20. Without it the
    // string would end after "All files (*.*)".
    EXPECT_EQ(std::string("All files (*.*)\0*.*\0", 20), first.filter);
    EXPECT_EQ(programRecord.MainWindow, first.owner);
    EXPECT_EQ(0x4u, sim::FileDialogs()[1].flags);
    EXPECT_EQ("", sim::FileDialogs()[1].initialDir);
}

TEST_F(FileCommandsTest, FileSelectFileFlagIsOnOnlyForALeadingOne) {
    // Only the first character counts: "10" switches the option on like "1", while "2" and "yes"
    // leave it off. The option adds the bits 0x1800 to the 0x4 that is set in both cases.
    const struct {
        const char* flag;
        uint32_t flags;
    } cases[] = {{"1", 0x1804}, {"10", 0x1804}, {"0", 0x4}, {"", 0x4}, {"yes", 0x4}, {"2", 0x4}};
    for (const auto& c : cases)
        Run(std::string("FileSelectFile, picked, ") + c.flag);
    ASSERT_EQ(6u, sim::FileDialogs().size());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cases[i].flags, sim::FileDialogs()[i].flags) << cases[i].flag;
    EXPECT_EQ(1, Level());  // nothing queued: cancelled
}

// The dialog takes a start folder of at most 259 characters; a longer one
// is not handed to it at all (the dialog would overrun its own buffers).
TEST_F(FileCommandsTest, FileSelectFileLeavesOutAStartFolderTooLongForTheDialog) {
    // The lengths include the three characters of C:\, so 259 is the last that fits and 260 the
    // first that is left out. The dialog still opens for the longer ones, which is why four
    // records are expected.
    const size_t lengths[] = {259, 260, 1000, 16000};
    for (size_t length : lengths) {
        std::string folder = "C:\\" + std::string(length - 3, 'a');
        Run("FileSelectFile, picked, 0, " + folder);
    }
    ASSERT_EQ(4u, sim::FileDialogs().size());
    EXPECT_EQ(259u, sim::FileDialogs()[0].initialDir.size());
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ("", sim::FileDialogs()[i].initialDir) << lengths[i];
}

// A reserved device name, in any case, with an extension or a directory
// before it, is the device in every command, as on Windows: NUL exists and
// takes copies and directories while keeping nothing, CON is there but
// takes nothing, and a device in a missing directory is not there.
TEST_F(FileCommandsTest, DeviceNamesAreDevicesInEveryCommand) {
    Write("a.txt", "text");
    struct Case {
        const char* line;  // single backslashes
        int errorLevel;    // -1: a condition, `hit` says whether it held
        bool holds;
    } cases[] = {
        {"IfExist, T:\\NUL, SetEnv, hit, yes", -1, true},
        {"IfExist, T:\\nul.txt, SetEnv, hit, yes", -1, true},
        {"IfExist, T:\\Con, SetEnv, hit, yes", -1, true},
        {"IfNotExist, T:\\missing\\NUL, SetEnv, hit, yes", -1, true},
        {"IfNotExist, T:\\nulls, SetEnv, hit, yes", -1, true},
        {"FileCopy, T:\\a.txt, T:\\NUL", 0, false},
        {"FileCopy, T:\\a.txt, T:\\lpt1.txt", 0, false},  // "there" and not replaced
        {"FileCopy, T:\\NUL, T:\\b.txt", 1, false},
        {"FileDelete, T:\\nul", 1, false},
        {"FileCreateDir, T:\\NUL", 0, false},
        {"FileCreateDir, T:\\COM1", 0, false},  // found there already
        {"FileRemoveDir, T:\\NUL", 1, false},
        {"FileAppend, gone, T:\\nul.log", 0, false},
        {"FileAppend, gone, T:\\missing\\nul", 1, false},
        {"FileAppend, gone, T:\\CON", 1, false},
    };
    for (const Case& c : cases) {
        StoreVariable("hit", "");
        // The "x" shows a command that sets no ERRORLEVEL at all. Level() would turn it into 0, so
        // the check below compares the text.
        StoreVariable("ERRORLEVEL", "x");
        Run(c.line);
        if (c.errorLevel < 0) {
            EXPECT_EQ(c.holds ? "yes" : "", Var("hit")) << c.line;
        } else {
            EXPECT_EQ(std::to_string(c.errorLevel), Var("ERRORLEVEL")) << c.line;
        }
    }
    // Nothing but the source was made or taken.
    std::vector<std::string> names;
    // The exact list proves that no row made a real file named NUL, lpt1.txt or nul.log on the
    // drive.
    for (const auto& entry : fs::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>({"a.txt"}), names);
    EXPECT_EQ("text", Read("a.txt"));
    // What was written to NUL as an INI file is read back in the run.
    Run("IniWrite, kept, T:\\dir\\NUL, s, k");
    // The value was written through T:\dir\NUL and is read through nul.ini: both spellings mean
    // the one device, whatever the directory or extension.
    Run("IniRead, out, nul.ini, s, k");
    EXPECT_EQ("kept", Var("out"));
    Run("IniWrite, v, T:\\aux.ini, s, k");
    // AUX keeps nothing, unlike NUL, so the read finds no key and gives the text ERROR.
    Run("IniRead, out, T:\\aux.ini, s, k");
    EXPECT_EQ("ERROR", Var("out"));
}

}  // namespace
