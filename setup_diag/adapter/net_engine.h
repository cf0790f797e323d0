// The packet engine under the on-network test: the two interrupt handlers
// and their hooks, the controller started with its receive ring,
// reception out of the ring, transmission of the transmit frame buffer and
// recovery from a ring overflow. The engine knows nothing of what the
// frames mean: it reports what happened through the NetEngineEvents it was
// given, and the layer above it (the test protocol) answers, using the
// engine's operations below.
#pragma once
#include <cstdint>

// What the engine reports to the layer above it, from the adapter handler
// with the adapter's interrupts masked (a transmission that never left is
// reported by the foreground that gave up on it): each frame once its head
// has been read, each transmission's outcome (not while the End frames go
// out), and the receive errors the tally counters held.
struct NetEngineEvents {
  void (*frameReceived)(uint8_t kind, const uint8_t* source);
  void (*frameTransmitted)();
  void (*transmitError)();
  void (*receiveErrors)(uint32_t count);
};

// The events the engine reports to, from now on; until the first call it
// reports to nobody.
void SetNetEngineEvents(const NetEngineEvents& events);

// Reads the station address PROM into adapterLayer.stationAddress and shows
// it on the Source ID line (row 8, columns 32, 35, ..., 47).
void ReadStationAddress();
// Points vector 09h at KeyboardHandler and the line's vector at
// AdapterHandler, and enables the line at its 8259; what they held is kept.
void HookNetInterrupts(uint8_t irqLine);
// Stops the controller and puts back the 8259 mask and both vectors.
void UnhookNetInterrupts();
// Starts the controller with the receive ring, the station address, every
// multicast bit and the five interrupts of the test enabled.
void StartNic();
// Sends the transmit frame buffer (1040 bytes). The foreground masks the
// adapter's interrupts meanwhile (masked = true); the handler has them
// masked already.
void TransmitFrame(bool masked);
// Waits, within a short limit, for the transmission in progress to leave
// the board; false when it has not.
bool WaitTransmitterFree();
// Copies the 1024 data bytes of the frame at rx.currentPage into
// rx.receiveBuffer.
void ReadFrameData();
// Takes every waiting frame out of the ring.
void ReceivePackets();
// Resets the ring after an overflow and ends the test.
void RecoverOverflow();
// Acknowledges a transmission's outcome (PTX, TXE or both: one frame) and
// reports it, unless the End frames are going out.
void AcknowledgeTransmission(uint8_t events);
// Acknowledges an outcome still flagged without reporting it: one of a
// frame that is not the test's to count.
void DiscardTransmissionOutcome();

// The interrupt entry points (platform::InterruptVector handlers).
void AdapterHandler(void* context);
void KeyboardHandler(void* context);
