// What parvelc changes in the copy of the runtime before it appends the
// archive: the main icon group, the version information and the manifest's
// requested execution level; and what `--list` shows of them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tools/parvelc/manifest_edit.h"
#include "tools/parvelc/version_resource.h"

namespace parvelc {

struct ResourceOptions {
    std::string iconPath;                     // --icon; empty: keep the runtime's
    std::vector<uint8_t> iconFile;            // the bytes of that file
    std::vector<VersionSetting> versionInfo;  // --version-info, checked
    std::string runAs;                        // --run-as; empty: keep the runtime's
    bool Any() const { return !iconPath.empty() || !versionInfo.empty() || !runAs.empty(); }
};

// The icon group that Explorer, the taskbar, the window and the tray show.
constexpr uint16_t kMainIconGroup = IDI_PARVEL;

struct IconImage {
    uint8_t width = 0;  // 0 stands for 256
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    std::vector<uint8_t> data;  // a BMP image without its file header, or a PNG file
};

// What an icon image itself says of its size and depth.
struct ImageFormat {
    bool png = false;
    uint32_t width = 0;
    uint32_t height = 0;  // of the icon, without a bitmap's mask
    uint32_t bitCount = 0;
};

// Reads a PNG image's IHDR or a bitmap's header and checks that the
// system can draw it (a bitmap's data hold everything its header names).
// False with `problem` saying what is wrong ("is ...", "has ...").
bool ReadImageFormat(const std::vector<uint8_t>& data, ImageFormat& format, std::string& problem);

// Reads the images of an .ico file, each checked with ReadImageFormat and
// against its entry in the file's table (a size of 0 there is 256; a bit
// count of 0 says nothing). False with `error` saying what is wrong.
bool ReadIconFile(const std::vector<uint8_t>& file, std::vector<IconImage>& images,
                  std::string& error);

// Checks a --run-as value: invoker, highest or admin. False with `error`.
bool ParseRunAs(const std::string& value, std::string& error);

// Rebuilds the resource section of `program` (the runtime's image, without
// an archive) as `options` ask. False with `error` saying why, and
// `program` unchanged, on a bad icon file or a runtime whose resources
// cannot be rebuilt.
bool ApplyResourceOptions(std::vector<uint8_t>& program, const ResourceOptions& options,
                          std::string& error);

// For --list: the certificate table of a signed file, the version numbers
// and strings and the sizes of the main icon's images, as lines of text;
// empty when the file has none of them.
std::string DescribeProgramResources(const std::vector<uint8_t>& file);

}  // namespace parvelc
