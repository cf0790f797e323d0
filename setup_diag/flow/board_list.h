// The Select LAN Board list shown when discovery finds several boards.
#pragma once

// Runs the list; ends the program when it is left.
[[noreturn]] void SelectBoard();
