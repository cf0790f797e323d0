#include "setup_diag/flow/board_table.h"

BoardTable boardTable = {};
AdapterContext adapterContext = {};
