// The packet engine's own side of its events: the record
// SetNetEngineEvents was given, for the engine's files to report through.
#pragma once
#include "setup_diag/adapter/net_engine.h"

const NetEngineEvents& NetEvents();
