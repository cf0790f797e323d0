/*
 * Defines the shared board state, zeroed until discovery fills it.
 */
#include "setup_diag/program/board_table.h"

BoardTable boardTable = {};
AdapterContext adapterContext = {};
