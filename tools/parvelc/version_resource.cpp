// A version resource is a tree of nodes: length, value length, type (0
// binary, 1 text), a UTF-16 key, the value, then the children, each part on
// a 4-byte boundary. The root's value is VS_FIXEDFILEINFO; its children are
// "StringFileInfo" (string tables of "key" = "value" nodes) and
// "VarFileInfo". A text value's length counts UTF-16 units with the
// terminator; a node's length does not count the padding behind it.
#include "tools/parvelc/version_resource.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "tools/parvelc/byte_fields.h"
#include "tools/parvelc/text_encoding.h"

namespace parvelc {

// Reads and rewrites a Windows version resource. ParseRoot turns the bytes into a tree of nodes,
// ReadVersionInfo and RewriteVersionInfo reach its strings through FirstStringTable, and WriteNode
// makes bytes of the tree again with all lengths computed anew. ParseVersionSetting should come
// before a rewrite: it checks the value and gives the key in the spelling of this array, which
// matters because RewriteVersionInfo compares keys exactly. Text is UTF-16 inside the tree and
// UTF-8 outside it.
const char* const kVersionKeys[9] = {"FileVersion",      "ProductVersion",  "ProductName",
                                     "CompanyName",      "FileDescription", "LegalCopyright",
                                     "OriginalFilename", "InternalName",    "Comments"};

namespace {

struct Node {
    std::u16string key;
    uint16_t type = 0;
    std::vector<uint8_t> value;
    std::vector<Node> children;
};

// Rounds up to a multiple of 4: 30 becomes 32, and 32 stays. Offsets count from the start of the
// buffer, so a resource must begin at index 0.
size_t Align4(size_t at) { return (at + 3) & ~size_t(3); }

// Reads one node and, by recursion, its children, none of which may reach past `limit`. The depth
// bound limits the recursion on damaged data. On success `*end` is the node's end without padding,
// so the caller aligns it; on failure `node` may be partly filled.
bool ParseNode(const std::vector<uint8_t>& data, size_t at, size_t limit, Node& node, int depth,
               size_t* end) {
    if (depth > 8 || at + 6 > limit) return false;
    size_t length = Get16(data, at);
    // A length below the 6-byte header is refused; a child of length 0 would otherwise keep the
    // loop below at the same place forever.
    if (length < 6 || at + length > limit) return false;
    size_t nodeEnd = at + length;
    size_t valueLength = Get16(data, at + 2);
    node.type = Get16(data, at + 4);
    size_t p = at + 6;
    for (;;) {
        if (p + 2 > nodeEnd) return false;
        char16_t c = char16_t(Get16(data, p));
        p += 2;
        if (c == 0) break;
        node.key.push_back(c);
    }
    p = Align4(p);
    size_t valueBytes = node.type == 1 ? valueLength * 2 : valueLength;
    // A value length that reaches past the node is cut to what the node holds instead of failing.
    // `p` itself may lie behind the end after alignment, hence the std::min calls below.
    if (p + valueBytes > nodeEnd) valueBytes = p < nodeEnd ? nodeEnd - p : 0;
    node.value.assign(data.begin() + std::min(p, nodeEnd),
                      data.begin() + std::min(p, nodeEnd) + valueBytes);
    p = Align4(p + valueBytes);
    while (p < nodeEnd) {
        Node child;
        size_t childEnd = 0;
        if (!ParseNode(data, p, nodeEnd, child, depth + 1, &childEnd)) return false;
        node.children.push_back(child);
        p = Align4(childEnd);
    }
    *end = nodeEnd;
    return true;
}

// Appends a node and its children. A text node "Comments" = "ab" takes 6 + 18 bytes for header and
// key, then 6 for the value: length 30, value length 3. The next node starts at 32, and it is that
// node's call that adds the 2 bytes of padding, so they stay out of this length.
void WriteNode(std::vector<uint8_t>& out, const Node& node) {
    out.resize(Align4(out.size()), 0);
    size_t at = out.size();
    out.resize(at + 6, 0);
    Put16(out, at + 2, uint32_t(node.type == 1 ? node.value.size() / 2 : node.value.size()));
    Put16(out, at + 4, node.type);
    for (char16_t c : node.key) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    out.resize(Align4(out.size()), 0);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const Node& child : node.children)
        WriteNode(out, child);
    // The length is known only once the children are written, so it is filled in last. The field
    // has 16 bits; RewriteVersionInfo checks the total size, which no inner node can exceed.
    Put16(out, at, uint32_t(out.size() - at));
}

std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = c;
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        bool valid = c < 0x80 || (c >= 0xC2 && c <= 0xF4 && i + extra < text.size());
        if (valid && extra > 0) {
            // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
            // bytes. C3 A9 gives 3, then 0xE9; a lone E9 ends up as the same character through the
            // fallback below.
            code = c & (0x3F >> extra);
            for (size_t k = 1; k <= extra && valid; ++k) {
                unsigned char next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xC0) == 0x80;
                code = code << 6 | (next & 0x3F);
            }
        }
        if (!valid) {  // not UTF-8: the byte as a Latin-1 character
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | code >> 6);
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | code >> 12);
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | code >> 18);
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Low byte first, with the terminator included, since WriteNode takes the value length from the
// size of these bytes.
std::vector<uint8_t> TextValue(const std::u16string& text) {
    std::vector<uint8_t> value;
    for (char16_t c : text) {
        value.push_back(uint8_t(c));
        value.push_back(uint8_t(c >> 8));
    }
    value.push_back(0);
    value.push_back(0);
    return value;
}

