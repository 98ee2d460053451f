// The archive writer. Every field is laid out as the runtime's reader
// expects it; the values that both sides must agree on come from
// format/archive_format.h, the scrambling from the format's ByteScrambler.
#include "tools/parvelc/archive_writer.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "format/archive_format.h"
#include "format/byte_scrambler.h"
#include "tools/parvelc/compressor.h"
#include "tools/parvelc/output_guard.h"

namespace parvelc {
namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

// Appends `size` bytes scrambled with `seed`.
void PutScrambled(std::vector<uint8_t>& out, const void* data, size_t size, uint32_t seed) {
    size_t at = out.size();
    out.insert(out.end(), static_cast<const uint8_t*>(data),
               static_cast<const uint8_t*>(data) + size);
    if (size > 0) ByteScrambler(out.data() + at, uint32_t(size), seed);
}

// A length-masked string field: its length XOR `mask`, then its bytes
// scrambled with the length + `constant`.
void PutString(std::vector<uint8_t>& out, const std::string& text, uint32_t mask,
               uint32_t constant) {
    uint32_t length = uint32_t(text.size());
    PutLittleEndian(out, length ^ mask);
    PutScrambled(out, text.data(), length, length + constant);
}

// The entry tag as it is stored.
void StoredTag(uint8_t tag[4]) {
    memcpy(tag, archive::kEntryTag, 4);
    ByteScrambler(tag, 4, archive::kTagSeed);
}

}  // namespace

bool EncodeEntryData(const std::vector<uint8_t>& data, std::vector<uint8_t>& out,
                     bool* compressed) {
    *compressed = false;
    out.clear();
    if (data.size() > 0xFFFFFFFFu) return false;
    std::vector<uint8_t> stream;
    if (CompressStream(data.data(), data.size(), stream) && stream.size() < data.size()) {
        out.swap(stream);
        *compressed = true;
    } else {
        out = data;
    }
    return true;
}

int32_t HeaderSum(const std::string& header) {
    uint32_t sum = 0;  // signed addition with wrap-around, done unsigned
    for (char c : header)
        sum += uint32_t(int32_t(int8_t(c)));
    return int32_t(sum);
}

namespace {

// Appends the archive to `archiveBytes`, whose first `base` bytes are kept
// (the runtime's image, when the archive goes straight behind it).
bool PutArchive(uint64_t start, size_t base, const std::string& header,
                const std::vector<ArchiveEntry>& entries, std::vector<uint8_t>& archiveBytes,
                std::vector<EntryLayout>* layout, std::string& error) {
    if (header.size() > archive::kMaxHeaderLength) {
        error = "the header string is longer than " + std::to_string(archive::kMaxHeaderLength) +
                " bytes";
        return false;
    }
    for (const ArchiveEntry& entry : entries) {
        if (entry.name.size() > archive::kMaxNameLength) {
            error = "the entry name \"" + entry.name + "\" is longer than " +
                    std::to_string(archive::kMaxNameLength) + " bytes";
            return false;
        }
        if (entry.aux.size() > archive::kMaxAuxLength) {
            error = "the auxiliary string of \"" + entry.name + "\" is longer than " +
                    std::to_string(archive::kMaxAuxLength) + " bytes";
            return false;
        }
    }
    archiveBytes.insert(archiveBytes.end(), archive::kSignature, archive::kSignature + 16);
    archiveBytes.push_back(archive::kVersion);
    PutString(archiveBytes, header, archive::kHeaderLengthMask, archive::kHeaderConstant);
    const uint32_t dataSeed = uint32_t(HeaderSum(header)) + archive::kDataConstant;

    uint8_t tag[4];
    StoredTag(tag);
    std::vector<EntryLayout> records;
    std::vector<uint8_t> stored;
    for (const ArchiveEntry& entry : entries) {
        bool compressed = false;
        if (!EncodeEntryData(entry.data, stored, &compressed) ||
            start + (archiveBytes.size() - base) + stored.size() > 0xFFFFFFFFu) {
            error = "the program file would exceed 4 GiB with \"" + entry.name + "\"";
            archiveBytes.resize(base);
            return false;
        }
        archiveBytes.insert(archiveBytes.end(), tag, tag + 4);
        PutString(archiveBytes, entry.name, archive::kNameLengthMask, archive::kNameConstant);
        PutString(archiveBytes, entry.aux, archive::kAuxLengthMask, archive::kAuxConstant);
        archiveBytes.push_back(compressed ? archive::kFlagCompressed : archive::kFlagStored);
        PutLittleEndian(archiveBytes, uint32_t(stored.size()) ^ archive::kSizeMask);
        PutLittleEndian(archiveBytes, uint32_t(entry.data.size()) ^ archive::kSizeMask);
        PutScrambled(archiveBytes, stored.data(), stored.size(), dataSeed);
        EntryLayout record;
        record.name = entry.name;
        record.compressed = compressed;
        record.storedSize = uint32_t(stored.size());
        record.fullSize = uint32_t(entry.data.size());
        records.push_back(record);
    }
    // The reader walks entries until 4 bytes do not read as the tag. The
    // trailer normally ends the walk; should the start offset happen to read
    // as the tag, an explicit end mark goes in front of it.
    uint8_t trailer[4];
    for (int i = 0; i < 4; ++i)
        trailer[i] = uint8_t(start >> (8 * i));
    if (memcmp(trailer, tag, 4) == 0) {
        for (int i = 0; i < 4; ++i)
            archiveBytes.push_back(uint8_t(~tag[i]));
    }
    if (start + (archiveBytes.size() - base) + 4 > 0xFFFFFFFFu) {
        error = "the program file would exceed 4 GiB";
        archiveBytes.resize(base);
        return false;
    }
    archiveBytes.insert(archiveBytes.end(), trailer, trailer + 4);
    if (layout) layout->swap(records);
    return true;
}

}  // namespace

