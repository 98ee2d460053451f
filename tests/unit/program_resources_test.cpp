// parvelc's rebuilding of a program's resources: every resource of the real
// runtimes survives a rebuild byte for byte while the replaced ones read
// back; .ico files, version settings and manifests are checked; and the
// command refuses bad input without writing anything.
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/script_archive.h"
#include "parvel_version.h"
#include "platform/sim/sim.h"
#include "tests/temp_dir.h"
#include "tests/unit/pe_fixtures.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/byte_fields.h"
#include "tools/parvelc/compiler_cli.h"
#include "tools/parvelc/pe_image.h"
#include "tools/parvelc/program_resources.h"
#include "tools/parvelc/resource_tree.h"
#include "tools/parvelc/version_resource.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;
using namespace parvelc;

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32-bit BMP icon image of `size` square pixels, all of one colour.
Bytes IconImageBytes(uint32_t size, uint32_t colour) {
    Bytes b;
    Append32(b, 40);
    Append32(b, size);
    Append32(b, size * 2);  // the colour rows and the mask rows
    Append16(b, 1);
    Append16(b, 32);
    for (int i = 0; i < 6; ++i)
        Append32(b, 0);
    for (uint32_t i = 0; i < size * size; ++i)
        Append32(b, colour);
    b.resize(b.size() + size * ((size + 31) / 32 * 4), 0);  // the AND mask: all shown
    return b;
}

// An .ico file with one image per size.
Bytes IconFile(const std::vector<uint32_t>& sizes, uint32_t colour = 0xFFCC2211) {
    Bytes header, images;
    Append16(header, 0);
    Append16(header, 1);
    Append16(header, uint32_t(sizes.size()));
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    for (uint32_t size : sizes) {
        Bytes image = IconImageBytes(size, colour);
        header.push_back(uint8_t(size));
        header.push_back(uint8_t(size));
        header.push_back(0);
        header.push_back(0);
        Append16(header, 1);
        Append16(header, 32);
        Append32(header, uint32_t(image.size()));
        Append32(header, offset + uint32_t(images.size()));
        images.insert(images.end(), image.begin(), image.end());
    }
    header.insert(header.end(), images.begin(), images.end());
    return header;
}

// The Windows runtimes of this source tree, as far as they are built. A
// test without one is skipped, unless PARVEL_REQUIRE_RUNTIMES=1 (set by
// tools/test-all.sh, which builds both first): then a missing runtime fails it.
std::vector<std::string> BuiltRuntimes() {
    const char* require = getenv("PARVEL_REQUIRE_RUNTIMES");
    const bool required = require != nullptr && std::string(require) == "1";
    std::vector<std::string> found;
    for (const char* build : {"win32", "win64"}) {
        std::string path = std::string(PARVEL_SOURCE_DIR) + "/build/" + build + "/parvel.exe";
        if (fs::exists(path)) {
            found.push_back(path);
        } else if (required) {
            ADD_FAILURE() << "the " << build << " runtime is not built: " << path;
        }
    }
    return found;
}

bool SameResource(const Resource& a, const Resource& b) {
    return a.type == b.type && a.name == b.name && a.language == b.language &&
           a.codePage == b.codePage && a.data == b.data;
}

// The raw bytes of the section called `name`.
Bytes SectionBytes(const Bytes& file, const std::string& name) {
    PeImage image;
    std::string error;
    if (!ParsePeImage(file, image, error)) return {};
    for (const PeSection& s : image.sections) {
        if (s.name == name)
            return Bytes(file.begin() + s.rawOffset, file.begin() + s.rawOffset + s.rawSize);
    }
    return {};
}

