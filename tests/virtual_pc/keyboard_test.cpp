// Keys from the keyboard to the program: scan codes through port 60h and
// IRQ 1, the BIOS handler and buffer, int 16h and DOS function 07h.
#include <gtest/gtest.h>

#include <vector>

#include "tests/virtual_pc/test_machine.h"
#include "virtual_pc/core/pc_keyboard.h"

namespace {

// Presses keys on a test machine and follows them to the place a program would read them: the BIOS
// buffer, DOS direct input, a handler of its own or the raw ports. PressKey supplies a character
// and a scan code, and the tests then make a service call before they look at the result. The
// hooked and masked cases change machine state that decides where a key goes. The last test needs
// no machine and feeds encoded keys straight into the BIOS translator.
struct KeyCase {
  const char* name;
  uint8_t character;
  uint8_t scanCode;
};

class BiosKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BiosKeyTest, APressedKeyReachesTheBufferAsItWasPressed) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  const KeyCase& key = GetParam();
  machine->PressKey(key.character, key.scanCode);
  uint16_t peeked = 0;
  // Peeking must leave the key in place, because the ReadKey below has to return the same word and
  // only then may the buffer be empty.
  ASSERT_TRUE(s.keyboard->KeyAvailable(&peeked));
  EXPECT_EQ(peeked, vpc::BiosKey(key.scanCode, key.character));
  EXPECT_EQ(s.keyboard->ReadKey(), vpc::BiosKey(key.scanCode, key.character));
  EXPECT_FALSE(s.keyboard->KeyAvailable(nullptr)) << "one press gives one key";
  EXPECT_TRUE(machine->KeyboardQuiet());
}

// Character 0 marks an extended key, known by its scan code alone. 'a' and 'A' share scan code
// 1Eh, so they differ only by the Shift codes sent around it.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosKeyTest,
    ::testing::Values(KeyCase{"Enter", 0x0D, 0x1C}, KeyCase{"Esc", 0x1B, 0x01},
                      KeyCase{"LowerA", 'a', 0x1E}, KeyCase{"UpperA", 'A', 0x1E},
                      KeyCase{"Question", '?', 0x35}, KeyCase{"Space", ' ', 0x39},
                      KeyCase{"F1", 0, 0x3B}, KeyCase{"F12", 0, 0x86},
                      KeyCase{"BackTab", 0, 0x0F}, KeyCase{"AltX", 0, 0x2D},
                      KeyCase{"CtrlC", 0x03, 0x2E}, KeyCase{"Up", 0, 0x48},
                      KeyCase{"Delete", 0, 0x53}, KeyCase{"Backspace", 0x08, 0x0E},
                      KeyCase{"CtrlLeft", 0, 0x73}, KeyCase{"ShiftF1", 0, 0x54},
                      KeyCase{"AltUp", 0, 0x98}, KeyCase{"AltPgDn", 0, 0xA1},
                      KeyCase{"AltTab", 0, 0xA5}, KeyCase{"AltDigit1", 0, 0x78},
                      // No key of its own: typed with Alt and the keypad.
                      KeyCase{"EAcute", 0x82, 0x00}, KeyCase{"BoxCorner", 0xC9, 0x00}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return param.param.name; });

TEST(KeyboardTest, DosDirectInputGivesAnExtendedKeyInTwoReads) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  machine->PressKey(0, 0x3B);
  // An extended key has no character, so the first read gives 00h as a marker and the second gives
  // scan code 3Bh. Until that second read the keyboard must not count as quiet.
  EXPECT_EQ(s.console->DirectInput(), 0x00);
  EXPECT_FALSE(machine->KeyboardQuiet()) << "the scan code is still on its way";
  EXPECT_EQ(s.console->DirectInput(), 0x3B);
  EXPECT_TRUE(machine->KeyboardQuiet());
}

TEST(KeyboardTest, AFullBufferDropsFurtherKeys) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  for (int i = 0; i < 20; ++i) machine->PressKey(static_cast<uint8_t>('a' + i), 0);
  (void)s.keyboard->KeyAvailable(nullptr);
  std::string typed;
  while (s.keyboard->KeyAvailable(nullptr)) typed += static_cast<char>(s.keyboard->ReadKey() & 0xFF);
  // The 20 presses run from 'a' to 't'. A standard BIOS ring of 16 words keeps one free to tell
  // full from empty, so 15 fit and 'o' is the last.
  EXPECT_EQ(typed, "abcdefghijklmno");
}

// A program's own keyboard handler, as the on-network test installs one:
// it takes the scan code, acknowledges through port 61h and ends the
// interrupt without calling the BIOS.
struct OwnHandler {
  platform::Services services;
  std::vector<uint8_t> codes;
  static void Run(void* context) {
    OwnHandler& h = *static_cast<OwnHandler*>(context);
    h.codes.push_back(h.services.portIo->In8(0x60));
    const uint8_t b = h.services.portIo->In8(0x61);
    // Bit 7 is raised and then put back as it was, which leaves the other bits of port 61h
    // unchanged.
    h.services.portIo->Out8(0x61, b | 0x80);
    h.services.portIo->Out8(0x61, b);
    // This is the end-of-interrupt command; without it the interrupt controller would keep IRQ 1
    // in service and hold back the codes that follow.
    h.services.portIo->Out8(0x20, 0x20);
  }
};

