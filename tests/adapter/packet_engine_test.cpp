// The packet engine under the on-network test: what it takes over and gives
// back (vectors, 8259 masks, the keyboard), reception out of the ring with
// its BNRY and CURR rules, and rings and stations that misbehave.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/helpers.h"
#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/adapter_registers.h"
#include "setup_diag/adapter/net_engine.h"
#include "setup_diag/adapter/network_protocol.h"
#include "setup_diag/adapter/network_diagnostic.h"
#include "setup_diag/adapter/register_interface.h"
#include "tests/adapter/net_station.h"
#include "virtual_pc/core/interrupt_controllers.h"
#include "virtual_pc/lan_board/nic.h"

namespace adapter_test {
namespace {

using namespace adapter_regs;

struct HookCase {
  const char* name;
  uint8_t irq;
  uint8_t vector;
  uint16_t maskPort;
  uint8_t bit;
};

class Hooks : public StationFixture, public ::testing::WithParamInterface<HookCase> {};

// Taken over while the test runs, given back exactly afterwards; keys typed
// meanwhile reach nobody.
TEST_P(Hooks, AreTakenForTheTestAndGivenBackExactly) {
  const HookCase& c = GetParam();
  BootStation("", c.irq);
  Peer& responder = AddPeer(Peer::Role::kResponder);
  platform::Interrupts& interrupts = platform::GetInterrupts();
  platform::PortIo& io = platform::GetPortIo();
  // Some other program's state of the masks, to be found again.
  io.Out8(0x21, 0xB8);
  io.Out8(0xA1, 0x8E);
  const platform::InterruptVector keyboard = interrupts.GetVector(0x09);
  const platform::InterruptVector line = interrupts.GetVector(c.vector);
  const uint8_t master = io.In8(0x21);
  const uint8_t slave = io.In8(0xA1);

  bool checked = false;
  int typed = 0;
  driver_->watch = [&] {
    if (responder.Count(kData) < 5) return;
    if (!checked) {
      checked = true;
      EXPECT_NE(interrupts.GetVector(0x09), keyboard);
      EXPECT_NE(interrupts.GetVector(c.vector), line);
      auto& pics = dynamic_cast<vpc::InterruptControllers&>(machine_->GetIrqLines());
      EXPECT_EQ(pics.Master().Imr() & 0x04, master & 0x04);  // cascade
      const uint8_t now = c.maskPort == 0x21 ? pics.Master().Imr() : pics.Slave().Imr();
      EXPECT_EQ(now & c.bit, 0);
    }
    if (typed < 3 && machine_->KeyboardQuiet()) {
      machine_->PressKey(typed == 0 ? 'a' : 0, typed == 0 ? 0x1E : 0x48);  // a, Up, Up
      ++typed;
    } else if (typed == 3 && machine_->KeyboardQuiet()) {
      ++typed;
      machine_->PressKey(0x1B, 0x01);
    }
  };
  EXPECT_EQ(RunNetworkTest(kIoBase, c.irq, kRoleInitiator), 0x80);
  Flush();  // the last End frame leaves the stopped controller
  EXPECT_TRUE(checked);
  EXPECT_EQ(interrupts.GetVector(0x09), keyboard);
  EXPECT_EQ(interrupts.GetVector(c.vector), line);
  EXPECT_EQ(io.In8(0x21), master);
  EXPECT_EQ(io.In8(0xA1), slave);
  EXPECT_TRUE(machine_->KeyboardQuiet());
  uint16_t key = 0;
  EXPECT_FALSE(platform::GetKeyboard().KeyAvailable(&key)) << std::hex << key;
  EXPECT_EQ(In8(0x00), 0x21);  // stopped, page 0
}

INSTANTIATE_TEST_SUITE_P(Lines, Hooks,
                         ::testing::Values(HookCase{"Irq10", 10, 0x72, 0xA1, 0x04},
                                           HookCase{"Irq5", 5, 0x0D, 0x21, 0x20},
                                           HookCase{"Irq11", 11, 0x73, 0xA1, 0x08}),
                         [](const auto& p) { return std::string(p.param.name); });

// The engine driven directly: the controller started as the test starts
// it, an Initiator whose partner is the peer, the peer's Echoes put into
// the ring by the board, then one ReceivePackets.
class Reception : public StationFixture {
 protected:
  void StartEngine(const std::string& boardKeys = "") {
    BootStation(boardKeys);
    AddPeer(Peer::Role::kSilent);
    adapterLayer.ioBase = kIoBase;
    ApplyRingLayout();
    InitAdapter();
    ReadStationAddress();
    StartNic();
    WriteRegister(kRcr, 0x00);
    adapterLayer.net = {};
    adapterLayer.net.role = kRoleInitiator;
    adapterLayer.net.partnerActive = true;
    std::copy(kPeerAddress.begin(), kPeerAddress.end(), adapterLayer.net.responderAddress);
    ZeroNetCounters();
    SetNetEngineEvents(ProtocolEvents());
  }
  void EchoArrives(int count) {
    for (int i = 0; i < count; ++i) peers_->SendNow(TestFrameTo(kStationAddress, kPeerAddress, kEcho));
    // The receiver polls the segment and takes one frame per frame time.
    machine_->GetClock().Advance(count * lan_board::Nic::CableTime(kTestFrameBytes + 4) +
                                 lan_board::Nic::kWirePollInterval);
  }
  uint8_t Curr() {
    WriteRegister(kCr, kCrPage1Started);
    const uint8_t curr = ReadRegister(kCurr);
    WriteRegister(kCr, kCrStarted);
    return curr;
  }
  uint8_t Bnry() { return ReadRegister(kBnry); }
  void PlaceRing(uint8_t curr) {
    WriteRegister(kCr, kCrPage1Started);
    WriteRegister(kCurr, curr);
    WriteRegister(kCr, kCrStarted);
    WriteRegister(kBnry, static_cast<uint8_t>(curr - 1));
    adapterLayer.rx.nextPage = curr;
  }
};

// An Echo of 1040 bytes plus check sequence and ring header takes five pages.
TEST_F(Reception, FramesBackToBackAreAllTakenInOneCall) {
  StartEngine();
  EchoArrives(2);
  ASSERT_EQ(Curr(), 0x47 + 10);
  ReceivePackets();
  EXPECT_EQ(adapterLayer.netCounters.rxOk, 2u);
  EXPECT_EQ(adapterLayer.rx.nextPage, 0x51);
  EXPECT_EQ(Bnry(), 0x50);
}

TEST_F(Reception, AFrameEndingOnTheLastPageMovesBnryTo7F) {
  StartEngine();
  PlaceRing(0x7B);
  EchoArrives(1);
  ASSERT_EQ(Curr(), 0x46);
  ReceivePackets();
  EXPECT_EQ(adapterLayer.netCounters.rxOk, 1u);
  EXPECT_EQ(Bnry(), 0x7F);
}

TEST_F(Reception, AFrameAcrossTheRingEndIsReadWhole) {
  StartEngine();
  PlaceRing(0x7E);  // pages 7Eh, 7Fh, 46h, 47h, 48h
  EchoArrives(1);
  ReceivePackets();
  EXPECT_EQ(adapterLayer.netCounters.rxOk, 1u);
  EXPECT_EQ(adapterLayer.netCounters.rxFail, 0u);
  EXPECT_EQ(Bnry(), 0x48);
}

struct CorruptHeaderCase {
  const char* name;
  uint8_t page;  // where the first frame lands (its next page is page + 5)
  uint8_t mask;  // bits of its next-page byte that read 0
};

class CorruptHeader : public Reception, public ::testing::WithParamInterface<CorruptHeaderCase> {};

// A next-page byte the board's memory spoils (outside the ring, or inside
// the frame itself) is not followed: no hang, a receive error, and the next
// frame is taken from where the board stores it.
TEST_P(CorruptHeader, IsNotFollowed) {
  const CorruptHeaderCase& c = GetParam();
  StartEngine(R"("faults": {"ram_bit": {"address": ")" + std::to_string(c.page * 256 + 1) +
              R"(", "mask": )" + std::to_string(c.mask) + "}}");
  PlaceRing(c.page);
  // A handler that followed its own page would go round for ever.
  driver_->deadline = machine_->GetClock().Now() + vpc::kSecond;
  EchoArrives(1);
  EXPECT_NO_THROW(ReceivePackets());
  EXPECT_EQ(adapterLayer.netCounters.rxFail, 1u);
  // The frames left are given up: reception goes on where the board stores
  // the next one, with BNRY just behind it.
  EXPECT_EQ(adapterLayer.rx.nextPage, Curr());
  EXPECT_EQ(Bnry(), Curr() - 1);
  const uint32_t good = adapterLayer.netCounters.rxOk;
  EchoArrives(1);
  ReceivePackets();
  EXPECT_EQ(adapterLayer.netCounters.rxOk, good + 1);
  EXPECT_EQ(adapterLayer.rx.nextPage, Curr());
  EXPECT_EQ(Bnry(), Curr() - 1);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, CorruptHeader,
    ::testing::Values(CorruptHeaderCase{"OutsideTheRing", 0x47, 0x40},   // 4Ch reads 0Ch
                      CorruptHeaderCase{"InsideTheFrame", 0x47, 0x04},   // 4Ch reads 48h
                      CorruptHeaderCase{"NamingItsOwnPage", 0x48, 0x05}),  // 4Dh reads 48h
    [](const auto& p) { return std::string(p.param.name); });