TEST(ProgramResources, RebuildKeepsEveryResourceAndTheRestOfTheImage) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    for (const std::string& path : runtimes) {
        SCOPED_TRACE(path);
        Bytes runtime = ReadBytes(path);
        PeImage before;
        std::string error;
        ASSERT_TRUE(ParsePeImage(runtime, before, error)) << error;
        std::vector<Resource> original;
        ASSERT_TRUE(ReadResources(runtime, before, original, error)) << error;
        ASSERT_GE(original.size(), 8u);

        // Rebuilt twice: first moving the relocations, then in place.
        Bytes rebuilt = runtime;
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(ReplaceResourceSection(
                rebuilt, [&](uint32_t rva) { return BuildResourceSection(original, rva); }, error))
                << error;
            PeImage after;
            ASSERT_TRUE(ParsePeImage(rebuilt, after, error));
            std::vector<Resource> read;
            ASSERT_TRUE(ReadResources(rebuilt, after, read, error)) << error;
            ASSERT_EQ(original.size(), read.size());
            for (size_t i = 0; i < read.size(); ++i)
                EXPECT_TRUE(SameResource(original[i], read[i])) << i;
            EXPECT_EQ(".rsrc", after.sections.back().name);
            for (const char* name : {".text", ".data", ".rdata", ".idata", ".reloc"})
                EXPECT_EQ(SectionBytes(runtime, name), SectionBytes(rebuilt, name)) << name;
            uint32_t relocRva = 0, relocSize = 0;
            GetDirectory(rebuilt, after, kBaseRelocationDirectory, &relocRva, &relocSize);
            EXPECT_EQ(after.sections[after.sections.size() - 2].virtualAddress, relocRva);
            const PeSection& last = after.sections.back();
            uint32_t sizeOfImage = Get32(rebuilt, after.optionalAt + 56);
            EXPECT_EQ((last.virtualAddress + last.virtualSize + after.sectionAlignment - 1) /
                          after.sectionAlignment * after.sectionAlignment,
                      sizeOfImage);
            EXPECT_EQ(uint64_t(last.rawOffset) + last.rawSize, rebuilt.size());
        }

        // The version resource as the resource compiler wrote it comes out of
        // an empty rewrite unchanged.
        const Resource* version = FindResource(original, kVersionType, 1);
        ASSERT_NE(nullptr, version);
        Bytes same = version->data;
        ASSERT_TRUE(RewriteVersionInfo(same, {}, error)) << error;
        EXPECT_EQ(version->data, same);
    }
}

// The version is written once, in CMakeLists.txt: the runtimes' version
// resource and manifest carry the one of this tree.
TEST(ProgramResources, RuntimesCarryTheProjectVersion) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    const std::vector<uint16_t> numbers = {PARVEL_VERSION_MAJOR, PARVEL_VERSION_MINOR,
                                           PARVEL_VERSION_PATCH, 0};
    const std::string quad = std::to_string(PARVEL_VERSION_MAJOR) + "." +
                             std::to_string(PARVEL_VERSION_MINOR) + "." +
                             std::to_string(PARVEL_VERSION_PATCH) + ".0";
    for (const std::string& path : runtimes) {
        SCOPED_TRACE(path);
        Bytes program = ReadBytes(path);
        PeImage image;
        std::string error;
        std::vector<Resource> resources;
        ASSERT_TRUE(ParsePeImage(program, image, error)) << error;
        ASSERT_TRUE(ReadResources(program, image, resources, error)) << error;
        const Resource* version = FindResource(resources, kVersionType, 1);
        ASSERT_NE(nullptr, version);
        VersionInfo info;
        ASSERT_TRUE(ReadVersionInfo(version->data, info));
        EXPECT_EQ(numbers, std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4));
        EXPECT_EQ(numbers, std::vector<uint16_t>(info.productVersion, info.productVersion + 4));
        for (const char* key : {"FileVersion", "ProductVersion"}) {
            std::string value = "(none)";
            for (const auto& entry : info.strings) {
                if (entry.first == key) value = entry.second;
            }
            EXPECT_EQ(PARVEL_VERSION, value) << key;
        }
        const Resource* manifest = FindResource(resources, kManifestType, 1);
        ASSERT_NE(nullptr, manifest);
        std::string text(manifest->data.begin(), manifest->data.end());
        EXPECT_NE(std::string::npos, text.find("name=\"Parvel.Runtime\" version=\"" + quad + "\""))
            << text;
    }
}

