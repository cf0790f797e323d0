// The installation of one network environment.
#pragma once

namespace parvoset {

// row: the position of the chosen line of install.doc. Returns to the list
// in every case.
void InstallProfile(int row);

}  // namespace parvoset
