// The ScriptStore: the script's lines in memory for the whole run, main
// lines and adlib lines, each with its source line number. Lines are
// fetched by 1-based index and labels found in constant time.
#pragma once

#include <stdint.h>

#include "lang/block_map.h"

// What the line path may keep about a main line between its runs; the
// store keeps it with the line and forgets it with the line.
struct LineFacts {
    bool hasPercent;  // the text holds a '%' (so it may hold references)
    int32_t* memo;    // the dispatcher's two notes about the line: 0 at first
    BlockLine block;  // its place in the block map (all 0: no part of a block)
};

// What LoadScript found: the script loaded, or why not.
enum class LoadResult {
    Loaded,
    NoArchive,    // the program file holds no archive that can be read
    NoScript,     // the archive holds no script entry that can be extracted
    OutOfMemory,  // a line could not be filed
};

class ScriptStore {
  public:
    ScriptStore();
    ~ScriptStore();
    ScriptStore(const ScriptStore&) = delete;
    ScriptStore& operator=(const ScriptStore&) = delete;

    // Reads the script entry from the archive of the program file at
    // `path` and files its lines. Anything but Loaded leaves the store
    // empty; the caller tells the user.
    LoadResult LoadScript(const char* path);
    // Cuts a script text of `size` bytes into lines and files them (what
    // LoadScript does with the extracted entry), then makes the block map
    // of the main lines. False when memory ran out and a line could not be
    // filed.
    bool FileLines(const char* text, uint32_t size);
    // Where the blocks of the filed lines do not pair: the index of the
    // first main line at fault, with what is wrong there in `*error`; 0
    // when they pair (the script may run).
    int32_t BlockFault(BlockError* error) const;
    // Append a copy of `text` (at most 16,384 characters are kept) to the
    // main or the adlib list. False, filing nothing, when memory ran out.
    bool AddLine(int32_t lineNumber, const char* text);
    bool AddAdlibLine(int32_t lineNumber, const char* text);

    // Copies line `index` (1-based) into `outText` (16,385 bytes) and its
    // line number into `*outLineNumber`; false, changing nothing, when
    // there is no such line (an index below 1 or above the count).
    bool GetLine(int32_t index, char* outText, int32_t* outLineNumber,
                 LineFacts* facts = nullptr) const;
    bool GetAdlibLine(int32_t index, char* outText, int32_t* outLineNumber) const;

    // The index of the main line that reads `name` followed by ':' (compared
    // without regard to case), or 0. Appends ':' to `name` in place, as the
    // callers' buffers (16,388 bytes) allow.
    int32_t FindLabel(char* name);

    int32_t MainCount() const;
    int32_t AdlibCount() const;
    // Frees every line of both lists.
    void ClearStore();

  private:
    struct Impl;
    // Makes the lists on first use; false when memory ran out.
    bool Prepare();
    Impl* impl_;
};

extern ScriptStore scriptStore;
