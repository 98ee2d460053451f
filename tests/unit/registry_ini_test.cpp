// The registry and INI file commands on the sim: what each reads, writes
// and deletes, and what it reports in ERRORLEVEL.
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/environment.h"
#include "platform/registry.h"
#include "test_support.h"
#include "tests/temp_dir.h"

namespace {

using platform::kRootCurrentUser;
using platform::kRootLocalMachine;

// Runs single script lines against the simulated registry and a temporary directory that stands in
// for drive C, then compares the output variable, ERRORLEVEL and the stored bytes with the
// expected ones. Most tests walk a table of cases: each case starts from a fresh program, plants
// its values or file, runs one line and looks at what is left. The registry commands are expected
// to report 0 or 1 in ERRORLEVEL, the INI commands to leave it alone. Paths in script lines carry
// doubled backslashes because the language takes a single one as an escape; names handed straight
// to the sim, such as this key, carry single ones.
constexpr const char* kKey = R"(Software\Parvel)";

// Lays the number out as four bytes, lowest first, the form in which a DWORD is stored: 255
// becomes FF 00 00 00. The bytes are appended one by one, so zero bytes count towards the length,
// which is 4 for every number.
std::string Dword(uint32_t n) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((n >> (8 * i)) & 0xFF);
    return bytes;
}