// Stops at the first NUL, so a terminator or padding inside the value is left out; an odd last
// byte is ignored.
std::u16string TextOf(const std::vector<uint8_t>& value) {
    std::u16string text;
    for (size_t i = 0; i + 1 < value.size(); i += 2) {
        char16_t c = char16_t(Get16(value, i));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// "1.2.3.4" into four numbers (missing parts 0); false unless 1 to 4 parts of 0..65535.
bool DottedNumbers(const std::string& text, uint16_t numbers[4]) {
    size_t part = 0;
    size_t i = 0;
    for (int k = 0; k < 4; ++k)
        numbers[k] = 0;
    while (true) {
        // Reached at the start of a part, so this refuses an empty text, "1..2", a trailing dot
        // and a fifth part.
        if (part == 4 || i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        uint32_t value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + uint32_t(text[i] - '0');
            // Checking after each digit keeps `value` far from overflow, however many digits
            // follow.
            if (value > 65535) return false;
            ++i;
        }
        numbers[part++] = uint16_t(value);
        if (i == text.size()) return true;
        if (text[i] != '.') return false;
        ++i;
    }
}

bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The size is tested before the signature is read, and it also covers the version fields at
// offsets 8 to 23 that the callers use.
bool ParseRoot(const std::vector<uint8_t>& resource, Node& root) {
    size_t end = 0;
    return ParseNode(resource, 0, resource.size(), root, 0, &end) &&
           root.key == u"VS_VERSION_INFO" && root.value.size() >= 52 &&
           Get32(root.value, 0) == 0xFEEF04BD;
}

// Points into `root`, so the tree must outlive the result. Further string tables, such as those
// for other languages, are not looked at; a rewrite carries them over with their old strings.
Node* FirstStringTable(Node& root) {
    for (Node& child : root.children) {
        if (child.key == u"StringFileInfo" && !child.children.empty()) return &child.children[0];
    }
    return nullptr;
}

void ReadNumbers(const std::vector<uint8_t>& fixed, size_t at, uint16_t numbers[4]) {
    numbers[0] = Get16(fixed, at + 2);
    numbers[1] = Get16(fixed, at);
    numbers[2] = Get16(fixed, at + 6);
    numbers[3] = Get16(fixed, at + 4);
}

}  // namespace

namespace {

// A value is stored as UTF-16 text that Windows shows: strict UTF-8 (no
// encoded surrogate, no overlong form), no control character, at most
// kMaxVersionValue characters (code points).
bool CheckVersionValue(const char* key, const std::string& value, std::string& error) {
    size_t characters = 0;
    for (size_t at = 0; at < value.size(); ++characters) {
        size_t length = 0;
        uint32_t code = DecodeUtf8At(value, at, &length);
        const std::string where = " (byte " + std::to_string(at + 1) + " of the value)";
        if (length == 0) {
            bool surrogate = at + 1 < value.size() && uint8_t(value[at]) == 0xED &&
                             (uint8_t(value[at + 1]) & 0xE0) == 0xA0;
            error = std::string("the value of ") + key +
                    (surrogate ? " holds an encoded UTF-16 surrogate, which is no character"
                               : " is not valid UTF-8") +
                    where;
            return false;
        }
        if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
            char named[16];
            snprintf(named, sizeof named, "U+%04X", unsigned(code));
            error = std::string("the value of ") + key + " holds the control character " + named +
                    where;
            return false;
        }
        at += length;
    }
    if (characters > kMaxVersionValue) {
        error = std::string("the value of ") + key + " has " + std::to_string(characters) +
                " characters, more than " + std::to_string(kMaxVersionValue);
        return false;
    }
    return true;
}

}  // namespace

