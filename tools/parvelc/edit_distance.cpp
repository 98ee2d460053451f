// The edit distance, by one row of the dynamic-programming table at a time,
// cut short once a whole row has reached the bound.
#include "tools/parvelc/edit_distance.h"

#include <algorithm>

namespace parvelc {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b, size_t bound, size_t* cells) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    size_t filled = 0;
    size_t result = bound;
    bool cut = false;
    for (size_t i = 1; i <= a.size() && !cut; ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t least = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({change, row[j - 1] + 1, above + 1});
            diagonal = above;
            least = std::min(least, row[j]);
        }
        filled += b.size();
        cut = least >= bound;
    }
    if (!cut) result = std::min(row[b.size()], bound);
    if (cells != nullptr) *cells += filled;
    return result;
}

std::string NearestName(std::string_view word, const std::vector<std::string>& names,
                        size_t* budget) {
    std::string best;
    size_t bestDistance = std::max<size_t>(2, word.size() / 3) + 1;
    size_t spent = 0;
    for (const std::string& name : names) {
        // The distance is at least the difference of the lengths.
        size_t gap =
            name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
        if (gap >= bestDistance) continue;
        if (budget != nullptr && spent + word.size() * name.size() > *budget) {
            *budget = 0;
            return std::string();
        }
        size_t distance = EditDistance(word, name, bestDistance, &spent);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    if (budget != nullptr) *budget -= spent;
    return best;
}

}  // namespace parvelc
