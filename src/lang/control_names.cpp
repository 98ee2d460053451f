// The control-name and window forms as text.
#include "lang/control_names.h"

#include <string.h>

#include "lang/text.h"

namespace {

bool AllDigits(const char* text) {
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

// The digits' value, or -1 past 2^53 (no id or instance is that large).
int64_t DigitsValue(const char* text) {
    int64_t value = 0;
    for (; *text != '\0'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > (int64_t(1) << 53)) return -1;
    }
    return value;
}

bool CopyBounded(char* out, size_t outSize, const char* text, size_t length) {
    if (length == 0 || length >= outSize) return false;
    memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

}  // namespace

ControlName ParseControlName(const char* name) {
    ControlName out = {ControlForm::Invalid, "", nullptr, 0};
    if (name[0] == '#') {
        if (!AllDigits(name + 1)) return out;
        out.id = DigitsValue(name + 1);
        if (out.id >= 0) out.form = ControlForm::Id;
        return out;
    }
    const char* colon = strchr(name, ':');
    if (colon != nullptr) {
        if (!CopyBounded(out.className, sizeof out.className, name, size_t(colon - name)))
            return out;
        out.text = colon + 1;
        out.form = ControlForm::ClassText;
        return out;
    }
    size_t length = strlen(name);
    if (length < 2 || name[length - 1] < '0' || name[length - 1] > '9') return out;
    if (!CopyBounded(out.className, sizeof out.className, name, length)) return out;
    out.form = ControlForm::ClassInstance;
    return out;
}

bool SplitClassInstance(const char* name, const char* className, int32_t* instance) {
    size_t classLength = strlen(className);
    if (strncmp(name, className, classLength) != 0) return false;
    const char* number = name + classLength;
    if (!AllDigits(number) || number[0] == '0' || strlen(number) > 9) return false;
    *instance = int32_t(DigitsValue(number));
    return true;
}

bool ControlTextMatches(const char* text, const char* wanted) {
    if (strcmp(text, wanted) == 0) return true;
    // Without the marks: "&Save" reads "Save", "Fish && Chips" "Fish & Chips".
    for (;; ++wanted) {
        if (*text == '&') {
            ++text;
            if (*text == '\0') return false;
        }
        if (*text != *wanted) return false;
        if (*text == '\0') return true;
        ++text;
    }
}

WindowForms ParseWindowForms(const char* parameter) {
    WindowForms forms = {"", "", 0, false, false, false, parameter, true};
    const char* p = parameter;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* word = p;
        size_t length = strcspn(word, " \t");
        const char* end = word + length;
        if (StartsWithNoCase(word, "title:")) {
            forms.title = word + 6;
            return forms;
        }
        char* field = nullptr;
        bool* seen = nullptr;
        size_t key = 0;
        if (StartsWithNoCase(word, "class:")) {
            field = forms.className, seen = &forms.hasClass, key = 6;
        } else if (StartsWithNoCase(word, "program:")) {
            field = forms.program, seen = &forms.hasProgram, key = 8;
        } else if (StartsWithNoCase(word, "id:")) {
            seen = &forms.hasId, key = 3;
        } else {
            forms.title = word;
            return forms;
        }
        const char* value = word + key;
        size_t valueLength = size_t(end - value);
        if (*seen || valueLength == 0) {
            forms.valid = false;
            forms.title = end;
            return forms;
        }
        *seen = true;
        if (field != nullptr) {
            if (!CopyBounded(field, 256, value, valueLength)) forms.valid = false;
        } else {
            char digits[24];
            if (!CopyBounded(digits, sizeof digits, value, valueLength) || !AllDigits(digits) ||
                DigitsValue(digits) < 0) {
                forms.valid = false;
            } else {
                forms.id = uint64_t(DigitsValue(digits));
            }
        }
        p = end;
        if (*p == '\0') {
            forms.title = p;
            return forms;
        }
        ++p;  // the one blank after a form belongs to it
        if (*p != ' ' && *p != '\t' && !StartsWithNoCase(p, "class:") &&
            !StartsWithNoCase(p, "program:") && !StartsWithNoCase(p, "id:") &&
            !StartsWithNoCase(p, "title:")) {
            forms.title = p;
            return forms;
        }
    }
}