// Gives each test a directory of its own as drive C, and short helpers for the variables and files
// that the cases compare.
class RegistryIniTest : public ProgramTest {
  protected:
    // The base class sets up first, since the drive mapping goes into the state it prepares.
    // WINDOWS is where the tests expect an INI file without a path; work holds the files named by
    // full path. Both must exist, as the tests open files inside them directly.
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(0, mkdir((dir_ + "/WINDOWS").c_str(), 0755));
        ASSERT_EQ(0, mkdir((dir_ + "/work").c_str(), 0755));
        sim::SetDriveRoot('C', dir_.c_str());
    }
    // A failed ASSERT here ends this helper, not the test that called it; the test is marked as
    // failed but runs on.
    void Set(const char* name, const std::string& value) {
        ASSERT_TRUE(StoreVariable(name, value.c_str()));
    }
    std::string Get(const char* name) { return VariableValue(name); }
    // A fresh program with out = "old" and ERRORLEVEL = "unset".
    void Fresh() {
        // The mapping of drive C is made again after the reset, so a case can rely on it whatever
        // the reset did to the sim.
        ResetProgramState();
        sim::SetDriveRoot('C', dir_.c_str());
        // Both values are markers that no case expects a command to produce: "old" still in place
        // afterwards shows that the output was not assigned, and "unset" that ERRORLEVEL was not
        // written.
        Set("out", "old");
        Set("ERRORLEVEL", "unset");
    }
    // Reads in binary, so the comparison covers the exact line ends. A file that cannot be opened
    // gives an empty string, the same as an empty file.
    std::string FileText(const std::string& linuxPath) {
        std::ifstream in(linuxPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before the next script line runs.
    void WriteFile(const std::string& linuxPath, const std::string& text) {
        std::ofstream(linuxPath, std::ios::binary) << text;
    }
    // Must stay declared before dir_, which is initialised from it: members are constructed in the
    // order of their declaration.
    TempDir temp_{"parvel-ini"};
    const std::string dir_ = temp_.Path();
};

// ---- RegRead ----

TEST_F(RegistryIniTest, RegReadDeliversTheDataAsTheTypeWordSays) {
    // These three sit on both sides of the 16384 byte limit. 16383 characters and a NUL make 16384
    // bytes and are read; 16384 characters and a NUL make 16385 and fail with ERRORLEVEL 1.
    std::string longText(16383, 'x');
    std::string tooLong(16384, 'y');
    std::string rawFull(16384, 'z');  // fills the space offered, no NUL
    // The word in the script line, not the stored type, picks the format: type 3 data is read as a
    // number under REG_DWORD and as text under REG_SZ, and an unknown word reads text. Data is
    // given with its length so that NULs survive: "hello world" is 11 characters plus a NUL, 12
    // bytes. The bytes 34 12 are read as 0x1234, which is 4660, while eight bytes are too many for
    // a DWORD and fail.
    struct {
        const char* name;  // value name under HKEY_CURRENT_USER\Software\Parvel
        uint32_t type;
        std::string data;
        const char* line;
        std::string out;
        const char* errorLevel;
    } cases[] = {
        {"n", 4, Dword(255), R"(RegRead, out, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, n)",
         "255", "0"},
        {"n", 4, Dword(0xFFFFFFFF),
         R"(RegRead, out, reg_dword, HKEY_CURRENT_USER, Software\\Parvel, N)", "4294967295", "0"},
        // Fewer than four bytes: the missing high bytes count as zero.
        {"n", 3, std::string("\x34\x12", 2),
         R"(RegRead, out, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, n)", "4660", "0"},
        {"n", 3, std::string("12345678"),
         R"(RegRead, out, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, n)", "old", "1"},
        {"s", 1, std::string("hello world", 12),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, s)", "hello world", "0"},
        {"s", 1, std::string("hello", 6),
         R"(RegRead, out, anything, hkey_current_user, SOFTWARE\\PARVEL, S)", "hello", "0"},
        {"m", 7, std::string("one\0two\0\0", 9),
         R"(RegRead, out, REG_MULTI_SZ, HKEY_CURRENT_USER, Software\\Parvel, m)", "one", "0"},
        {"e", 2, std::string("%PATH%\\x", 9),
         R"(RegRead, out, REG_EXPAND_SZ, HKEY_CURRENT_USER, Software\\Parvel, e)", "%PATH%\\x",
         "0"},
        // Data without a NUL ends after the bytes delivered.
        {"b", 3, std::string("abc"),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, b)", "abc", "0"},
        {"b", 3, rawFull, R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, b)",
         rawFull, "0"},
        {"s", 1, longText + '\0', R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, s)",
         longText, "0"},
        {"s", 1, tooLong + '\0', R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, s)",
         "old", "1"},
        // The empty value name is the key's default value.
        {"", 1, std::string("default", 8),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel,)", "default", "0"},
        // The value name is the rest of the line, commas included.
        {"a,b", 1, std::string("commas", 7),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, a,b)", "commas", "0"},
        {"s", 1, std::string("x", 2),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, t)", "old", "1"},
        {"s", 1, std::string("x", 2),
         R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Other, s)", "old", "1"},
        // An empty output name reads all the same and reports whether the
        // value exists.
        {"s", 1, std::string("x", 2),
         R"(RegRead, , REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, s)", "old", "0"},
        {"s", 1, std::string("x", 2),
         R"(RegRead, , REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, t)", "old", "1"},
        {"n", 4, Dword(7), R"(RegRead, , REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, n)", "old",
         "0"},
    };
    for (const auto& c : cases) {
        Fresh();
        sim::PutRegistryValue(kRootCurrentUser, kKey, c.name, c.type, c.data);
        // A decoy of the same name under the other root: a read that went to the wrong root would
        // deliver this text instead of the expected value.
        sim::PutRegistryString(kRootLocalMachine, kKey, "s", "from the machine");
        RunLine(c.line);
        EXPECT_EQ(c.out, Get("out")) << c.line;
        EXPECT_EQ(c.errorLevel, Get("ERRORLEVEL")) << c.line;
        // Checked for failing cases as well, so a key opened on the way to an error has to be
        // closed too.
        EXPECT_EQ(0u, sim::OpenRegistryKeyCount()) << c.line;
        EXPECT_TRUE(sim::Boxes().empty()) << c.line;
    }
}