TEST(ProgramResources, ReplacedResourcesReadBack) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    for (const std::string& path : runtimes) {
        SCOPED_TRACE(path);
        Bytes program = ReadBytes(path);
        PeImage image;
        std::string error;
        std::vector<Resource> original;
        ASSERT_TRUE(ParsePeImage(program, image, error));
        ASSERT_TRUE(ReadResources(program, image, original, error));

        ResourceOptions options;
        options.iconPath = "test.ico";
        options.iconFile = IconFile({16, 32, 48});
        for (const char* setting :
             {"FileVersion=3.1.4.15", "productversion=9.26", "ProductName=Shipped Tool",
              "LegalCopyright=\xC2\xA9 2026 Somebody", "Comments=added"}) {
            VersionSetting parsed;
            ASSERT_TRUE(ParseVersionSetting(setting, parsed, error)) << error;
            options.versionInfo.push_back(parsed);
        }
        options.runAs = "admin";
        ASSERT_TRUE(ApplyResourceOptions(program, options, error)) << error;

        std::vector<Resource> read;
        ASSERT_TRUE(ParsePeImage(program, image, error));
        ASSERT_TRUE(ReadResources(program, image, read, error)) << error;
        // The new group names three new images with the file's bytes.
        const Resource* group = FindResource(read, kGroupIconType, kMainIconGroup);
        ASSERT_NE(nullptr, group);
        ASSERT_EQ(6u + 3 * 14, group->data.size());
        std::vector<IconImage> images;
        ASSERT_TRUE(ReadIconFile(options.iconFile, images, error));
        for (size_t i = 0; i < 3; ++i) {
            uint16_t id =
                uint16_t(group->data[6 + i * 14 + 12] | group->data[6 + i * 14 + 13] << 8);
            const Resource* icon = FindResource(read, kIconType, id);
            ASSERT_NE(nullptr, icon) << id;
            EXPECT_EQ(images[i].data, icon->data);
        }
        VersionInfo info;
        ASSERT_TRUE(ReadVersionInfo(FindResource(read, kVersionType, 1)->data, info));
        EXPECT_EQ((std::vector<uint16_t>{3, 1, 4, 15}),
                  std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4));
        EXPECT_EQ((std::vector<uint16_t>{9, 26, 0, 0}),
                  std::vector<uint16_t>(info.productVersion, info.productVersion + 4));
        auto value = [&](const std::string& key) {
            for (const auto& entry : info.strings) {
                if (entry.first == key) return entry.second;
            }
            return std::string("(none)");
        };
        EXPECT_EQ("3.1.4.15", value("FileVersion"));
        EXPECT_EQ("9.26", value("ProductVersion"));
        EXPECT_EQ("Shipped Tool", value("ProductName"));
        EXPECT_EQ("\xC2\xA9 2026 Somebody", value("LegalCopyright"));
        EXPECT_EQ("Parvel", value("CompanyName"));  // kept
        const Resource* manifest = FindResource(read, kManifestType, 1);
        std::string text(manifest->data.begin(), manifest->data.end());
        EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\""));
        // Everything else is as it was: the other icon group and its image,
        // the strings, the menu, the dialog.
        for (const Resource& r : original) {
            bool replaced =
                r.type == NumberKey(kVersionType) || r.type == NumberKey(kManifestType) ||
                (r.type == NumberKey(kGroupIconType) && r.name == NumberKey(kMainIconGroup));
            if (replaced || r.type == NumberKey(kIconType)) continue;
            bool kept = false;
            for (const Resource& s : read)
                kept = kept || SameResource(r, s);
            EXPECT_TRUE(kept) << "type " << r.type.number << " name " << r.name.number;
        }
        std::string listing = DescribeProgramResources(program);
        EXPECT_NE(std::string::npos, listing.find("version: file 3.1.4.15, product 9.26.0.0\n"))
            << listing;
        EXPECT_NE(std::string::npos,
                  listing.find("icon: 16x16 32-bit, 32x32 32-bit, 48x48 32-bit\n"))
            << listing;
    }
}

TEST(ProgramResources, DamagedResourceSectionsAreRefused) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    const Bytes runtime = ReadBytes(runtimes[0]);
    PeImage image;
    std::string error;
    ASSERT_TRUE(ParsePeImage(runtime, image, error));
    uint32_t rva = 0, size = 0;
    GetDirectory(runtime, image, kResourceDirectory, &rva, &size);
    const size_t base = size_t(FileOffsetOf(image, rva, 16));
    // The first type's first name's first language: its data entry.
    auto at = [&](size_t offset) { return Get32(runtime, base + offset) & 0x7FFFFFFF; };
    const size_t dataEntry = at(at(at(20) + 20) + 20);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const Case cases[] = {
        {"more entries than the section holds", 12, 0xFFFFFFFFu},
        {"a type that leads to data at once", 20, 0x00000100u},
        {"a subdirectory outside the section", 20, 0x8FFFFFF0u},
        {"data outside every section", dataEntry, 0x7FFFFFF0u},
        {"data longer than its section", dataEntry + 4, 0x00FFFFFFu},
    };
    for (const Case& c : cases) {
        Bytes damaged = runtime;
        Put32(damaged, base + c.offset, c.value);
        std::vector<Resource> resources;
        EXPECT_FALSE(ReadResources(damaged, image, resources, error)) << c.what;
        ResourceOptions options;
        options.runAs = "admin";
        Bytes program = damaged;
        EXPECT_FALSE(ApplyResourceOptions(program, options, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find("cannot be rebuilt")) << error;
        EXPECT_EQ(damaged, program) << c.what;
    }
    // Layouts it does not rebuild: sections behind the resources that are
    // not the relocations, and a symbol table behind the image.
    const size_t relocEntry = image.optionalAt + (image.pe32plus ? 112 : 96) + 5 * 8;
    const size_t symbolTable = image.optionalAt - 24 + 12;
    for (size_t offset : {relocEntry, symbolTable}) {
        Bytes program = runtime;
        Put32(program, offset, 0x200);
        const Bytes before = program;
        ResourceOptions options;
        options.runAs = "admin";
        EXPECT_FALSE(ApplyResourceOptions(program, options, error)) << offset;
        EXPECT_NE(std::string::npos, error.find(offset == relocEntry ? "cannot move" : "symbol"))
            << error;
        EXPECT_EQ(before, program);
    }
}

