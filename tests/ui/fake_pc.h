// A small stand-in PC for the toolkit's and start-up's unit tests: text
// memory for both segments, a key queue, a tick count that moves on every
// read, ports that read FFh unless told otherwise, a PCI BIOS with a few
// configurable functions, and a process whose end throws ProgramEnded so a
// test can look at what was left.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace fake_pc {

// Exit must not return, so FakeProcess throws this instead and the stack unwinds to the test. The
// status is the byte given to Exit, widened to int.
struct ProgramEnded {
  int status;
};
// Thrown when the program waits for a key and the test has none left.
struct KeysUsedUp {};

// Keys as the BIOS gives them (character low, scan code high).
inline constexpr uint16_t kEnter = 0x1C0D;
inline constexpr uint16_t kEsc = 0x011B;
inline constexpr uint16_t kSpace = 0x3920;
// A key without a character has 00h in its low byte, and DirectInput depends on that: F1 (3B00h)
// is handed out as 0 first and as 3Bh on the next call.
inline constexpr uint16_t kF1 = 0x3B00;
inline constexpr uint16_t kF2 = 0x3C00;
inline constexpr uint16_t kHome = 0x4700;
inline constexpr uint16_t kUp = 0x4800;
inline constexpr uint16_t kDown = 0x5000;
inline constexpr uint16_t kLeft = 0x4B00;
inline constexpr uint16_t kRight = 0x4D00;
// The scan code stays 0, so only code that looks at the low byte recognises these keys. The inner
// cast stops sign extension: where char is signed, E9h would otherwise become FFE9h.
inline uint16_t Letter(char c) { return static_cast<uint16_t>(static_cast<uint8_t>(c)); }

class FakeVideo : public platform::Video {
 public:
  uint8_t colour[4000] = {};
  uint8_t mono[4000] = {};
  // Mode 7 makes the monochrome buffer the active one and any other value the colour buffer. Both
  // buffers stay reachable through TextMemory whatever the mode is.
  uint8_t mode = 3;
  platform::CursorState cursor{6, 7, 0, 0};
  std::vector<std::pair<uint8_t, uint8_t>> shapes;  // every SetCursorShape

  uint8_t* TextMemory(uint16_t segment) override {
    if (segment == 0xB800) return colour;
    if (segment == 0xB000) return mono;
    return nullptr;
  }
  uint8_t GetVideoMode() override { return mode; }
  void SetCursorShape(uint8_t start, uint8_t end) override {
    cursor.startLine = start;
    cursor.endLine = end;
    shapes.emplace_back(start, end);
  }
  void SetCursorPosition(uint8_t, uint8_t row, uint8_t column) override {
    cursor.row = row;
    cursor.column = column;
  }
  platform::CursorState GetCursor(uint8_t) override { return cursor; }
  // Text stays where it is after a scroll, so a test can't use this fake to check scrolling.
  void ScrollUp(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t) override {}
  uint16_t ReadCharAttrAtCursor(uint8_t) override {
    // Two bytes a cell, 80 cells a row: row 24, column 79 gives (24 * 80 + 79) * 2 = 3998, the
    // last cell. The cursor must stay within 25 rows of 80 columns, since nothing here checks it.
    const uint8_t* cell = Active() + (cursor.row * 80 + cursor.column) * 2;
    return static_cast<uint16_t>(cell[0] | (cell[1] << 8));
  }
  // Fills onward from the cursor without moving it. Memory is linear, so a count that passes
  // column 79 goes on in the next row, and a count of 0 writes nothing.
  void WriteCharAttr(uint8_t, uint8_t character, uint8_t attribute, uint16_t count) override {
    uint8_t* cell = Active() + (cursor.row * 80 + cursor.column) * 2;
    for (uint16_t i = 0; i < count; ++i, cell += 2) {
      cell[0] = character;
      cell[1] = attribute;
    }
  }
  // Leaves the attribute bytes alone, so the new characters take on the colours already there.
  void WriteChar(uint8_t, uint8_t character, uint16_t count) override {
    uint8_t* cell = Active() + (cursor.row * 80 + cursor.column) * 2;
    for (uint16_t i = 0; i < count; ++i, cell += 2) cell[0] = character;
  }
  uint8_t* Active() { return mode == 7 ? mono : colour; }
};

