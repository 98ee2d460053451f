// The line place of FileReadLine and the name list of FileFind.
#include "commands/file_walk.h"

#include <stdlib.h>
#include <string.h>

#include "lang/text.h"
#include "platform/file_ops.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/system.h"

namespace {

// The longest piece one line read delivers.
constexpr int kMaxLineRead = 16382;
static_assert(kMaxLineRead < kScratchSize, "a scratch buffer holds a line read");
// The byte that ends a file in text mode.
constexpr char kEndOfFile = 0x1A;

// Reads a file in text mode from a byte position on: a carriage return
// directly before a line feed is dropped, and a byte 0x1A ends the file.
// It tells the byte position the next read would start at.
class TextReader {
  public:
    TextReader(platform::File file, int64_t start) : file_(file), blockStart_(start) {}

    // The next character, or -1 at the end of the file.
    int Next() {
        int c = Raw();
        if (c == kEndOfFile) {
            ended_ = true;
            return -1;
        }
        if (c == '\r') {
            int following = Raw();
            if (following == '\n') return '\n';
            if (following >= 0) --at_;  // keep it for the next read
        }
        return c;
    }

    // Reads characters up to and including the next line feed, at most
    // `limit` of them, into `out`; returns how many were read.
    int ReadLine(char* out, int limit) {
        int count = 0;
        while (count < limit) {
            int c = Next();
            if (c < 0) break;
            out[count++] = char(c);
            if (c == '\n') break;
        }
        out[count] = '\0';
        return count;
    }

    int64_t Position() const { return blockStart_ + at_; }
    bool Ended() const { return ended_; }

  private:
    int Raw() {
        if (ended_) return -1;
        if (at_ >= length_) {
            blockStart_ += length_;
            length_ = platform::FileRead(file_, block_, int32_t(sizeof block_));
            at_ = 0;
            if (length_ <= 0) {
                length_ = 0;
                ended_ = true;
                return -1;
            }
        }
        return static_cast<unsigned char>(block_[at_++]);
    }

    platform::File file_;
    char block_[4096];
    int64_t blockStart_;  // the position of block_[0]
    int32_t length_ = 0;
    int32_t at_ = 0;
    bool ended_ = false;
};

// Where FileReadLine stopped in the file it read last.
struct LinePlace {
    bool valid = false;
    char path[platform::kMaxPathSize] = {};  // full path
    platform::FileStamp stamp = {};
    int32_t line = 0;    // the last line read
    int64_t next = 0;    // the byte position of the line after it
    bool ended = false;  // the file ended with that line
};
LinePlace linePlace;

bool SameStamp(const platform::FileStamp& a, const platform::FileStamp& b) {
    return a.volume == b.volume && a.index == b.index && a.size == b.size &&
           a.writeTime == b.writeTime;
}

// The full path of `path` into `out`; false when it has none that fits.
bool FullPathOf(const char* path, char* out) {
    char* name = nullptr;
    return platform::GetFullPath(path, out, platform::kMaxPathSize, &name) > 0;
}

// The names of the last FileFind listing, sorted: NUL-ended texts one
// after the other, and the offset of each.
struct NameList {
    char* pattern = nullptr;  // as written; null: no list
    FindKinds kinds = FindKinds::Files;
    char* names = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    uint32_t* offsets = nullptr;
    size_t count = 0;
    size_t offsetCapacity = 0;
};
NameList nameList;

void ClearNames() {
    free(nameList.pattern);
    free(nameList.names);
    free(nameList.offsets);
    nameList = NameList();
}

bool AddName(const char* name) {
    size_t length = strlen(name) + 1;
    if (nameList.used + length > nameList.capacity) {
        size_t capacity = nameList.capacity * 2 + length + 4096;
        char* grown = static_cast<char*>(platform::ResizeBlock(nameList.names, capacity));
        if (grown == nullptr) return false;
        nameList.names = grown;
        nameList.capacity = capacity;
    }
    if (nameList.count == nameList.offsetCapacity) {
        size_t capacity = nameList.offsetCapacity * 2 + 256;
        uint32_t* grown = static_cast<uint32_t*>(
            platform::ResizeBlock(nameList.offsets, capacity * sizeof(uint32_t)));
        if (grown == nullptr) return false;
        nameList.offsets = grown;
        nameList.offsetCapacity = capacity;
    }
    memcpy(nameList.names + nameList.used, name, length);
    nameList.offsets[nameList.count++] = uint32_t(nameList.used);
    nameList.used += length;
    return true;
}

// Names in the order of their case-folded bytes; names equal so in the
// order of their own bytes.
int CompareNames(const void* a, const void* b) {
    const char* x = nameList.names + *static_cast<const uint32_t*>(a);
    const char* y = nameList.names + *static_cast<const uint32_t*>(b);
    for (const char *p = x, *q = y;; ++p, ++q) {
        unsigned char c = static_cast<unsigned char>(FoldCase(*p));
        unsigned char d = static_cast<unsigned char>(FoldCase(*q));
        if (c != d) return c < d ? -1 : 1;
        if (c == '\0') break;
    }
    return strcmp(x, y);
}

bool Wanted(const platform::FoundFile& found, FindKinds kinds) {
    if (strcmp(found.name, ".") == 0 || strcmp(found.name, "..") == 0) return false;
    switch (kinds) {
        case FindKinds::Files: return !found.isDirectory;
        case FindKinds::Folders: return found.isDirectory;
        case FindKinds::Both: return true;
    }
    return false;
}

bool ListNames(const char* pattern, FindKinds kinds) {
    ClearNames();
    size_t length = strlen(pattern) + 1;
    nameList.pattern = static_cast<char*>(platform::AllocateBlock(length));
    if (nameList.pattern == nullptr) return false;
    memcpy(nameList.pattern, pattern, length);
    nameList.kinds = kinds;
    platform::FoundFile found;
    platform::FileSearch search = platform::StartFileSearch(pattern, &found);
    bool ok = true;
    if (search != nullptr) {
        do {
            if (Wanted(found, kinds)) ok = AddName(found.name);
        } while (ok && platform::NextFoundFile(search, &found));
        platform::EndFileSearch(search);
    }
    if (!ok) {
        ClearNames();
        return false;
    }
    if (nameList.count > 1) qsort(nameList.offsets, nameList.count, sizeof(uint32_t), CompareNames);
    return true;
}

}  // namespace