TEST(ProgramResources, IconFilesAreChecked) {
    Bytes good = IconFile({16, 32});
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes cut(good.begin(), good.end() - 1);
    Bytes png = IconFile({16});
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(signature, signature + 8, png.begin() + 22);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"two bitmaps", good, nullptr},
        {"a PNG image", png, nullptr},
        {"empty", {}, "not an icon file"},
        {"a cursor file", with(2, 2), "not an icon file"},
        {"no images", with(4, 0), "holds no image"},
        {"table past the end", with(5, 200), "image table runs past"},
        {"last image cut", cut, "image 2 lies outside"},
        {"image that is not a bitmap", with(38, 41), "image 1 is neither"},
    };
    for (const Case& c : cases) {
        std::vector<IconImage> images;
        std::string error;
        bool ok = ReadIconFile(c.bytes, images, error);
        EXPECT_EQ(c.error == nullptr, ok) << c.what << ": " << error;
        if (c.error != nullptr) {
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
    }
}

TEST(ProgramResources, VersionSettingsAreChecked) {
    struct Case {
        const char* text;
        const char* key;  // null: refused
        const char* error;
    };
    const std::string longValue = "Comments=" + std::string(kMaxVersionValue + 1, 'x');
    const std::string longestValue = "Comments=" + std::string(kMaxVersionValue, 'x');
    const Case cases[] = {
        {"FileVersion=1", "FileVersion", nullptr},
        {"fileversion=1.2.3.65535", "FileVersion", nullptr},
        {"ProductName=", "ProductName", nullptr},
        {"InternalName=a=b", "InternalName", nullptr},
        {longestValue.c_str(), "Comments", nullptr},
        {"FileVersion=1.2.3.4.5", nullptr, "dotted numbers"},
        {"ProductVersion=1.65536", nullptr, "dotted numbers"},
        {"FileVersion=1..2", nullptr, "dotted numbers"},
        {"FileVersion=v1", nullptr, "dotted numbers"},
        {"FileVersion=", nullptr, "dotted numbers"},
        {"Author=me", nullptr, "unknown key \"Author\""},
        {"=x", nullptr, "not KEY=VALUE"},
        {"ProductName", nullptr, "not KEY=VALUE"},
        {longValue.c_str(), nullptr, "longer than 1024"},
    };
    for (const Case& c : cases) {
        VersionSetting setting;
        std::string error;
        bool ok = ParseVersionSetting(c.text, setting, error);
        EXPECT_EQ(c.key != nullptr, ok) << c.text << ": " << error;
        if (c.key != nullptr) {
            EXPECT_EQ(c.key, setting.first);
        }
        if (c.error != nullptr) {
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
    }
}

TEST(ProgramResources, ExecutionLevelIsSetWhateverElseTheManifestHolds) {
    const std::string dpi =
        "<application><windowsSettings><dpiAware>true</dpiAware>"
        "</windowsSettings></application>";
    std::string manifest = "<assembly>" + dpi +
                           "<trustInfo><security><requestedPrivileges>"
                           "<requestedExecutionLevel uiAccess='false' level='asInvoker'/>"
                           "</requestedPrivileges></security></trustInfo></assembly>";
    std::string error;
    ASSERT_TRUE(SetExecutionLevel(manifest, "highestAvailable", error)) << error;
    EXPECT_NE(
        std::string::npos,
        manifest.find("<requestedExecutionLevel uiAccess='false' level='highestAvailable'/>"));
    EXPECT_NE(std::string::npos, manifest.find(dpi));

    std::string bare = "<assembly>" + dpi + "</assembly>";
    ASSERT_TRUE(SetExecutionLevel(bare, "requireAdministrator", error)) << error;
    EXPECT_NE(std::string::npos, bare.find("level=\"requireAdministrator\""));
    EXPECT_LT(bare.find(dpi), bare.find("<trustInfo"));
    EXPECT_LT(bare.find("</trustInfo>"), bare.find("</assembly>"));

    std::string notAManifest = "hello";
    EXPECT_FALSE(SetExecutionLevel(notAManifest, "asInvoker", error));
    std::string noLevel = "<assembly><requestedExecutionLevel uiAccess=\"false\"/></assembly>";
    EXPECT_FALSE(SetExecutionLevel(noLevel, "asInvoker", error));
}

class ResourceCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::Reset();
        script_ = Write("prog.txt", Bytes{'E', 'x', 'i', 't', '\n'});
    }

    std::string Write(const std::string& name, const Bytes& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    int Run(const std::vector<std::string>& args) {
        out_.clear();
        err_.clear();
        return RunParvelc(args, dir_ + "/bin/parvelc", out_, err_);
    }

    TempDir temp_{"parvelc-resources"};
    const std::string dir_ = temp_.Path();
    std::string script_;
    std::string out_;
    std::string err_;
};

