// The register sequences the diagnostics drive, written out at register
// level against a BoardRig: reset, initialisation, the loopback
// transmission with its FIFO readings, the cable, register and RAM tests,
// and the EEPROM's bit-banged READ and erase/write.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "tests/lan_board/board_rig.h"
#include "virtual_pc/lan_board/register_map.h"

namespace board_test {

// The board's registers by the names the board itself uses: port::kRcr is
// page 0's RCR, written; what page 0 reads at that offset is port::read::kRsr.
namespace port {
using namespace lan_board::reg::page0_write;
namespace read = lan_board::reg::page0_read;
namespace page1 = lan_board::reg::page1;
namespace page2_read = lan_board::reg::page2_read;
using lan_board::reg::kCommand;
using lan_board::reg::page1::kCurr;
using lan_board::reg::page3::kEepromCommand;
using lan_board::reg::page3::kMediumConfig;
constexpr uint16_t kData = 0x10;
constexpr uint16_t kReset = 0x1F;
}  // namespace port

// Byte i is 2 * i, to match the frame LoopbackTransmit builds: its words land in memory as 01 00,
// 03 02, 05 04 and so on, so the second byte of each word runs 00h, 02h, 04h up to 0Ah over the
// first six.
constexpr std::array<uint8_t, 6> kTestAddress = {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A};
constexpr std::array<uint8_t, 8> kExpectedFifo = {0x9A, 0x6C, 0xE9, 0x80, 0x04, 0x01, 0x01, 0xFE};

// Waits for ISR bit 7 within five ticks, as the reset test does.
inline bool WaitForRst(BoardRig& rig) {
  // The deadline is in the rig's own time, which has to move on as ports are read; otherwise a
  // board that never sets the bit would hold the loop here.
  const vpc::Nanoseconds start = rig.clock().Now();
  while (rig.clock().Now() - start <= 5 * kTick) {
    if (rig.In8(port::kIsr) & 0x80) return true;
  }
  return false;
}

// Reads the reset port and writes the same value back, then stops the controller on page 0. The
// page matters: offset 07h is ISR there but CURR on page 1, and WaitForRst polls that offset.
inline bool ResetAdapter(BoardRig& rig) {
  const uint8_t b = rig.In8(port::kReset);
  rig.Out8(port::kReset, b);
  rig.Out8(port::kCommand, 0x21);
  return WaitForRst(rig);
}

// Leaves page 0 selected and the controller stopped in internal loopback (TCR 02h), with
// word-wide, low-byte-first transfers and a ring from 4000h up to 8000h. Tests that need other
// settings write them afterwards. IMR and BNRY are not touched.
inline void InitAdapter(BoardRig& rig) {
  rig.Out8(port::kCommand, 0x21);
  rig.Out8(port::kDcr, 0x41);
  rig.Out8(port::kTpsr, 0x40);
  rig.Out8(port::kTcr, 0x02);
  rig.Out8(port::kRcr, 0x0C);
  rig.Out8(port::kPstart, 0x40);
  rig.Out8(port::kPstop, 0x80);
  rig.Out8(port::kTbcr0, 0x3C);
  rig.Out8(port::kTbcr1, 0x00);
  rig.Out8(port::kIsr, 0xFF);
  rig.Out8(port::kCommand, 0x61);
  rig.Out8(port::kCurr, 0x47);
  rig.Out8(port::kCommand, 0x21);
}

struct LoopbackOptions {
  bool testAddress = true;
  bool trailer = false;
  uint8_t dcr = 0x41;
  uint8_t tcr = 0x02;
};

struct LoopbackReading {
  bool rstSeen = false;
  bool timedOut = false;
  std::array<uint8_t, 8> fifo{};
  uint8_t isr = 0;
  uint8_t rsr = 0;
  uint8_t tsr = 0;
};

// Writes the frame to 4000h by remote DMA, sends it from that same page and collects what the
// controller reports. On return the station address, DCR, TCR and RCR hold this run's values and
// the controller is still started, so a caller that needs other settings must write them again.
inline LoopbackReading LoopbackTransmit(BoardRig& rig, const LoopbackOptions& o) {
  LoopbackReading r;
  rig.Out8(port::kCommand, 0x61);
  for (uint16_t i = 0; i < 6; ++i) {
    rig.Out8(static_cast<uint16_t>(1 + i), o.testAddress ? kTestAddress[i] : 0x5A);
  }
  rig.Out8(port::kCommand, 0x21);
  r.rstSeen = WaitForRst(rig);
  rig.Out8(port::kTcr, 0x00);
  rig.Out8(port::kDcr, o.dcr);
  rig.Out8(port::kTcr, o.tcr);
  rig.Out8(port::kRcr, 0x00);
  rig.Out8(port::kIsr, 0xFF);
  const uint16_t length = o.trailer ? 520 : 512;
  rig.Out8(port::kRsar0, 0x00);
  rig.Out8(port::kRsar1, 0x40);
  rig.Out8(port::kRbcr0, static_cast<uint8_t>(length));
  rig.Out8(port::kRbcr1, static_cast<uint8_t>(length >> 8));
  rig.Out8(port::kCommand, 0x12);
  // Either start value puts 01 00 in memory: 0001h goes low byte first, and 0100h goes high byte
  // first because DCR bit 1 is set. The frame is therefore the same in both byte orders.
  uint16_t word = (o.dcr & 0x02) ? 0x0100 : 0x0001;
  for (int i = 0; i < 256; ++i) {
    rig.Out16(port::kData, word);
    // The two halves step by 2 separately, so no carry passes from the low byte to the high one:
    // 0001h, 0203h, and after 128 words FEFFh goes back to 0001h.
    word = static_cast<uint16_t>(((word + 0x0200) & 0xFF00) | ((word + 0x02) & 0x00FF));
  }
  if (o.trailer) {
    // Equal halves make the trailer independent of byte order. With the CRC inhibited by TCR bit
    // 0, it takes the CRC's place at the end of the frame.
    for (uint16_t t : {0x9A9A, 0x6C6C, 0xE9E9, 0x8080}) rig.Out16(port::kData, t);
  }
  // Filling the buffer raised the remote DMA bit, 40h. It has to go before the transmission, since
  // StepPasses compares the whole ISR and 42h would not equal 02h.
  rig.Out8(port::kIsr, 0xFF);
  rig.Out8(port::kTbcr0, static_cast<uint8_t>(length));
  rig.Out8(port::kTbcr1, static_cast<uint8_t>(length >> 8));
  rig.Out8(port::kTpsr, 0x40);
  rig.Out8(port::kCommand, 0x26);
  const vpc::Nanoseconds start = rig.clock().Now();
  r.timedOut = true;
  while (rig.clock().Now() - start <= 2 * kTick) {
    if (rig.In8(port::kIsr) & 0x0A) {
      r.timedOut = false;
      break;
    }
  }
  for (uint8_t& b : r.fifo) b = rig.In8(0x06);
  r.isr = rig.In8(port::kIsr);
  r.rsr = rig.In8(port::read::kRsr);
  r.tsr = rig.In8(port::read::kTsr);
  return r;
}

// The seven loopback steps in order; each step's options and what a healthy
// board reads.
struct LoopbackStep {
  LoopbackOptions options;
  bool checkFifo;
  uint8_t isr;  // when the FIFO is not checked
  uint8_t rsr;  // 0: not checked
};
// Steps 1-4 try two loopback modes in both byte orders. Step 5 inhibits the CRC, so the receiver
// reports a CRC error: ISR 06h, RSR 02h. Step 6 adds the trailer in its place and RSR becomes 01h.
// Step 7 loads a station address the frame does not carry, and ISR shows just the sent bit.
inline const std::array<LoopbackStep, 7> kLoopbackSteps = {{
    {{true, false, 0x41, 0x02}, true, 0, 0},
    {{true, false, 0x41, 0x04}, true, 0, 0},
    {{true, false, 0x43, 0x02}, true, 0, 0},
    {{true, false, 0x43, 0x04}, true, 0, 0},
    {{true, false, 0x43, 0x05}, false, 0x06, 0x02},
    {{true, true, 0x43, 0x05}, false, 0x02, 0x01},
    {{false, false, 0x43, 0x04}, false, 0x02, 0},
}};

inline bool StepPasses(const LoopbackStep& step, const LoopbackReading& r) {
  if (step.checkFifo) return r.fifo == kExpectedFifo;
  return r.isr == step.isr && (step.rsr == 0 || r.rsr == step.rsr);
}

// Runs the steps and gives the number of the first failing one (1-7), or 0.
inline int LoopbackTest(BoardRig& rig) {
  for (size_t i = 0; i < kLoopbackSteps.size(); ++i) {
    if (!StepPasses(kLoopbackSteps[i], LoopbackTransmit(rig, kLoopbackSteps[i].options))) {
      return static_cast<int>(i + 1);
    }
  }
  return 0;
}

enum class CableResult { kPass, kFail, kSkipped };

struct CableReading {
  CableResult result;
  uint8_t tsr;
};

inline CableReading CableTest(BoardRig& rig) {
  rig.Out8(port::kCommand, 0xE1);
  const uint8_t medium = rig.In8(port::kMediumConfig);
  CableReading reading{CableResult::kSkipped, 0};
  if ((medium & 0xC0) != 0x40) {
    rig.Out8(port::kCommand, 0x21);
    const LoopbackReading r = LoopbackTransmit(rig, {false, false, 0x41, 0x06});
    reading.tsr = r.tsr;
    // Each mask fails the cable only with both of its bits set: 50h is lost carrier with no
    // heartbeat, 0Ch a collision with an abort. A frame that got through after a collision, TSR
    // 05h, still passes.
    const bool bad = r.timedOut || (r.tsr & 0x50) == 0x50 || (r.tsr & 0x0C) == 0x0C;
    reading.result = bad ? CableResult::kFail : CableResult::kPass;
  }
  rig.Out8(port::kCommand, 0xE1);
  rig.Out8(port::kMediumConfig, medium);
  rig.Out8(port::kCommand, 0x21);
  return reading;
}

// 5Ah and A5h are complements, so over the two passes each tested bit is seen as 0 and as 1. Page
// 0 is selected again on failure too, but the page 1 registers keep the pattern, so the adapter
// needs initialising afterwards.
inline bool RegisterTest(BoardRig& rig) {
  bool ok = true;
  for (uint8_t pattern : {0x5A, 0xA5}) {
    rig.Out8(port::kBnry, pattern);
    ok = rig.In8(port::kBnry) == pattern;
    if (ok) {
      for (uint16_t c = 0x0D; c <= 0x0F; ++c) rig.In8(c);
      rig.Out8(port::kIsr, 0x7F);
      ok = (rig.In8(port::kIsr) & 0x7F) == 0;
    }
    if (ok) {
      rig.Out8(port::kCommand, 0x61);
      for (uint16_t offset = 0x01; offset <= 0x0F && ok; ++offset) {
        rig.Out8(offset, pattern);
        ok = rig.In8(offset) == pattern;
      }
    }
    rig.Out8(port::kCommand, 0x21);
    if (!ok) return false;
  }
  return true;
}

// 2000h words fill the 4000h bytes from 4000h to 7FFFh. Each word is one more than the last, 5A5Ah
// up to 7A59h, so two addresses that share a cell show up as a mismatch.
inline bool RamPass16(BoardRig& rig, uint16_t pattern) {
  rig.Out8(port::kDcr, 0x41);
  rig.Out8(port::kPstart, 0x40);
  rig.Out8(port::kPstop, 0x80);
  rig.Out8(port::kRbcr0, 0x00);
  rig.Out8(port::kRbcr1, 0x40);
  rig.Out8(port::kRsar0, 0x00);
  rig.Out8(port::kRsar1, 0x40);
  rig.Out8(port::kCommand, 0x12);
  for (uint16_t i = 0; i < 0x2000; ++i) rig.Out16(port::kData, static_cast<uint16_t>(pattern + i));
  rig.IoDelay(1024);
  // The write used up the count and moved the address on, so both are loaded again for the read.
  rig.Out8(port::kRsar0, 0x00);
  rig.Out8(port::kRsar1, 0x40);
  rig.Out8(port::kRbcr0, 0x00);
  rig.Out8(port::kRbcr1, 0x40);
  rig.Out8(port::kCommand, 0x0A);
  bool ok = true;
  for (uint16_t i = 0; i < 0x2000 && ok; ++i) {
    ok = rig.In16(port::kData) == static_cast<uint16_t>(pattern + i);
  }
  rig.Out8(port::kCommand, 0x21);
  return ok;
}

inline bool RamPass32(BoardRig& rig, uint32_t pattern) {
  rig.Out8(port::kDcr, 0x41);
  rig.Out8(port::kPstart, 0x40);
  rig.Out8(port::kPstop, 0x80);
  rig.Out16(port::kRbcr0, 0x4000);
  rig.Out16(port::kRsar0, 0x4000);
  rig.Out8(port::kCommand, 0x12);
  for (uint32_t i = 0; i < 0x1000; ++i) rig.Out32(port::kData, pattern - i);
  rig.IoDelay(1024);
  rig.Out16(port::kRsar0, 0x4000);
  rig.Out16(port::kRbcr0, 0x4000);
  rig.Out8(port::kCommand, 0x0A);
  bool ok = true;
  for (uint32_t i = 0; i < 0x1000 && ok; ++i) ok = rig.In32(port::kData) == pattern - i;
  rig.Out8(port::kCommand, 0x21);
  return ok;
}

inline bool RamTest(BoardRig& rig) {
  return RamPass16(rig, 0x5A5A) && RamPass16(rig, 0xA5A5) && RamPass32(rig, 0x5A5A5A5A) &&
         RamPass32(rig, 0xA5A5A5A5);
}

// The EEPROM, bit-banged through the page-3 command register with the
// four-read pause after every change.
class EepromDriver {
 public:
  explicit EepromDriver(BoardRig& rig) : rig_(rig) {}

