// The resource section's three levels (type, name, language) read into a
// list and laid out again. Every offset read is checked against the section.
#include "tools/parvelc/resource_tree.h"

#include <algorithm>
#include <map>

#include "tools/parvelc/byte_fields.h"

namespace parvelc {
namespace {

// Turns a resource section into a flat list of Resource values and lays such a list out as section
// bytes again. ReadResources finds the section that holds the resource directory and hands it to
// SectionReader, whose Directory calls itself from types to names to languages, filling one shared
// Resource on the way down and copying it out at the bottom. BuildResourceSection sorts the list
// into nested maps, sets room aside for the tables, then appends strings and data behind them.
// Offsets inside the tables count from the directory's start, while a data entry holds the address
// of its bytes in the loaded image.
constexpr uint32_t kHighBit = 0x80000000u;
constexpr size_t kMaxResources = 65536;

struct SectionReader {
    const std::vector<uint8_t>& file;
    const PeImage& image;
    size_t base;  // file offset of the section's directory
    size_t size;  // bytes of the section from there
    std::string& error;

    // The sum is taken in 64 bits so it cannot wrap for the 32-bit values passed in: 0xFFFFFFFF +
    // 16 would be 15 in 32 bits and seem to fit.
    bool Fits(uint64_t offset, uint64_t length) const { return offset + length <= size; }

    // With the high bit clear, the low 16 bits are the number. With it set, the other 31 bits are
    // the offset of a string, stored as a 16-bit length and that many UTF-16 units: 0x80000120
    // means the string at 0x120.
    bool Key(uint32_t field, ResourceKey* key) {
        if (!(field & kHighBit)) {
            *key = NumberKey(uint16_t(field));
            return true;
        }
        uint32_t at = field & ~kHighBit;
        // The length word must be known to fit before it is read, so the two tests cannot change
        // places.
        if (!Fits(at, 2) || !Fits(at + 2, uint64_t(Get16(file, base + at)) * 2)) return false;
        key->isNumber = false;
        key->text.clear();
        uint16_t length = Get16(file, base + at);
        for (uint16_t i = 0; i < length; ++i)
            key->text.push_back(char16_t(Get16(file, base + at + 2 + i * 2)));
        return true;
    }

