// The test protocol over the packet engine: what it makes of the engine's
// events (frames by kind, transmissions, receive errors), the counters it
// keeps and the test frames it sends.
#pragma once
#include <cstdint>

#include "setup_diag/adapter/net_engine.h"

// The protocol's answers to the engine's events, for SetNetEngineEvents.
const NetEngineEvents& ProtocolEvents();

// Zeroes the six counters.
void ZeroNetCounters();
// Fills the transmit frame buffer's head (destination, own address, length
// 1024, kind) and sends it; the data part holds A5h throughout.
void SendTestFrame(uint8_t kind, const uint8_t* destination, bool masked);
