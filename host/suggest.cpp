/*
 * Picks the known names nearest to a mistyped one and words them as a question. A name that
 * differs only in case wins at once. Otherwise a second pass keeps the distinct names tied at the
 * smallest edit distance within a limit that grows with the typed length.
 */
#include "host/suggest.h"

#include <algorithm>
#include <cctype>

namespace plvhost {

namespace {

char Fold(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The edit distance of `a` and `b`, letters folded; stops counting past `limit`.
size_t Distance(const std::string& a, const std::string& b, size_t limit)
{
    // Each surplus letter costs one edit, so a length gap above the limit settles the answer
    // without the table.
    if (a.size() > b.size() + limit || b.size() > a.size() + limit) return limit + 1;
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the cell is overwritten, because the next column needs the previous
            // row's value as its diagonal.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return " (did you mean " + text + "?)";
}

} // namespace

std::string Suggestion(const std::string& typed, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (name.size() == typed.size() && Distance(name, typed, 0) == 0) return Listed({name});
    // At most one mistake in four letters, and never more than three.
    const size_t limit = std::min<size_t>(3, std::max<size_t>(1, typed.size() / 4));
    // Eight typed letters give limit 2, so `best` starts at 3 and the first name within the limit
    // replaces it.
    size_t best = limit + 1;
    std::vector<std::string> nearest;
    for (const std::string& name : names) {
        const size_t d = Distance(typed, name, limit);
        if (d > limit || d > best) continue;
        if (d < best) nearest.clear();
        best = d;
        if (std::find(nearest.begin(), nearest.end(), name) == nearest.end()) nearest.push_back(name);
    }
    // A tie of four or more names yields the empty string, just as no match does.
    if (nearest.empty() || nearest.size() > 3) return {};
    return Listed(nearest);
}

} // namespace plvhost