    // Reads the directory at `offset` of level `level` (0 types, 1 names, 2 languages).
    bool Directory(uint32_t offset, int level, Resource& partial, std::vector<Resource>& out) {
        if (!Fits(offset, 16)) return false;
        uint32_t count =
            uint32_t(Get16(file, base + offset + 12)) + Get16(file, base + offset + 14);
        // Directories that name one another over and over could list
        // without end: no program has this many resources.
        if (!Fits(offset + 16, uint64_t(count) * 8) || out.size() > kMaxResources) return false;
        for (uint32_t i = 0; i < count; ++i) {
            size_t entry = base + offset + 16 + i * 8;
            uint32_t nameField = Get32(file, entry);
            uint32_t target = Get32(file, entry + 4);
            // The key goes into `partial` before the descent, so that the resources found below
            // carry it; the next entry overwrites it.
            if (level == 0 && !Key(nameField, &partial.type)) return false;
            if (level == 1 && !Key(nameField, &partial.name)) return false;
            if (level == 2) partial.language = uint16_t(nameField);
            bool isDirectory = (target & kHighBit) != 0;
            // The first two levels must point to directories and the third to data. This also
            // holds the recursion to three levels when a directory points back to itself.
            if (isDirectory != (level < 2)) return false;
            if (isDirectory) {
                if (!Directory(target & ~kHighBit, level + 1, partial, out)) return false;
                continue;
            }
            if (!Fits(target, 16)) return false;
            uint32_t dataRva = Get32(file, base + target);
            uint32_t dataSize = Get32(file, base + target + 4);
            // The data is named by its address in the image, not by an offset from `base`, so it
            // has to be found through the image.
            int64_t at = FileOffsetOf(image, dataRva, dataSize);
            if (at < 0) return false;
            partial.codePage = Get32(file, base + target + 8);
            partial.data.assign(file.begin() + at, file.begin() + at + dataSize);
            out.push_back(partial);
        }
        return true;
    }
};

// Ascending order of the directory: names (compared as stored) before numbers.
bool KeyBefore(const ResourceKey& a, const ResourceKey& b) {
    // Texts compare by code unit with no folding of case, so "Z" (0x5A) comes before "a" (0x61).
    if (a.isNumber != b.isNumber) return !a.isNumber;
    return a.isNumber ? a.number < b.number : a.text < b.text;
}

struct KeyOrder {
    bool operator()(const ResourceKey& a, const ResourceKey& b) const { return KeyBefore(a, b); }
};

using LanguageMap = std::map<uint16_t, const Resource*>;
using NameMap = std::map<ResourceKey, LanguageMap, KeyOrder>;
using TypeMap = std::map<ResourceKey, NameMap, KeyOrder>;

size_t DirectorySize(size_t entries) { return 16 + entries * 8; }

void WriteDirectoryHead(std::vector<uint8_t>& out, size_t at, size_t named, size_t numbered) {
    Put16(out, at + 12, uint32_t(named));
    Put16(out, at + 14, uint32_t(numbered));
}

template <typename Map>
size_t NamedCount(const Map& map) {
    size_t named = 0;
    for (const auto& item : map)
        named += item.first.isNumber ? 0 : 1;
    return named;
}

}  // namespace

bool ReadResources(const std::vector<uint8_t>& file, const PeImage& image,
                   std::vector<Resource>& resources, std::string& error) {
    resources.clear();
    uint32_t rva = 0, size = 0;
    GetDirectory(file, image, kResourceDirectory, &rva, &size);
    // A program without a resource directory is no failure: the list stays empty.
    if (rva == 0) return true;
    int64_t base = -1;
    size_t available = 0;
    for (const PeSection& s : image.sections) {
        // Raw size sets the limit, since bytes beyond it are not stored in the file. For a section
        // at 0x4000 with raw size 0x600 and an rva of 0x4010, 0x5F0 bytes are available.
        if (rva >= s.virtualAddress && rva < uint64_t(s.virtualAddress) + s.rawSize) {
            base = int64_t(s.rawOffset) + (rva - s.virtualAddress);
            available = s.rawSize - (rva - s.virtualAddress);
        }
    }
    if (base < 0) {
        error = "its resource directory lies outside its sections";
        return false;
    }
    SectionReader reader{file, image, size_t(base), available, error};
    Resource partial;
    if (!reader.Directory(0, 0, partial, resources)) {
        error = "its resource section is damaged";
        resources.clear();
        return false;
    }
    return true;
}

std::vector<uint8_t> BuildResourceSection(const std::vector<Resource>& resources, uint32_t rva) {
    TypeMap types;
    for (const Resource& r : resources)
        types[r.type][r.name].emplace(r.language, &r);  // the first of a kind wins

    // Sizes of the parts: directories, data entries, strings, data.
    size_t directories = DirectorySize(types.size());
    size_t dataEntries = 0;
    for (const auto& type : types) {
        directories += DirectorySize(type.second.size());
        for (const auto& name : type.second) {
            directories += DirectorySize(name.second.size());
            dataEntries += name.second.size();
        }
    }
    std::vector<uint8_t> out(directories + dataEntries * 16, 0);
    std::map<std::u16string, uint32_t> strings;
    // Equal names share one string. A new one grows `out`, which may move its bytes, so places in
    // it are kept as offsets and not as pointers.
    auto stringAt = [&](const std::u16string& text) {
        auto found = strings.find(text);
        if (found != strings.end()) return found->second;
        uint32_t at = uint32_t(out.size());
        out.resize(out.size() + 2 + text.size() * 2);
        Put16(out, at, uint32_t(text.size()));
        for (size_t i = 0; i < text.size(); ++i)
            Put16(out, at + 2 + i * 2, text[i]);
        strings[text] = at;
        return at;
    };
    auto keyField = [&](const ResourceKey& key) {
        return key.isNumber ? uint32_t(key.number) : (stringAt(key.text) | kHighBit);
    };

    size_t nextDirectory = DirectorySize(types.size());
    size_t nextDataEntry = directories;
    std::vector<std::pair<size_t, const Resource*>> pending;  // data entry, resource
    WriteDirectoryHead(out, 0, NamedCount(types), types.size() - NamedCount(types));
    size_t typeEntry = 16;
    for (const auto& type : types) {
        // Table space is claimed in the order of the walk: a type's name table, the language
        // tables of its names, then the next type's.
        size_t nameDirectory = nextDirectory;
        nextDirectory += DirectorySize(type.second.size());
        Put32(out, typeEntry, keyField(type.first));
        Put32(out, typeEntry + 4, uint32_t(nameDirectory) | kHighBit);
        typeEntry += 8;
        WriteDirectoryHead(out, nameDirectory, NamedCount(type.second),
                           type.second.size() - NamedCount(type.second));
        size_t nameEntry = nameDirectory + 16;
        for (const auto& name : type.second) {
            size_t languageDirectory = nextDirectory;
            nextDirectory += DirectorySize(name.second.size());
            Put32(out, nameEntry, keyField(name.first));
            Put32(out, nameEntry + 4, uint32_t(languageDirectory) | kHighBit);
            nameEntry += 8;
            WriteDirectoryHead(out, languageDirectory, 0, name.second.size());
            size_t languageEntry = languageDirectory + 16;
            for (const auto& language : name.second) {
                Put32(out, languageEntry, language.first);
                Put32(out, languageEntry + 4, uint32_t(nextDataEntry));
                // The data cannot be placed yet, as names met later still append their strings to
                // `out`.
                pending.push_back({nextDataEntry, language.second});
                nextDataEntry += 16;
                languageEntry += 8;
            }
        }
    }
    for (const auto& item : pending) {
        // Each block of data starts at a multiple of 8: a size of 93 is padded to 96.
        out.resize((out.size() + 7) / 8 * 8, 0);
        const Resource& r = *item.second;
        Put32(out, item.first, rva + uint32_t(out.size()));
        Put32(out, item.first + 4, uint32_t(r.data.size()));
        Put32(out, item.first + 8, r.codePage);
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    out.resize((out.size() + 7) / 8 * 8, 0);
    return out;
}

const Resource* FindResource(const std::vector<Resource>& resources, uint16_t type, uint16_t name) {
    for (const Resource& r : resources) {
        if (r.type == NumberKey(type) && r.name == NumberKey(name)) return &r;
    }
    return nullptr;
}

Resource* FindResource(std::vector<Resource>& resources, uint16_t type, uint16_t name) {
    // The added const selects the other overload; without it this function would call itself.
    return const_cast<Resource*>(
        FindResource(static_cast<const std::vector<Resource>&>(resources), type, name));
}

}  // namespace parvelc
