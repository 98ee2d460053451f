// parvelc's rebuilding of a program's resources: every resource of the real
// runtimes survives a rebuild byte for byte while the replaced ones read
// back; .ico files, version settings and manifests are checked; and the
// command refuses bad input without writing anything.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/script_archive.h"
#include "parvel_version.h"
#include "platform/sim/sim.h"
#include "tests/fuzz/archive_fixtures.h"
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

// Checks that the resources of a Windows program can be read, changed and rebuilt without
// disturbing the rest of the image. Helpers make icon files in memory and cut out sections, while
// runtimes built in this tree serve as real input; tests that need them skip when there are none.
// Those tests parse a runtime, list its resources, change or rebuild them and parse the result
// afresh, because an earlier PeImage describes the old layout. The others check the icon, version
// and manifest functions alone, or run the whole command in a temporary directory and look at its
// exit code, messages and files.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32-bit BMP icon image of `size` square pixels, all of one colour.
Bytes IconImageBytes(uint32_t size, uint32_t colour) {
    Bytes b;
    // The header is 40 bytes and starts with its own length: three 32-bit fields, two 16-bit ones
    // and six more 32-bit zeros make 12 + 4 + 24.
    Append32(b, 40);
    Append32(b, size);
    Append32(b, size * 2);  // the colour rows and the mask rows
    Append16(b, 1);
    Append16(b, 32);
    for (int i = 0; i < 6; ++i)
        Append32(b, 0);
    for (uint32_t i = 0; i < size * size; ++i)
        Append32(b, colour);
    // A mask row has one bit per pixel and is padded to 4 bytes: 16 pixels take 4 bytes a row, 48
    // pixels take 8. Zero bits leave the pixel visible.
    b.resize(b.size() + size * ((size + 31) / 32 * 4), 0);  // the AND mask: all shown
    return b;
}

void AppendBigEndian32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

// The PNG chunk checksum, written out from its definition.
uint32_t PngCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The start of a PNG file: the signature and an IHDR chunk (the reader of
// icons looks no further).
Bytes PngImageBytes(uint32_t width, uint32_t height, uint8_t depth = 8, uint8_t colourType = 6) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendBigEndian32(b, 13);
    const size_t typeAt = b.size();
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    AppendBigEndian32(b, width);
    AppendBigEndian32(b, height);
    b.insert(b.end(), {depth, colourType, 0, 0, 0});
    AppendBigEndian32(b, PngCrc(b.data() + typeAt, b.size() - typeAt));
    b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return b;
}

