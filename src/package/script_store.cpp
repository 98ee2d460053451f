// The ScriptStore. Each list is an array of line records (text and source
// line number), so fetching line n is one index operation. Label lines of
// the main list are also entered in a hash table keyed by their text
// folded to lower case (A to Z only), so FindLabel costs one lookup. Both
// give exactly what a walk over the lists would: the first of equal labels
// wins, and adlib lines are never labels.
#include "package/script_store.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "format/archive_format.h"
#include "lang/arg_splitter.h"
#include "lang/text.h"
#include "package/script_archive.h"
#include "platform/memory.h"

ScriptStore scriptStore;

namespace {

struct StoredLine {
    char* text;  // a heap copy of its own
    int32_t number;
    uint32_t length;
    bool hasPercent;
    int32_t memo[2];  // LineFacts::memo
};

struct LineList {
    StoredLine* lines;
    int32_t count;
    int32_t capacity;
};

// FNV-1a over the text folded to lower case.
uint32_t HashFolded(const char* text) {
    uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text) {
        hash ^= uint8_t(FoldCase(*text));
        hash *= 16777619u;
    }
    return hash;
}

bool Append(LineList& list, int32_t lineNumber, const char* text) {
    if (list.count == list.capacity) {
        if (list.capacity > INT32_MAX / 2 ||
            size_t(list.capacity) * 2 > SIZE_MAX / sizeof(StoredLine)) {
            return false;
        }
        int32_t capacity = list.capacity == 0 ? 64 : list.capacity * 2;
        void* grown = platform::ResizeBlock(list.lines, size_t(capacity) * sizeof(StoredLine));
        if (grown == nullptr) return false;
        list.lines = static_cast<StoredLine*>(grown);
        list.capacity = capacity;
    }
    size_t length = strnlen(text, size_t(kMaxText));
    char* copy = static_cast<char*>(platform::AllocateBlock(length + 1));
    if (copy == nullptr) return false;
    memcpy(copy, text, length);
    copy[length] = '\0';
    list.lines[list.count].text = copy;
    list.lines[list.count].number = lineNumber;
    list.lines[list.count].length = uint32_t(length);
    list.lines[list.count].hasPercent = memchr(copy, '%', length) != nullptr;
    list.lines[list.count].memo[0] = 0;
    list.lines[list.count].memo[1] = 0;
    ++list.count;
    return true;
}

void FreeList(LineList& list) {
    for (int32_t i = 0; i < list.count; ++i)
        free(list.lines[i].text);
    free(list.lines);
    list = LineList();
}

bool CopyOut(const LineList& list, int32_t index, char* outText, int32_t* outLineNumber) {
    if (index < 1 || index > list.count) return false;
    const StoredLine& line = list.lines[index - 1];
    memcpy(outText, line.text, line.length + 1);
    *outLineNumber = line.number;
    return true;
}

}  // namespace

struct ScriptStore::Impl {
    LineList main;
    LineList adlib;
    // The block map of the main lines, one entry per line as filed when it
    // was made (blockCount), or null; and the first line at fault, or 0.
    BlockLine* blocks;
    int32_t blockCount;
    int32_t blockFault;
    BlockError blockFaultError;
    // Open addressing: each slot holds a 1-based main-list index, 0 = free.
    int32_t* labelSlots;
    uint32_t labelCapacity;  // a power of two, or 0
    uint32_t labelCount;