// One queue serves both the keyboard and the console interface, so a key goes to whichever of them
// asks first.
class FakeKeys : public platform::Keyboard, public platform::Console {
 public:
  std::deque<uint16_t> keys;
  // The screen as it was when each key was taken.
  FakeVideo* video = nullptr;
  // Entry k is the screen before key k (from 0) is removed, so it shows the effect of keys 0 to
  // k-1. Peeking with KeyAvailable adds no entry.
  std::vector<std::vector<uint8_t>> screenAtKey;
  bool scanPending = false;
  uint8_t pendingScan = 0;

  uint16_t ReadKey() override {
    // Checked before the snapshot is made, so with a video attached there are exactly as many
    // snapshots as keys taken.
    if (keys.empty()) throw KeysUsedUp{};
    if (video) screenAtKey.emplace_back(video->Active(), video->Active() + 4000);
    const uint16_t key = keys.front();
    keys.pop_front();
    return key;
  }
  bool KeyAvailable(uint16_t* key) override {
    if (keys.empty()) {
      // A program that only polls (the intro) gets many "no key" answers;
      // one that waits is stopped once it clearly waits for ever.
      if (++emptyPolls > 100000) throw KeysUsedUp{};
      return false;
    }
    // Only an unbroken run of empty answers counts towards the limit; the 100001st in a row
    // throws.
    emptyPolls = 0;
    // The key is only looked at and stays queued for ReadKey; callers that just want the yes or no
    // may pass null.
    if (key) *key = keys.front();
    return true;
  }
  uint8_t DirectInput() override {
    // The second half of an extended key goes out before a new one is taken. Up (4800h) thus
    // answers two calls, 0 and then 48h, but uses one queue entry and one snapshot.
    if (scanPending) {
      scanPending = false;
      return pendingScan;
    }
    const uint16_t key = ReadKey();
    const uint8_t character = static_cast<uint8_t>(key & 0xFF);
    if (character == 0) {
      scanPending = true;
      pendingScan = static_cast<uint8_t>(key >> 8);
    }
    return character;
  }
  void DirectOutput(uint8_t) override {}

 private:
  int emptyPolls = 0;
};

class FakeTimer : public platform::Timer {
 public:
  uint32_t ticks = 0;
  // The first read gives the starting value and every read adds one, so a loop waiting for n ticks
  // ends after about n reads, with no real time passing.
  uint32_t GetTickCount() override { return ticks++; }
};

struct PciFunction {
  uint8_t config[256] = {};
};

class FakePorts : public platform::PortIo {
 public:
  std::map<uint16_t, uint8_t> values;  // ports that read something else than FFh
  std::vector<std::pair<uint16_t, uint32_t>> writes;
  std::vector<uint16_t> reads;

  uint8_t In8(uint16_t port) override {
    // Port 61h is answered like the others but kept out of the log, so a test that compares reads
    // doesn't see it.
    if (port != 0x61) reads.push_back(port);
    const auto it = values.find(port);
    return it == values.end() ? 0xFF : it->second;
  }
  uint16_t In16(uint16_t port) override {
    // Built from two byte reads, so the log gets two entries, and a port nobody has set gives
    // FFFFh. C++ doesn't fix which operand of | is evaluated first, so a test shouldn't depend on
    // the order of the two.
    return static_cast<uint16_t>(In8(port) | (In8(static_cast<uint16_t>(port + 1)) << 8));
  }
  uint32_t In32(uint16_t port) override {
    return In16(port) | (static_cast<uint32_t>(In16(static_cast<uint16_t>(port + 2))) << 16);
  }
  void Out8(uint16_t port, uint8_t value) override {
    writes.emplace_back(port, value);
    // A byte written is read back from then on. The wider writes below are only logged and leave
    // the values as they were.
    values[port] = value;
  }
  void Out16(uint16_t port, uint16_t value) override {
    writes.emplace_back(port, value);
  }
  void Out32(uint16_t port, uint32_t value) override { writes.emplace_back(port, value); }
};

class FakePciBios : public platform::PciBios {
 public:
  platform::PciBiosInfo info{true, 0x01, 2, 10, 0};
  std::vector<PciFunction> functions;  // all with the board's identifiers
  std::function<void()> onFind;        // called at every B102h

