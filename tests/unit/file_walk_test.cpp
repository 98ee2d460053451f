// Walking files and lines (FileReadLine's place, FileFind) and the commands
// that move and describe files, on the sim. Every test gets a fresh Linux
// directory that stands for drive T:, and one for drive U:.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/file_walk.h"
#include "interp/variables.h"
#include "platform/sim/faults.h"
#include "test_support.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileWalkTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        sim::SetDriveRoot('t', dir_.c_str());
        sim::SetDriveRoot('u', otherDir_.c_str());
    }

    std::string Host(std::string relative, const std::string& root) {
        for (char& c : relative) {
            if (c == '\\') c = '/';
        }
        return root + "/" + relative;
    }
    std::string Host(const std::string& relative) { return Host(relative, dir_); }
    void Write(const std::string& relative, const std::string& bytes) {
        std::ofstream(Host(relative), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& relative) { return fs::exists(Host(relative)); }
    // Runs a command written with single backslashes; they are doubled.
    void Run(const std::string& text) {
        std::string escaped;
        for (char c : text) {
            escaped += c;
            if (c == '\\') escaped += '\\';
        }
        RunLine(escaped);
    }
    std::string Var(const char* name) {
        static char out[kTextSize];
        GetVariable(name, out, kMaxText);
        return out;
    }
    int Level() { return atoi(Var("ERRORLEVEL").c_str()); }

    // Line `n` as FileReadLine gives it: the text, or "<1>" for ERRORLEVEL 1.
    std::string LineOf(const char* path, int n) {
        SetVariable("got", "<kept>");
        Run("FileReadLine, got, " + std::string(path) + ", " + std::to_string(n));
        return Level() == 0 ? Var("got") : "<1>";
    }

    TempDir temp_{"parvel-filewalk"};
    TempDir other_{"parvel-filewalk-u"};
    const std::string dir_ = temp_.Path();
    const std::string otherDir_ = other_.Path();
};

// --- FileReadLine's place ------------------------------------------------

TEST_F(FileWalkTest, LinesReadOnFromThePlaceAreTheLinesReadFromTheTop) {
    std::string longLine(40000, 'x');
    std::string crAtBlockEnd = std::string(4095, 'a') + "\r\nb\n";
    std::string crBeforeBlock = std::string(4094, 'a') + "\r\r\nb";
    const std::string fixtures[] = {
        "one\ntwo\nthree\n",
        "crlf\r\nlines\r\n\r\nend",
        "lone\rcr\r\nand\r",
        "before\x1A"
        "after\nmore\n",
        "ends\nat eof\x1A",
        longLine + "\nshort\n" + longLine,
        crAtBlockEnd,
        crBeforeBlock,
        "",
        "\n\n\n",
    };
    for (const std::string& bytes : fixtures) {
        Write("f.txt", bytes);
        std::vector<std::string> fromTop;
        for (int n = 1; n <= 12; ++n) {
            ResetFileWalks();
            fromTop.push_back(LineOf("T:\\f.txt", n));
        }
        ResetFileWalks();
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(fromTop[size_t(n - 1)], LineOf("T:\\f.txt", n)) << "line " << n;
        // Skipping ahead, and asking again for an earlier line.
        EXPECT_EQ(fromTop[4], LineOf("T:\\f.txt", 5));
        EXPECT_EQ(fromTop[1], LineOf("T:\\f.txt", 2));
        EXPECT_EQ(fromTop[6], LineOf("T:\\f.txt", 7));
        // A file whose stamp cannot be told is read from the top each time.
        sim::FailCall(sim::Service::FileStamp, 1, true);
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(fromTop[size_t(n - 1)], LineOf("T:\\f.txt", n)) << "line " << n;
        sim::FailCall(sim::Service::FileStamp, 0);
    }
}

