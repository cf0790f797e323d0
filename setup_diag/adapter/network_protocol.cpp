// The reactions of the on-network test to what the packet engine reports:
// frames by kind, transmissions, receive errors; the counters they keep
// and the screen cells that show them. All of it runs inside the adapter
// handler, with the adapter's interrupts masked.
//
// A frame is taken only from the station it may come from: Search frames
// and their Initiator's Data and End frames by a Responder, Reply frames
// and their Responder's Echo frames by an Initiator. Another station on
// the segment cannot end or feed a test it takes no part in.
#include <algorithm>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/network_protocol.h"
#include "setup_diag/adapter/network_screen.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/adapter/register_interface.h"

using namespace adapter_regs;

namespace {

bool SameAddress(const uint8_t* a, const uint8_t* b) { return std::equal(a, a + 6, b); }

// The outcome of a Search that left before its Reply was accepted (or of a
// later Search still on the cable then) is not one of the test's: the Reply
// has zeroed the counts, and TxOk must come out as the Data frames sent.
bool SearchOutcomeAfterReply() {
  const NetTestState& t = adapterLayer.net;
  return t.role == kRoleInitiator && t.partnerActive && !t.dataPhase;
}

void RecomputeTotals(NetCounters& c) {
  c.txTotal = c.txOk + c.txFail;
  c.rxTotal = c.rxOk + c.rxFail;
}

// The data part is good when every byte at an even offset holds A5h; the
// bytes at odd offsets are not looked at.
void CheckContents() {
  ReadFrameData();
  const uint8_t* data = adapterLayer.rx.receiveBuffer;
  bool good = true;
  for (uint16_t i = 0; i < kTestDataBytes; i += 2) {
    if (data[i] != kTestDataByte) good = false;
  }
  NetCounters& c = adapterLayer.netCounters;
  if (good) {
    ++c.rxOk;
    ShowCount(NetCount::kRxOk);
  } else {
    ++c.rxFail;
    ShowCount(NetCount::kRxFail);
  }
  RecomputeTotals(c);
}

void TakeSearch(const uint8_t* source) {
  NetTestState& t = adapterLayer.net;
  if (t.role != kRoleResponder || t.initiatorFound) return;
  t.initiatorFound = true;
  t.endReceived = false;
  // Further broadcasts, the Searches of other Initiators among them, are no
  // longer received while this one is served.
  WriteRegister(kRcr, 0x00);
  std::copy(source, source + 6, t.initiatorAddress);
}

void TakeReply(const uint8_t* source) {
  NetTestState& t = adapterLayer.net;
  // The first Responder to answer is the partner; later Replies are not.
  if (t.role != kRoleInitiator || t.partnerActive) return;
  t.partnerActive = true;
  ZeroNetCounters();
  std::copy(source, source + 6, t.responderAddress);
}

void TakeData(const uint8_t* source) {
  NetTestState& t = adapterLayer.net;
  if (t.role != kRoleResponder || !t.initiatorFound || !SameAddress(source, t.initiatorAddress)) {
    return;
  }
  if (!t.partnerActive) {
    t.partnerActive = true;
    // An outcome still flagged is the Reply's: it left the board before the
    // Initiator could answer it, and the handler serves PRX first. It must
    // not count as the first Echo.
    DiscardTransmissionOutcome();
    ZeroNetCounters();
    // The table line may still show the counts of an Initiator six before.
    ShowAllCounts();
  }
  SendTestFrame(kEchoFrame, t.initiatorAddress, false);
  CheckContents();
}

void TakeEcho(const uint8_t* source) {
  NetTestState& t = adapterLayer.net;
  if (t.role != kRoleInitiator || !t.partnerActive || !SameAddress(source, t.responderAddress)) {
    return;
  }
  CheckContents();
}

void TakeEnd(const uint8_t* source) {
  NetTestState& t = adapterLayer.net;
  if (t.role != kRoleResponder || !t.initiatorFound || !SameAddress(source, t.initiatorAddress)) {
    return;
  }
  t.endReceived = true;
}

void OnFrameReceived(uint8_t kind, const uint8_t* source) {
  switch (kind) {
    case kSearchFrame: TakeSearch(source); break;
    case kReplyFrame: TakeReply(source); break;
    case kDataFrame: TakeData(source); break;
    case kEchoFrame: TakeEcho(source); break;
    case kEndFrame: TakeEnd(source); break;
    default: break;  // not a kind of this test: taken out of the ring, ignored
  }
}

void OnFrameTransmitted() {
  if (SearchOutcomeAfterReply()) return;
  NetCounters& c = adapterLayer.netCounters;
  ++c.txOk;
  RecomputeTotals(c);
  // Search and Reply transmissions are counted but not shown.
  if (adapterLayer.net.partnerActive) ShowCount(NetCount::kTxOk);
}

void OnTransmitError() {
  if (SearchOutcomeAfterReply()) return;
  NetCounters& c = adapterLayer.netCounters;
  ++c.txFail;
  RecomputeTotals(c);
  if (adapterLayer.net.partnerActive) ShowCount(NetCount::kTxFail);
}

void OnReceiveErrors(uint32_t count) {
  NetCounters& c = adapterLayer.netCounters;
  c.rxFail += count;
  RecomputeTotals(c);
  ShowCount(NetCount::kRxFail);
}

constexpr NetEngineEvents kProtocolEvents = {OnFrameReceived, OnFrameTransmitted, OnTransmitError,
                                             OnReceiveErrors};

}  // namespace

const NetEngineEvents& ProtocolEvents() { return kProtocolEvents; }

void ZeroNetCounters() { adapterLayer.netCounters = NetCounters{}; }

void SendTestFrame(uint8_t kind, const uint8_t* destination, bool masked) {
  // The frame buffer is shared with the handler's Echoes: the foreground
  // fills it with the adapter masked.
  if (masked) WriteRegister(kImr, 0x00);
  TestFrame& frame = adapterLayer.transmitFrame;
  std::copy(destination, destination + 6, frame.destination);
  std::copy(adapterLayer.stationAddress, adapterLayer.stationAddress + 6, frame.source);
  frame.length[0] = static_cast<uint8_t>(kTestDataBytes & 0xFF);
  frame.length[1] = static_cast<uint8_t>(kTestDataBytes >> 8);
  frame.kind = kind;
  frame.zero = 0x00;
  TransmitFrame(masked);
}
