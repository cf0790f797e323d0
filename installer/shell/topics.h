// The three topics of the Main Topics box.
#pragma once

namespace parvoset {

// Topic 1: runs "Parvolin X" and returns when it has ended.
void LaunchBoardSetup();
// Topic 2: the driver profile list; returns on Esc.
void ProfileList();
// Topic 3: the installation guide list; returns on Esc.
void GuideList();

}  // namespace parvoset
