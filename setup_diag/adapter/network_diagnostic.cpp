// The on-network test's two roles. The Initiator looks for a Responder with
// broadcast Search frames, then sends it Data frames, each of which the
// Responder answers with an Echo, until Esc; five End frames close the
// test. The Responder waits for a Search, answers it with a Reply and
// serves that Initiator until its End frames, then waits for the next one.
//
// The foreground loops only poll the flags the handlers set; every round
// reads the BIOS tick count (or pauses on port 61h), which is where the
// interrupts of the board and the keyboard come in.
#include "setup_diag/adapter/network_diagnostic.h"

#include <algorithm>
#include <iterator>

#include "platform/helpers.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/net_timing.h"
#include "setup_diag/adapter/network_protocol.h"
#include "setup_diag/adapter/network_screen.h"
#include "setup_diag/adapter/register_interface.h"
#include "setup_diag/adapter/screen_cells.h"

using namespace adapter_regs;

namespace {

constexpr uint8_t kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint32_t kUnansweredSearches = 16;
constexpr int kEndFrames = 5;
constexpr uint16_t kTableLines = 6;
constexpr uint16_t kLastSerial = 99;
constexpr uint8_t kOwnAddressOnly = 0x00;
constexpr uint8_t kOwnAddressAndBroadcast = 0x04;

// One round of a waiting loop.
void IdlePoll() { (void)platform::TickCount16(); }

void PrepareTransmitFrame() {
  std::fill(std::begin(adapterLayer.transmitFrame.data), std::end(adapterLayer.transmitFrame.data),
            kTestDataByte);
}

// Waits, within a short limit, until every Data frame handed to the board
// has left it (PTX or TXE counted) and every one that left has its Echo
// back (or counted as bad). The Echo of the last frame may still be on its
// way when Esc is pressed.
void AwaitOutstandingEchoes(uint32_t dataFramesSent) {
  const NetCounters& c = adapterLayer.netCounters;
  (void)WaitUntil([&] { return c.txTotal == dataFramesSent && c.rxTotal >= c.txOk; },
                  kEchoSettleTicks);
}

// From here on transmission outcomes are the Data frames': the last Search
// has left the board (a late Reply may have come while the next Search was
// on the cable), and its outcome, if the handler has not taken it yet, is
// dropped with the board masked.
void BeginDataPhase() {
  WriteRegister(kImr, 0x00);
  (void)WaitTransmitterFree();
  DiscardTransmissionOutcome();
  adapterLayer.net.dataPhase = true;
  WriteRegister(kImr, kAdapterEvents);
}

// The test proper, once a Responder has answered; returns on Esc (or an
// overflow) after counting the Data frames it handed to the board.
uint32_t ExchangeData() {
  NetTestState& t = adapterLayer.net;
  uint32_t dataFramesSent = 0;
  BeginDataPhase();
  for (;;) {
    ShowPartner();
    ShowStatus(NetStatus::kPerforming);
    if (t.stopRequested) return dataFramesSent;
    SendTestFrame(kDataFrame, t.responderAddress, true);
    ++dataFramesSent;
    platform::IoDelay(kDataPauseReads);
  }
}

uint8_t RunInitiator() {
  NetTestState& t = adapterLayer.net;
  const NetCounters& c = adapterLayer.netCounters;
  WriteRegister(kRcr, kOwnAddressOnly);
  ShowMode();
  ShowStatus(NetStatus::kSearching);
  for (;;) {
    SendTestFrame(kSearchFrame, kBroadcast, true);
    platform::WaitTicks(kSearchPauseTicks);
    if (t.stopRequested || c.txTotal >= kUnansweredSearches) {
      t.noResponder = true;
      break;
    }
    if (t.partnerActive) {
      AwaitOutstandingEchoes(ExchangeData());
      break;
    }
  }

  t.endPhase = true;
  // Each End frame waits for the one before to leave the board, and the
  // controller is stopped only once the last has left too.
  for (int i = 0; i < kEndFrames; ++i) SendTestFrame(kEndFrame, t.responderAddress, true);
  (void)WaitTransmitterFree();
  UnhookNetInterrupts();

  if (t.noResponder) return kNoResponder;
  ShowStatus(NetStatus::kTestOk);
  uint8_t result = kNetTestRan;
  if (c.rxFail != 0) result |= kReceiveErrorsFlag;
  if (c.txFail != 0) result |= kTransmitErrorsFlag;
  if (c.rxTotal != c.txTotal) result |= kCountMismatchFlag;
  return result;
}

enum class Served : uint8_t { kEnded, kStopped };

// Waits for an Initiator, answers it and serves it until its End frames.
Served ServeNextInitiator() {
  NetTestState& t = adapterLayer.net;
  for (;;) {
    for (;;) {
      ShowStatus(NetStatus::kWaiting);
      if (t.stopRequested) return Served::kStopped;
      if (t.initiatorFound) break;
      IdlePoll();
    }
    SendTestFrame(kReplyFrame, t.initiatorAddress, true);

    (void)WaitUntil([&] { return t.partnerActive || t.stopRequested; }, kFirstDataTicks);
    if (t.partnerActive) break;
    if (t.stopRequested) return Served::kStopped;
    // No Data frame came: wait for a Search again.
    t.initiatorFound = false;
    WriteRegister(kRcr, kOwnAddressAndBroadcast);
  }

  for (;;) {
    ShowPartner();
    ShowStatus(NetStatus::kPerforming);
    if (t.stopRequested) return Served::kStopped;
    if (t.endReceived) {
      // No time limit while serving: only End frames (or Esc) end it.
      t.endReceived = false;
      t.initiatorFound = false;
      t.partnerActive = false;
      t.tableRow = static_cast<uint8_t>((t.tableRow + 1) % kTableLines);
      return Served::kEnded;
    }
    IdlePoll();
  }
}

uint8_t RunResponder() {
  NetTestState& t = adapterLayer.net;
  do {
    t.initiatorSerial = static_cast<uint16_t>(t.initiatorSerial >= kLastSerial ? 1 : t.initiatorSerial + 1);
    WriteRegister(kRcr, kOwnAddressAndBroadcast);
    ShowMode();
  } while (ServeNextInitiator() == Served::kEnded);
  UnhookNetInterrupts();
  WriteRegister(kCr, kCrStopped);
  return kResponderDone;
}

}  // namespace

