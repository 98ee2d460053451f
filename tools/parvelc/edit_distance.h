// How far one word is from another, and the nearest of a list of names:
// the "did you mean" of the checker's messages.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace parvelc {

// The edit distance of `a` and `b`, letters compared without regard to
// case, when it is below `bound`; `bound` when it is not. `cells`, when
// given, grows by the cells of the table filled (the work done).
size_t EditDistance(std::string_view a, std::string_view b, size_t bound, size_t* cells = nullptr);

// The nearest of `names` to `word` (the first of the nearest), or "" when
// none is near enough to be a misspelling of it: at most a third of the
// word's letters changed, and at least 2 allowed. `budget`, when given, is
// the table cells the search may still fill; it shrinks by the work done,
// and a search that would exceed it stops and gives "".
std::string NearestName(std::string_view word, const std::vector<std::string>& names,
                        size_t* budget = nullptr);

}  // namespace parvelc
