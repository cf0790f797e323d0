// The scrolling viewer of one installation guide.
#pragma once

namespace parvoset {

// The guide file's path in a mainmenu.txt entry: from its 50th character up
// to the first blank, carriage return, line feed or the entry's end. Copies
// at most size - 1 characters; returns the length.
int GuidePathOf(const char* entry, char* path, int size);

// Shows the guide an entry names; Enter opens it in the editor. Returns to
// the guide list on Esc or after the editor has run.
void GuideViewer(const char* entry);

}  // namespace parvoset