// An .ico file of one image with the table entry `size` (0: 256) x `size`, `bits`.
Bytes IconFileOf(const Bytes& image, uint8_t size, uint16_t bits = 32) {
    Bytes b;
    Append16(b, 0);
    Append16(b, 1);
    Append16(b, 1);
    b.insert(b.end(), {size, size, 0, 0});
    Append16(b, 1);
    Append16(b, bits);
    Append32(b, uint32_t(image.size()));
    Append32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// An .ico file with one image per size.
Bytes IconFile(const std::vector<uint32_t>& sizes, uint32_t colour = 0xFFCC2211) {
    // Kept apart until the end, since the table must come before all image data but is filled in
    // while the images are made.
    Bytes header, images;
    Append16(header, 0);
    Append16(header, 1);
    Append16(header, uint32_t(sizes.size()));
    // Image data starts behind the 6-byte header and one 16-byte entry per image: at 22 for one
    // image, at 38 for two. Tests that patch single bytes count on these positions.
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    for (uint32_t size : sizes) {
        Bytes image = IconImageBytes(size, colour);
        // Width and height have one byte each, so a size above 255 does not fit here as it is.
        header.push_back(uint8_t(size));
        header.push_back(uint8_t(size));
        header.push_back(0);
        header.push_back(0);
        Append16(header, 1);
        Append16(header, 32);
        Append32(header, uint32_t(image.size()));
        // Must be computed before the image is appended, while images.size() is still the length
        // of the earlier ones. For sizes 16 and 32 the first image takes 40 + 1024 + 64 = 1128
        // bytes, so the second starts at 38 + 1128 = 1166.
        Append32(header, offset + uint32_t(images.size()));
        images.insert(images.end(), image.begin(), image.end());
    }
    header.insert(header.end(), images.begin(), images.end());
    return header;
}

// The Windows runtimes of this source tree, as far as they are built.
std::vector<std::string> BuiltRuntimes() {
    // The 32-bit runtime comes first when both exist, so a test that takes only the first entry
    // works on that one. An empty result makes the callers skip.
    std::vector<std::string> found;
    for (const char* build : {"win32", "win64"}) {
        std::string path = std::string(PARVEL_SOURCE_DIR) + "/build/" + build + "/parvel.exe";
        if (fs::exists(path)) found.push_back(path);
    }
    return found;
}

// Compares the keys and the code page as well as the data, so a resource that keeps its bytes but
// turns up under another name or language counts as changed.
bool SameResource(const Resource& a, const Resource& b) {
    return a.type == b.type && a.name == b.name && a.language == b.language &&
           a.codePage == b.codePage && a.data == b.data;
}

// The raw bytes of the section called `name`.
Bytes SectionBytes(const Bytes& file, const std::string& name) {
    // Gives no bytes both when the file does not parse and when no section has the name. Two
    // images that both lack a section therefore compare as equal, which lets callers ask for names
    // that not every runtime has.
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
        // Guards the comparisons below against passing on a nearly empty list.
        ASSERT_GE(original.size(), 8u);

        // Rebuilt twice: first moving the relocations, then in place.
        Bytes rebuilt = runtime;
        for (int round = 0; round < 2; ++round) {
            // The section is built through a callback because its data entries hold image
            // addresses, not offsets within the section: the contents depend on the address that
            // ReplaceResourceSection settles on.
            ASSERT_TRUE(ReplaceResourceSection(
                rebuilt, [&](uint32_t rva) { return BuildResourceSection(original, rva); }, error))
                << error;
            PeImage after;
            ASSERT_TRUE(ParsePeImage(rebuilt, after, error));
            std::vector<Resource> read;
            ASSERT_TRUE(ReadResources(rebuilt, after, read, error)) << error;
            ASSERT_EQ(original.size(), read.size());
            // Compared index by index, so the rebuild must keep the order of the resources too,
            // not just the set.
            for (size_t i = 0; i < read.size(); ++i)
                EXPECT_TRUE(SameResource(original[i], read[i])) << i;
            EXPECT_EQ(".rsrc", after.sections.back().name);
            for (const char* name : {".text", ".data", ".rdata", ".idata", ".reloc"})
                EXPECT_EQ(SectionBytes(runtime, name), SectionBytes(rebuilt, name)) << name;
            // The relocations may have moved to make room, so their directory entry must name the
            // section's new address. They are expected right before the resources, which come
            // last.
            uint32_t relocRva = 0, relocSize = 0;
            GetDirectory(rebuilt, after, kBaseRelocationDirectory, &relocRva, &relocSize);
            EXPECT_EQ(after.sections[after.sections.size() - 2].virtualAddress, relocRva);
            const PeSection& last = after.sections.back();
            // Offset 56 of the optional header holds the size of the loaded image. It must be the
            // end of the last section rounded up to the section alignment: with an alignment of
            // 0x1000, an end at 0x5234 gives 0x6000.
            uint32_t sizeOfImage = Get32(rebuilt, after.optionalAt + 56);
            EXPECT_EQ((last.virtualAddress + last.virtualSize + after.sectionAlignment - 1) /
                          after.sectionAlignment * after.sectionAlignment,
                      sizeOfImage);
            // The file ends exactly with the last section, with no bytes left over from the
            // earlier layout. The sum is taken in 64 bits so that it cannot wrap.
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
    // Version resources hold four 16-bit parts while the project version has three, so the last is
    // zero here and in the manifest's dotted form.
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
        // The version is stored twice, as numbers in the fixed part and as text in the string
        // table; the loop below checks the text, which has only the project's own form without the
        // added zero.
        EXPECT_EQ(numbers, std::vector<uint16_t>(info.fileVersion, info.fileVersion + 4));
        EXPECT_EQ(numbers, std::vector<uint16_t>(info.productVersion, info.productVersion + 4));
        for (const char* key : {"FileVersion", "ProductVersion"}) {
            // Stays in place if the key is absent, so that a missing string fails with a readable
            // message.
            std::string value = "(none)";
            for (const auto& entry : info.strings) {
                if (entry.first == key) value = entry.second;
            }
            EXPECT_EQ(PARVEL_VERSION, value) << key;
        }
        const Resource* manifest = FindResource(resources, kManifestType, 1);
        ASSERT_NE(nullptr, manifest);
        std::string text(manifest->data.begin(), manifest->data.end());
        // Searched as plain text, so the manifest must have these two attributes next to each
        // other, in this order and with single spaces.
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
        // Parsed again because the rebuild can change section addresses and sizes, which
        // ReadResources needs from the image.
        ASSERT_TRUE(ParsePeImage(program, image, error));
        ASSERT_TRUE(ReadResources(program, image, read, error)) << error;
        // The new group names three new images with the file's bytes.
        const Resource* group = FindResource(read, kGroupIconType, kMainIconGroup);
        ASSERT_NE(nullptr, group);
        // An icon group in a program has a 6-byte header and 14 bytes per image. An .ico entry
        // takes 16, because it ends in a 32-bit file offset where the group has a 16-bit resource
        // id.
        ASSERT_EQ(6u + 3 * 14, group->data.size());
        std::vector<IconImage> images;
        ASSERT_TRUE(ReadIconFile(options.iconFile, images, error));
        for (size_t i = 0; i < 3; ++i) {
            // The id is the last field of an entry, low byte first: for the first image, bytes 18
            // and 19 of the group.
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
        // Parts left out of a setting count as zero in the numbers, while the string keeps the
        // text as given, 9.26.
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
            // The version, the manifest and the main icon group were replaced on purpose. Single
            // icon images are passed over as well, since their set changes with the main group.
            bool replaced =
                r.type == NumberKey(kVersionType) || r.type == NumberKey(kManifestType) ||
                (r.type == NumberKey(kGroupIconType) && r.name == NumberKey(kMainIconGroup));
            if (replaced || r.type == NumberKey(kIconType)) continue;
            // Looked up anywhere in the new list, because added or dropped icon images shift the
            // positions.
            bool kept = false;
            for (const Resource& s : read)
                kept = kept || SameResource(r, s);
            EXPECT_TRUE(kept) << "type " << r.type.number << " name " << r.name.number;
        }
        // The listing is made from the stored numbers, so 9.26 shows with all four parts.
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
    // Case offsets count from the start of the resource directory, so this turns its address into
    // a file position to patch.
    const size_t base = size_t(FileOffsetOf(image, rva, 16));
    // The first type's first name's first language: its data entry.
    auto at = [&](size_t offset) { return Get32(runtime, base + offset) & 0x7FFFFFFF; };
    // Each directory has a 16-byte header, then 8-byte entries whose second half, at 20, leads one
    // level down. The top bit only marks a subdirectory and is masked off: 0x80000018 leads to
    // offset 24, whose first entry is then followed from 24 + 20 = 44. Three such steps go from
    // type to name to language and end at the data entry.
    const size_t dataEntry = at(at(at(20) + 20) + 20);
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Offset 12 holds two 16-bit entry counts, so all ones claims 131070 entries. At offset 20, a
    // value without the top bit means data where a subdirectory belongs, and one with it leads far
    // outside. The data entry begins with the address and then the length.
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
        // The image parsed from the undamaged runtime still fits, since the patches touch only the
        // resource section and no header.
        EXPECT_FALSE(ReadResources(damaged, image, resources, error)) << c.what;
        ResourceOptions options;
        options.runAs = "admin";
        Bytes program = damaged;
        EXPECT_FALSE(ApplyResourceOptions(program, options, error)) << c.what;
        EXPECT_NE(std::string::npos, error.find("cannot be rebuilt")) << error;
        // A refusal must leave the caller's bytes as they were, not half rebuilt.
        EXPECT_EQ(damaged, program) << c.what;
    }
    // Layouts it does not rebuild: sections behind the resources that are
    // not the relocations, and a symbol table behind the image.
    const size_t relocEntry = image.optionalAt + (image.pe32plus ? 112 : 96) + 5 * 8;
    // The optional header follows the 4-byte signature and the 20-byte file header, so going back
    // 24 reaches the signature; the symbol table pointer is 12 bytes on from there.
    const size_t symbolTable = image.optionalAt - 24 + 12;
    for (size_t offset : {relocEntry, symbolTable}) {
        Bytes program = runtime;
        // For the relocation entry this address no longer matches the section behind the
        // resources, so that section cannot be taken for the relocations. For the other field any
        // nonzero value announces a symbol table.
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
    Bytes zeros = PngImageBytes(256, 256);
    std::fill(zeros.begin() + 8, zeros.end(), 0);  // a PNG signature followed by zeros
    Bytes badCrc = PngImageBytes(256, 256);
    badCrc[20] ^= 1;
    Bytes huge = IconImageBytes(16, 0);  // a header claiming 100000 x 200000 pixels
    pe_fixtures::Put32(huge, 4, 100000);
    pe_fixtures::Put32(huge, 8, 200000);
    Bytes longHeader = IconImageBytes(16, 0);  // 124 in front of a 40-byte header
    pe_fixtures::Put32(longHeader, 0, 124);
    Bytes paletted = IconImageBytes(16, 0);
    pe_fixtures::Put16(paletted, 14, 8);
    Bytes withPalette = paletted;  // 40 + 256 colours + 16 rows of 16 + the mask
    withPalette.resize(40 + 1024 + 256 + 64);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {"two bitmaps", good, nullptr},
        {"a PNG image of 256", IconFileOf(PngImageBytes(256, 256), 0), nullptr},
        {"a PNG image of 48, 8-bit grey", IconFileOf(PngImageBytes(48, 48, 8, 0), 48, 8), nullptr},
        {"a table without bit count", IconFileOf(PngImageBytes(32, 32), 32, 0), nullptr},
        {"an 8-bit bitmap with its palette", IconFileOf(withPalette, 16, 8), nullptr},
        {"empty", {}, "not an icon file"},
        {"a cursor file", with(2, 2), "not an icon file"},
        {"no images", with(4, 0), "holds no image"},
        {"table past the end", with(5, 200), "image table runs past"},
        {"last image cut", cut, "image 2 lies outside"},
        {"image that is not a bitmap", with(38, 41), "image 1 is neither a PNG image nor a bitmap"},
        {"a PNG signature and zeros", IconFileOf(zeros, 0), "without a valid header (IHDR)"},
        {"a PNG header with a wrong checksum", IconFileOf(badCrc, 0), "without a valid header"},
        {"a PNG of another size", IconFileOf(PngImageBytes(128, 128), 0),
         "is 128x128 pixels, but the icon's table says 256x256"},
        {"a PNG of another depth", IconFileOf(PngImageBytes(16, 16, 8, 2), 16, 32),
         "has 24 bits a pixel, but the icon's table says 32"},
        {"a PNG depth that does not exist", IconFileOf(PngImageBytes(16, 16, 3, 6), 16, 0),
         "does not exist"},
        {"a bitmap of 100000 x 200000 in 4 KB", IconFileOf(huge, 0), "not an icon's size"},
        {"a 124-byte header in front of a 40-byte one", IconFileOf(longHeader, 16),
         "holds 1128 bytes, but its bitmap needs 1212"},
        {"a bitmap of another size", IconFileOf(IconImageBytes(16, 0), 32),
         "is 16x16 pixels, but the icon's table says 32x32"},
        {"an 8-bit bitmap without room for its palette", IconFileOf(paletted, 16, 0),
         "but its bitmap needs"},
    };
    for (const Case& c : cases) {
        std::vector<IconImage> images;
        std::string error;
        bool ok = ReadIconFile(c.bytes, images, error);
        EXPECT_EQ(c.error == nullptr, ok) << c.what << ": " << error;
        if (c.error != nullptr) {
            EXPECT_NE(std::string::npos, error.find(c.error)) << c.what << ": " << error;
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
    // Characters, not UTF-16 units: 1,024 characters outside the BMP take 2,048 units.
    std::string longestWide = "Comments=";
    std::string longWide = "Comments=";
    for (uint32_t i = 0; i < kMaxVersionValue; ++i)
        longestWide += "\xF0\x9F\x98\x80";
    for (uint32_t i = 0; i <= kMaxVersionValue; ++i)
        longWide += "\xC3\xA9";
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
        {longValue.c_str(), nullptr, "1025 characters, more than 1024"},
        {longestWide.c_str(), "Comments", nullptr},
        {longWide.c_str(), nullptr, "1025 characters, more than 1024"},
        {"ProductName=Caf\xC3\xA9 \xE2\x82\xAC", "ProductName", nullptr},
        {"ProductName=Caf\xE9", nullptr, "not valid UTF-8 (byte 4 of the value)"},
        {"ProductName=\xC0\xAF", nullptr, "not valid UTF-8"},
        {"ProductName=ab\xE2\x82", nullptr, "not valid UTF-8 (byte 3"},
        {"ProductName=\xED\xA0\x80", nullptr, "encoded UTF-16 surrogate"},
        {"ProductName=a\xED\xBF\xBF", nullptr, "encoded UTF-16 surrogate"},
        {"Comments=one\ntwo", nullptr, "control character U+000A (byte 4"},
        {"Comments=\ttab", nullptr, "control character U+0009"},
        {"Comments=del\x7F", nullptr, "control character U+007F"},
        {"Comments=\xC2\x85", nullptr, "control character U+0085"},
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
    // Only the level's value may change: the single quotes and the attribute order of the original
    // element have to survive.
    EXPECT_NE(
        std::string::npos,
        manifest.find("<requestedExecutionLevel uiAccess='false' level='highestAvailable'/>"));
    EXPECT_NE(std::string::npos, manifest.find(dpi));

    std::string bare = "<assembly>" + dpi + "</assembly>";
    ASSERT_TRUE(SetExecutionLevel(bare, "requireAdministrator", error)) << error;
    EXPECT_NE(std::string::npos, bare.find("level=\"requireAdministrator\""));
    // Without an element to change, a whole trustInfo block is inserted as the last child of the
    // assembly. If it were missing, the next check would fail, since a failed find gives the
    // largest possible position.
    EXPECT_LT(bare.find(dpi), bare.find("<trustInfo"));
    EXPECT_LT(bare.find("</trustInfo>"), bare.find("</assembly>"));

    std::string notAManifest = "hello";
    EXPECT_FALSE(SetExecutionLevel(notAManifest, "asInvoker", error));
    // An element that is there but has no level is refused, neither completed nor doubled.
    std::string noLevel = "<assembly><requestedExecutionLevel uiAccess=\"false\"/></assembly>";
    EXPECT_FALSE(SetExecutionLevel(noLevel, "asInvoker", error));
}

// Manifests other than ours, as runtimes built elsewhere carry them. Each
// holds DPI entries that must stay.
const char kDpiEntries[] =
    "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
    "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
    "</windowsSettings></application>";

struct ManifestCase {
    const char* what;
    std::string text;
};

std::vector<ManifestCase> ForeignManifests() {
    const std::string head =
        "<?xml version=\"1.0\"?>\n<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" "
        "manifestVersion=\"1.0\">";
    const std::string tail = std::string(kDpiEntries) + "</assembly>";
    const std::string trust = "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">";
    return {
        {"a commented-out level in front of the real one",
         head + trust +
             "<security><requestedPrivileges><!-- <requestedExecutionLevel level=\"asInvoker\"/> "
             "--><requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"
             "</requestedPrivileges></security></trustInfo>" +
             tail},
        {"a trustInfo without the element",
         head + trust +
             "<security><requestedPrivileges></requestedPrivileges></security></trustInfo>" + tail},
        {"an empty requestedPrivileges",
         head + trust + "<security><requestedPrivileges/></security></trustInfo>" + tail},
        {"a trustInfo with only security", head + trust + "<security/></trustInfo>" + tail},
        {"a trustInfo alone", head + trust + "</trustInfo>" + tail},
        {"prefixed elements",
         head +
             "<asmv3:trustInfo xmlns:asmv3=\"urn:schemas-microsoft-com:asm.v3\"><asmv3:security>"
             "<asmv3:requestedPrivileges><asmv3:requestedExecutionLevel level='asInvoker' "
             "uiAccess='false'></asmv3:requestedExecutionLevel></asmv3:requestedPrivileges>"
             "</asmv3:security></asmv3:trustInfo>" +
             tail},
        {"prefixed without the element",
         head +
             "<v3:trustInfo xmlns:v3=\"urn:schemas-microsoft-com:asm.v3\"><v3:security>"
             "</v3:security></v3:trustInfo>" +
             tail},
        {"two levels",
         head + trust +
             "<security><requestedPrivileges><requestedExecutionLevel level=\"asInvoker\"/>"
             "<requestedExecutionLevel level=\"highestAvailable\"/>"
             "</requestedPrivileges></security></trustInfo>" +
             tail},
        {"no trustInfo", head + tail},
    };
}

// Every kind of manifest ends with exactly one requested level, the one
// asked for, in the right place; the rest stays.
TEST(ProgramResources, ManifestsAreEditedAsXml) {
    for (const ManifestCase& c : ForeignManifests()) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        std::string error;
        ASSERT_TRUE(SetExecutionLevel(text, "requireAdministrator", error)) << error;
        EXPECT_EQ("requireAdministrator", ExecutionLevelOf(text)) << text;
        std::string uncommented = text;
        size_t comment;
        while ((comment = uncommented.find("<!--")) != std::string::npos)
            uncommented.erase(comment, uncommented.find("-->", comment) + 3 - comment);
        size_t count = 0;
        for (size_t at = 0;
             (at = uncommented.find("requestedExecutionLevel ", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(1u, count) << text;
        EXPECT_EQ(text.find("trustInfo "), text.rfind("trustInfo ")) << "one trustInfo: " << text;
        EXPECT_NE(std::string::npos, text.find(kDpiEntries)) << text;
        EXPECT_NE(std::string::npos,
                  text.find("<!-- <requestedExecutionLevel level=\"asInvoker\"/>") ||
                      c.text.find("<!--") == std::string::npos);
        // Setting it again changes only the level.
        std::string again = text;
        ASSERT_TRUE(SetExecutionLevel(again, "asInvoker", error)) << error;
        EXPECT_EQ(again.size() + strlen("requireAdministrator") - strlen("asInvoker"), text.size());
    }
    std::string broken = "<assembly><trustInfo></assembly>";
    std::string error;
    EXPECT_FALSE(SetExecutionLevel(broken, "asInvoker", error));
    EXPECT_NE(std::string::npos, error.find("not well-formed")) << error;
    EXPECT_EQ(
        "", ExecutionLevelOf("<assembly><!-- <requestedExecutionLevel level='x'/> --></assembly>"));
}

// The same manifests in the built runtimes, compiled with --run-as admin and
// read back from outside: pefile finds the manifest, an XML parser the
// levels and the DPI entries.
TEST(ProgramResources, ForeignManifestsReadBackWithPefile) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    TempDir temp("parvelc-manifests");
    const std::string script = temp.Path() + "/s.txt";
    std::ofstream(script) << "Exit\n";
    const std::string check = std::string(PARVEL_SOURCE_DIR) + "/tests/e2e/pe_check.py";
    const std::string expect =
        "'{\"level\": \"requireAdministrator\", \"dpi\": {\"dpiAware\": \"true/pm\"}}'";
    int made = 0;
    for (const std::string& path : runtimes) {
        for (const ManifestCase& c : ForeignManifests()) {
            SCOPED_TRACE(path + ": " + c.what);
            Bytes runtime = ReadBytes(path);
            PeImage image;
            std::string error;
            std::vector<Resource> resources;
            ASSERT_TRUE(ParsePeImage(runtime, image, error) &&
                        ReadResources(runtime, image, resources, error))
                << error;
            Resource* manifest = FindResource(resources, kManifestType, 1);
            ASSERT_NE(nullptr, manifest);
            manifest->data.assign(c.text.begin(), c.text.end());
            ASSERT_TRUE(ReplaceResourceSection(
                runtime, [&](uint32_t rva) { return BuildResourceSection(resources, rva); }, error))
                << error;
            const std::string foreign = temp.Path() + "/runtime" + std::to_string(made) + ".exe";
            const std::string program = temp.Path() + "/prog" + std::to_string(made++) + ".exe";
            std::ofstream(foreign, std::ios::binary)
                .write(reinterpret_cast<const char*>(runtime.data()),
                       std::streamsize(runtime.size()));
            std::string out, err;
            ASSERT_EQ(kExitOk,
                      RunParvelc({script, "-o", program, "--runtime", foreign, "--run-as", "admin"},
                                 temp.Path() + "/parvelc", out, err))
                << err;
            EXPECT_EQ(0,
                      system(("/usr/bin/python3 " + check + " " + program + " " + expect).c_str()));
        }
    }
}

// Runs the command in a fresh temporary directory for each test, with a one-line script ready as
// input. Run keeps the messages of the latest call only, so they have to be checked before the
// next one.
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
        // The stream closes on return, so the bytes are on file before a command reads them.
        return path;
    }

    int Run(const std::vector<std::string>& args) {
        out_.clear();
        err_.clear();
        return RunParvelc(args, dir_ + "/bin/parvelc", out_, err_);
    }

    TempDir temp_{"parvelc-resources"};
    // Initialized from temp_, so it must stay declared after it; members are set up in declaration
    // order.
    const std::string dir_ = temp_.Path();
    std::string script_;
    std::string out_;
    std::string err_;
};

TEST_F(ResourceCommandTest, BadInputWritesNothing) {
    // Starts like a program but has no PE header, so valid options get as far as the rebuild and
    // fail there.
    std::string runtime = Write("parvel.exe", Bytes{'M', 'Z', 'n', 'o', 't', ' ', 'P', 'E'});
    std::string badIcon = Write("bad.ico", Bytes{1, 2, 3, 4, 5, 6, 7});
    std::string goodIcon = Write("good.ico", IconFile({16}));
    std::string output = dir_ + "/prog.exe";
    struct Case {
        std::vector<std::string> options;
        int code;
        const char* error;
    };
    // Values that are wrong in themselves give the usage code; those that fail only once a file is
    // read or rebuilt give the failure code.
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
        // All cases share one output path, so a file left by any of them would show here.
        EXPECT_FALSE(fs::exists(output)) << c.options[0];
    }
}

TEST_F(ResourceCommandTest, SignedRuntimeLosesItsSignatureAndSignedProgramsList) {
    // 400 is a multiple of 8, so the certificate table goes on without padding and starts at 400,
    // just where the archive must start once the table is gone.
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
    // Equal sizes show that the old archive and the table were dropped before the new archive was
    // added; kept bytes would make the second program longer.
    EXPECT_EQ(ReadBytes(output).size(), ReadBytes(dir_ + "/again.exe").size());
}

// Whatever lies behind a runtime's image or in its security directory is
// cut off and cleared, and said; a runtime that ends inside its image is
// refused.
TEST_F(ResourceCommandTest, RuntimeIsCutBackToItsImage) {
    const std::string standIn = pe_fixtures::PeStandIn(400);
    const Bytes image(standIn.begin(), standIn.end());
    Bytes signedRuntime = image;
    pe_fixtures::AppendCertificateTable(signedRuntime);
    Bytes pad = image;
    pad.resize(405, 0);  // what a removed signature leaves
    Bytes directory = image;
    pe_fixtures::SetSecurityDirectory(directory, 360, 16);
    Bytes forged = image;
    pe_fixtures::SetSecurityDirectory(forged, 380, 400);
    Bytes archive = fixtures::BuildArchive({fixtures::Stored("old", "x")}, {standIn});
    Bytes cut(image.begin(), image.begin() + 399);
    struct Case {
        const char* what;
        Bytes runtime;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"signed", signedRuntime, {"is signed; its signature is removed", "40 bytes behind"}},
        {"padding", pad, {"5 bytes behind its image are cut off"}},
        {"a directory", directory, {"security directory that names no signature"}},
        {"a forged directory", forged, {"security directory that names no signature"}},
        {"an archive", archive, {"already carries an archive", "bytes behind its image"}},
    };
    Bytes cleared = image;
    pe_fixtures::SetSecurityDirectory(cleared, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string runtimePath = Write("runtime.exe", c.runtime);
        std::string output = dir_ + "/prog.exe";
        ASSERT_EQ(kExitOk, Run({script_, "-o", output, "--runtime", runtimePath})) << err_;
        for (const std::string& note : c.notes)
            EXPECT_NE(std::string::npos, out_.find(note)) << out_;
        Bytes program = ReadBytes(output);
        ASSERT_GT(program.size(), 400u);
        EXPECT_EQ(cleared, Bytes(program.begin(), program.begin() + 400));
        uint32_t start = 0;
        EXPECT_TRUE(HasArchive(program, &start));
        EXPECT_EQ(400u, start);
    }
    std::string output = dir_ + "/cut.exe";
    EXPECT_EQ(kExitFailed,
              Run({script_, "-o", output, "--runtime", Write("cut-runtime.exe", cut)}));
    EXPECT_NE(std::string::npos, err_.find("ends inside its image")) << err_;
    EXPECT_FALSE(fs::exists(output));
}

