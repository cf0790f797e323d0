// Parvoset's main screen, the Main Topics loop and the exit box.
#pragma once

namespace parvoset {

// Header, shaded background, legend row and the Main Topics box.
void DrawMainScreen();
// Runs the topic loop and the exit box until the user confirms the exit.
void RunMainTopics();

}  // namespace parvoset
