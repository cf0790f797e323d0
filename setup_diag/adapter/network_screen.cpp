#include "setup_diag/adapter/network_screen.h"

#include <initializer_list>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/adapter/screen_cells.h"

namespace {

constexpr uint8_t kModeRow = 6;
constexpr uint8_t kStatusRow = 7;
constexpr uint8_t kFieldColumn = 32;
constexpr uint8_t kModeAttribute = 0x0F;
constexpr uint8_t kWaitingAttribute = 0xCF;  // blinking, on red
constexpr uint8_t kRunningAttribute = 0xAF;  // blinking, on green

// Initiator window.
constexpr uint8_t kDestinationRow = 9;
// Indexed by NetCount, so the order must follow that enum; row 14 is skipped.
constexpr uint8_t kInitiatorCountRows[4] = {12, 13, 15, 16};  // TxOk, TxFail, RxOk, RxFail
constexpr uint8_t kInitiatorCountColumn = 66;

// Responder table: rows 12-17.
constexpr uint8_t kFirstTableRow = 12;
constexpr uint8_t kSerialColumn = 8;
constexpr uint8_t kInitiatorAddressColumn = 11;
constexpr uint8_t kResponderCountColumns[4] = {38, 49, 60, 71};

struct StatusText {
  const char* text;
  uint8_t attribute;
};
// Indexed by NetStatus, in the enum's order. All four texts have 28 characters before the $, so a
// new one covers the old completely.
constexpr StatusText kStatusTexts[] = {
    {"Searching for Responder.....$", kWaitingAttribute},
    {"Waiting for Initiator.......$", kWaitingAttribute},
    {"Performing Tx/Rx test.......$", kRunningAttribute},
    {"Tx/Rx test OK...............$", kRunningAttribute},
};

bool Initiator() { return adapterLayer.net.role == kRoleInitiator; }
// tableRow counts from 0: 5 gives row 17, the table's last.
uint8_t TableRow() { return static_cast<uint8_t>(kFirstTableRow + adapterLayer.net.tableRow); }

uint32_t Value(NetCount count) {
  const NetCounters& c = adapterLayer.netCounters;
  switch (count) {
    case NetCount::kTxOk: return c.txOk;
    case NetCount::kTxFail: return c.txFail;
    case NetCount::kRxOk: return c.rxOk;
    case NetCount::kRxFail: return c.rxFail;
  }
  return 0;
}

void ShowAddress(uint8_t row, uint8_t column, const uint8_t* address) {
  // Three columns a byte: from column 32 the last byte lands at 47.
  for (int i = 0; i < 6; ++i) PutHexByte(row, static_cast<uint8_t>(column + 3 * i), address[i]);
}

}  // namespace

void ShowMode() {
  PutText(kModeRow, kFieldColumn, kModeAttribute, Initiator() ? "INITIATOR$" : "RESPONDER$");
}

void ShowStatus(NetStatus status) {
  const StatusText& s = kStatusTexts[static_cast<int>(status)];
  PutText(kStatusRow, kFieldColumn, s.attribute, s.text);
}

void ShowCount(NetCount count) {
  const int index = static_cast<int>(count);
  if (Initiator()) {
    PutCount(kInitiatorCountRows[index], kInitiatorCountColumn, Value(count));
  } else {
    // For kRxOk (2) this is column 60; the Initiator's branch takes row 15.
    PutCount(TableRow(), kResponderCountColumns[index], Value(count));
  }
}

void ShowAllCounts() {
  for (NetCount count : {NetCount::kTxOk, NetCount::kTxFail, NetCount::kRxOk, NetCount::kRxFail}) {
    ShowCount(count);
  }
}

// The address shown is the one TakeReply or TakeSearch copied, so the partner must have been
// accepted first.
void ShowPartner() {
  const NetTestState& t = adapterLayer.net;
  if (Initiator()) {
    ShowAddress(kDestinationRow, kFieldColumn, t.responderAddress);
  } else {
    PutCount3(TableRow(), kSerialColumn, t.initiatorSerial);
    ShowAddress(TableRow(), kInitiatorAddressColumn, t.initiatorAddress);
  }
}