// Every file parvelc reads must be a regular file within its bound, told
// before it is read: a device, a directory or a sparse file of many
// gigabytes never reaches memory.
TEST_F(ResourceCommandTest, InputsMustBeRegularFilesWithinTheirBounds) {
    const std::string runtime = Write("parvel.exe", pe_fixtures::Bytes{'M', 'Z', 'x'});
    const std::string huge = dir_ + "/huge.bin";  // sparse: no disk space taken
    ASSERT_EQ(0, truncate(Write("huge.bin", Bytes{}).c_str(), off_t(5) << 30));
    const std::string script = script_;
    const std::string output = dir_ + "/prog.exe";
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"/dev/zero", "-o", output, "--runtime", runtime}, "not a regular file"},
        {{dir_, "-o", output, "--runtime", runtime}, "is a directory"},
        {{script, "-o", output, "--runtime", "/dev/zero"}, "not a regular file"},
        {{script, "-o", output, "--runtime", huge}, "more than the 64 MiB"},
        {{script, "-o", output, "--runtime", runtime, "--icon", "/dev/zero"}, "not a regular"},
        {{script, "-o", output, "--runtime", runtime, "--icon", huge}, "more than the 4 MiB"},
        {{script, "-o", output, "--runtime", runtime, "--add", "x=/dev/zero"}, "not a regular"},
        {{script, "-o", output, "--runtime", runtime, "--add", "x=" + huge}, "more than the 1 GiB"},
        {{"--list", "/dev/zero"}, "not a regular file"},
        {{"--list", huge}, "more than the 4 GiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        EXPECT_EQ(kExitFailed, Run(c.args));
        EXPECT_NE(std::string::npos, err_.find(c.error)) << err_;
        EXPECT_FALSE(fs::exists(output));
    }
    EXPECT_EQ(1, Run({"--check", "/dev/zero"}));
    EXPECT_NE(std::string::npos, err_.find("/dev/zero:1:1: error: cannot read the file: it is not"))
        << err_;
    Write("fi.txt", Bytes{'F', 'i', 'l', 'e', 'I', 'n', 's', 't', 'a', 'l', 'l', ',', ' ',
                          'h', 'u', 'g', 'e', '.', 'b', 'i', 'n', ',', ' ', 'x', '\n'});
    EXPECT_EQ(kExitFailed, Run({dir_ + "/fi.txt", "-o", output, "--runtime", runtime}));
    EXPECT_NE(std::string::npos, err_.find("more than the 1 GiB")) << err_;
    EXPECT_EQ(1, Run({"--check", dir_ + "/fi.txt"}));
    EXPECT_NE(std::string::npos, err_.find("more than the 1 GiB")) << err_;

    EXPECT_EQ(kExitUsage, Run({script, "--runtime", runtime, "--icon", ""}));
    EXPECT_NE(std::string::npos, err_.find("--icon needs a file name")) << err_;
}