TEST_F(RegistryIniTest, RegReadOfADeniedKeyFailsAndLeavesTheOutput) {
    Fresh();
    // The value exists before the key is denied, so the error can only come from the denial and
    // not from a missing value. Only the parent key is denied, spelt in lower case, and the read
    // below it has to fail all the same.
    sim::PutRegistryString(kRootCurrentUser, kKey, "s", "secret");
    sim::DenyRegistryKey(kRootCurrentUser, "software");
    RunLine(R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, s)");
    EXPECT_EQ("old", Get("out"));
    EXPECT_EQ("1", Get("ERRORLEVEL"));
}

// ---- RegWrite ----

TEST_F(RegistryIniTest, RegWriteStoresNumbersAndStrings) {
    // REG_DWORD, in any case, stores type 4; the other type words here, REG_BINARY and
    // REG_EXPAND_SZ included, store the text as type 1 with its NUL, so "01ff" takes 5 bytes.
    // Digits are read up to the first other character: 12abc gives 12 and abc gives 0. Numbers
    // keep their low 32 bits: 4294967297 is 2^32 + 1 and stores 1, and -2147483649 stores
    // 0x7FFFFFFF.
    struct {
        const char* line;
        uint32_t type;
        std::string data;  // stored under value "v"
    } cases[] = {
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 255)", 4, Dword(255)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, -1)", 4,
         Dword(0xFFFFFFFF)},
        {R"(RegWrite, reg_dword, HKEY_CURRENT_USER, Software\\Parvel, v, abc)", 4, Dword(0)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 12abc)", 4, Dword(12)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, +7)", 4, Dword(7)},
        // What RegRead gives back is written back unchanged.
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 4294967295)", 4,
         Dword(0xFFFFFFFF)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 3000000000)", 4,
         Dword(3000000000u)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, -2147483648)", 4,
         Dword(0x80000000u)},
        // Beyond 32 bits the number wraps, as every number of the language.
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 4294967296)", 4, Dword(0)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 4294967297)", 4, Dword(1)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, -2147483649)", 4,
         Dword(0x7FFFFFFFu)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, 99999999999999999999)", 4,
         Dword(0x630FFFFFu)},
        {R"(RegWrite, REG_DWORD, HKEY_CURRENT_USER, Software\\Parvel, v, -99999999999)", 4,
         Dword(0xB7891801u)},
        {R"(RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, v, hello)", 1,
         std::string("hello", 6)},
        {R"(RegWrite, REG_BINARY, HKEY_CURRENT_USER, Software\\Parvel, v, 01ff)", 1,
         std::string("01ff", 5)},
        {R"(RegWrite, REG_EXPAND_SZ, HKEY_CURRENT_USER, Software\\Parvel, v, a, b, c)", 1,
         std::string("a, b, c", 8)},
        {R"(RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\Parvel, v,)", 1, std::string("", 1)},
    };
    for (const auto& c : cases) {
        Fresh();
        RunLine(c.line);
        EXPECT_EQ("0", Get("ERRORLEVEL")) << c.line;
        sim::RegistryValue value{};
        // The line wrote "v" and the lookup asks for "V", so value names have to match without
        // regard to case. The ASSERT ends the test when nothing was stored, before the empty value
        // is compared.
        ASSERT_TRUE(sim::FindRegistryValue(kRootCurrentUser, kKey, "V", &value)) << c.line;
        EXPECT_EQ(c.type, value.type) << c.line;
        EXPECT_EQ(c.data, value.data) << c.line;
        EXPECT_EQ(0u, sim::OpenRegistryKeyCount()) << c.line;
    }
}

