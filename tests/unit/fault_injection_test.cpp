// Faults on purpose at the platform seam: every service a command family
// uses is made to fail, call by call, and the script must get the
// ERRORLEVEL or error box of the language, keep its data whole, and go on
// or stop cleanly. (The sanitizer run of the test command checks these runs
// for leaks as well.)
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sim/faults.h"
#include "script_runner.h"
#include "tests/temp_dir.h"
#include "tools/parvelc/archive_writer.h"

namespace fs = std::filesystem;

namespace {

using sim::Service;

class FaultTest : public ScriptTest {
  public:
    std::string Host(const std::string& name) { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(Host(name), std::ios::binary) << bytes;
    }

  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        sim::SetDriveRoot('t', dir_.c_str());
    }

    // Puts the desktop back for another run of the same script: a fresh
    // program on a fresh sim, with drive T: and its files kept.
    void Restart() {
        ResetProgramState();
        sim::SetDriveRoot('t', dir_.c_str());
    }

    std::string Read(const std::string& name) {
        std::ifstream in(Host(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name) { return fs::exists(Host(name)); }

    // Files `script` (nothing fails while it is stored) and runs it.
    void LoadAndRun(const std::string& script, Service service, int failAt) {
        ASSERT_TRUE(scriptStore.FileLines(script.data(), uint32_t(script.size())));
        if (failAt > 0) sim::FailCall(service, failAt);
        EXPECT_TRUE(hostWindow.CreateWindows());
        platform::RunMessageLoop();
    }

    // Runs `script` once to count the calls of `service` it makes, then
    // once for each of them with that call failing, handing each outcome to
    // `check` (whose argument is the failing call's number). `arrange`
    // prepares the files before every run.
    template <typename Check>
    void FailEachCall(const std::string& script, Service service, Check check,
                      void (*arrange)(FaultTest&) = nullptr) {
        if (arrange) arrange(*this);
        int before = sim::CallCount(service);
        LoadAndRun(script, service, 0);
        int calls = sim::CallCount(service) - before;
        ASSERT_GT(calls, 0) << "the script never calls the service";
        for (int n = 1; n <= calls; ++n) {
            Restart();
            if (arrange) arrange(*this);
            LoadAndRun(script, service, n);
            EXPECT_FALSE(platform::IsWindowAlive(programRecord.MainWindow)) << "call " << n;
            check(n);
        }
    }

    TempDir temp_{"parvel-faults"};
    const std::string dir_ = temp_.Path();
};

// --- files -------------------------------------------------------------

TEST_F(FaultTest, FileAppendThatFailsLeavesTheFileAsItWas) {
    const std::string script =
        "FILEAPPEND, first\\nsecond\\nthird\\n, T:\\\\log.txt\nSETENV, level, %ERRORLEVEL%\n";
    for (Service service : {Service::FileOpen, Service::FileWrite}) {
        FailEachCall(
            script, service,
            [&](int n) {
                EXPECT_EQ("1", Var("level")) << n;
                EXPECT_EQ("old\r\n", Read("log.txt")) << n;
                EXPECT_TRUE(sim::Boxes().empty());
            },
            [](FaultTest& t) { t.Write("log.txt", "old\r\n"); });
        Restart();
    }
}

TEST_F(FaultTest, FileCopyThatFailsLeavesTheDestinationAsItWas) {
    const std::string script =
        "FileCopy, T:\\\\*.src, T:\\\\*.dst, 1\nSETENV, level, %ERRORLEVEL%\n";
    auto arrange = [](FaultTest& t) {
        t.Write("a.src", "new a");
        t.Write("b.src", "new b");
        t.Write("a.dst", "old a");
        t.Write("b.dst", "old b");
    };
    FailEachCall(
        script, Service::FileCopy,
        [&](int n) {
            EXPECT_EQ("1", Var("level")) << n;
            // The copy that failed changed nothing (FileCopy stops there);
            // a copy made before it is whole.
            EXPECT_TRUE(Read("a.dst") == "old a" || Read("a.dst") == "new a") << Read("a.dst");
            EXPECT_TRUE(Read("b.dst") == "old b" || Read("b.dst") == "new b") << Read("b.dst");
            int unchanged = (Read("a.dst") == "old a") + (Read("b.dst") == "old b");
            EXPECT_EQ(3 - n, unchanged) << n;
        },
        arrange);
}

TEST_F(FaultTest, FileCommandsReportEveryFailureThroughErrorLevel) {
    const struct {
        const char* script;  // sets `level` from ERRORLEVEL after the command
        Service service;
    } cases[] = {
        {"FileReadLine, v, T:\\\\in.txt, 1\n", Service::FileOpen},
        {"FileReadLine, v, T:\\\\in.txt, 1\n", Service::FileRead},
        {"FileDelete, T:\\\\in.txt\n", Service::FileDelete},
        {"FileCreateDir, T:\\\\new\\\\deeper\n", Service::Directory},
        {"FileRemoveDir, T:\\\\empty\n", Service::Directory},
    };
    for (const auto& c : cases) {
        std::string script = std::string(c.script) + "SETENV, level, %ERRORLEVEL%\n";
        FailEachCall(
            script, c.service,
            [&](int n) {
                EXPECT_EQ("1", Var("level")) << c.script << " call " << n;
                EXPECT_EQ("", Var("v")) << c.script;
                EXPECT_EQ("line\r\n", Read("in.txt")) << c.script;
                EXPECT_TRUE(sim::Boxes().empty()) << c.script;
            },
            [](FaultTest& t) {
                t.Write("in.txt", "line\r\n");
                fs::create_directories(t.Host("empty"));
                fs::remove_all(t.Host("new"));
            });
        Restart();
    }
}

TEST_F(FaultTest, DeniedPathsAreRefusedLikeAnyOtherFailure) {
    Write("locked.txt", "keep");
    sim::DenyPath("T:\\locked");
    Run("FILEAPPEND, more, T:\\\\locked.txt\nSETENV, a, %ERRORLEVEL%\n"
        "FileDelete, T:\\\\LOCKED.txt\nSETENV, d, %ERRORLEVEL%\n"
        "FileCopy, T:\\\\locked.txt, T:\\\\copy.txt\nSETENV, c, %ERRORLEVEL%\n");
    EXPECT_EQ("1", Var("a"));
    EXPECT_EQ("1", Var("d"));
    EXPECT_EQ("1", Var("c"));
    EXPECT_EQ("keep", Read("locked.txt"));
    EXPECT_FALSE(Exists("copy.txt"));
}

// FileInstall: an extraction whose writing fails leaves no new file cut
// short (what was there before is never deleted).
TEST_F(FaultTest, FileInstallThatCannotWriteLeavesNoPartialFile) {
    std::vector<uint8_t> program = {'M', 'Z'};
    std::string error;
    std::string payload(100000, 'x');
    ASSERT_TRUE(parvelc::AppendArchive(
        program, parvelc::kHeaderString,
        {{">PARVEL SCRIPT<", {'E', 'x', 'i', 't'}, ""},
         {"data.bin", std::vector<uint8_t>(payload.begin(), payload.end()), ""}},
        nullptr, error))
        << error;
    std::ofstream(Host("prog.exe"), std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), std::streamsize(program.size()));
    auto arrange = [](FaultTest& t) {
        sim::SetProgramPath("T:\\prog.exe");
        fs::remove(t.Host("data.bin"));
    };
    const std::string script =
        "FileInstall, data.bin, T:\\\\data.bin, 1\nSETENV, level, %ERRORLEVEL%\n";
    FailEachCall(
        script, Service::FileWrite,
        [&](int n) {
            EXPECT_EQ("1", Var("level")) << n;
            EXPECT_FALSE(Exists("data.bin")) << "a partial file stayed, call " << n;
        },
        arrange);
}

// --- registry and INI ----------------------------------------------------

TEST_F(FaultTest, RegistryCommandsThatFailSetErrorLevelOne) {
    const char* scripts[] = {
        "RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\\\T, name, value\n",
        "RegRead, v, REG_SZ, HKEY_CURRENT_USER, Software\\\\T, name\n",
        "RegDelete, HKEY_CURRENT_USER, Software\\\\T, name\n",
    };
    for (const char* command : scripts) {
        std::string script = std::string(command) + "SETENV, level, %ERRORLEVEL%\n";
        FailEachCall(
            script, Service::Registry,
            [&](int n) {
                EXPECT_EQ("1", Var("level")) << command << " call " << n;
                EXPECT_EQ("", Var("v"));
                EXPECT_TRUE(sim::Boxes().empty());
            },
            [](FaultTest&) {
                sim::PutRegistryString(0x80000001u, "Software\\T", "name", "stored");
            });
        Restart();
    }
}

TEST_F(FaultTest, IniCommandsThatFailLeaveTheFileAndGiveTheDefault) {
    const std::string script =
        "IniWrite, new, T:\\\\s.ini, sec, key\nIniDelete, T:\\\\s.ini, sec, other\n"
        "IniRead, v, T:\\\\s.ini, sec, key\n";
    FailEachCall(
        script, Service::Ini,
        [&](int n) {
            std::string file = Read("s.ini");
            if (n == 1) {
                EXPECT_NE(std::string::npos, file.find("key=old")) << file;
            } else if (n == 2) {
                EXPECT_NE(std::string::npos, file.find("other=kept")) << file;
            } else if (n == 3) {
                EXPECT_EQ("ERROR", Var("v"));
            }
            EXPECT_TRUE(sim::Boxes().empty());
        },
        [](FaultTest& t) { t.Write("s.ini", "[sec]\r\nkey=old\r\nother=kept\r\n"); });
}

// --- clipboard, programs, boxes, windows ----------------------------------

TEST_F(FaultTest, ABusyClipboardIsNeitherReadNorWritten) {
    sim::SetClipboardText("before");
    sim::FailCall(Service::Clipboard, 1, true);
    Run("SETENV, clipboard, after\nSETENV, seen, [%clipboard%]\n");
    std::string text;
    ASSERT_TRUE(sim::ClipboardText(&text));
    EXPECT_EQ("before", text);
    // What the language reads when the clipboard cannot be opened.
    EXPECT_EQ("[Parvel Clipboard overflow]", Var("seen"));
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(FaultTest, AProgramThatCannotStartStopsTheScriptWithItsBox) {
    sim::AddProgram("tool.exe", 0, 100);
    sim::FailCall(Service::ProcessStart, 1);
    Run("RUNWAIT, tool.exe\nSETENV, after, ran\n");
    EXPECT_EQ("Unable to run program.  (Ensure that backslashes \\ have been used properly).",
              LastError());
    EXPECT_EQ("", Var("after"));
}

TEST_F(FaultTest, AMessageBoxThatCannotBeShownLetsTheScriptGoOn) {
    sim::FailCall(Service::MessageBox, 1);
    Run("MSGBOX, 4, Title, Go on?\nIFMSGBOX, YES, SETENV, yes, 1\nSETENV, after, ran\n");
    EXPECT_EQ("", Var("yes"));
    EXPECT_EQ("ran", Var("after"));
}

TEST_F(FaultTest, AWindowThatVanishesDuringTheSearchIsNotFound) {
    platform::Window target = sim::AddWindow("Notepad", "Vanishing");
    sim::VanishAfterEnumeration(target);
    Run("WinActivate, Vanishing\nWINSETTITLE, Vanishing, , Renamed\n"
        "IFWINEXIST, Vanishing, , SETENV, seen, 1\nSETENV, after, ran\n");
    EXPECT_EQ("", Var("seen"));
    EXPECT_EQ("ran", Var("after"));
    EXPECT_FALSE(platform::IsWindowAlive(target));
    EXPECT_TRUE(sim::Boxes().empty());
}

TEST_F(FaultTest, AWindowThatStopsAnsweringIsEndedOnlyByWinKill) {
    platform::Window target = sim::AddWindow("Notepad", "Hung");
    sim::StopAnswering(target);
    Run("SetWinDelay, 0\nWINCLOSE, Hung\nWINSETTITLE, Hung, , Renamed\nWINMOVE, Hung, , 1, 2, 3, "
        "4\n"
        "IFWINEXIST, Hung, , SETENV, stayed, 1\nWINKILL, Hung\n"
        "IFWINNOTEXIST, Hung, , SETENV, gone, 1\n");
    EXPECT_EQ("1", Var("stayed"));
    EXPECT_EQ("1", Var("gone"));
    EXPECT_FALSE(platform::IsWindowAlive(target));
}

// The main window, its edit field and the splash window: without the main
// window nothing runs (start-up reports it); without the others the script
// runs all the same.
TEST_F(FaultTest, WindowsThatCannotBeCreated) {
    const std::string script = "SplashTextOn, 100, 50, T, text\nSETENV, after, ran\n";
    for (int n = 1; n <= 3; ++n) {
        Restart();
        ASSERT_TRUE(scriptStore.FileLines(script.data(), uint32_t(script.size())));
        sim::FailCall(Service::WindowCreate, n);
        bool created = hostWindow.CreateWindows();
        if (n == 1) {
            EXPECT_FALSE(created);
            EXPECT_EQ(nullptr, programRecord.MainWindow);
            continue;
        }
        ASSERT_TRUE(created) << n;
        platform::RunMessageLoop();
        EXPECT_EQ("ran", Var("after")) << n;
        EXPECT_TRUE(sim::Boxes().empty()) << n;
    }
}

// --- memory ----------------------------------------------------------------

// Every block the script's own work needs (stack nodes, long variable
// values, file name lists) is failed in turn: the script stops with the
// out-of-memory box or goes on, and never crashes or leaks.
TEST_F(FaultTest, EveryAllocationOfARunningScriptCanFail) {
    const std::string script =
        "GOSUB, sub\nREPEAT, 3\nSETENV, n, x\nENDREPEAT\nFileCopy, T:\\\\*.src, T:\\\\*.dst\n"
        "SETENV, done, 1\nEXIT\nsub:\nRETURN\n";
    FailEachCall(
        script, Service::Allocation,
        [&](int n) {
            bool finished = Var("done") == "1";
            bool outOfMemory = LastError() == "Not enough memory to go on with the script.";
            EXPECT_TRUE(finished || outOfMemory) << "call " << n << ": " << LastError();
        },
        [](FaultTest& t) { t.Write("a.src", "a"); });
}

// Loading: every block the store needs is failed in turn; the load fails
// with its box and nothing half-loaded stays.
TEST_F(FaultTest, AScriptWhoseLinesCannotBeStoredIsNotLoaded) {
    std::string text = "start:\n";
    for (int i = 0; i < 200; ++i)
        text += "SETENV, v" + std::to_string(i) + ", " + std::to_string(i) + "\n";
    text += "[ADLIB]\nWinActivate, x, , SEND, y\n";
    std::vector<uint8_t> program = {'M', 'Z'};
    std::string error;
    ASSERT_TRUE(parvelc::AppendArchive(
        program, parvelc::kHeaderString,
        {{">PARVEL SCRIPT<", std::vector<uint8_t>(text.begin(), text.end()), ""}}, nullptr, error));
    std::ofstream(Host("prog.exe"), std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), std::streamsize(program.size()));
    int before = sim::CallCount(Service::Allocation);
    ASSERT_EQ(LoadResult::Loaded, scriptStore.LoadScript("T:\\prog.exe"));
    int calls = sim::CallCount(Service::Allocation) - before;
    ASSERT_GT(calls, 1);
    for (int n = 1; n <= calls; ++n) {
        Restart();
        sim::FailCall(Service::Allocation, n);
        EXPECT_NE(LoadResult::Loaded, scriptStore.LoadScript("T:\\prog.exe")) << "allocation " << n;
        EXPECT_EQ(0, scriptStore.MainCount()) << "allocation " << n;
        EXPECT_EQ(0, scriptStore.AdlibCount()) << "allocation " << n;
        char label[kScratchSize] = "start";
        EXPECT_EQ(0, scriptStore.FindLabel(label));
        EXPECT_TRUE(sim::Boxes().empty());  // start-up tells the user
    }
}

}  // namespace