// More frames than the ring holds: the handler takes those stored, then
// repairs the overflow, which ends the test; the ring starts afresh at its
// first page (CURR and the receive position 47h, BNRY 46h), and a frame
// that still comes is taken from there.
TEST_F(Reception, AnOverflowStartsTheRingAfresh) {
  StartEngine();
  EchoArrives(11);  // eleven frames of five pages fill 55 of the 57 free
  EchoArrives(2);
  ASSERT_EQ(ReadRegister(kIsr) & kIsrOvw, kIsrOvw);
  AdapterHandler(nullptr);
  EXPECT_EQ(adapterLayer.netCounters.rxOk, 11u);
  EXPECT_TRUE(adapterLayer.net.stopRequested);
  EXPECT_EQ(adapterLayer.rx.nextPage, 0x47);
  EXPECT_EQ(Curr(), 0x47);
  EXPECT_EQ(Bnry(), 0x46);
  EXPECT_EQ(ReadRegister(kIsr) & kIsrOvw, 0);
  EchoArrives(1);
  AdapterHandler(nullptr);
  EXPECT_EQ(adapterLayer.netCounters.rxOk, 12u);
  EXPECT_EQ(adapterLayer.rx.nextPage, 0x4C);
  EXPECT_EQ(Bnry(), 0x4B);
}

