// The cells the on-network test writes into the window the front end
// opened for its role: mode word, status text, addresses and the four
// counts, in the Initiator's window or on the Responder's table line.
#pragma once
#include <cstdint>

enum class NetCount : uint8_t { kTxOk, kTxFail, kRxOk, kRxFail };
enum class NetStatus : uint8_t { kSearching, kWaiting, kPerforming, kTestOk };

// "INITIATOR" or "RESPONDER", by the role of the test.
void ShowMode();
void ShowStatus(NetStatus status);
// The count's current value in its cell for the role (for the Responder, on
// the table line in use).
void ShowCount(NetCount count);
void ShowAllCounts();
// Initiator: the Responder's address over the dashes of the Destination ID
// line. Responder: the Initiator's number and address on the table line.
void ShowPartner();
