// A small XML scanner, enough for manifests: it walks the tags in order,
// knows each element's local name (without its prefix), where its start
// tag begins and ends, where its end tag is and where the value of its
// level attribute lies. Text between tags is not looked at.
#include "tools/parvelc/manifest_edit.h"

#include <string.h>

#include <vector>

namespace parvelc {
namespace {

struct Element {
    std::string name;                    // the qualified name, as written
    std::string local;                   // without the prefix
    size_t start = 0;                    // the '<' of the start tag
    size_t startEnd = 0;                 // behind the start tag's '>'
    size_t endTag = std::string::npos;   // the '<' of the end tag (npos: empty element)
    size_t end = 0;                      // behind the element
    size_t levelAt = std::string::npos;  // the level value, behind its opening quote
    size_t levelLength = 0;
};

bool IsNameChar(char c) { return c != '\0' && strchr(" \t\r\n/>=\"'<", c) == nullptr; }

std::string LocalName(const std::string& name) {
    size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Reads the attributes of a start tag from `at` (behind the name) to its
// '>'; notes the level attribute. False for a tag that does not close.
bool ReadAttributes(const std::string& text, size_t& at, Element& element, bool& empty) {
    for (;;) {
        while (at < text.size() && strchr(" \t\r\n", text[at]) != nullptr)
            ++at;
        if (at >= text.size()) return false;
        if (text[at] == '>') {
            ++at;
            empty = false;
            return true;
        }
        if (text.compare(at, 2, "/>") == 0) {
            at += 2;
            empty = true;
            return true;
        }
        size_t nameStart = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        std::string name = text.substr(nameStart, at - nameStart);
        while (at < text.size() && strchr(" \t\r\n", text[at]) != nullptr)
            ++at;
        if (name.empty() || at >= text.size() || text[at] != '=') return false;
        ++at;
        while (at < text.size() && strchr(" \t\r\n", text[at]) != nullptr)
            ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
        char quote = text[at++];
        size_t close = text.find(quote, at);
        if (close == std::string::npos) return false;
        if (LocalName(name) == "level" && name.find(':') == std::string::npos) {
            element.levelAt = at;
            element.levelLength = close - at;
        }
        at = close + 1;
    }
}

// Every element of the text in document order. False, with `error`, for
// text that is not well-formed enough to edit.
bool ScanElements(const std::string& text, std::vector<Element>& elements, std::string& error) {
    elements.clear();
    std::vector<size_t> open;
    size_t at = 0;
    error = "its manifest is not well-formed XML";
    while ((at = text.find('<', at)) != std::string::npos) {
        const char* skips[][2] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}, {"<!", ">"}};
        bool skipped = false;
        for (const auto& skip : skips) {
            if (text.compare(at, strlen(skip[0]), skip[0]) != 0) continue;
            size_t close = text.find(skip[1], at + strlen(skip[0]));
            if (close == std::string::npos) return false;
            at = close + strlen(skip[1]);
            skipped = true;
            break;
        }
        if (skipped) continue;
        if (text.compare(at, 2, "</") == 0) {
            size_t nameStart = at + 2;
            size_t nameEnd = nameStart;
            while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
                ++nameEnd;
            size_t close = text.find('>', nameEnd);
            if (open.empty() || close == std::string::npos ||
                elements[open.back()].name != text.substr(nameStart, nameEnd - nameStart)) {
                return false;
            }
            elements[open.back()].endTag = at;
            elements[open.back()].end = close + 1;
            open.pop_back();
            at = close + 1;
            continue;
        }
        Element element;
        element.start = at;
        size_t nameEnd = at + 1;
        while (nameEnd < text.size() && IsNameChar(text[nameEnd]))
            ++nameEnd;
        element.name = text.substr(at + 1, nameEnd - at - 1);
        element.local = LocalName(element.name);
        if (element.name.empty()) return false;
        at = nameEnd;
        bool empty = false;
        if (!ReadAttributes(text, at, element, empty)) return false;
        element.startEnd = at;
        if (empty) element.end = at;
        elements.push_back(element);
        if (!empty) open.push_back(elements.size() - 1);
    }
    if (!open.empty()) return false;
    error.clear();
    return true;
}

std::string PrefixOf(const Element& element) {
    size_t colon = element.name.find(':');
    return colon == std::string::npos ? std::string() : element.name.substr(0, colon + 1);
}

// The last element of that local name, or null.
const Element* Last(const std::vector<Element>& elements, const char* local) {
    const Element* found = nullptr;
    for (const Element& e : elements) {
        if (e.local == local) found = &e;
    }
    return found;
}

// Puts `inner` (built with the parent's prefix) inside `parent`: in front
// of its end tag, or, for an empty element, by opening it.
void InsertInto(std::string& text, const Element& parent, const std::string& inner) {
    if (parent.endTag != std::string::npos) {
        text.insert(parent.endTag, inner);
        return;
    }
    // "<name .../>": the tag opens, the children follow, the end tag closes.
    size_t slash = parent.startEnd - 2;
    text.replace(slash, 2, ">" + inner + "</" + parent.name + ">");
}

}  // namespace

bool SetExecutionLevel(std::string& manifest, const std::string& level, std::string& error) {
    std::vector<Element> elements;
    if (!ScanElements(manifest, elements, error)) return false;
    const Element* assembly = Last(elements, "assembly");
    if (assembly == nullptr || assembly->endTag == std::string::npos) {
        error = "its manifest has no <assembly> element";
        return false;
    }
    std::vector<const Element*> levels;
    for (const Element& e : elements) {
        if (e.local == "requestedExecutionLevel") levels.push_back(&e);
    }
    if (!levels.empty()) {
        if (levels[0]->levelAt == std::string::npos) {
            error = "its manifest's requestedExecutionLevel has no level";
            return false;
        }
        // From the back, so that the offsets in front stay right.
        for (size_t i = levels.size(); i-- > 1;)
            manifest.erase(levels[i]->start, levels[i]->end - levels[i]->start);
        manifest.replace(levels[0]->levelAt, levels[0]->levelLength, level);
        return true;
    }
    const std::string element =
        "requestedExecutionLevel level=\"" + level + "\" uiAccess=\"false\"/>";
    if (const Element* privileges = Last(elements, "requestedPrivileges")) {
        InsertInto(manifest, *privileges, "<" + PrefixOf(*privileges) + element);
    } else if (const Element* security = Last(elements, "security")) {
        const std::string p = PrefixOf(*security);
        InsertInto(
            manifest, *security,
            "<" + p + "requestedPrivileges><" + p + element + "</" + p + "requestedPrivileges>");
    } else if (const Element* trust = Last(elements, "trustInfo")) {
        const std::string p = PrefixOf(*trust);
        InsertInto(manifest, *trust,
                   "<" + p + "security><" + p + "requestedPrivileges><" + p + element + "</" + p +
                       "requestedPrivileges></" + p + "security>");
    } else {
        manifest.insert(assembly->endTag,
                        "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
                        "    <security>\n"
                        "      <requestedPrivileges>\n"
                        "        <" +
                            element +
                            "\n"
                            "      </requestedPrivileges>\n"
                            "    </security>\n"
                            "  </trustInfo>\n");
    }
    return true;
}

std::string ExecutionLevelOf(const std::string& manifest) {
    std::vector<Element> elements;
    std::string error;
    if (!ScanElements(manifest, elements, error)) return std::string();
    for (const Element& e : elements) {
        if (e.local == "requestedExecutionLevel" && e.levelAt != std::string::npos)
            return manifest.substr(e.levelAt, e.levelLength);
    }
    return std::string();
}

}  // namespace parvelc