// RXE: what the tally counters hold is added to RxFail, and reading them
// clears them. (Only the CRC counter counts with RXE in this board: a
// missed frame sets OVW alone, and a byte-wise segment has no alignment
// errors.)
TEST_F(Reception, ReceiveErrorsAddTheTallyCounters) {
  StartEngine(R"("faults": {"crc": "broken"})");
  EchoArrives(3);
  ASSERT_EQ(ReadRegister(kIsr) & kIsrRxe, kIsrRxe);
  AdapterHandler(nullptr);
  EXPECT_EQ(adapterLayer.netCounters.rxFail, 3u);
  EXPECT_EQ(adapterLayer.netCounters.rxTotal, 3u);
  EchoArrives(2);
  AdapterHandler(nullptr);
  EXPECT_EQ(adapterLayer.netCounters.rxFail, 5u);
  EXPECT_EQ(ReadRegister(kCntr1), 0);
}

class Stranger : public StationFixture {
 protected:
  std::vector<uint8_t> Frame(size_t size, uint8_t kind, uint8_t lengthLow = 0x00,
                             uint8_t lengthHigh = 0x04) {
    // The test frame cut or padded to `size`, made at that size at once
    // (GCC 12 at -O3 takes a growing resize here for a copy out of bounds).
    const std::vector<uint8_t> test = TestFrameTo(kStationAddress, kOtherPeerAddress, kind);
    std::vector<uint8_t> f(size, 0x5A);
    std::copy_n(test.begin(), std::min(size, test.size()), f.begin());
    if (size > 13) {
      f[12] = lengthLow;
      f[13] = lengthHigh;
    }
    return f;
  }
};