  platform::PciBiosInfo InstallationCheck() override { return info; }
  uint8_t FindDevice(uint16_t, uint16_t, uint16_t index,
                     platform::PciAddress* address) override {
    // Runs before the size check, so a hook that adds or removes functions already affects this
    // very call.
    if (onFind) onFind();
    // The identifiers asked for are ignored. Index n is reported as device n, function 0, on bus
    // 0: index 2 gives 2 << 3 = 10h.
    if (index >= functions.size()) return platform::kPciDeviceNotFound;
    *address = {0, static_cast<uint8_t>(index << 3)};
    return platform::kPciSuccessful;
  }
  uint8_t ReadConfigByte(platform::PciAddress a, uint8_t offset, uint8_t* v) override {
    *v = At(a)[offset];
    return 0;
  }
  uint8_t ReadConfigWord(platform::PciAddress a, uint8_t offset, uint16_t* v) override {
    *v = static_cast<uint16_t>(At(a)[offset] | (At(a)[offset + 1] << 8));
    return 0;
  }
  uint8_t ReadConfigDword(platform::PciAddress a, uint8_t offset, uint32_t* v) override {
    // Copies in the host's byte order, which matches the low-byte-first word accessors on a
    // little-endian machine. The offset may be at most 252 here and 254 for a word, to stay within
    // the 256 bytes.
    std::memcpy(v, At(a) + offset, 4);
    return 0;
  }
  uint8_t WriteConfigByte(platform::PciAddress a, uint8_t offset, uint8_t v) override {
    At(a)[offset] = v;
    return 0;
  }
  uint8_t WriteConfigWord(platform::PciAddress a, uint8_t offset, uint16_t v) override {
    At(a)[offset] = static_cast<uint8_t>(v);
    At(a)[offset + 1] = static_cast<uint8_t>(v >> 8);
    return 0;
  }
  uint8_t WriteConfigDword(platform::PciAddress a, uint8_t offset, uint32_t v) override {
    std::memcpy(At(a) + offset, &v, 4);
    return 0;
  }

 private:
  // Undoes the shift of FindDevice: 10h >> 3 is entry 2. Bus and function number play no part, and
  // an address beyond the list throws std::out_of_range.
  uint8_t* At(platform::PciAddress a) { return functions.at(a.deviceFunction >> 3).config; }
};

class FakeProcess : public platform::Process {
 public:
  std::string standardOutput;
  void WriteStandardOutput(const char* data, size_t size) override {
    standardOutput.append(data, size);
  }
  [[noreturn]] void Exit(uint8_t status) override { throw ProgramEnded{status}; }
};

// Everything together, bound while it lives.
struct FakePc {
  FakeVideo video;
  FakeKeys keys;
  FakeTimer timer;
  FakePorts ports;
  FakePciBios pci;
  FakeProcess process;

  FakePc() {
    // The services point at this object's own members, so it must stay alive and in place while
    // the program under test runs.
    platform::Services s;
    s.video = &video;
    s.keyboard = &keys;
    s.console = &keys;
    s.timer = &timer;
    s.portIo = &ports;
    s.pciBios = &pci;
    s.process = &process;
    platform::Bind(s);
    // Without this link ReadKey would store no screens and screenAtKey would stay empty.
    keys.video = &video;
  }
  // The destructor's body runs before the members are destroyed, so the empty services replace the
  // pointers while their targets still exist.
  ~FakePc() { platform::Bind(platform::Services{}); }

  // Appends, so several calls build up one sequence.
  void Press(std::initializer_list<uint16_t> list) {
    for (uint16_t k : list) keys.keys.push_back(k);
  }
  // A snapshot of the active text memory, for before/after comparisons.
  std::vector<uint8_t> Screen() {
    return std::vector<uint8_t>(video.Active(), video.Active() + 4000);
  }
  uint8_t Char(int row, int column) { return video.Active()[(row * 80 + column) * 2]; }
  uint8_t Attr(int row, int column) { return video.Active()[(row * 80 + column) * 2 + 1]; }
  std::string Text(int row, int column, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(Char(row, column + i));
    return s;
  }
};

}  // namespace fake_pc

namespace fake_pc {
using ScreenBytes = std::vector<uint8_t>;
// The same layout as Char and Attr, but on a stored screen: row 24, column 26 has its character at
// (24 * 80 + 26) * 2 = 3892 and its attribute at 3893.
inline uint8_t CharIn(const ScreenBytes& s, int row, int column) {
  return s[(row * 80 + column) * 2];
}
inline uint8_t AttrIn(const ScreenBytes& s, int row, int column) {
  return s[(row * 80 + column) * 2 + 1];
}
inline std::string TextIn(const ScreenBytes& s, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(CharIn(s, row, column + i));
  return text;
}
}  // namespace fake_pc
