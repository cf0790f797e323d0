// The network back ends' judgement of the two keys of a board's
// description that name things on the host: the segment's URL and an
// existing capture file. The machine hands them to the board's parser.
#pragma once
#include "virtual_pc/lan_board/board_description.h"

namespace lan_board {

BoardHostChecks NetworkHostChecks();

}  // namespace lan_board