// Runts, giants, every kind value but Search (a Search from anyone is an
// Initiator), wrong length fields, addressed to the Responder: they change
// counters at most, and an Initiator is still served.
TEST_F(Stranger, JunkChangesNothingButCounters) {
  BootStation();
  Peer& initiator = AddPeer(Peer::Role::kInitiator);
  const platform::InterruptVector keyboard = platform::GetInterrupts().GetVector(0x09);
  initiator.startAt = 50 * vpc::kMillisecond;
  initiator.dataFrames = 8;
  int sent = 0;
  driver_->watch = [&] {
    if (sent < 255) {
      const uint8_t kind = static_cast<uint8_t>(sent + 1);
      const size_t sizes[] = {1, 13, 15, 16, 59, 60, 1040, 1514, 1600};
      peers_->SendNow(Frame(sizes[sent % 9], kind, static_cast<uint8_t>(sent), sent % 2 ? 0xFF : 0x00));
      ++sent;
    }
    if (initiator.finished) machine_->PressKey(0x1B, 0x01);
  };
  EXPECT_EQ(RunNetworkTest(kIoBase, 11, kRoleResponder), kResponderDone);
  EXPECT_EQ(initiator.echoes, 8u);
  EXPECT_EQ(ScreenText(12, 6, 3), "  1");
  EXPECT_EQ(ScreenText(12, 11, 17), "02 00 4C 50 00 77");
  EXPECT_EQ(platform::GetInterrupts().GetVector(0x09), keyboard);
  EXPECT_EQ(In8(0x00), 0x21);
}

// A board left unmasked with frames coming in (as after an earlier test in
// the same run) must not interrupt the next test while it is still setting
// the board up.
TEST_F(Stranger, ABoardLeftUnmaskedDoesNotDisturbTheNextTestsSetUp) {
  BootStation();
  AddPeer(Peer::Role::kSilent);
  // Frames at every step, so that some arrive while the next test sets the
  // controller up; forty tests, each starting with the board unmasked.
  for (int round = 0; round < 40; ++round) {
    Out8(0x0F, 0x1F);  // IMR
    int sent = 0;
    driver_->watch = [&] {
      peers_->SendNow(Frame(60 + (sent * 7 + round) % 200, static_cast<uint8_t>(5 + sent % 7)));
      if (++sent == 50 + round) machine_->PressKey(0x1B, 0x01);
    };
    driver_->deadline = machine_->GetClock().Now() + 30 * vpc::kSecond;
    uint8_t result = 0xEE;
    EXPECT_NO_THROW(result = RunNetworkTest(kIoBase, 11, kRoleResponder)) << "round " << round;
    EXPECT_EQ(result, kResponderDone);
    EXPECT_EQ(In8(0x00) & 0x03, 0x01);
    // Nothing the board does after the test reaches its line.
    Out8(0x00, 0xA1);  // page 2 reads back IMR
    EXPECT_EQ(In8(0x0F), 0x00);
    Out8(0x00, 0x21);
  }
}