  // Selects page 3, which the other methods depend on, so Enter comes first and Leave last. In the
  // command register 80h is the programming mode, 08h the chip select, 04h the clock, 02h the bit
  // sent to the chip and 01h the bit it returns.
  void Enter() {
    rig_.Out8(port::kCommand, 0xE1);
    Set(0x80);
  }
  void Leave(uint8_t mode = 0x00) {
    Set(mode);
    rig_.Out8(port::kCommand, 0x21);
  }

  std::optional<uint16_t> ReadWord(uint8_t address) {
    rig_.Out8(port::kEepromCommand, 0x88);
    // The address must stay below 64, or it spills into the opcode: 80h + 64 is C0h, which erases
    // word 0.
    for (bool bit : Instruction(static_cast<uint8_t>(0x80 + address))) ClockHeld(bit);
    // The chip puts a 0 ahead of the data; a 1 here is taken as no answer.
    if (ClockIn()) {
      Set(0x80);
      return std::nullopt;
    }
    uint16_t word = 0;
    for (int i = 0; i < 16; ++i) word = static_cast<uint16_t>(word << 1 | (ClockIn() ? 1 : 0));
    Set(0x80);
    return word;
  }

  // The full erase/write sequence; gives whether each busy wait saw ready,
  // and how long the erase and the write kept the chip busy.
  struct WriteTiming {
    bool eraseReady = false;
    bool writeReady = false;
    vpc::Nanoseconds eraseBusy = 0;
    vpc::Nanoseconds writeBusy = 0;
  };
  // Enables writing, erases, writes and disables writing again; for word 5 the instruction bytes
  // are 30h, C5h, 45h and 00h. Dropping the chip select starts the erase or write cycle, and
  // raising it again lets the data line show whether the chip is ready.
  WriteTiming WriteWord(uint8_t address, uint16_t value, bool enable = true) {
    WriteTiming t;
    SetPaused(0x88);
    if (enable) {
      for (bool bit : Instruction(0x30)) ClockPulsed(bit);
      Pause();
    }
    SetPaused(0x80);
    SetPaused(0x88);
    for (bool bit : Instruction(static_cast<uint8_t>(0xC0 + address))) ClockPulsed(bit);
    SetPaused(0x80);
    SetPaused(0x88);
    t.eraseReady = WaitReady(t.eraseBusy);
    SetPaused(0x80);
    for (bool bit : Instruction(static_cast<uint8_t>(0x40 + address))) ClockPulsed(bit);
    for (int i = 15; i >= 0; --i) ClockPulsed(((value >> i) & 1) != 0);
    SetPaused(0x80);
    SetPaused(0x88);
    t.writeReady = WaitReady(t.writeBusy);
    SetPaused(0x80);
    for (bool bit : Instruction(0x00)) ClockPulsed(bit);
    Pause();
    SetPaused(0x88);
    SetPaused(0x80);
    return t;
  }

