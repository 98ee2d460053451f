// The command table: names exactly as stored, with minimum parameter counts.
#include "interp/command_table.h"

#include "lang/text.h"

// Turns a script's command word into a command id, which is simply the row's position in this
// table. FindCommand hashes the word, picks a bucket of the CommandIndex and compares names along
// that bucket's chain. The index is built from the table on the first lookup and only read
// afterwards. Row order must therefore match CommandId: a row inserted or moved here shifts the
// ids returned for the rows behind it.
const CommandInfo kCommandTable[kCommandCount] = {
    {"EXESCRIPT", 0},
    {"WinWait", 1},
    {"WinWaitActive", 1},
    {"WinWaitClose", 1},
    {"QUIT", 0},
    {"WinActivate", 1},
    {"RUNWAIT", 1},
    {"WinMinimize", 1},
    {"WinRestore", 1},
    {"WinHide", 1},
    {"WinMaximize", 1},
    {"WINCLOSE", 1},
    {"RUN", 1},
    {"SETKEYDELAY", 1},
    {"SLEEP", 1},
    {"LEFTCLICK", 2},
    {"RIGHTCLICK", 2},
    {"SEND", 1},
    {"IFWINEXIST", 3},
    {"IFWINNOTEXIST", 3},
    {"IFWINACTIVE", 3},
    {"IFWINNOTACTIVE", 3},
    {"GOTO", 1},
    {"GOSUB", 1},
    {"SETTITLEMATCHMODE", 1},
    {"SETENV", 2},
    {"IFEXIST", 2},
    {"IFNOTEXIST", 2},
    {"MSGBOX", 3},
    {"INPUTBOX", 3},
    {"IFEQUAL", 3},
    {"IFNOTEQUAL", 3},
    {"IFMSGBOX", 2},
    {"HIDEPARVELWIN", 1},
    {"WINMOVE", 6},
    {"WINSETTITLE", 3},
    {"DETECTHIDDENTEXT", 1},
    {"WINGETACTIVETITLE", 1},
    {"EXIT", 0},
    {"RETURN", 0},
    {"WINMINIMIZEALL", 0},
    {"BREAK", 1},
    {"SETWINDELAY", 1},
    {"WINWAITNOTACTIVE", 1},
    {"SPLASHTEXTON", 4},
    {"SPLASHTEXTOFF", 0},
    {"REPEAT", 1},
    {"ENDREPEAT", 0},
    {"ADLIBON", 0},
    {"ADLIBOFF", 0},
    {"ENVADD", 2},
    {"ENVSUB", 2},
    {"LEFTCLICKDRAG", 4},
    {"RIGHTCLICKDRAG", 4},
    {"WINSHOW", 1},
    {"INIREAD", 4},
    {"INIWRITE", 4},
    {"SHUTDOWN", 1},
    {"WINKILL", 1},
    {"MOUSEGETPOS", 2},
    {"MOUSEMOVE", 2},
    {"REGREAD", 5},
    {"REGWRITE", 5},
    {"INIDELETE", 3},
    {"REGDELETE", 3},
    {"BLOCKINPUT", 1},
    {"FILEREADLINE", 3},
    {"FILEAPPEND", 2},
    {"IFGREATER", 3},
    {"IFLESS", 3},
    {"IFGREATEROREQUAL", 3},
    {"IFLESSOREQUAL", 3},
    {"STRINGRIGHT", 3},
    {"STRINGLEFT", 3},
    {"STRINGLEN", 2},
    {"STRINGMID", 4},
    {"STRINGTRIMRIGHT", 3},
    {"STRINGTRIMLEFT", 3},
    {"STRINGCASESENSE", 1},
    {"RANDOM", 3},
    {"IFINSTRING", 3},
    {"IFNOTINSTRING", 3},
    {"STRINGREPLACE", 4},
    {"SetBatchLines", 1},
    {"WinGetActiveStats", 5},
    {"EnvMult", 2},
    {"EnvDiv", 2},
    {"WinMinimizeAllUndo", 0},
    {"StringGetPos", 3},
    {"FileSelectFile", 2},
    {"SetStoreCapslockMode", 1},
    {"SetCapslockState", 1},
    {"HideParvelDebug", 1},
    {"FileInstall", 2},
    {"FileDelete", 1},
    {"FileCreateDir", 1},
    {"FileRemoveDir", 1},
    {"FileCopy", 2},
};

namespace {

// Every line looks its command word up, so the names are indexed by a hash
// of their case-folded text; within a bucket they stay in CommandId order,
// so the result is the first equal name, as a walk over the table gives.
constexpr uint32_t kBuckets = 256;

// Words that EqualsNoCase takes as equal must land in the same bucket, or the lookup misses them.
// "RUN" and "run" both give h = 113291, and 113291 ^ 442 has the low byte 49, so both use bucket
// 49.
uint32_t FoldedHash(const char* text) {
    uint32_t h = 0;
    for (; *text; ++text)
        h = h * 31u + uint8_t(*text | 0x20);  // A..Z fold onto a..z
    // Mixes the second byte into the low one, since the modulo by 256 keeps just the low eight
    // bits.
    return (h ^ (h >> 8)) % kBuckets;
}

// Chains threaded through two arrays: first holds a bucket's lowest id, next the following id in
// the same bucket, and -1 ends a chain. Ids are stored as int8_t, so the table can hold at most
// 128 rows.
struct CommandIndex {
    int8_t first[kBuckets];
    int8_t next[kCommandCount];

    CommandIndex() {
        for (int8_t& f : first)
            f = -1;
        // Each id is put at the head of its chain, so counting down leaves the lowest id in front.
        for (int32_t id = kCommandCount - 1; id >= 0; --id) {
            uint32_t bucket = FoldedHash(kCommandTable[id].name);
            // The old head must be saved before first is overwritten, or the rest of the chain is
            // lost.
            next[id] = first[bucket];
            first[bucket] = int8_t(id);
        }
    }
};

}  // namespace

int32_t FindCommand(const char* word) {
    static const CommandIndex index;
    for (int32_t id = index.first[FoldedHash(word)]; id >= 0; id = index.next[id]) {
        // Different names can share a bucket, so the hash alone proves no match.
        if (EqualsNoCase(word, kCommandTable[id].name)) return id;
    }
    return -1;
}
