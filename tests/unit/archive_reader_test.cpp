// The format's archive reader over bytes in memory: what locating an
// archive finds for each way a file can fail to carry one, a source that
// cannot tell its length among them.
#include "format/archive_reader.h"

#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include "tests/fuzz/archive_fixtures.h"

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

}  // namespace
