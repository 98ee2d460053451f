// The author's icon, version information and execution level, written into
// the copy of the runtime by rebuilding its resource section.
#include "tools/parvelc/program_resources.h"

#include <ctype.h>
#include <string.h>

#include <set>

#include "format/signed_program.h"
#include "tools/parvelc/archive_listing.h"
#include "tools/parvelc/byte_fields.h"
#include "tools/parvelc/pe_image.h"
#include "tools/parvelc/resource_tree.h"

namespace parvelc {
namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The level names of the manifest for the values of --run-as, in any case.
const char* LevelFor(std::string runAs) {
    for (char& c : runAs)
        c = char(tolower(static_cast<unsigned char>(c)));
    if (runAs == "invoker") return "asInvoker";
    if (runAs == "highest") return "highestAvailable";
    if (runAs == "admin") return "requireAdministrator";
    return nullptr;
}

// The icon ids that a group resource names.
std::vector<uint16_t> GroupIconIds(const std::vector<uint8_t>& group) {
    std::vector<uint16_t> ids;
    // A group is a 6-byte header with the count at offset 4, then 14-byte entries that end in the
    // icon id. The loop stops at the end of the data whatever the count says: 34 bytes yield two
    // ids even if the header claims three.
    if (group.size() < 6) return ids;
    size_t count = Get16(group, 4);
    for (size_t i = 0; i < count && 6 + i * 14 + 14 <= group.size(); ++i)
        ids.push_back(Get16(group, 6 + i * 14 + 12));
    return ids;
}

// The new list is built in `kept` and swapped in at the end, so `resources` is unchanged on
// failure. After success, pointers that FindResource gave earlier no longer refer to entries of
// `resources`.
bool ReplaceMainIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images,
                     std::string& error) {
    Resource* group = FindResource(resources, kGroupIconType, kMainIconGroup);
    // The new icons take the language of the group they replace; 0x409 (US English) is used when
    // there is none.
    uint16_t language = group != nullptr ? group->language : 0x409;
    // The images of the old group go, unless another group shows them too.
    std::set<uint16_t> oldIds, keptIds;
    for (const Resource& r : resources) {
        if (!(r.type == NumberKey(kGroupIconType))) continue;
        bool main = r.name == NumberKey(kMainIconGroup);
        // An id can land in both sets when two groups share an image; `keptIds` then wins below.
        for (uint16_t id : GroupIconIds(r.data))
            (main ? oldIds : keptIds).insert(id);
    }
    std::vector<Resource> kept;
    uint32_t nextId = 1;
    for (const Resource& r : resources) {
        bool icon = r.type == NumberKey(kIconType) && r.name.isNumber;
        if (icon && oldIds.count(r.name.number) && !keptIds.count(r.name.number)) continue;
        // The main group is dropped in whatever languages it exists, so the one added below is the
        // only one left.
        if (r.type == NumberKey(kGroupIconType) && r.name == NumberKey(kMainIconGroup)) continue;
        // `nextId` ends one above the highest numbered icon that stays: with icons 1 and 7 kept,
        // the new ones start at 8. Dropped icons do not raise it, so their ids can be used again.
        if (icon && r.name.number >= nextId) nextId = r.name.number + 1u;
        kept.push_back(r);
    }
    // Ids are 16-bit. The check keeps the last one handed out below 0xFFFF, so the narrowing to
    // `uint16_t` below loses nothing.
    if (nextId + images.size() > 0xFFFF) {
        error = "the runtime has no icon ids left";
        return false;
    }
    Resource newGroup;
    newGroup.type = NumberKey(kGroupIconType);
    newGroup.name = NumberKey(kMainIconGroup);
    newGroup.language = language;
    // The group header is a reserved zero, the type 1 for icons, and the number of images.
    Append16(newGroup.data, 0);
    Append16(newGroup.data, 1);
    Append16(newGroup.data, uint32_t(images.size()));
    for (const IconImage& image : images) {
        Resource icon;
        icon.type = NumberKey(kIconType);
        icon.name = NumberKey(uint16_t(nextId));
        icon.language = language;
        icon.data = image.data;
        kept.push_back(icon);
        // An entry follows the .ico table's layout, except that it ends in a 2-byte icon id where
        // the file has a 4-byte offset, 14 bytes instead of 16. A width or height of 0, meaning
        // 256, is passed on as it is.
        newGroup.data.push_back(image.width);
        newGroup.data.push_back(image.height);
        newGroup.data.push_back(image.colorCount);
        newGroup.data.push_back(0);
        Append16(newGroup.data, image.planes);
        Append16(newGroup.data, image.bitCount);
        Append32(newGroup.data, uint32_t(image.data.size()));
        // The id advances only here, so the entry names the same id that the icon resource was
        // given above.
        Append16(newGroup.data, nextId++);
    }
    kept.push_back(newGroup);
    resources.swap(kept);
    return true;
}

