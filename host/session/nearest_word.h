// The word of a list nearest to one the user typed: "--sate" names
// "--state". Used to tell a misspelt option what was meant.
#pragma once
#include <string>
#include <vector>

namespace host {

// The number of single-character insertions, deletions, changes and swaps
// of two neighbours that turn one word into the other.
size_t EditDistance(const std::string& a, const std::string& b);

// The candidate nearest to `word`, the first of equals; "" when there are none.
std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace host
