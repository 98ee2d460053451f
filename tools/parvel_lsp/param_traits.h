// What the editor features ask of a parameter beyond its kind, asked so
// that the answers hold while the syntax table grows new kinds and fields:
// a parameter that names a variable (any kind whose name says "variable"),
// and the words a parameter takes where the table lists them.
#pragma once

#include <string.h>

#include "tools/parvelc/command_syntax.h"

namespace parvel_lsp {

inline bool NamesVariable(const parvelc::ParamSyntax& param) {
    if (param.kind == parvelc::ParamKind::Variable) return true;
    size_t length = strlen(param.name);
    return length >= 8 && strcmp(param.name + length - 8, "variable") == 0;
}

namespace detail {
template <typename P>
auto WordsOf(const P& param, int) -> decltype(param.words, (const char*)nullptr) {
    return param.words;
}
template <typename P>
const char* WordsOf(const P&, long) {
    return nullptr;
}
}  // namespace detail

// The words the table lists for the parameter ("hide|min|max"), or null.
inline const char* WordsOf(const parvelc::ParamSyntax& param) { return detail::WordsOf(param, 0); }

}  // namespace parvel_lsp