std::string Numbers(const uint16_t n[4]) {
    return std::to_string(n[0]) + "." + std::to_string(n[1]) + "." + std::to_string(n[2]) + "." +
           std::to_string(n[3]);
}

}  // namespace

namespace {

uint32_t Get32BigEndian(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG image's IHDR: the first chunk, 13 bytes, with its checksum.
bool ReadPngFormat(const std::vector<uint8_t>& data, ImageFormat& format, std::string& problem) {
    problem = "is a PNG image without a valid header (IHDR)";
    if (data.size() < 8 + 8 + 13 + 4 || Get32BigEndian(data, 8) != 13 ||
        memcmp(data.data() + 12, "IHDR", 4) != 0 ||
        Crc32(data.data() + 12, 4 + 13) != Get32BigEndian(data, 29)) {
        return false;
    }
    format.png = true;
    format.width = Get32BigEndian(data, 16);
    format.height = Get32BigEndian(data, 20);
    const uint32_t depth = data[24];
    const uint32_t colourType = data[25];
    // The channels of each colour type and the depths it allows.
    uint32_t channels = 0;
    bool depthFits = false;
    switch (colourType) {
        case 0:
            channels = 1, depthFits = depth == 1 || depth == 2 || depth == 4 || depth >= 8;
            break;
        case 2: channels = 3, depthFits = depth >= 8; break;
        case 3: channels = 1, depthFits = depth <= 8; break;
        case 4: channels = 2, depthFits = depth >= 8; break;
        case 6: channels = 4, depthFits = depth >= 8; break;
        default: break;
    }
    depthFits = depthFits && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16);
    if (channels == 0 || !depthFits || data[26] != 0 || data[27] != 0 || data[28] > 1) {
        problem = "is a PNG image of a colour type, depth or method that does not exist";
        return false;
    }
    format.bitCount = depth * channels;
    return true;
}

// A bitmap image: the header, then the palette, the colour bits and the
// mask, all of whose bytes must be there.
bool ReadBitmapFormat(const std::vector<uint8_t>& data, ImageFormat& format, std::string& problem) {
    const uint32_t headerSize = data.size() >= 4 ? Get32(data, 0) : 0;
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) {
        problem = "is neither a PNG image nor a bitmap with a header the system knows";
        return false;
    }
    if (data.size() < headerSize) {
        problem = "is cut inside its bitmap header";
        return false;
    }
    const int32_t width = int32_t(Get32(data, 4));
    const int32_t doubled = int32_t(Get32(data, 8));  // the colour bits and the mask
    const uint32_t bits = Get16(data, 14);
    const uint32_t compression = Get32(data, 16);
    const uint32_t used = Get32(data, 32);
    if (width < 1 || width > 256 || doubled < 2 || doubled > 512 || doubled % 2 != 0) {
        problem = "has a bitmap of " + std::to_string(width) + "x" + std::to_string(doubled) +
                  " pixels, not an icon's size (up to 256, the height counted twice)";
        return false;
    }
    const bool bitsKnown =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (Get16(data, 12) != 1 || !bitsKnown ||
        !(compression == 0 || (compression == 3 && (bits == 16 || bits == 32)))) {
        problem =
            "has a bitmap of a form the system does not draw (planes, bits a pixel or "
            "compression)";
        return false;
    }
    const uint64_t height = uint64_t(doubled) / 2;
    const uint64_t colours = bits <= 8 ? (used != 0 ? used : 1u << bits) : used;
    if (colours > 256) {
        problem = "has a palette of more than 256 colours";
        return false;
    }
    const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const uint64_t colourRow = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t maskRow = (uint64_t(width) + 31) / 32 * 4;
    const uint64_t needed = headerSize + masks + colours * 4 + (colourRow + maskRow) * height;
    if (data.size() < needed) {
        problem = "holds " + std::to_string(data.size()) + " bytes, but its bitmap needs " +
                  std::to_string(needed);
        return false;
    }
    format.png = false;
    format.width = uint32_t(width);
    format.height = uint32_t(height);
    format.bitCount = bits;
    return true;
}

}  // namespace