TEST_F(ResourceCommandTest, BadInputWritesNothing) {
    std::string runtime = Write("parvel.exe", Bytes{'M', 'Z', 'n', 'o', 't', ' ', 'P', 'E'});
    std::string badIcon = Write("bad.ico", Bytes{1, 2, 3, 4, 5, 6, 7});
    std::string goodIcon = Write("good.ico", IconFile({16}));
    std::string output = dir_ + "/prog.exe";
    struct Case {
        std::vector<std::string> options;
        int code;
        const char* error;
    };
    const Case cases[] = {
        {{"--icon", badIcon}, kExitFailed, "not an icon file"},
        {{"--icon", dir_ + "/none.ico"}, kExitFailed, "cannot read"},
        {{"--icon", goodIcon}, kExitFailed, "resources cannot be rebuilt"},
        {{"--version-info", "ProductName=x"}, kExitFailed, "resources cannot be rebuilt"},
        {{"--version-info", "Author=x"}, kExitUsage, "unknown key"},
        {{"--version-info", "FileVersion=1.x"}, kExitUsage, "dotted numbers"},
        {{"--run-as", "root"}, kExitUsage, "invoker, highest or admin"},
        {{"--run-as"}, kExitUsage, "needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {script_, "-o", output, "--runtime", runtime};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(c.code, Run(args)) << c.options[0];
        EXPECT_NE(std::string::npos, err_.find(c.error)) << err_;
        EXPECT_FALSE(fs::exists(output)) << c.options[0];
    }
}

TEST_F(ResourceCommandTest, SignedRuntimeLosesItsSignatureAndSignedProgramsList) {
    std::string standIn = pe_fixtures::PeStandIn(400);
    Bytes runtime(standIn.begin(), standIn.end());
    pe_fixtures::AppendCertificateTable(runtime);
    std::string runtimePath = Write("signed.exe", runtime);
    std::string output = dir_ + "/prog.exe";
    ASSERT_EQ(kExitOk, Run({script_, "-o", output, "--runtime", runtimePath})) << err_;
    EXPECT_NE(std::string::npos, out_.find("is signed; its signature is removed")) << out_;
    // The image without its table, the directory cleared, the archive behind it.
    Bytes program = ReadBytes(output);
    Bytes image(standIn.begin(), standIn.end());
    pe_fixtures::SetSecurityDirectory(image, 0, 0);
    ASSERT_GT(program.size(), 400u);
    EXPECT_EQ(image, Bytes(program.begin(), program.begin() + 400));
    uint32_t start = 0;
    EXPECT_TRUE(HasArchive(program, &start));
    EXPECT_EQ(400u, start);

    // The program signed in turn still lists, and recompiling from it
    // replaces its archive.
    pe_fixtures::AppendCertificateTable(program, 24);
    std::string signedProgram = Write("signed-prog.exe", program);
    ASSERT_EQ(kExitOk, Run({"--list", signedProgram})) << err_;
    EXPECT_NE(std::string::npos, out_.find(": archive at offset 400,")) << out_;
    EXPECT_NE(std::string::npos, out_.find("signed: a certificate table of 24 bytes at offset "))
        << out_;
    ASSERT_EQ(kExitOk, Run({script_, "-o", dir_ + "/again.exe", "--runtime", signedProgram}))
        << err_;
    EXPECT_NE(std::string::npos, out_.find("already carries an archive")) << out_;
    EXPECT_EQ(ReadBytes(output).size(), ReadBytes(dir_ + "/again.exe").size());
}

}  // namespace
