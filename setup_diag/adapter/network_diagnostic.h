// The on-network test as the front end calls it: two stations exchange test
// frames, one as Initiator and one as Responder, until Esc. The test writes
// its mode, status, addresses and counts into the window the front end
// opened for the role.
#pragma once
#include <cstdint>

inline constexpr uint8_t kRoleInitiator = 0;
inline constexpr uint8_t kRoleResponder = 1;

// Results. An Initiator's run gives kNetTestRan with the flags of what went
// wrong; a Responder's run always kResponderDone.
inline constexpr uint8_t kNoResponder = 0xFF;
inline constexpr uint8_t kNetTestRan = 0x80;
inline constexpr uint8_t kReceiveErrorsFlag = 0x01;   // RxFail not zero
inline constexpr uint8_t kTransmitErrorsFlag = 0x02;  // TxFail not zero
inline constexpr uint8_t kCountMismatchFlag = 0x04;   // RxTotal differs from TxTotal
inline constexpr uint8_t kResponderDone = 0x00;

// Whether the test can run on the board's interrupt line. Not on line 1:
// the keyboard's, whose vector 09h the test's own keyboard handler holds
// (the board's handler would take it over, and Esc would never stop the
// test). Not on line 2: the cascade of the second 8259, on which no
// device's interrupt arrives (the board would never be heard).
bool NetLineUsable(uint8_t irqLine);

// Takes over the keyboard and the board's interrupt line for the test and
// gives both back before it returns, with the controller stopped. The line
// must be one NetLineUsable accepts.
uint8_t RunNetworkTest(uint16_t ioBase, uint8_t irqLine, uint8_t role);