bool ReadImageFormat(const std::vector<uint8_t>& data, ImageFormat& format, std::string& problem) {
    format = ImageFormat();
    if (data.size() >= 8 && memcmp(data.data(), kPngSignature, 8) == 0)
        return ReadPngFormat(data, format, problem);
    return ReadBitmapFormat(data, format, problem);
}

bool ReadIconFile(const std::vector<uint8_t>& file, std::vector<IconImage>& images,
                  std::string& error) {
    images.clear();
    if (file.size() < 6 || Get16(file, 0) != 0 || Get16(file, 2) != 1) {
        error = "it is not an icon file (no .ico header)";
        return false;
    }
    size_t count = Get16(file, 4);
    if (count == 0) {
        error = "it holds no image";
        return false;
    }
    if (6 + count * 16 > file.size()) {
        error = "its image table runs past the end of the file";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        size_t entry = 6 + i * 16;
        IconImage image;
        image.width = file[entry];
        image.height = file[entry + 1];
        image.colorCount = file[entry + 2];
        image.planes = Get16(file, entry + 4);
        image.bitCount = Get16(file, entry + 6);
        uint32_t size = Get32(file, entry + 8);
        uint32_t offset = Get32(file, entry + 12);
        std::string which = "image " + std::to_string(i + 1);
        if (size == 0 || uint64_t(offset) + size > file.size()) {
            error = which + " lies outside the file";
            images.clear();
            return false;
        }
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        ImageFormat format;
        std::string problem;
        if (!ReadImageFormat(image.data, format, problem)) {
            error = which + " " + problem;
            images.clear();
            return false;
        }
        const uint32_t width = image.width == 0 ? 256 : image.width;
        const uint32_t height = image.height == 0 ? 256 : image.height;
        if (format.width != width || format.height != height) {
            error = which + " is " + std::to_string(format.width) + "x" +
                    std::to_string(format.height) + " pixels, but the icon's table says " +
                    std::to_string(width) + "x" + std::to_string(height);
            images.clear();
            return false;
        }
        if (image.bitCount != 0 && image.bitCount != format.bitCount) {
            error = which + " has " + std::to_string(format.bitCount) +
                    " bits a pixel, but the icon's table says " + std::to_string(image.bitCount);
            images.clear();
            return false;
        }
        images.push_back(image);
    }
    return true;
}

bool ParseRunAs(const std::string& value, std::string& error) {
    if (LevelFor(value) != nullptr) return true;
    error = "--run-as takes invoker, highest or admin, not \"" + value + "\".";
    return false;
}

