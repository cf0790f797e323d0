// Placeholder until the board model lands.
#include "virtual_pc/lan_board/lan_board.h"