TEST_F(ResourceCommandTest, RunAsTakesItsValuesInAnyCase) {
    std::string problem;
    for (const char* value : {"Admin", "HIGHEST", "Invoker", "admin"})
        EXPECT_TRUE(ParseRunAs(value, problem)) << value;
    EXPECT_FALSE(ParseRunAs("administrator", problem));
}

// --list reads each icon image's own header and the manifest's level.
TEST_F(ResourceCommandTest, ListReportsWhatTheImagesAndTheManifestSay) {
    std::vector<std::string> runtimes = BuiltRuntimes();
    if (runtimes.empty()) GTEST_SKIP() << "no Windows runtime built in this tree";
    Bytes icon = IconFileOf(PngImageBytes(256, 256), 0);
    const std::string iconPath = Write("big.ico", icon);
    const std::string output = dir_ + "/listed.exe";
    ASSERT_EQ(kExitOk, Run({script_, "-o", output, "--runtime", runtimes[0], "--icon", iconPath,
                            "--run-as", "Admin"}))
        << err_;
    ASSERT_EQ(kExitOk, Run({"--list", output})) << err_;
    EXPECT_NE(std::string::npos, out_.find("icon: 256x256 32-bit PNG\n")) << out_;
    EXPECT_NE(std::string::npos, out_.find("execution level: requireAdministrator\n")) << out_;
}

}  // namespace
