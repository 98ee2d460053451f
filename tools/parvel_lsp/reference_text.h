// The help texts of the language server, made from docs/reference.md when
// the server is built (make_reference_text.py): one text for the reference
// and the editor, nothing read at run time.
#pragma once

namespace parvel_lsp {

struct ReferenceEntry {
    const char* name;
    const char* text;  // Markdown
};

// A command's section of the reference, without its syntax line.
extern const ReferenceEntry kCommandHelp[];
extern const int kCommandHelpCount;
// The built-in variables, one row a name.
extern const ReferenceEntry kVariableHelp[];
extern const int kVariableHelpCount;
// The values parameters take, as the reference's tables list them.
extern const ReferenceEntry kMatchModeValues[];
extern const int kMatchModeValuesCount;
extern const ReferenceEntry kBoxTypeValues[];
extern const int kBoxTypeValuesCount;
extern const ReferenceEntry kRootKeyValues[];
extern const int kRootKeyValuesCount;
extern const ReferenceEntry kRegistryTypeValues[];
extern const int kRegistryTypeValuesCount;
// The Send language's table of modifiers and brace groups.
extern const char kSendKeysHelp[];

}  // namespace parvel_lsp
