// The command table: names exactly as stored, with minimum parameter counts.
#include "lang/command_table.h"

#include "lang/text.h"

namespace {

// Every line looks its command word up, so the names are indexed by a hash
// of their case-folded text; within a bucket they stay in CommandId order,
// so the result is the first equal name, as a walk over the table gives.
constexpr uint32_t kBuckets = 256;

uint32_t FoldedHash(const char* text) {
    uint32_t h = 0;
    for (; *text; ++text)
        h = h * 31u + uint8_t(*text | 0x20);  // A..Z fold onto a..z
    return (h ^ (h >> 8)) % kBuckets;
}

static_assert(kCommandCount <= 127, "the index holds ids in 8 bits");

struct CommandIndex {
    int8_t first[kBuckets];
    int8_t next[kCommandCount];

    CommandIndex() {
        for (int8_t& f : first)
            f = -1;
        for (int32_t id = kCommandCount - 1; id >= 0; --id) {
            uint32_t bucket = FoldedHash(kCommandTable[id].name());
            next[id] = first[bucket];
            first[bucket] = int8_t(id);
        }
    }
};

}  // namespace

int32_t FindCommand(const char* word) {
    static const CommandIndex index;
    for (int32_t id = index.first[FoldedHash(word)]; id >= 0; id = index.next[id]) {
        if (EqualsNoCase(word, kCommandTable[id].name())) return id;
    }
    return -1;
}