    // The slot that holds a label equal to `name`, or the free slot where
    // it belongs.
    uint32_t FindSlot(const char* name, uint32_t hash) const {
        uint32_t mask = labelCapacity - 1;
        uint32_t slot = hash & mask;
        while (labelSlots[slot] != 0 &&
               !EqualsNoCase(main.lines[labelSlots[slot] - 1].text, name)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    bool GrowLabels() {
        if (labelCapacity >= 0x40000000u) return false;
        uint32_t capacity = labelCapacity == 0 ? 64 : labelCapacity * 2;
        int32_t* slots =
            static_cast<int32_t*>(platform::AllocateZeroedBlock(capacity, sizeof(int32_t)));
        if (slots == nullptr) return false;
        int32_t* old = labelSlots;
        uint32_t oldCapacity = labelCapacity;
        labelSlots = slots;
        labelCapacity = capacity;
        for (uint32_t i = 0; i < oldCapacity; ++i) {
            if (old[i] == 0) continue;
            const char* text = main.lines[old[i] - 1].text;
            labelSlots[FindSlot(text, HashFolded(text))] = old[i];
        }
        free(old);
        return true;
    }

    // Reads and pairs the main lines' blocks. A script whose blocks do not
    // pair keeps its first fault and a map of plain lines. False when
    // memory ran out.
    bool MakeBlockMap() {
        free(blocks);
        blocks = nullptr;
        blockCount = 0;
        blockFault = 0;
        if (main.count == 0) return true;
        blocks = static_cast<BlockLine*>(
            platform::AllocateZeroedBlock(size_t(main.count), sizeof(BlockLine)));
        if (blocks == nullptr) return false;
        blockCount = main.count;
        BlockProblem fault = {BlockError::None, 0, 0};
        for (int32_t i = 0; i < blockCount; ++i) {
            int32_t offset = 0;
            BlockError error = ReadBlockLine(main.lines[i].text, blocks[i], &offset);
            if (error != BlockError::None && fault.index == 0) fault = {error, i + 1, offset};
        }
        BlockProblem paired;
        if (PairBlocks(blocks, blockCount, &paired, 1) > 0 &&
            (fault.index == 0 || paired.index < fault.index)) {
            fault = paired;
        }
        if (fault.index != 0) {
            blockFault = fault.index;
            blockFaultError = fault.error;
            memset(blocks, 0, size_t(blockCount) * sizeof(BlockLine));
        }
        return true;
    }

    // Enters main line `index` as a label unless an equal label came earlier.
    bool AddLabel(int32_t index) {
        if ((labelCount + 1) * 2 > labelCapacity && !GrowLabels()) return false;
        const char* text = main.lines[index - 1].text;
        uint32_t slot = FindSlot(text, HashFolded(text));
        if (labelSlots[slot] == 0) {
            labelSlots[slot] = index;
            ++labelCount;
        }
        return true;
    }
};

ScriptStore::ScriptStore() : impl_(nullptr) {}

ScriptStore::~ScriptStore() { ClearStore(); }

bool ScriptStore::Prepare() {
    if (impl_ == nullptr)
        impl_ = static_cast<Impl*>(platform::AllocateZeroedBlock(1, sizeof(Impl)));
    return impl_ != nullptr;
}

bool ScriptStore::AddLine(int32_t lineNumber, const char* text) {
    if (!Prepare()) return false;
    bool filed = Append(impl_->main, lineNumber, text);
    if (filed && IsLabel(impl_->main.lines[impl_->main.count - 1].text)) {
        filed = impl_->AddLabel(impl_->main.count);
        if (!filed) {  // keep lines and labels consistent: take the line back
            --impl_->main.count;
            free(impl_->main.lines[impl_->main.count].text);
        }
    }
    return filed;
}

bool ScriptStore::AddAdlibLine(int32_t lineNumber, const char* text) {
    if (!Prepare()) return false;
    bool filed = Append(impl_->adlib, lineNumber, text);
    return filed;
}

bool ScriptStore::FileLines(const char* text, uint32_t size) {
    static char line[kScratchSize];
    static const char kAdlibMarker[] = "[ADLIB]";
    uint32_t pos = 0;
    int32_t lineNumber = 1;
    bool adlib = false;
    bool filed = true;
    while (pos < size) {
        // One piece: up to the next CR or LF, at most 16,384 characters.
        uint32_t length = 0;
        while (pos < size && length < uint32_t(kMaxText) && text[pos] != '\r' &&
               text[pos] != '\n') {
            line[length++] = text[pos++];
        }
        line[length] = '\0';
        TrimBlanks(line);
        // A whole run of line breaks ends the one piece.
        while (pos < size && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;

        if (StartsWithNoCase(line, kAdlibMarker)) {
            adlib = true;
        } else if (line[0] != '\0' && line[0] != ';') {
            filed = (adlib ? AddAdlibLine(lineNumber, line) : AddLine(lineNumber, line)) && filed;
        }
        ++lineNumber;
    }
    if (!Prepare()) return false;
    return impl_->MakeBlockMap() && filed;
}

int32_t ScriptStore::BlockFault(BlockError* error) const {
    if (impl_ == nullptr || impl_->blockFault == 0) return 0;
    *error = impl_->blockFaultError;
    return impl_->blockFault;
}

LoadResult ScriptStore::LoadScript(const char* path) {
    ClearStore();
    ScriptArchive archive;
    LoadResult result = LoadResult::NoArchive;
    if (archive.Open(path) == kArchiveOk) {
        uint8_t* block = nullptr;
        uint32_t size = 0;
        result = LoadResult::NoScript;
        if (archive.ExtractToMemory(archive::kScriptEntryName, &block, &size) == kArchiveOk) {
            result = FileLines(reinterpret_cast<const char*>(block), size)
                         ? LoadResult::Loaded
                         : LoadResult::OutOfMemory;
            free(block);
        }
    }
    archive.Close();
    if (result != LoadResult::Loaded) ClearStore();  // nothing half-loaded stays behind
    return result;
}

bool ScriptStore::GetLine(int32_t index, char* outText, int32_t* outLineNumber,
                          LineFacts* facts) const {
    if (impl_ == nullptr || !CopyOut(impl_->main, index, outText, outLineNumber)) return false;
    if (facts != nullptr) {
        StoredLine& line = impl_->main.lines[index - 1];
        facts->hasPercent = line.hasPercent;
        facts->memo = line.memo;
        facts->block = index <= impl_->blockCount ? impl_->blocks[index - 1] : BlockLine();
    }
    return true;
}

bool ScriptStore::GetAdlibLine(int32_t index, char* outText, int32_t* outLineNumber) const {
    return impl_ != nullptr && CopyOut(impl_->adlib, index, outText, outLineNumber);
}

int32_t ScriptStore::FindLabel(char* name) {
    // The caller's buffer has room behind any name it can hold.
    size_t length = strnlen(name, size_t(kScratchSize) - 2);
    name[length] = ':';
    name[length + 1] = '\0';
    if (impl_ == nullptr || impl_->labelCapacity == 0) return 0;
    return impl_->labelSlots[impl_->FindSlot(name, HashFolded(name))];
}

int32_t ScriptStore::MainCount() const { return impl_ != nullptr ? impl_->main.count : 0; }

int32_t ScriptStore::AdlibCount() const { return impl_ != nullptr ? impl_->adlib.count : 0; }

void ScriptStore::ClearStore() {
    if (impl_ == nullptr) return;
    FreeList(impl_->main);
    FreeList(impl_->adlib);
    free(impl_->labelSlots);
    free(impl_->blocks);
    free(impl_);
    impl_ = nullptr;
}