// The resources are read into a list, each option edits that list, and one rebuild writes it back.
// `program` is replaced in the last step only, so a failure in any option leaves it untouched.
// `options.runAs` must be empty or a value that ParseRunAs accepts, because LevelFor gives null
// for others and its result becomes a string.
bool ApplyResourceOptions(std::vector<uint8_t>& program, const ResourceOptions& options,
                          std::string& error) {
    std::vector<IconImage> images;
    std::string reason;
    if (!options.iconPath.empty() && !ReadIconFile(options.iconFile, images, reason)) {
        error = "--icon " + options.iconPath + ": " + reason;
        return false;
    }
    PeImage image;
    std::vector<Resource> resources;
    if (!ParsePeImage(program, image, reason) ||
        !ReadResources(program, image, resources, reason)) {
        error = "the runtime's resources cannot be rebuilt: " + reason;
        return false;
    }
    // The icon step comes before the lookups below because it swaps the whole list, and a pointer
    // taken earlier would not survive that.
    if (!images.empty() && !ReplaceMainIcon(resources, images, reason)) {
        error = "--icon: " + reason;
        return false;
    }
    if (!options.versionInfo.empty()) {
        Resource* version = FindResource(resources, kVersionType, 1);
        // There must be a version resource to rewrite; none is created when the runtime lacks one.
        if (version == nullptr || !RewriteVersionInfo(version->data, options.versionInfo, reason)) {
            error = "--version-info: " +
                    (version == nullptr ? "the runtime has no version resource" : reason);
            return false;
        }
    }
    if (!options.runAs.empty()) {
        Resource* manifest = FindResource(resources, kManifestType, 1);
        if (manifest == nullptr) {
            error = "--run-as: the runtime has no manifest";
            return false;
        }
        // The manifest's bytes are edited as a string and written back; the length may change,
        // since the section is laid out anew afterwards.
        std::string text(manifest->data.begin(), manifest->data.end());
        if (!SetExecutionLevel(text, LevelFor(options.runAs), reason)) {
            error = "--run-as: " + reason;
            return false;
        }
        manifest->data.assign(text.begin(), text.end());
    }
    std::vector<uint8_t> rebuilt = program;
    // The section's address is settled inside ReplaceResourceSection, so the builder is passed as
    // a callback that receives it.
    if (!ReplaceResourceSection(
            rebuilt, [&](uint32_t rva) { return BuildResourceSection(resources, rva); }, reason)) {
        error = "the runtime's resources cannot be rebuilt: " + reason;
        return false;
    }
    program.swap(rebuilt);
    return true;
}

std::string DescribeProgramResources(const std::vector<uint8_t>& file) {
    std::string out;
    CertificateTable table = FindCertificateTable(ViewOf(file));
    if (table.state == CertificateState::kEndsFile) {
        out += "signed: a certificate table of " + std::to_string(table.size) +
               " bytes at offset " + std::to_string(table.offset) + "\n";
    }
    PeImage image;
    std::vector<Resource> resources;
    std::string reason;
    if (!ParsePeImage(file, image, reason) || !ReadResources(file, image, resources, reason))
        return out;
    const Resource* version = FindResource(resources, kVersionType, 1);
    VersionInfo info;
    if (version != nullptr && ReadVersionInfo(version->data, info)) {
        out += "version: file " + Numbers(info.fileVersion) + ", product " +
               Numbers(info.productVersion) + "\n";
        for (const VersionSetting& entry : info.strings)
            out += "  " + entry.first + ": " + entry.second + "\n";
    }
    const Resource* group = FindResource(resources, kGroupIconType, kMainIconGroup);
    if (group != nullptr && group->data.size() >= 6) {
        // Each image as it reads itself, not as the group's table says.
        out += "icon:";
        size_t count = Get16(group->data, 4);
        for (size_t i = 0; i < count && 6 + i * 14 + 14 <= group->data.size(); ++i) {
            const uint16_t id = Get16(group->data, 6 + i * 14 + 12);
            const Resource* icon = FindResource(resources, kIconType, id);
            ImageFormat format;
            std::string problem;
            out += i == 0 ? " " : ", ";
            if (icon == nullptr) {
                out += "(image " + std::to_string(id) + " is missing)";
            } else if (!ReadImageFormat(icon->data, format, problem)) {
                out += "(image " + std::to_string(id) + " " + problem + ")";
            } else {
                out += std::to_string(format.width) + "x" + std::to_string(format.height) + " " +
                       std::to_string(format.bitCount) + "-bit" + (format.png ? " PNG" : "");
            }
        }
        out += "\n";
    }
    const Resource* manifest = FindResource(resources, kManifestType, 1);
    if (manifest != nullptr) {
        std::string level =
            ExecutionLevelOf(std::string(manifest->data.begin(), manifest->data.end()));
        out += "execution level: " + (level.empty() ? std::string("none asked for") : level) + "\n";
    }
    return out;
}

}  // namespace parvelc
