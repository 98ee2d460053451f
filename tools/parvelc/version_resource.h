// The program's version resource (VS_VERSIONINFO): reading its fixed
// numbers and strings, and rewriting them as `--version-info KEY=VALUE`
// asks. Values are UTF-8 here and UTF-16 in the resource.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace parvelc {

using VersionSetting = std::pair<std::string, std::string>;  // key, value

struct VersionInfo {
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    std::vector<VersionSetting> strings;  // of the first string table, in its order
};

// The keys `--version-info` takes, and the longest value it takes.
extern const char* const kVersionKeys[9];
constexpr size_t kMaxVersionValue = 1024;

// Checks one KEY=VALUE: a known key (in any case; the result holds its own
// spelling), a value of at most kMaxVersionValue characters, dotted numbers
// (1 to 4 of 0..65535) for FileVersion and ProductVersion. False with
// `error` saying what is wrong.
bool ParseVersionSetting(const std::string& text, VersionSetting& setting, std::string& error);

bool ReadVersionInfo(const std::vector<uint8_t>& resource, VersionInfo& info);

// Applies the settings to the resource: the strings of its first string
// table (replaced, or added behind the others), and for FileVersion and
// ProductVersion the fixed numbers too. False with `error` when the
// resource cannot be read or the result would not fit.
bool RewriteVersionInfo(std::vector<uint8_t>& resource, const std::vector<VersionSetting>& settings,
                        std::string& error);

}  // namespace parvelc