bool BuildArchive(uint64_t start, const std::string& header,
                  const std::vector<ArchiveEntry>& entries, std::vector<uint8_t>& archiveBytes,
                  std::vector<EntryLayout>* layout, std::string& error) {
    archiveBytes.clear();
    return PutArchive(start, 0, header, entries, archiveBytes, layout, error);
}

bool AppendArchive(std::vector<uint8_t>& program, const std::string& header,
                   const std::vector<ArchiveEntry>& entries, std::vector<EntryLayout>* layout,
                   std::string& error) {
    // Straight behind the image, with room for the worst case reserved at
    // once (pages never written cost no memory), so no copy of the archive
    // is ever made.
    size_t bound = program.size() + 1024;
    for (const ArchiveEntry& entry : entries)
        bound += entry.data.size() + entry.name.size() + entry.aux.size() + 64;
    program.reserve(bound);
    return PutArchive(program.size(), program.size(), header, entries, program, layout, error);
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes,
                        std::string& error) {
#ifdef _WIN32
    const std::string temporary = path + ".parvelc-" + std::to_string(_getpid()) + ".tmp";
#else
    const std::string temporary = path + ".parvelc-" + std::to_string(getpid()) + ".tmp";
#endif
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + " (creating " + temporary + " failed: " + strerror(errno) +
                ")";
        return false;
    }
    RegisterTemporaryOutput(temporary);
    bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int writeError = written ? 0 : errno;
    if (fclose(file) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        remove(temporary.c_str());
        ForgetTemporaryOutput();
        error = "cannot write " + temporary + ": " + strerror(writeError);
        return false;
    }
#ifdef _WIN32
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        remove(temporary.c_str());
        ForgetTemporaryOutput();
        error =
            "cannot replace " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
#else
    struct stat info;
    if (stat(temporary.c_str(), &info) == 0) {
        // Executable for whoever may read it.
        mode_t mode = info.st_mode & 07777;
        mode |= (mode & 0444) >> 2;
        chmod(temporary.c_str(), mode);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        int renameError = errno;
        remove(temporary.c_str());
        ForgetTemporaryOutput();
        error = "cannot replace " + path + ": " + strerror(renameError);
        return false;
    }
#endif
    ForgetTemporaryOutput();
    return true;
}

}  // namespace parvelc