TEST(KeyboardTest, AHookedVectorReceivesTheScanCodesAndTheBufferStaysEmpty) {
  auto machine = vpc_test::MakeMachine();
  OwnHandler handler{machine->Services(), {}};
  const platform::InterruptVector saved = handler.services.interrupts->GetVector(0x09);
  // The vector keeps a pointer to this local object, so the handler has to exist for as long as
  // the vector is set.
  handler.services.interrupts->SetVector(0x09, {&OwnHandler::Run, &handler});
  EXPECT_TRUE(machine->KeyboardVectorHooked());
  machine->PressKey(0x1B, 0x01);  // Esc
  machine->PressKey('A', 0x1E);   // Shift, a, release a, release Shift
  (void)handler.services.timer->GetTickCount();
  // A release is the press code plus 80h: 01h gives 81h and 1Eh gives 9Eh. Shift (2Ah, AAh)
  // encloses the letter.
  EXPECT_EQ(handler.codes, (std::vector<uint8_t>{0x01, 0x81, 0x2A, 0x1E, 0x9E, 0xAA}));
  EXPECT_FALSE(handler.services.keyboard->KeyAvailable(nullptr));
  EXPECT_TRUE(machine->KeyboardQuiet());
  handler.services.interrupts->SetVector(0x09, saved);
  machine->PressKey('x', 0x2D);
  EXPECT_TRUE(handler.services.keyboard->KeyAvailable(nullptr)) << "the BIOS handler is back";
}

TEST(KeyboardTest, AHandlerThatNeverReadsPort60hHoldsBackTheNextCode) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  struct Counter {
    platform::Services services;
    int calls = 0;
    static void Run(void* context) {
      Counter& c = *static_cast<Counter*>(context);
      ++c.calls;
      // The interrupt is ended but port 60h is left unread, so only the full output buffer can be
      // what holds back the second code.
      c.services.portIo->Out8(0x20, 0x20);
    }
  } counter{s};
  s.interrupts->SetVector(0x09, {&Counter::Run, &counter});
  machine->PressKey(0x1B, 0x01);
  (void)s.portIo->In8(0x61);
  (void)s.portIo->In8(0x61);
  EXPECT_EQ(counter.calls, 1) << "the break code waits behind the unread make code";
  EXPECT_EQ(s.portIo->In8(0x64) & 0x01, 0x01) << "output buffer full";
  // Reading the make code empties the output buffer, which lets break code 81h in and raises the
  // second interrupt.
  EXPECT_EQ(s.portIo->In8(0x60), 0x01);
  EXPECT_EQ(counter.calls, 2);
}

TEST(KeyboardTest, KeyboardIrqMaskedKeepsKeysOutOfTheBuffer) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  // Bit 1 of the mask register at port 21h stands for IRQ 1; the other bits are kept.
  s.portIo->Out8(0x21, s.portIo->In8(0x21) | 0x02);
  machine->PressKey('q', 0x10);
  EXPECT_FALSE(s.keyboard->KeyAvailable(nullptr));
  s.portIo->Out8(0x21, static_cast<uint8_t>(s.portIo->In8(0x21) & ~0x02));
  // The key pressed under the mask was waiting, not lost, and arrives once IRQ 1 is open again.
  EXPECT_TRUE(s.keyboard->KeyAvailable(nullptr));
}

}  // namespace

namespace {

TEST(ScanCodeTest, EveryKeyTheKeyboardCanSendIsTranslatedBackToItself) {
  // Whatever key is pressed, the BIOS must put exactly that key in its
  // buffer; a key no single key gives arrives as its character alone.
  for (int scan = 0; scan < 256; ++scan) {
    for (int character = 0; character < 256; ++character) {
      const std::vector<uint8_t> codes =
          vpc::EncodeKeyPress(static_cast<uint8_t>(character), static_cast<uint8_t>(scan));
      if (codes.empty()) {
        EXPECT_EQ(character, 0) << "only extended keys may be impossible";
        continue;
      }
      // A new translator for each pair keeps a modifier left down by one key from changing the
      // next.
      vpc::BiosKeyTranslator bios;
      std::vector<uint16_t> keys;
      for (uint8_t code : codes) {
        // Modifier and release codes complete no key, so Feed may return nothing for them.
        if (auto key = bios.Feed(code)) keys.push_back(*key);
      }
      ASSERT_EQ(keys.size(), 1u) << std::hex << scan << " " << character;
      const uint16_t wanted = vpc::BiosKey(static_cast<uint8_t>(scan), static_cast<uint8_t>(character));
      if (keys[0] != wanted) {
        EXPECT_EQ(keys[0], vpc::BiosKey(0, static_cast<uint8_t>(character)))
            << std::hex << scan << " " << character;
      }
      EXPECT_EQ(bios.ShiftFlags(), 0) << "every modifier pressed is released again";
    }
  }
}

}  // namespace
