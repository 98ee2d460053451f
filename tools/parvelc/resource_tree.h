// The resources of a Windows program as a flat list, read from its resource
// section and written back into a new one.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/parvelc/pe_image.h"

namespace parvelc {

// A type or a name: a number, or a string (UTF-16).
struct ResourceKey {
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string text;
    bool operator==(const ResourceKey& other) const {
        return isNumber == other.isNumber &&
               (isNumber ? number == other.number : text == other.text);
    }
};

inline ResourceKey NumberKey(uint16_t number) {
    ResourceKey key;
    key.number = number;
    return key;
}

struct Resource {
    ResourceKey type;
    ResourceKey name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::vector<uint8_t> data;
};

constexpr uint16_t kIconType = 3;
constexpr uint16_t kGroupIconType = 14;
constexpr uint16_t kVersionType = 16;
constexpr uint16_t kManifestType = 24;

// Reads every resource of `file`, in the section's order. False, with
// `error` saying why, when the resource section is damaged.
bool ReadResources(const std::vector<uint8_t>& file, const PeImage& image,
                   std::vector<Resource>& resources, std::string& error);

// The bytes of a resource section at `rva` holding `resources`: the
// directory tables (names before numbers, each in ascending order), the
// data entries, the names, then the data.
std::vector<uint8_t> BuildResourceSection(const std::vector<Resource>& resources, uint32_t rva);

// The first resource of that type and name (any language), or null.
const Resource* FindResource(const std::vector<Resource>& resources, uint16_t type, uint16_t name);
Resource* FindResource(std::vector<Resource>& resources, uint16_t type, uint16_t name);

}  // namespace parvelc
