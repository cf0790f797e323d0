/*
 * Scores candidates against a word by edit distance, computed row by row, and keeps the lowest
 * score.
 */
#include "host/session/nearest_word.h"

#include <algorithm>

namespace host {

size_t EditDistance(const std::string& a, const std::string& b) {
  // Three rows of the table suffice: a swap looks two back.
  std::vector<size_t> before(b.size() + 1);
  std::vector<size_t> last(b.size() + 1);
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, change});
      // Two neighbours swapped cost one step from two rows back: for "ab" and "ba", before[0] + 1
      // gives 1 where the three other moves give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Rotates the rows without copying; the oldest becomes scratch, which the next pass overwrites
    // in full.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::string NearestWord(const std::string& word, const std::vector<std::string>& candidates) {
  std::string nearest;
  size_t best = 0;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(word, candidate);
    // The strict comparison lets a later candidate win only by being nearer.
    if (nearest.empty() || distance < best) {
      nearest = candidate;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace host