  // Clocks out an instruction (command byte after the 0 and start bit),
  // with the 16 data bits of WRITE or WRAL when given, and deselects the
  // chip, which starts an erase or write cycle.
  void Send(uint8_t command, std::optional<uint16_t> data = std::nullopt) {
    SetPaused(0x88);
    for (bool bit : Instruction(command)) ClockPulsed(bit);
    if (data) {
      for (int i = 15; i >= 0; --i) ClockPulsed(((*data >> i) & 1) != 0);
    }
    SetPaused(0x80);
  }

  bool DataOut() { return (rig_.In8(port::kEepromCommand) & 0x01) != 0; }
  void Set(uint8_t value) { rig_.Out8(port::kEepromCommand, value); }

 private:
  static std::array<bool, 10> Instruction(uint8_t command) {
    std::array<bool, 10> bits{};
    bits[0] = false;
    bits[1] = true;
    for (int i = 0; i < 8; ++i) bits[2 + i] = ((command >> (7 - i)) & 1) != 0;
    return bits;
  }
  void Pause() { rig_.IoDelay(4); }
  void SetPaused(uint8_t value) {
    Set(value);
    Pause();
  }
  // Leaves the clock high, so the first ClockIn makes no new rising edge and sees the leading 0.
  // After ClockPulsed it would clock out the first data bit instead, and ReadWord would take that
  // for the leading bit.
  void ClockHeld(bool bit) {
    SetPaused(bit ? 0x8A : 0x88);
    SetPaused(bit ? 0x8E : 0x8C);
  }
  void ClockPulsed(bool bit) {
    SetPaused(bit ? 0x8A : 0x88);
    SetPaused(bit ? 0x8E : 0x8C);
    SetPaused(bit ? 0x8A : 0x88);
  }
  bool ClockIn() {
    SetPaused(0x8C);
    SetPaused(0x88);
    return DataOut();
  }
  bool WaitReady(vpc::Nanoseconds& busy) {
    const vpc::Nanoseconds start = rig_.clock().Now();
    // The wait is bounded by polls, not time, and busy is filled in on both ways out.
    for (int i = 0; i < 65536; ++i) {
      SetPaused(0x88);
      if (DataOut()) {
        busy = rig_.clock().Now() - start;
        return true;
      }
      SetPaused(0x8C);
    }
    busy = rig_.clock().Now() - start;
    return false;
  }

