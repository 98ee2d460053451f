// The format's archive reader over bytes in memory: what locating an
// archive finds for each way a file can fail to carry one, a source that
// cannot tell its length among them, and where it looks in a file that is
// signed or whose signature was removed.
#include "format/archive_reader.h"

#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "tests/fuzz/archive_fixtures.h"
#include "tests/unit/pe_fixtures.h"

namespace {

using fixtures::ArchiveLayout;
using fixtures::BuildArchive;
using fixtures::Bytes;
using fixtures::PutLE32;
using fixtures::Stored;

// The sign is tested before the cast, and the sum is taken in 64 bits so it can't wrap. A read may
// end exactly at the last byte; one byte more fails and copies nothing.
bool ReadMemory(void* context, int64_t position, void* buffer, uint32_t size) {
    const Bytes* bytes = static_cast<const Bytes*>(context);
    if (position < 0 || uint64_t(position) + size > bytes->size()) return false;
    if (size > 0) memcpy(buffer, bytes->data() + position, size);
    return true;
}

// Marks a case whose length is the real size of its bytes. It differs from -1, which a case hands
// to the reader unchanged.
constexpr int64_t kFileSize = -2;

TEST(ArchiveReader, BeginArchiveSaysWhyAFileCarriesNoArchive) {
    const ArchiveLayout plain;
    const uint32_t start = uint32_t(plain.image.size());
    const Bytes good = BuildArchive({Stored("a", "x")});

    Bytes noSignature = good;
    // One flipped bit inside the signature; the trailer still names the right offset.
    noSignature[start + 5] ^= 0x01;
    ArchiveLayout version2;
    version2.version = 2;
    // The signature, then at once the trailer: no room for the version byte.
    Bytes cutVersion = fixtures::ToBytes(plain.image);
    // The file is the image, 16 signature bytes and the four trailer bytes, so the signature
    // matches but the archive ends where the version byte would stand.
    cutVersion.insert(cutVersion.end(), archive::kSignature, archive::kSignature + 16);
    PutLE32(cutVersion, start);
    Bytes pastTheEnd = good;
    // The old trailer is cut off and a new one of the same size put in its place. The file keeps
    // its length, so the offset written, good.size(), is exactly its end.
    pastTheEnd.resize(pastTheEnd.size() - 4);
    PutLE32(pastTheEnd, uint32_t(good.size()));

    struct Case {
        const char* what;
        Bytes file;
        int64_t length;  // kFileSize, or what the source says
        ArchiveStart found;
        // The version byte found, even a refused one such as 2, or 0 when the search ended before
        // reading one.
        uint8_t version;
    };
    const Case cases[] = {
        {"an archive", good, kFileSize, ArchiveStart::kFound, archive::kVersion},
        {"three bytes", Bytes{1, 2, 3}, kFileSize, ArchiveStart::kTooShort, 0},
        {"a length the source cannot tell", good, -1, ArchiveStart::kTooShort, 0},
        {"a spoilt signature", noSignature, kFileSize, ArchiveStart::kNoSignature, 0},
        {"a trailer naming the file's end", pastTheEnd, kFileSize, ArchiveStart::kNoSignature, 0},
        {"another version", BuildArchive({}, version2), kFileSize, ArchiveStart::kBadVersion, 2},
        {"no version byte", cutVersion, kFileSize, ArchiveStart::kBadVersion, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t length = c.length == kFileSize ? int64_t(c.file.size()) : c.length;
        ArchiveReader reader =
            MakeArchiveReader({ReadMemory, const_cast<Bytes*>(&c.file), length}, malloc);
        // Starts at a value no case expects, so a 0 below shows that BeginArchive stored it.
        uint8_t version = 0xEE;
        EXPECT_EQ(c.found, BeginArchive(&reader, &version));
        EXPECT_EQ(c.version, version);
        if (c.found == ArchiveStart::kFound) {
            EXPECT_EQ(start, reader.start);
            // Past the 16 signature bytes and the version byte, with the end set just before the
            // four-byte trailer.
            EXPECT_EQ(int64_t(start) + 17, reader.position);
            EXPECT_EQ(int64_t(c.file.size()) - 4, reader.end);
        }
    }
}

// ---- Signed programs and removed signatures ----

struct Located {
    ArchiveStart found;
    uint32_t start;
    std::string content;  // of entry "a"
};

Located Locate(const Bytes& file) {
    ArchiveReader reader =
        MakeArchiveReader({ReadMemory, const_cast<Bytes*>(&file), int64_t(file.size())}, malloc);
    uint8_t version = 0;
    Located located{BeginArchive(&reader, &version), reader.start, std::string()};
    if (located.found != ArchiveStart::kFound || OpenArchive(&reader) != kArchiveOk) {
        return located;
    }
    uint8_t* block = nullptr;
    uint32_t size = 0;
    if (ExtractArchiveEntry(&reader, "a", &block, &size) == kArchiveOk) {
        located.content.assign(reinterpret_cast<char*>(block), size);
    }
    free(block);
    return located;
}

// `image` and an archive behind it of entry "a" and an entry whose length
// makes signing pad the file with `padding` zero bytes.
Bytes ProgramPaddedBy(size_t padding, const std::string& image, bool compressed = false) {
    for (std::string filler;; filler += 'f') {
        ArchiveLayout layout;
        layout.image = image;
        Bytes file = BuildArchive(
            {compressed ? fixtures::Compressed("a", "content content") : Stored("a", "content"),
             Stored("filler", filler)},
            layout);
        if ((8 - file.size() % 8) % 8 == padding) return file;
    }
}

// What removing a signature leaves: the padding, the directory cleared.
Bytes RemoveSignature(const Bytes& signedFile, size_t tableSize) {
    Bytes file(signedFile.begin(), signedFile.end() - long(tableSize));
    pe_fixtures::SetSecurityDirectory(file, 0, 0);
    return file;
}

TEST(ArchiveReader, EveryPaddingOfASignedOrUnsignedAgainProgramFindsItsArchive) {
    for (bool pe32plus : {false, true}) {
        for (bool compressed : {false, true}) {
            for (size_t padding = 0; padding <= 7; ++padding) {
                SCOPED_TRACE(testing::Message() << "padding " << padding << ", PE32+ " << pe32plus
                                                << ", compressed " << compressed);
                const std::string image = pe_fixtures::PeStandIn(400, pe32plus);
                Bytes signedFile = ProgramPaddedBy(padding, image, compressed);
                const size_t unsignedSize = signedFile.size();
                pe_fixtures::AppendCertificateTable(signedFile, 48);
                ASSERT_EQ(unsignedSize + padding + 48, signedFile.size());
                Bytes removed = RemoveSignature(signedFile, 48);
                // A directory that names nothing (no size) counts as none.
                Bytes pointingNowhere = removed;
                pe_fixtures::SetSecurityDirectory(pointingNowhere, uint32_t(removed.size()), 0);
                for (const Bytes* file : {&signedFile, &removed, &pointingNowhere}) {
                    Located located = Locate(*file);
                    EXPECT_EQ(ArchiveStart::kFound, located.found);
                    EXPECT_EQ(400u, located.start);
                    EXPECT_EQ(0u, located.content.find("content"));
                }
            }
        }
    }
}

// An icon's image can carry a complete archive byte for byte (a PNG image's
// private chunk). Placed at X with the program's own archive at A = 256 X,
// a trailer read one byte too late (a padding guessed one byte short) reads
// A >> 8 = X.
TEST(ArchiveReader, AnArchiveHiddenInTheImageIsNeverTaken) {
    const uint32_t hiddenAt = 512;
    const uint32_t start = hiddenAt * 256;
    Bytes image = fixtures::ToBytes(pe_fixtures::PeStandIn(start));
    Bytes hidden = BuildArchive({Stored("a", "the hidden script")}, ArchiveLayout{""});
    std::copy(hidden.begin(), hidden.end(), image.begin() + hiddenAt);
    const std::string imageText(image.begin(), image.end());
    for (size_t padding = 0; padding <= 7; ++padding) {
        SCOPED_TRACE(testing::Message() << "padding " << padding);
        Bytes signedFile = ProgramPaddedBy(padding, imageText);
        pe_fixtures::AppendCertificateTable(signedFile);
        for (const Bytes& file : {signedFile, RemoveSignature(signedFile, 40)}) {
            Located located = Locate(file);
            EXPECT_EQ(ArchiveStart::kFound, located.found);
            EXPECT_EQ(start, located.start);
            EXPECT_EQ(0u, located.content.find("content"));
        }
    }
}

// Two whole archives behind the image, each ending at a trailer that a
// padding of 0 to 7 bytes allows: the outer one's stored entry holds the
// inner one, whose start is 256 times the outer one's. No guess is taken.
TEST(ArchiveReader, TwoArchivesThatAPaddingCouldEndAreRefused) {
    const uint32_t outerAt = 512;
    const uint32_t innerAt = outerAt * 256;
    ArchiveLayout outerLayout;
    outerLayout.image = pe_fixtures::PeStandIn(outerAt);
    fixtures::Entry filler;
    filler.name = "a";
    Bytes outer = BuildArchive({filler}, outerLayout);
    outer.resize(outer.size() - 4);  // the entry's sizes are set below, its trailer goes
    const size_t dataAt = outer.size();
    outer.resize(innerAt, 'f');
    ArchiveLayout innerLayout;
    innerLayout.image = "";
    Bytes inner = BuildArchive({Stored("a", "inner")}, innerLayout);
    inner.resize(inner.size() - 4);
    fixtures::Append(outer, inner);
    PutLE32(outer, innerAt);  // the inner trailer; its last three bytes end the outer archive
    // The outer entry's data runs up to its own trailer: the inner one less its first byte.
    const uint32_t storedSize = uint32_t(outer.size() - 3 - dataAt);
    for (size_t i = 0; i < 2; ++i)
        pe_fixtures::Put32(outer, dataAt - 8 + 4 * i, storedSize ^ archive::kSizeMask);
    outer.push_back(0);               // padding, and the outer trailer's last byte
    ASSERT_NE(0u, outer.size() % 8);  // the inner archive's padding is at most 7 bytes
    Bytes signedFile = outer;
    pe_fixtures::AppendCertificateTable(signedFile);
    EXPECT_EQ(ArchiveStart::kNoSignature, Locate(signedFile).found);

    // Either one alone is found.
    Bytes onlyInner = signedFile;
    onlyInner[outerAt] ^= 0x01;
    EXPECT_EQ(ArchiveStart::kFound, Locate(onlyInner).found);
    EXPECT_EQ(innerAt, Locate(onlyInner).start);
    EXPECT_EQ("inner", Locate(onlyInner).content);
    Bytes onlyOuter = signedFile;
    onlyOuter[innerAt] ^= 0x01;
    EXPECT_EQ(ArchiveStart::kFound, Locate(onlyOuter).found);
    EXPECT_EQ(outerAt, Locate(onlyOuter).start);
}

// A security directory whose table ends the file but whose padding and
// trailer are forged: only a whole archive behind the image is taken.
TEST(ArchiveReader, AForgedDirectoryFindsNoArchiveInsideTheImage) {
    Bytes image = fixtures::ToBytes(pe_fixtures::PeStandIn(1024));
    Bytes hidden = BuildArchive({Stored("a", "hidden")}, ArchiveLayout{""});
    std::copy(hidden.begin(), hidden.end() - 4, image.begin() + 512);
    Bytes file = image;
    PutLE32(file, 512);  // a trailer naming the archive inside the image
    pe_fixtures::AppendCertificateTable(file);
    EXPECT_EQ(ArchiveStart::kNoSignature, Locate(file).found);
    // Read as an unsigned file (the directory cleared), it is today's reading.
    Bytes plain(file.begin(), file.begin() + long(image.size() + 4));
    pe_fixtures::SetSecurityDirectory(plain, 0, 0);
    EXPECT_EQ(ArchiveStart::kFound, Locate(plain).found);
    EXPECT_EQ("hidden", Locate(plain).content);
}

}  // namespace
