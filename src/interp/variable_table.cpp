// The variable table: open addressing over a power-of-two array of slots,
// keyed by a hash of the case-folded name. Setting a variable costs a hash
// and a copy; the environment is written only for the names set since the
// last write-back, so a loop that sets one variable a million times makes
// no system call at all until the script starts a program.
#include "interp/variable_table.h"

#include <stdlib.h>
#include <string.h>

#include "lang/text.h"
#include "platform/environment.h"
#include "platform/memory.h"

namespace {

struct Slot {
    char* name;   // null: the slot is free
    char* value;  // null: not held here, the environment has the value
    uint32_t hash;
    uint32_t nameLength;
    uint32_t valueLength;
    uint32_t capacity;  // bytes of `value`
    bool dirty;         // set since the last write-back
};

// Zero-initialised storage, usable before any constructor runs.
struct Table {
    Slot* slots;
    uint32_t size;  // a power of two, or 0 before the first use
    uint32_t used;
    uint32_t dirty;
};
Table table;

char emptyValue[1];

// Where a name's value is kept.
enum class Place {
    Refused,      // the environment would refuse the name: no empty name, no
                  // '=' after the first character
    Table,        // a name of plain ASCII characters: in the table
    Environment,  // a name with other characters: the environment folds
                  // their case by its own rules, so it keeps the value
};

// Where `name` belongs; for the table also the hash of the folded name and
// its length.
Place HashName(const char* name, uint32_t* hash, uint32_t* length) {
    if (name[0] == '\0') return Place::Refused;
    bool plain = uint8_t(name[0]) < 0x80;
    uint32_t h = (2166136261u ^ uint8_t(FoldCase(name[0]))) * 16777619u;
    const char* p = name + 1;
    for (; *p != '\0'; ++p) {
        if (*p == '=') return Place::Refused;
        plain = plain && uint8_t(*p) < 0x80;
        h = (h ^ uint8_t(FoldCase(*p))) * 16777619u;
    }
    if (!plain) return Place::Environment;
    *hash = h;
    *length = uint32_t(p - name);
    return Place::Table;
}

// The slot of `name`, or the free slot where it belongs.
Slot* Probe(const char* name, uint32_t hash, uint32_t length) {
    uint32_t mask = table.size - 1;
    for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
        Slot* slot = &table.slots[i];
        if (slot->name == nullptr) return slot;
        if (slot->hash == hash && slot->nameLength == length && EqualsNoCase(slot->name, name))
            return slot;
    }
}

bool Grow() {
    uint32_t size = table.size == 0 ? 64 : table.size * 2;
    Slot* slots = static_cast<Slot*>(platform::AllocateZeroedBlock(size, sizeof(Slot)));
    if (slots == nullptr) return false;
    Slot* old = table.slots;
    uint32_t oldSize = table.size;
    table.slots = slots;
    table.size = size;
    for (uint32_t i = 0; i < oldSize; ++i) {
        if (old[i].name != nullptr) *Probe(old[i].name, old[i].hash, old[i].nameLength) = old[i];
    }
    free(old);
    return true;
}

// The slot of `name` (whose hash and length are given), made with no value
// yet when it is new; null when memory ran out.
Slot* FindOrAdd(const char* name, uint32_t hash, uint32_t length) {
    if (table.size == 0 && !Grow()) return nullptr;
    Slot* slot = Probe(name, hash, length);
    if (slot->name != nullptr) return slot;
    if ((table.used + 1) * 2 > table.size) {
        if (!Grow()) return nullptr;
        slot = Probe(name, hash, length);
    }
    char* copy = static_cast<char*>(platform::AllocateBlock(length + 1));
    if (copy == nullptr) return nullptr;
    memcpy(copy, name, length + 1);
    *slot = Slot{copy, nullptr, hash, length, 0, 0, false};
    ++table.used;
    return slot;
}

bool SetSlotValue(Slot* slot, const char* value, uint32_t length) {
    if (slot->value == nullptr || slot->capacity < length + 1) {
        uint32_t capacity = (length + 16) & ~15u;
        char* grown = static_cast<char*>(platform::ResizeBlock(slot->value, capacity));
        if (grown == nullptr) return false;
        slot->value = grown;
        slot->capacity = capacity;
    }
    memcpy(slot->value, value, length);
    slot->value[length] = '\0';
    slot->valueLength = length;
    return true;
}

// Drops the table's copy of a value, so that the environment is asked.
void Forget(Slot* slot) {
    if (slot->dirty) --table.dirty;
    free(slot->value);
    slot->value = nullptr;
    slot->capacity = 0;
    slot->dirty = false;
}

// Reads the environment's value of the slot's name into the slot.
bool LoadFromEnvironment(Slot* slot) {
    static char buffer[kScratchSize];
    uint32_t length = platform::GetEnvVar(slot->name, buffer, sizeof buffer);
    if (length < sizeof buffer) return SetSlotValue(slot, buffer, length);
    // Longer than any script value; the environment reported the size it needs.
    char* whole = static_cast<char*>(platform::AllocateBlock(length));
    if (whole == nullptr) return false;
    uint32_t got = platform::GetEnvVar(slot->name, whole, length);
    bool stored = got < length && SetSlotValue(slot, whole, got);
    free(whole);
    return stored;
}

}  // namespace

const char* LookUpVariable(const char* name, uint32_t* length) {
    *length = 0;
    uint32_t hash = 0;
    uint32_t nameLength = 0;
    Place place = HashName(name, &hash, &nameLength);
    if (place == Place::Refused) return emptyValue;  // it cannot have been set
    if (place == Place::Environment) return nullptr;
    Slot* slot = FindOrAdd(name, hash, nameLength);
    if (slot == nullptr) return nullptr;
    if (slot->value == nullptr && !LoadFromEnvironment(slot)) return nullptr;
    *length = slot->valueLength;
    return slot->value;
}

bool StoreVariable(const char* name, const char* value) {
    uint32_t hash = 0;
    uint32_t nameLength = 0;
    Place place = HashName(name, &hash, &nameLength);
    if (place == Place::Refused) return false;
    if (place == Place::Environment) return platform::SetEnvVar(name, value);
    Slot* slot = FindOrAdd(name, hash, nameLength);
    if (slot != nullptr && SetSlotValue(slot, value, uint32_t(strlen(value)))) {
        if (!slot->dirty) ++table.dirty;
        slot->dirty = true;
        return true;
    }
    // Out of memory: the environment takes the value at once.
    if (slot != nullptr) Forget(slot);
    return platform::SetEnvVar(name, value);
}

void WriteVariablesToEnvironment() {
    for (uint32_t i = 0; table.dirty > 0 && i < table.size; ++i) {
        Slot& slot = table.slots[i];
        if (!slot.dirty) continue;
        platform::SetEnvVar(slot.name, slot.value);
        slot.dirty = false;
        --table.dirty;
    }
}

void ClearVariables() {
    for (uint32_t i = 0; i < table.size; ++i) {
        free(table.slots[i].name);
        free(table.slots[i].value);
    }
    free(table.slots);
    table = Table{};
}