TEST_F(RegistryIniTest, RegWriteCreatesEveryMissingKeyAndReadsBack) {
    Fresh();
    // None of the keys below Software is planted beforehand, so the command has to create A, then
    // B in it, then C. The read afterwards spells the path and the name in the other case.
    RunLine(R"(RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\A\\B\\C, name, deep)");
    EXPECT_EQ("0", Get("ERRORLEVEL"));
    EXPECT_TRUE(sim::RegistryKeyExists(kRootCurrentUser, R"(Software\A)"));
    EXPECT_TRUE(sim::RegistryKeyExists(kRootCurrentUser, R"(Software\A\B)"));
    RunLine(R"(RegRead, out, REG_SZ, HKEY_CURRENT_USER, software\\a\\b\\c, NAME)");
    EXPECT_EQ("deep", Get("out"));
    EXPECT_EQ("0", Get("ERRORLEVEL"));
}

TEST_F(RegistryIniTest, RegWriteFailuresTouchNothing) {
    // HKCU is not a root name the commands know, so the second line goes to the local machine.
    // That is why both roots are denied below: each line has to meet a locked key.
    const char* lines[] = {
        R"(RegWrite, REG_SZ, HKEY_CURRENT_USER, Software\\Locked\\Below, v, x)",
        R"(RegWrite, REG_SZ, HKCU, Software\\Locked\\Below, v, x)",
    };
    for (const char* line : lines) {
        Fresh();
        sim::DenyRegistryKey(kRootCurrentUser, R"(Software\Locked)");
        sim::DenyRegistryKey(kRootLocalMachine, R"(Software\Locked)");
        RunLine(line);
        EXPECT_EQ("1", Get("ERRORLEVEL")) << line;
        // No key may be left behind by a failed write, neither the parent in the local machine nor
        // the key that was asked for.
        EXPECT_FALSE(sim::RegistryKeyExists(kRootLocalMachine, "Software")) << line;
        EXPECT_FALSE(sim::RegistryKeyExists(kRootCurrentUser, kKey)) << line;
        EXPECT_FALSE(sim::RegistryKeyExists(kRootCurrentUser, R"(Software\Locked\Below)")) << line;
        EXPECT_EQ(0u, sim::OpenRegistryKeyCount()) << line;
    }
}

TEST_F(RegistryIniTest, AnyOtherRootNameIsTheLocalMachine) {
    // A misspelt, abbreviated or empty root name reaches HKEY_LOCAL_MACHINE.
    for (const char* root : {"", "HKCU", "HKLM", "HKEY_CURRENT_USR", "hkey_local_machine"}) {
        Fresh();
        // The same name holds a different text under each root, so the text that is read tells
        // which root was reached.
        sim::PutRegistryString(kRootCurrentUser, kKey, "s", "from the user");
        sim::PutRegistryString(kRootLocalMachine, kKey, "s", "from the machine");
        // The empty root name leaves nothing between two commas, which must still count as a
        // parameter; otherwise the key path would be taken for the root.
        RunLine(std::string("RegRead, out, REG_SZ, ") + root + R"(, Software\\Parvel, s)");
        EXPECT_EQ("from the machine", Get("out")) << root;
        EXPECT_EQ("0", Get("ERRORLEVEL")) << root;

        RunLine(std::string("RegWrite, REG_SZ, ") + root + R"(, Software\\Parvel, w, new)");
        EXPECT_EQ("0", Get("ERRORLEVEL")) << root;
        // With nullptr for the value the lookup only answers whether it exists.
        EXPECT_TRUE(sim::FindRegistryValue(kRootLocalMachine, kKey, "w", nullptr)) << root;
        EXPECT_FALSE(sim::FindRegistryValue(kRootCurrentUser, kKey, "w", nullptr)) << root;

        // The write before this left "0" in ERRORLEVEL. Without the marker the check below would
        // pass even if RegDelete reported nothing.
        Set("ERRORLEVEL", "unset");
        RunLine(std::string("RegDelete, ") + root + R"(, Software\\Parvel, s)");
        EXPECT_EQ("0", Get("ERRORLEVEL")) << root;
        EXPECT_FALSE(sim::FindRegistryValue(kRootLocalMachine, kKey, "s", nullptr)) << root;
        EXPECT_TRUE(sim::FindRegistryValue(kRootCurrentUser, kKey, "s", nullptr)) << root;
        EXPECT_EQ(0u, sim::OpenRegistryKeyCount()) << root;
    }
}

