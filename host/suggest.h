#pragma once
// Suggestions for a name a user mistyped: the names a command knows that are nearest to it.

#include <string>
#include <vector>

namespace plvhost {

// " (did you mean Copies?)", " (did you mean A or B?)" for `typed` among `names`: a name that
// equals it without regard to case first, else the names at the smallest edit distance (letters
// compared without regard to case) when that distance is small for the name's length; empty
// when none is near.
std::string Suggestion(const std::string& typed, const std::vector<std::string>& names);

} // namespace plvhost