bool ParseVersionSetting(const std::string& text, VersionSetting& setting, std::string& error) {
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "\"" + text + "\" is not KEY=VALUE";
        return false;
    }
    std::string key = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    const char* known = nullptr;
    for (const char* candidate : kVersionKeys) {
        if (SameKey(key, candidate)) known = candidate;
    }
    if (known == nullptr) {
        error = "unknown key \"" + key + "\"; the keys are";
        for (const char* candidate : kVersionKeys)
            error += std::string(" ") + candidate;
        return false;
    }
    if (!CheckVersionValue(known, value, error)) return false;
    uint16_t numbers[4];
    bool numeric = strcmp(known, "FileVersion") == 0 || strcmp(known, "ProductVersion") == 0;
    if (numeric && !DottedNumbers(value, numbers)) {
        error = std::string(known) + " \"" + value +
                "\" is not 1 to 4 dotted numbers of 0 to 65535 (such as 1.2.0.7)";
        return false;
    }
    setting = {known, value};
    return true;
}

bool ReadVersionInfo(const std::vector<uint8_t>& resource, VersionInfo& info) {
    info = VersionInfo();
    Node root;
    if (!ParseRoot(resource, root)) return false;
    ReadNumbers(root.value, 8, info.fileVersion);
    ReadNumbers(root.value, 16, info.productVersion);
    Node* table = FirstStringTable(root);
    // A resource without strings still counts as read, with its numbers alone.
    if (table == nullptr) return true;
    for (const Node& entry : table->children)
        info.strings.push_back({ToUtf8(entry.key), ToUtf8(TextOf(entry.value))});
    return true;
}

bool RewriteVersionInfo(std::vector<uint8_t>& resource, const std::vector<VersionSetting>& settings,
                        std::string& error) {
    Node root;
    Node* table = nullptr;
    if (!ParseRoot(resource, root) || (table = FirstStringTable(root)) == nullptr) {
        error = "its version resource has no string table to rewrite";
        return false;
    }
    for (const VersionSetting& setting : settings) {
        uint16_t numbers[4];
        if (DottedNumbers(setting.second, numbers)) {
            size_t at = setting.first == "FileVersion"      ? 8
                        : setting.first == "ProductVersion" ? 16
                                                            : 0;
            if (at != 0) {
                Put32(root.value, at, uint32_t(numbers[0]) << 16 | numbers[1]);
                Put32(root.value, at + 4, uint32_t(numbers[2]) << 16 | numbers[3]);
            }
        }
        std::u16string key = FromUtf8(setting.first);
        Node* entry = nullptr;
        for (Node& candidate : table->children) {
            if (candidate.key == key) entry = &candidate;
        }
        if (entry == nullptr) {
            table->children.push_back(Node());
            // push_back may move the entries, so the pointer is taken afterwards. `table` stays
            // good because it lives in the parent's list, which does not grow.
            entry = &table->children.back();
            entry->key = key;
            entry->type = 1;
        }
        entry->value = TextValue(FromUtf8(setting.second));
    }
    std::vector<uint8_t> out;
    WriteNode(out, root);
    // The root's 16-bit length must cover the whole output; beyond 0xFFFF the lengths written
    // would have been cut off.
    if (out.size() > 0xFFFF) {
        error = "the version information would exceed 65,535 bytes; shorten its values";
        return false;
    }
    // The caller's bytes are replaced only here, so the error returns above leave them unchanged.
    resource.swap(out);
    return true;
}

}  // namespace parvelc