// ---- RegDelete ----

TEST_F(RegistryIniTest, RegDeleteRemovesOneValueAndKeepsTheKey) {
    // The two flags say which values remain under the user's key. A line that ends after the key's
    // comma names the default value, so that one goes and v stays. A missing value and a missing
    // key both report 1 and remove nothing.
    struct {
        const char* line;
        const char* errorLevel;
        bool defaultLeft, vLeft;
    } cases[] = {
        {R"(RegDelete, HKEY_CURRENT_USER, Software\\Parvel, v)", "0", true, false},
        {R"(RegDelete, hkey_current_user, software\\parvel, V)", "0", true, false},
        {R"(RegDelete, HKEY_CURRENT_USER, Software\\Parvel,)", "0", false, true},
        {R"(RegDelete, HKEY_CURRENT_USER, Software\\Parvel, missing)", "1", true, true},
        {R"(RegDelete, HKEY_CURRENT_USER, Software\\Nowhere, v)", "1", true, true},
    };
    for (const auto& c : cases) {
        Fresh();
        sim::PutRegistryString(kRootCurrentUser, kKey, "", "default");
        sim::PutRegistryDword(kRootCurrentUser, kKey, "v", 1);
        // The same value under the other root must survive every case, which shows that the
        // deletion kept to the root that was named.
        sim::PutRegistryDword(kRootLocalMachine, kKey, "v", 1);
        RunLine(c.line);
        EXPECT_EQ(c.errorLevel, Get("ERRORLEVEL")) << c.line;
        EXPECT_EQ(c.defaultLeft, sim::FindRegistryValue(kRootCurrentUser, kKey, "", nullptr))
            << c.line;
        EXPECT_EQ(c.vLeft, sim::FindRegistryValue(kRootCurrentUser, kKey, "v", nullptr)) << c.line;
        EXPECT_TRUE(sim::FindRegistryValue(kRootLocalMachine, kKey, "v", nullptr)) << c.line;
        // Also holds after a value was removed: RegDelete takes away the value, not the key that
        // held it.
        EXPECT_TRUE(sim::RegistryKeyExists(kRootCurrentUser, kKey)) << c.line;
        EXPECT_EQ(0u, sim::OpenRegistryKeyCount()) << c.line;
    }
}

// ---- INI files ----

