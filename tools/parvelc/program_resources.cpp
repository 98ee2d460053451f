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
    if (group.size() < 6) return ids;
    size_t count = Get16(group, 4);
    for (size_t i = 0; i < count && 6 + i * 14 + 14 <= group.size(); ++i)
        ids.push_back(Get16(group, 6 + i * 14 + 12));
    return ids;
}

bool ReplaceMainIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images,
                     std::string& error) {
    Resource* group = FindResource(resources, kGroupIconType, kMainIconGroup);
    uint16_t language = group != nullptr ? group->language : 0x409;
    // The images of the old group go, unless another group shows them too.
    std::set<uint16_t> oldIds, keptIds;
    for (const Resource& r : resources) {
        if (!(r.type == NumberKey(kGroupIconType))) continue;
        bool main = r.name == NumberKey(kMainIconGroup);
        for (uint16_t id : GroupIconIds(r.data))
            (main ? oldIds : keptIds).insert(id);
    }
    std::vector<Resource> kept;
    uint32_t nextId = 1;
    for (const Resource& r : resources) {
        bool icon = r.type == NumberKey(kIconType) && r.name.isNumber;
        if (icon && oldIds.count(r.name.number) && !keptIds.count(r.name.number)) continue;
        if (r.type == NumberKey(kGroupIconType) && r.name == NumberKey(kMainIconGroup)) continue;
        if (icon && r.name.number >= nextId) nextId = r.name.number + 1u;
        kept.push_back(r);
    }
    if (nextId + images.size() > 0xFFFF) {
        error = "the runtime has no icon ids left";
        return false;
    }
    Resource newGroup;
    newGroup.type = NumberKey(kGroupIconType);
    newGroup.name = NumberKey(kMainIconGroup);
    newGroup.language = language;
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
        newGroup.data.push_back(image.width);
        newGroup.data.push_back(image.height);
        newGroup.data.push_back(image.colorCount);
        newGroup.data.push_back(0);
        Append16(newGroup.data, image.planes);
        Append16(newGroup.data, image.bitCount);
        Append32(newGroup.data, uint32_t(image.data.size()));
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
        bool png = size >= 8 && memcmp(image.data.data(), kPngSignature, 8) == 0;
        uint32_t headerSize = size >= 4 ? Get32(image.data, 0) : 0;
        bool bitmap = headerSize == 40 || headerSize == 108 || headerSize == 124;
        if (!png && !(bitmap && size >= headerSize)) {
            error = which + " is neither a bitmap nor a PNG image";
            images.clear();
            return false;
        }
        images.push_back(image);
    }
    return true;
}

bool SetExecutionLevel(std::string& manifest, const std::string& level, std::string& error) {
    size_t element = manifest.find("<requestedExecutionLevel");
    if (element == std::string::npos) {
        size_t end = manifest.rfind("</assembly>");
        if (end == std::string::npos) {
            error = "its manifest has no <assembly> element";
            return false;
        }
        manifest.insert(end,
                        "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
                        "    <security>\n"
                        "      <requestedPrivileges>\n"
                        "        <requestedExecutionLevel level=\"" +
                            level +
                            "\" uiAccess=\"false\"/>\n"
                            "      </requestedPrivileges>\n"
                            "    </security>\n"
                            "  </trustInfo>\n");
        return true;
    }
    size_t close = manifest.find('>', element);
    size_t attribute = manifest.find("level=", element);
    if (close == std::string::npos || attribute == std::string::npos || attribute > close ||
        attribute + 6 >= manifest.size()) {
        error = "its manifest's requestedExecutionLevel has no level";
        return false;
    }
    char quote = manifest[attribute + 6];
    size_t valueEnd = manifest.find(quote, attribute + 7);
    if ((quote != '"' && quote != '\'') || valueEnd == std::string::npos || valueEnd > close) {
        error = "its manifest's requestedExecutionLevel has no level";
        return false;
    }
    manifest.replace(attribute + 7, valueEnd - attribute - 7, level);
    return true;
}

bool ParseRunAs(const std::string& value, std::string& error) {
    if (LevelFor(value) != nullptr) return true;
    error = "--run-as takes invoker, highest or admin, not \"" + value + "\".";
    return false;
}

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
    if (!images.empty() && !ReplaceMainIcon(resources, images, reason)) {
        error = "--icon: " + reason;
        return false;
    }
    if (!options.versionInfo.empty()) {
        Resource* version = FindResource(resources, kVersionType, 1);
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
        std::string text(manifest->data.begin(), manifest->data.end());
        if (!SetExecutionLevel(text, LevelFor(options.runAs), reason)) {
            error = "--run-as: " + reason;
            return false;
        }
        manifest->data.assign(text.begin(), text.end());
    }
    std::vector<uint8_t> rebuilt = program;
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
        out += "icon:";
        size_t count = Get16(group->data, 4);
        for (size_t i = 0; i < count && 6 + i * 14 + 14 <= group->data.size(); ++i) {
            const uint8_t* e = group->data.data() + 6 + i * 14;
            unsigned width = e[0] == 0 ? 256 : e[0];
            unsigned height = e[1] == 0 ? 256 : e[1];
            unsigned bits = unsigned(e[6] | e[7] << 8);
            out += (i == 0 ? " " : ", ") + std::to_string(width) + "x" + std::to_string(height);
            if (bits != 0) out += " " + std::to_string(bits) + "-bit";
        }
        out += "\n";
    }
    return out;
}

}  // namespace parvelc
