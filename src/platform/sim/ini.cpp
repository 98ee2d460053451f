// The sim's INI files, kept on the mapped Linux file system with the rules
// of Windows' profile functions that the commands rely on (docs/sim.md).
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/sim/faults.h"
#include "platform/sim/state.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// An INI file named as a reserved device is that device, in any directory
// (the profile functions take the device, not the path). NUL reads back
// what was written to it in the run, as the profile functions keep the
// files they use (Wine's do; Windows' read the null device's nothing); no
// other device is read or written.
constexpr const char* kNullDevice = "\x01NUL";

// The Linux path of an INI file: a bare name lies in the Windows directory,
// a relative path with a directory below the current directory.
std::string LinuxPathOf(const char* file) {
    std::string device = sim::DeviceName(file);
    if (device == "NUL") return kNullDevice;
    if (!device.empty()) return std::string();  // opens nothing
    std::string name(file);
    std::string full;
    if (name.find_first_of("\\/") == std::string::npos && name.find(':') == std::string::npos) {
        // The Windows directory always exists on Windows.
        std::string dir = sim::MapPath(sim::kWindowsDirectory);
        for (size_t slash = dir.find('/', 1); slash != std::string::npos;
             slash = dir.find('/', slash + 1)) {
            mkdir(dir.substr(0, slash).c_str(), 0755);
        }
        mkdir(dir.c_str(), 0755);
        full = std::string(sim::kWindowsDirectory) + "\\" + name;
    } else if ((name.size() >= 2 && name[1] == ':') || name[0] == '\\' || name[0] == '/') {
        full = name;
    } else {
        full = sim::S().currentDir;
        if (full.empty() || full.back() != '\\') full += '\\';
        full += name;
    }
    return sim::ResolvedMapPath(full.c_str());
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
    if (path == kNullDevice) {
        *lines = sim::S().nullDeviceIni;
        return true;
    }
    FILE* stream = fopen(path.c_str(), "rb");
    if (stream == nullptr) return false;
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, n);
    fclose(stream);
    // A line ends at CR LF, at a lone LF and at a lone CR, as the system's
    // profile functions read it.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines->push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return true;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    uint64_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    if (!sim::TakeWriteBudget(size)) return false;  // the disk is full: the file stays
    if (path == kNullDevice) {
        sim::S().nullDeviceIni = lines;
        return true;
    }
    FILE* stream = fopen(path.c_str(), "wb");
    if (stream == nullptr) return false;
    bool ok = true;
    for (const std::string& line : lines) {
        ok = fwrite(line.data(), 1, line.size(), stream) == line.size() &&
             fwrite("\r\n", 1, 2, stream) == 2 && ok;
    }
    return fclose(stream) == 0 && ok;
}

// The section name of a "[name]" line, or false for any other line (a "["
// without its "]" opens no section).
bool SectionOf(const std::string& line, std::string* name) {
    std::string text = Trimmed(line);
    if (text.empty() || text[0] != '[') return false;
    size_t close = text.find(']');
    if (close == std::string::npos) return false;
    *name = Trimmed(text.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line, both trimmed.
bool EntryOf(const std::string& line, std::string* key, std::string* value) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    *key = Trimmed(line.substr(0, equals));
    *value = Trimmed(line.substr(equals + 1));
    return true;
}

// The lines of a section's entries: [first, end). The empty section name
// stands for the entries before the first section line.
struct Region {
    size_t first, end;
};

// Where the section's entries are; false when the file has no such section.
// The region of the empty name always exists (it may hold no lines).
bool FindSection(const std::vector<std::string>& lines, const char* section, Region* region) {
    std::string name;
    if (section[0] == '\0') {
        size_t end = 0;
        while (end < lines.size() && !SectionOf(lines[end], &name))
            ++end;
        *region = {0, end};
        return true;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionOf(lines[i], &name) || !sim::SameNoCase(name, section)) continue;
        size_t j = i + 1;
        while (j < lines.size() && !SectionOf(lines[j], &name))
            ++j;
        *region = {i + 1, j};
        return true;
    }
    return false;
}

// The line of `key` within the region, or its end when there is none.
size_t FindEntry(const std::vector<std::string>& lines, Region region, const char* key) {
    std::string name, value;
    for (size_t i = region.first; i < region.end; ++i) {
        if (EntryOf(lines[i], &name, &value) && sim::SameNoCase(name, key)) return i;
    }
    return region.end;
}

}  // namespace

namespace platform {

void ReadIniValue(const char* file, const char* section, const char* key, const char* defaultText,
                  char* out, uint32_t capacity) {
    if (capacity == 0) return;
    std::string result(defaultText);
    bool failing = sim::Failing(sim::Service::Ini) || sim::Denied(file);
    std::vector<std::string> lines;
    Region region;
    // The empty file name is no file.
    if (!failing && file[0] != '\0' && ReadLines(LinuxPathOf(file), &lines) &&
        FindSection(lines, section, &region)) {
        size_t at = FindEntry(lines, region, key);
        std::string name;
        if (at < region.end) EntryOf(lines[at], &name, &result);
        // A value enclosed in a pair of like quotes is delivered without them.
        if (at < region.end && result.size() >= 2 && (result[0] == '"' || result[0] == '\'') &&
            result.back() == result[0]) {
            result = result.substr(1, result.size() - 2);
        }
    }
    size_t n = result.copy(out, capacity - 1);
    out[n] = '\0';
}

bool WriteIniValue(const char* file, const char* section, const char* key, const char* value) {
    if (file[0] == '\0') return false;
    if (sim::Failing(sim::Service::Ini) || sim::Denied(file)) return false;
    std::string path = LinuxPathOf(file);
    std::vector<std::string> lines;
    ReadLines(path, &lines);
    std::string text(value);
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text = text.substr(start);
    Region region;
    if (!FindSection(lines, section, &region)) {
        if (!lines.empty() && !Trimmed(lines.back()).empty()) lines.push_back("");
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + text);
        return WriteLines(path, lines);
    }
    size_t at = FindEntry(lines, region, key);
    if (at < region.end) {
        std::string name, old;
        EntryOf(lines[at], &name, &old);
        lines[at] = name + "=" + text;  // the key keeps the spelling of the file
        return WriteLines(path, lines);
    }
    size_t insert = region.end;
    while (insert > region.first && Trimmed(lines[insert - 1]).empty())
        --insert;
    lines.insert(lines.begin() + long(insert), std::string(key) + "=" + text);
    return WriteLines(path, lines);
}

bool DeleteIniKey(const char* file, const char* section, const char* key) {
    if (file[0] == '\0') return false;
    if (sim::Failing(sim::Service::Ini) || sim::Denied(file)) return false;
    if (sim::DeviceName(file) != "" && sim::DeviceName(file) != "NUL") return false;
    std::string path = LinuxPathOf(file);
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines)) return true;
    Region region;
    if (!FindSection(lines, section, &region)) return true;
    size_t at = FindEntry(lines, region, key);
    if (at == region.end) return true;
    lines.erase(lines.begin() + long(at));
    return WriteLines(path, lines);
}

}  // namespace platform