TEST_F(RegistryIniTest, IniReadFindsKeysWithoutRegardToCaseOrGivesError) {
    std::string file = dir_ + "/work/set.ini";
    // Spaces around a value are dropped, so "  a b  " reads as "a b"; quotes are dropped but keep
    // the spaces inside them. A key that is there without a value gives an empty text, whereas a
    // missing file, section or key gives the word ERROR. The key is the last parameter and takes
    // the rest of the line, commas included.
    struct {
        const char* line;
        const char* out;
    } cases[] = {
        {R"(IniRead, out, C:\\work\\set.ini, Main, Name)", "Alice"},
        {R"(IniRead, out, C:\\work\\set.ini, MAIN, name)", "Alice"},
        {R"(IniRead, out, C:\\work\\set.ini, main, spaced)", "a b"},
        {R"(IniRead, out, C:\\work\\set.ini, main, quoted)", " padded "},
        {R"(IniRead, out, C:\\work\\set.ini, main, empty)", ""},
        {R"(IniRead, out, C:\\work\\set.ini, Other, Name)", "Bob"},
        {R"(IniRead, out, C:\\work\\set.ini, main, a,b)", "comma key"},
        {R"(IniRead, out, C:\\work\\set.ini, main, missing)", "ERROR"},
        {R"(IniRead, out, C:\\work\\set.ini, nosection, name)", "ERROR"},
        {R"(IniRead, out, C:\\work\\none.ini, main, name)", "ERROR"},
        {R"(IniRead, out, set.ini, main, name)", "ERROR"},        // the Windows directory's file
        {R"(IniRead, out, work\\set.ini, main, name)", "Alice"},  // below the current directory
        {R"(IniRead, out, C:\\work\\set.ini, main,)", "ERROR"},
        {R"(IniRead, out, C:\\work\\set.ini, , name)", "ERROR"},
        {R"(IniRead, out, , main, name)", "ERROR"},
    };
    // Written once for all cases, as IniRead is expected only to read. Name stands in both
    // sections with different values, so a match in the wrong section would show.
    WriteFile(file,
              "[Main]\r\nName = Alice\r\nspaced=  a b  \r\nquoted=\" padded \"\r\nempty=\r\n"
              "a,b=comma key\r\n\r\n[Other]\r\nname=Bob\r\n");
    for (const auto& c : cases) {
        Fresh();
        // Set after the reset in Fresh, so it is in force when the line runs. It makes
        // work\set.ini mean C:\work\set.ini, while the bare set.ini is still sought in the Windows
        // directory.
        sim::SetCurrentDir("C:\\");
        RunLine(c.line);
        EXPECT_EQ(c.out, Get("out")) << c.line;
        // A failed read is told by the word ERROR in the output alone; ERRORLEVEL keeps its marker
        // in the successful cases and the failing ones.
        EXPECT_EQ("unset", Get("ERRORLEVEL")) << c.line;
        EXPECT_TRUE(sim::Boxes().empty()) << c.line;
    }
}

TEST_F(RegistryIniTest, IniWriteCreatesTheFileSectionAndKeyAndReplacesValues) {
    Fresh();
    RunLine(R"(IniWrite, first, C:\\work\\new.ini, Sec, Key)");
    // The value is not the last parameter, so its comma needs the escape. The key is the last one
    // and takes "other,key" as it stands.
    RunLine(R"(IniWrite, a\, b, C:\\work\\new.ini, sec, other,key)");
    RunLine(R"(IniWrite, second, C:\\work\\new.ini, SEC, KEY)");
    RunLine(R"(IniWrite, x, C:\\work\\new.ini, Two, k)");
    // The first spelling of a section or key stays: the third line finds Sec and Key under SEC and
    // KEY and changes only the value. A new key goes to the end of its section, and a new section
    // gets a blank line in front of it.
    EXPECT_EQ("[Sec]\r\nKey=second\r\nother,key=a, b\r\n\r\n[Two]\r\nk=x\r\n",
              FileText(dir_ + "/work/new.ini"));
    RunLine(R"(IniRead, out, C:\\work\\new.ini, sec, OTHER,KEY)");
    EXPECT_EQ("a, b", Get("out"));
    EXPECT_EQ("unset", Get("ERRORLEVEL"));
}

TEST_F(RegistryIniTest, ABareFileNameIsInTheWindowsDirectory) {
    Fresh();
    // The name has no path at all, so the file goes to C:\WINDOWS. The IniRead below has to look
    // in the same place.
    RunLine("IniWrite, yes, parvel.ini, S, K");
    EXPECT_EQ("[S]\r\nK=yes\r\n", FileText(dir_ + "/WINDOWS/parvel.ini"));
    RunLine("IniRead, out, parvel.ini, s, k");
    EXPECT_EQ("yes", Get("out"));
}