  BoardRig& rig_;
};

// The destructive EEPROM test: save words 0-7, two pattern passes over all
// 64 words, restore words 0-7. Gives whether it passed.
inline bool EepromTest(BoardRig& rig) {
  EepromDriver chip(rig);
  chip.Enter();
  std::array<uint16_t, 8> saved{};
  for (uint8_t a = 0; a < 8; ++a) {
    const std::optional<uint16_t> w = chip.ReadWord(a);
    // Nothing has been written at this point, so giving up leaves the contents as they were.
    if (!w) {
      chip.Leave();
      return false;
    }
    saved[a] = *w;
  }
  bool ok = true;
  for (uint16_t pattern : {0x5A5A, 0xA5A5}) {
    for (uint8_t a = 0; a < 64; ++a) {
      chip.WriteWord(a, pattern);
      rig.IoDelay(1000);
    }
    for (uint8_t a = 0; a < 64 && ok; ++a) {
      const std::optional<uint16_t> w = chip.ReadWord(a);
      rig.IoDelay(1000);
      ok = w && *w == pattern;
    }
  }
  // Runs after a failed pass too. Words 8-63 are not saved, so they keep the last pattern.
  for (uint8_t a = 0; a < 8; ++a) chip.WriteWord(a, saved[a]);
  chip.Leave();
  return ok;
}

}  // namespace board_test