TEST_F(FileWalkTest, TheNextLineIsReadFromThePlaceNotFromTheTop) {
    std::string text;
    for (int i = 1; i <= 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    Write("big.txt", text);
    int countBefore = sim::CallCount(sim::Service::FileRead);
    for (int n = 1; n <= 2000; ++n)
        ASSERT_EQ("line " + std::to_string(n), LineOf("T:\\big.txt", n));
    // From the top every time, the walk would read the file 2000 times over
    // (about 4 blocks a read on average): read on, it reads each block about
    // once (and one more read per line that meets no end of the block).
    int reads = sim::CallCount(sim::Service::FileRead) - countBefore;
    EXPECT_LT(reads, 2000 + 20);
    EXPECT_EQ("<1>", LineOf("T:\\big.txt", 2001));
}

TEST_F(FileWalkTest, AChangeOrAWriteByTheScriptStartsAgainAtTheTop) {
    struct Case {
        const char* what;
        const char* command;   // run between line 1 and line 2; empty: change by another program
        bool keepsStamp;       // a copy keeps the file and takes the source's time, as on Windows
        const char* expected;  // line 2 then
    } cases[] = {
        {"appended by the script", "FileAppend, x\\n, T:\\w.txt", false, "bb"},
        {"copied onto by the script", "FileCopy, T:\\same.txt, T:\\w.txt, 1", true, "B"},
        {"the same file by another spelling", "FileCopy, T:\\same.txt, t:\\W.TXT, 1", true, "B"},
        {"moved onto by the script", "FileMove, T:\\same.txt, T:\\w.txt, 1", false, "B"},
        {"changed by another program", "", false, "B"},
    };
    const struct timespec kTime = {1700000000, 0};
    const struct timespec kTimes[2] = {{0, UTIME_OMIT}, kTime};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFileWalks();
        // The same size, with other line ends: read on from the place, line 2
        // of the new text would come out as "A".
        Write("w.txt", "a\nbb\nc\n");
        Write("same.txt", "AAA\nB\n\n");
        utimensat(AT_FDCWD, Host("w.txt").c_str(), kTimes, 0);
        utimensat(AT_FDCWD, Host("same.txt").c_str(), kTimes, 0);
        EXPECT_EQ("a", LineOf("T:\\w.txt", 1));
        if (c.command[0] != '\0') {
            Run(c.command);
            EXPECT_EQ(0, Level());
            // Then only the script's own note of its write tells.
            if (c.keepsStamp) utimensat(AT_FDCWD, Host("w.txt").c_str(), kTimes, 0);
        } else {
            Write("w.txt", "AAA\nB\n\n");  // the same size: the write time tells
            const struct timespec later[2] = {{0, UTIME_OMIT}, {kTime.tv_sec + 2, 0}};
            utimensat(AT_FDCWD, Host("w.txt").c_str(), later, 0);
        }
        EXPECT_EQ(c.expected, LineOf("T:\\w.txt", 2));
    }
}

TEST_F(FileWalkTest, AWriteToAnotherFileKeepsThePlace) {
    Write("w.txt", "a\nb\nc\n");
    EXPECT_EQ("a", LineOf("T:\\w.txt", 1));
    int reads = sim::CallCount(sim::Service::FileRead);
    Run("FileAppend, log\\n, T:\\log.txt");
    EXPECT_EQ("b", LineOf("T:\\w.txt", 2));
    // Read on from the place: one read, which delivers the rest.
    EXPECT_EQ(1, sim::CallCount(sim::Service::FileRead) - reads);
}

TEST_F(FileWalkTest, FailuresAreTheSameAsFromTheTop) {
    Write("w.txt", "a\nb\n");
    EXPECT_EQ("a", LineOf("T:\\w.txt", 1));
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", 0));
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", -3));
    EXPECT_EQ("<kept>", Var("got"));
    EXPECT_EQ("b", LineOf("T:\\w.txt", 2));
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", 3));
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", 4));
    fs::remove(Host("w.txt"));
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", 1));
    // A read that fails on the way gives 1, and the next starts afresh.
    Write("w.txt", "a\nb\n");
    EXPECT_EQ("a", LineOf("T:\\w.txt", 1));
    sim::FailCall(sim::Service::FileRead, 1);
    EXPECT_EQ("<1>", LineOf("T:\\w.txt", 2));
    EXPECT_EQ("b", LineOf("T:\\w.txt", 2));
}

// --- FileFind --------------------------------------------------------------

