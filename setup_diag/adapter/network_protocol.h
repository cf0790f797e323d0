// What the adapter handler reports to the test protocol, with the adapter's
// interrupts masked: each frame once its head has been read, each
// transmission's outcome (not while the End frames go out), and the receive
// errors the tally counters held.
#pragma once
#include <cstdint>

void OnFrameReceived(uint8_t kind, const uint8_t* source);
void OnFrameTransmitted();
void OnTransmitError();
void OnReceiveErrors(uint32_t count);

// Zeroes the six counters.
void ZeroNetCounters();
// Fills the transmit frame buffer's head (destination, own address, length
// 1024, kind) and sends it; the data part holds A5h throughout.
void SendTestFrame(uint8_t kind, const uint8_t* destination, bool masked);
