// The checker's messages quote the script as the compiler stores it, in
// Windows-1252 when the editor's UTF-8 text was converted; the protocol
// carries UTF-8.
#pragma once

#include <string>

namespace parvel_lsp {

// `text` read as Windows-1252, written as UTF-8 (the five bytes 1252 leaves
// undefined stand for the control characters of the same number).
std::string Utf8FromWindows1252(const std::string& text);

}  // namespace parvel_lsp