TEST_F(FileWalkTest, FileFindGivesTheNamesInOrderOfKind) {
    Write("b.txt", "");
    Write("A.txt", "");
    Write("c.log", "");
    fs::create_directories(Host("Dir.txt"));
    fs::create_directories(Host("sub"));
    struct Case {
        const char* pattern;
        const char* kinds;
        std::vector<std::string> names;
    } cases[] = {
        {"T:\\*.txt", "", {"A.txt", "b.txt"}},
        {"T:\\*.txt", "FILES", {"A.txt", "b.txt"}},
        {"T:\\*.txt", "folders", {"Dir.txt"}},
        {"T:\\*.txt", "Both", {"A.txt", "b.txt", "Dir.txt"}},
        {"T:\\*", "folders", {"Dir.txt", "sub"}},
        {"T:\\*.none", "both", {}},
        {"T:\\missing\\*", "", {}},
        {"T:\\*.txt", "junk", {"A.txt", "b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.kinds);
        std::vector<std::string> got;
        for (int n = 1; n <= 6; ++n) {
            Run("FileFind, name, " + std::string(c.pattern) + ", " + std::to_string(n) + ", " +
                c.kinds);
            if (Level() != 0) break;
            got.push_back(Var("name"));
        }
        EXPECT_EQ(c.names, got);
    }
}

TEST_F(FileWalkTest, FileFindReadsItsListUntilNIsOneAgainOrThePatternChanges) {
    Write("a.txt", "");
    Write("b.txt", "");
    Run("FileFind, name, T:\\*.txt, 1");
    EXPECT_EQ("a.txt", Var("name"));
    Write("aa.txt", "");
    fs::remove(Host("b.txt"));
    Run("FileFind, name, T:\\*.txt, 2");  // the list made at N = 1
    EXPECT_EQ("b.txt", Var("name"));
    Run("FileFind, name, T:\\*.txt, 3");
    EXPECT_EQ(1, Level());
    EXPECT_EQ("b.txt", Var("name"));      // kept past the end
    Run("FileFind, name, T:\\*.txt, 1");  // listed again
    Run("FileFind, name, T:\\*.txt, 2");
    EXPECT_EQ("aa.txt", Var("name"));
    Run("FileFind, name, T:\\a*.txt, 2");  // another pattern: listed anew
    EXPECT_EQ("aa.txt", Var("name"));
    Run("FileFind, name, T:\\*.txt, 0");
    EXPECT_EQ(1, Level());
}

TEST_F(FileWalkTest, FileFindWithoutMemoryForItsListSetsOne) {
    Write("a.txt", "");
    for (int nth = 1; nth <= 3; ++nth) {
        sim::FailCall(sim::Service::Allocation, nth);
        Run("FileFind, name, T:\\*.txt, 1");
        EXPECT_EQ(1, Level()) << nth;
        // No list is left to read.
        sim::FailCall(sim::Service::Allocation, 0);
        Run("FileFind, name, T:\\*.txt, 2");
        EXPECT_EQ(1, Level()) << nth;
    }
    Run("FileFind, name, T:\\*.txt, 1");
    EXPECT_EQ("a.txt", Var("name"));
}

// --- FileMove --------------------------------------------------------------

TEST_F(FileWalkTest, FileMoveRenamesEveryMatchOnceInTheSameFolder) {
    for (int i = 0; i < 30; ++i)
        Write("f" + std::to_string(i) + ".txt", std::to_string(i));
    Write("keep.log", "log");
    Run("FileMove, T:\\*.txt, T:\\*.bak");
    EXPECT_EQ(0, Level());
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(Exists("f" + std::to_string(i) + ".txt"));
        EXPECT_EQ(std::to_string(i), Read(Host("f" + std::to_string(i) + ".bak")));
    }
    EXPECT_TRUE(Exists("keep.log"));
}

TEST_F(FileWalkTest, FileMoveKeepsAnExistingTargetUnlessToldToReplaceIt) {
    Write("a.txt", "new");
    Write("b.txt", "b");
    Write("a.bak", "old");
    Run("FileMove, T:\\*.txt, T:\\*.bak");
    EXPECT_EQ(1, Level());  // a.txt stayed
    EXPECT_EQ("old", Read(Host("a.bak")));
    EXPECT_EQ("new", Read(Host("a.txt")));
    EXPECT_EQ("b", Read(Host("b.bak")));  // the others moved all the same
    Run("FileMove, T:\\a.txt, T:\\a.bak, 1");
    EXPECT_EQ(0, Level());
    EXPECT_EQ("new", Read(Host("a.bak")));
    EXPECT_FALSE(Exists("a.txt"));
    // A pattern that matches nothing moved all it matched, as for FileCopy;
    // a file named without wildcards that is not there did not move.
    Run("FileMove, T:\\*.none, T:\\*.bak");
    EXPECT_EQ(0, Level());
    Run("FileMove, T:\\missing.txt, T:\\moved.txt");
    EXPECT_EQ(1, Level());
    EXPECT_FALSE(Exists("moved.txt"));
}

TEST_F(FileWalkTest, FileMoveToAnotherDriveCopiesThenDeletes) {
    Write("far.txt", "far");
    Run("FileMove, T:\\far.txt, U:\\");
    EXPECT_EQ(0, Level());
    EXPECT_FALSE(Exists("far.txt"));
    EXPECT_EQ("far", Read(Host("far.txt", otherDir_)));
}

TEST_F(FileWalkTest, AFailedMoveNeverLosesTheSource) {
    struct Case {
        const char* what;
        sim::Service failing;
        bool copyLeft;  // the copy stays beside the source
    } cases[] = {
        {"the copy fails", sim::Service::FileCopy, false},
        {"the source cannot be deleted", sim::Service::FileDelete, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(Host("far.txt", otherDir_));
        Write("far.txt", "far");
        sim::FailCall(c.failing, 1);
        Run("FileMove, T:\\far.txt, U:\\far.txt");
        EXPECT_EQ(1, Level());
        EXPECT_EQ("far", Read(Host("far.txt")));
        EXPECT_EQ(c.copyLeft, fs::exists(Host("far.txt", otherDir_)));
    }
    // A rename that fails on its own volume moves nothing.
    sim::FailCall(sim::Service::FileMove, 1);
    Run("FileMove, T:\\far.txt, T:\\near.txt");
    EXPECT_EQ(1, Level());
    EXPECT_TRUE(Exists("far.txt"));
    EXPECT_FALSE(Exists("near.txt"));
}

// --- Sizes, times, attributes ----------------------------------------------

TEST_F(FileWalkTest, FileGetSizeGivesBytesOrSetsOne) {
    Write("five.txt", "12345");
    Write("big.bin", std::string(70000, 'b'));
    fs::create_directories(Host("dir"));
    struct Case {
        const char* path;
        const char* size;  // empty: ERRORLEVEL 1
    } cases[] = {
        {"T:\\five.txt", "5"}, {"T:\\BIG.BIN", "70000"}, {"T:\\dir", ""}, {"T:\\gone.txt", ""}};
    for (const Case& c : cases) {
        SetVariable("size", "kept");
        Run(std::string("FileGetSize, size, ") + c.path);
        EXPECT_EQ(c.size[0] == '\0' ? 1 : 0, Level()) << c.path;
        EXPECT_EQ(c.size[0] == '\0' ? "kept" : c.size, Var("size")) << c.path;
    }
}

TEST_F(FileWalkTest, FileSetTimeAndFileGetTimeTakeEachStamp) {
    Write("t.txt", "x");
    struct Case {
        const char* set;
        const char* which;
        const char* got;  // empty: ERRORLEVEL 1 from FileSetTime
    } cases[] = {
        {"20240229235958", "", "20240229235958"},
        {"20240229235958", "M", "20240229235958"},
        {"2001", "a", "20010101000000"},
        {"200112", "A", "20011201000000"},
        {"20011231", "Created", "20011231000000"},
        {"2001123123", "c", "20011231230000"},
        {"20230229", "", ""},         // no such day
        {"2023-01-01", "", ""},       // no digits only
        {"202", "", ""},              // no year
        {"2023010", "", ""},          // half a part
        {"202301011200001", "", ""},  // too long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.which);
        Run(std::string("FileSetTime, ") + c.set + ", T:\\t.txt, " + c.which);
        if (c.got[0] == '\0') {
            EXPECT_EQ(1, Level());
            continue;
        }
        EXPECT_EQ(0, Level());
        Run(std::string("FileGetTime, time, T:\\t.txt, ") + c.which);
        EXPECT_EQ(0, Level());
        EXPECT_EQ(c.got, Var("time"));
    }
    // Left empty, the time is now: the sim's clock starts 2026-12-22 10:00.
    Run("FileSetTime, , T:\\t.txt");
    Run("FileGetTime, time, T:\\t.txt");
    EXPECT_EQ("20261222100000", Var("time"));
    SetVariable("time", "kept");
    Run("FileGetTime, time, T:\\gone.txt");
    EXPECT_EQ(1, Level());
    EXPECT_EQ("kept", Var("time"));
    Run("FileSetTime, 2020, T:\\gone.txt");
    EXPECT_EQ(1, Level());
}

TEST_F(FileWalkTest, FileGetAttribGivesLetters) {
    Write("plain.txt", "x");
    Write("locked.txt", "x");
    chmod(Host("locked.txt").c_str(), 0444);
    fs::create_directories(Host("dir"));
    struct Case {
        const char* path;
        const char* letters;  // empty: ERRORLEVEL 1
    } cases[] = {
        {"T:\\plain.txt", "A"},
        {"T:\\locked.txt", "RA"},
        {"T:\\dir", "D"},
        {"T:\\gone", ""},
    };
    for (const Case& c : cases) {
        SetVariable("kind", "kept");
        Run(std::string("FileGetAttrib, kind, ") + c.path);
        EXPECT_EQ(c.letters[0] == '\0' ? 1 : 0, Level()) << c.path;
        EXPECT_EQ(c.letters[0] == '\0' ? "kept" : c.letters, Var("kind")) << c.path;
    }
    chmod(Host("locked.txt").c_str(), 0644);
}

}  // namespace
