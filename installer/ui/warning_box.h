// The warning box: a message under the title "Warning", one key to go on.
#pragma once

namespace parvoset {

// Shows the box and waits for one key; the box stays until drawn over.
void WarningBox(const char* message);

// The geometry the box takes for a message of that length.
struct WarningBoxGeometry {
  int left;
  int width;
};
WarningBoxGeometry WarningBoxFor(int messageLength);

}  // namespace parvoset