bool NetLineUsable(uint8_t irqLine) {
  constexpr uint8_t kKeyboardLine = 1;
  constexpr uint8_t kCascadeLine = 2;
  return irqLine != kKeyboardLine && irqLine != kCascadeLine;
}

uint8_t RunNetworkTest(uint16_t ioBase, uint8_t irqLine, uint8_t role) {
  NetTestState& t = adapterLayer.net;
  adapterLayer.ioBase = ioBase;
  t.stopRequested = false;
  t.noResponder = false;
  t.endPhase = false;
  t.dataPhase = false;
  t.endReceived = false;
  t.partnerActive = false;
  t.initiatorFound = false;
  t.role = role;
  t.tableRow = 0;
  t.initiatorSerial = 0;

  WriteRegister(kCr, kCrStopped);
  SelectTextScreen();
  ApplyRingLayout();
  InitAdapter();
  // Masked until StartNic enables the test's interrupts: the line is
  // unmasked at the 8259 before the controller is set up (in page 1 for a
  // while), and a board left unmasked would interrupt that.
  WriteRegister(kImr, 0x00);
  ReadStationAddress();
  PrepareTransmitFrame();
  SetNetEngineEvents(ProtocolEvents());
  HookNetInterrupts(irqLine);
  StartNic();

  WriteRegister(kRcr, kOwnAddressOnly);
  ZeroNetCounters();
  return role == kRoleInitiator ? RunInitiator() : RunResponder();
}