// A board that something else left unmasked, with its transmission of a
// frame ending while the test sets the controller up (a 60-byte frame
// takes 67 us; it started `early` us before the test, so its end sweeps
// the whole set-up): the handler must not run until StartNic has enabled
// the test's interrupts (in the middle of it, with register page 1
// selected, it would read CURR for ISR), and the test then serves an
// Initiator with the controller as StartNic sets it up.
TEST_F(Stranger, ATransmissionEndingDuringTheSetUpDoesNotReachTheHandler) {
  BootStation();
  adapterLayer.ioBase = kIoBase;
  for (int early = 0; early <= 66; ++early) {
    InitAdapter();
    WriteRegister(kDcr, 0x49);
    WriteRegister(kTcr, 0x00);
    WriteRegister(kCr, kCrStarted);
    WriteRegister(kImr, kAdapterEvents);
    WriteRegister(kTbcr0, 60);
    WriteRegister(kTbcr1, 0);
    WriteRegister(kCr, kCrTransmit);
    machine_->GetClock().Advance(static_cast<vpc::Nanoseconds>(early) * vpc::kMicrosecond);
    Peer& initiator =
        AddPeer(Peer::Role::kInitiator, {0x02, 0x00, 0x4C, 0x50, 0x20, static_cast<uint8_t>(early)});
    initiator.startAt = machine_->GetClock().Now();
    initiator.dataFrames = 3;
    EscWhen([&] { return initiator.finished; });
    driver_->deadline = machine_->GetClock().Now() + 10 * vpc::kSecond;
    uint8_t result = 0xEE;
    EXPECT_NO_THROW(result = RunNetworkTest(kIoBase, 11, kRoleResponder)) << "early " << early;
    EXPECT_EQ(result, kResponderDone);
    EXPECT_EQ(initiator.echoes, 3u) << "early " << early;
    WriteRegister(kCr, kCrPage1Stopped);
    EXPECT_EQ(ReadRegister(kPar0), kStationAddress[0]) << "early " << early;
    EXPECT_EQ(ReadRegister(static_cast<uint16_t>(kPar0 + 5)), kStationAddress[5]);
    WriteRegister(kCr, 0xA1);  // page 2 reads back PSTART and PSTOP
    EXPECT_EQ(ReadRegister(kPstart), 0x46) << "early " << early;
    EXPECT_EQ(ReadRegister(kPstop), 0x80) << "early " << early;
    WriteRegister(kCr, kCrStopped);
  }
}

// More than the ring holds: Data frames back to back at cable speed, faster
// than a Responder can echo them. The overflow is repaired and ends the
// test as Esc would (nothing else ends a Responder's test).
TEST_F(Stranger, AFloodOverflowsTheRingAndEndsTheTest) {
  BootStation();
  Peer& initiator = AddPeer(Peer::Role::kInitiator);
  initiator.dataFrames = 5;
  initiator.sendsEnd = false;
  const platform::InterruptVector keyboard = platform::GetInterrupts().GetVector(0x09);
  constexpr size_t kFlood = 40;
  bool flooded = false;
  driver_->watch = [&] {
    if (!flooded && initiator.echoes >= 5) {
      flooded = true;
      for (size_t i = 0; i < kFlood; ++i) peers_->SendNow(TestFrameTo(kStationAddress, kPeerAddress, kData));
    }
  };
  const uint8_t result = RunNetworkTest(kIoBase, 11, kRoleResponder);
  Flush();
  EXPECT_TRUE(flooded);
  EXPECT_EQ(result, kResponderDone);
  EXPECT_LT(initiator.echoes, 5 + kFlood) << "the ring took the whole flood";
  EXPECT_EQ(platform::GetInterrupts().GetVector(0x09), keyboard);
  EXPECT_EQ(In8(0x00), 0x21);
}

}  // namespace
}  // namespace adapter_test
