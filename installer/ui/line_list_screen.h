// The boxed topic lists (profiles and guides): a 48-column list of page
// size 10 under a title, loaded from a list file of the driver disk.
#pragma once
#include <cstdint>

#include "installer/ui/line_list.h"

namespace parvoset {

struct TopicListScreen {
  const char* file;         // list file on the driver disk
  const char* title;
  int titleCol;
  const char* cannotOpen;   // warnings for a list that cannot be shown
  const char* empty;
  void (*enter)(const LineList& list, int entry);
};

// Loads the list and runs its browser until Esc; a list that cannot be
// loaded is reported in a warning box instead.
void RunTopicList(const TopicListScreen& screen);

// The warning for a failed load, or null when the list loaded.
const char* LoadWarning(LoadResult result, const char* cannotOpen,
                        const char* empty);

}  // namespace parvoset