TEST_F(RegistryIniTest, IniDeleteRemovesOnlyTheKey) {
    std::string file = dir_ + "/work/d.ini";
    const char* lines[] = {
        R"(IniDelete, C:\\work\\d.ini, main, A)",
        R"(IniDelete, C:\\work\\d.ini, MAIN, a)",
    };
    for (const char* line : lines) {
        Fresh();
        // The next section has a key of the same name, which must stay. The file is written anew
        // for each line, since the line before has already deleted the key.
        WriteFile(file, "[main]\r\na=1\r\nb=2\r\n[next]\r\na=3\r\n");
        RunLine(line);
        EXPECT_EQ("[main]\r\nb=2\r\n[next]\r\na=3\r\n", FileText(file)) << line;
        // Once the key is gone, the search must stop at the end of its section and not deliver the
        // 3 from the next one.
        RunLine(R"(IniRead, out, C:\\work\\d.ini, main, a)");
        EXPECT_EQ("ERROR", Get("out")) << line;
        EXPECT_EQ("unset", Get("ERRORLEVEL")) << line;
    }
}

TEST_F(RegistryIniTest, IniCommandsPassEmptyNamesOn) {
    // The empty section holds the keys before the first section line; the
    // empty key is the key of a line "=value"; the empty file name is no file.
    const std::string before = "top=0\r\n[s]\r\nk=1\r\n=e\r\n";
    // Each row gives the whole file as it must be afterwards. A write to the empty section goes in
    // front of the first section line: n=v lands between top=0 and [s]. The search there ends at
    // that line too, so reading or deleting k, which belongs to s, finds nothing. An empty output
    // name assigns no variable.
    struct {
        const char* line;
        std::string file;  // e.ini afterwards
        const char* out;
    } cases[] = {
        {R"(IniRead, out, C:\\work\\e.ini, , top)", before, "0"},
        {R"(IniRead, out, C:\\work\\e.ini, , k)", before, "ERROR"},
        {R"(IniRead, out, C:\\work\\e.ini, s,)", before, "e"},
        {"IniRead, out, , s, k", before, "ERROR"},
        {R"(IniRead, , C:\\work\\e.ini, s, k)", before, "old"},
        {R"(IniWrite, v, C:\\work\\e.ini, , n)", "top=0\r\nn=v\r\n[s]\r\nk=1\r\n=e\r\n", "old"},
        {R"(IniWrite, v, C:\\work\\e.ini, s,)", "top=0\r\n[s]\r\nk=1\r\n=v\r\n", "old"},
        {R"(IniWrite, v, C:\\work\\e.ini, , )", "top=0\r\n=v\r\n[s]\r\nk=1\r\n=e\r\n", "old"},
        {"IniWrite, v, , s, k", before, "old"},
        {R"(IniDelete, C:\\work\\e.ini, , top)", "[s]\r\nk=1\r\n=e\r\n", "old"},
        {R"(IniDelete, C:\\work\\e.ini, s,)", "top=0\r\n[s]\r\nk=1\r\n", "old"},
        {R"(IniDelete, C:\\work\\e.ini, , k)", before, "old"},
    };
    for (const auto& c : cases) {
        Fresh();
        // Put back before every case, because the writes and deletions change the file.
        WriteFile(dir_ + "/work/e.ini", before);
        RunLine(c.line);
        EXPECT_EQ(c.file, FileText(dir_ + "/work/e.ini")) << c.line;
        EXPECT_EQ(c.out, Get("out")) << c.line;
        EXPECT_EQ("unset", Get("ERRORLEVEL")) << c.line;
        EXPECT_TRUE(sim::Boxes().empty()) << c.line;
    }
}

TEST_F(RegistryIniTest, IniWriteIntoAMissingDirectoryIsUnnoticed) {
    Fresh();
    // The directory is not created and the failure is not reported; only the read that follows
    // reveals that nothing was stored.
    RunLine(R"(IniWrite, v, C:\\nowhere\\x.ini, s, k)");
    EXPECT_EQ("unset", Get("ERRORLEVEL"));
    EXPECT_TRUE(sim::Boxes().empty());
    RunLine(R"(IniRead, out, C:\\nowhere\\x.ini, s, k)");
    EXPECT_EQ("ERROR", Get("out"));
}

}  // namespace
