// The note beside the PC screen (where F12's picture went) on a line of a
// given width. A picture's folder may be of any length; what the user looks
// for is the file's name, at the note's end.
#pragma once
#include <string>

namespace host {

// The note as it is when it fits. Else its first word (when that leaves
// room for the end), "...", and as much of its end as fits:
// "Picture .../shots/parvolin-1.png".
std::string FitNote(const std::string& note, size_t width);

}  // namespace host