bool ReadTextLine(const char* path, int32_t wanted, char* out) {
    static char text[kScratchSize];
    platform::File file = platform::OpenFileForRead(path);
    if (file == nullptr) return false;
    if (wanted <= 0) {
        platform::FileClose(file);
        return false;
    }
    char full[platform::kMaxPathSize];
    platform::FileStamp stamp = {};
    bool known = FullPathOf(path, full) && platform::ReadFileStamp(file, &stamp);
    int32_t line = 0;
    int64_t start = 0;
    bool found = true;
    if (known && linePlace.valid && wanted > linePlace.line && EqualsNoCase(full, linePlace.path) &&
        SameStamp(stamp, linePlace.stamp)) {
        if (linePlace.ended) {
            found = false;  // the file ended with the line read then
        } else if (platform::FileSeek(file, linePlace.next)) {
            line = linePlace.line;
            start = linePlace.next;
        }
    }
    linePlace.valid = false;
    TextReader reader(file, start);
    for (; line < wanted && found; ++line)
        found = reader.ReadLine(text, kMaxLineRead) > 0;
    platform::FileClose(file);
    if (!found) return false;
    if (known) {
        linePlace.valid = true;
        CopyText(linePlace.path, full);
        linePlace.stamp = stamp;
        linePlace.line = wanted;
        linePlace.next = reader.Position();
        linePlace.ended = reader.Ended();
    }
    char* lineEnd = strchr(text, '\n');
    if (lineEnd != nullptr) *lineEnd = '\0';
    CopyText(out, kScratchSize, text);
    return true;
}

void NoteFileWritten(const char* path) {
    if (!linePlace.valid) return;
    char full[platform::kMaxPathSize];
    // A path without a full form could be any file: forget the place.
    if (!FullPathOf(path, full) || EqualsNoCase(full, linePlace.path)) linePlace.valid = false;
}

bool ParseFindKinds(const char* text, FindKinds* kinds) {
    *kinds = FindKinds::Files;
    if (text[0] == '\0' || EqualsNoCase(text, "files")) return true;
    if (EqualsNoCase(text, "folders")) {
        *kinds = FindKinds::Folders;
        return true;
    }
    if (EqualsNoCase(text, "both")) {
        *kinds = FindKinds::Both;
        return true;
    }
    return false;
}

FindResult FindNthName(const char* pattern, FindKinds kinds, int32_t n, char* out, size_t outSize) {
    bool same = nameList.pattern != nullptr && strcmp(nameList.pattern, pattern) == 0 &&
                nameList.kinds == kinds;
    if ((n == 1 || !same) && !ListNames(pattern, kinds)) return FindResult::NoMemory;
    if (n < 1 || size_t(n) > nameList.count) return FindResult::PastTheEnd;
    CopyText(out, outSize, nameList.names + nameList.offsets[n - 1]);
    return FindResult::Found;
}

void ResetFileWalks() {
    linePlace = LinePlace();
    ClearNames();
}
