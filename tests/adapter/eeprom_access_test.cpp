/*
 * Drives the adapter layer's EEPROM calls against a virtual board whose EEPROM starts with known
 * words, then checks return values, stored words and board registers. Board builds the machine
 * description, optionally with a fault, and Boot must come before any port access. The fixture's
 * helpers read back through the same ports the layer uses, so each one puts the command register
 * back to 21h. Later checks depend on that, and the parameterised cases reuse the same fixture for
 * faults that make the full test fail.
 */
#include "setup_diag/adapter/eeprom_access.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "setup_diag/adapter/adapter_layer_state.h"
#include "setup_diag/adapter/eeprom_protocol.h"
#include "setup_diag/config/board_config.h"
#include "tests/adapter/adapter_machine.h"

namespace {

using adapter_test::kIoBase;
using adapter_test::OneBoardMachine;

// Words 0-7 as the description gives them: configuration word 00C2h (10BASE2,
// 16 KB boot ROM) with uninterpreted bits, node ID 00 20 18 12 34 56, and
// four more words.
const uint16_t kWords[8] = {0x12C6, 0x2000, 0x1218, 0x5634,
                            0x1111, 0x2222, 0x3333, 0x4444};
const char kEepromKey[] =
    "\"eeprom\": [\"0x12C6\", \"0x2000\", \"0x1218\", \"0x5634\", "
    "\"0x1111\", \"0x2222\", \"0x3333\", \"0x4444\"]";

// The faults text is the inside of a JSON object, without braces. It sits in a nested object, so
// its "eeprom" key does not collide with the word list.
std::string Board(const std::string& faults = "") {
  std::string keys = kEepromKey;
  if (!faults.empty()) keys += ", \"faults\": {" + faults + "}";
  return OneBoardMachine(keys);
}

class EepromAccessTest : public adapter_test::MachineFixture {
 protected:
  // A word beyond the first eight, read the way the layer reads any word.
  uint16_t ReadWordDirectly(uint8_t address) {
    // EepromReadWord gets no port argument, so the base has to be in the shared state before the
    // call.
    adapterLayer.ioBase = kIoBase;
    // E1h selects register page 3, where offset 1 is the EEPROM command register; 80h there opens
    // the EEPROM to direct access. The two writes at the end undo this in reverse order, since
    // offset 1 means another register once page 0 is back.
    Out8(0x00, 0xE1);
    Out8(0x01, 0x80);
    // A value no test expects, so a read that stores nothing cannot pass for a match.
    uint16_t word = 0xDEAD;
    EXPECT_TRUE(EepromReadWord(address, &word));
    Out8(0x01, 0x00);
    Out8(0x00, 0x21);
    return word;
  }
  // Bits 7-6 of the EEPROM command register.
  uint8_t EepromMode() {
    // This leaves 21h in the command register itself, so tests check In8(0x00) before calling it;
    // afterwards that check would prove nothing.
    Out8(0x00, 0xE1);
    const uint8_t mode = In8(0x01) & 0xC0;
    Out8(0x00, 0x21);
    return mode;
  }
  void ExpectWords(const uint16_t* expected) {
    uint16_t words[8] = {};
    // ASSERT leaves only this helper, not the calling test, which carries on with its next line.
    ASSERT_EQ(ReadEepromWords(words, kIoBase), kAdapterOk);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(words[k], expected[k]) << "word " << k;
  }
};

TEST_F(EepromAccessTest, ReadsTheFirstEightWords) {
  Boot(Board());
  uint16_t words[8] = {};
  EXPECT_EQ(ReadEepromWords(words, kIoBase), kAdapterOk);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(words[k], kWords[k]) << "word " << k;
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(EepromMode(), 0x00);
}

TEST_F(EepromAccessTest, ImageReadDecodesTheBoardsConfiguration) {
  Boot(Board());
  BoardConfig config = {};
  EXPECT_EQ(ReadConfigImage(config, kIoBase), kAdapterOk);
  EXPECT_EQ(GetMediumType(config), Base2);
  EXPECT_EQ(GetBootRomSize(config), Rom16K);
  EXPECT_FALSE(GetFullDuplex(config));
  // Each word holds two ID bytes, low byte first: 0x2000 gives 00 20, 0x1218 gives 18 12 and
  // 0x5634 gives 34 56.
  const uint8_t nodeId[6] = {0x00, 0x20, 0x18, 0x12, 0x34, 0x56};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GetNodeId(config)[i], nodeId[i]) << i;
  // Bytes 8 and 15 are the low byte of word 4 and the high byte of word 7, the two ends of the
  // uninterpreted half.
  EXPECT_EQ(config.image.bytes[8], 0x11);
  EXPECT_EQ(config.image.bytes[15], 0x44);
}

TEST_F(EepromAccessTest, MissingEepromFailsOnWordZeroStoringNothing) {
  Boot(Board("\"eeprom\": \"absent\""));
  // Distinct nonzero values show that a failed read leaves the caller's buffer as it was.
  uint16_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ReadEepromWords(words, kIoBase), kAdapterFailed);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(words[k], k + 1);
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(EepromMode(), 0x00);

  BoardConfig config = {};
  config.image.bytes[4] = 0x77;
  EXPECT_EQ(ReadConfigImage(config, kIoBase), kAdapterFailed);
  EXPECT_EQ(config.image.bytes[4], 0x77);
}

// A line stuck low also looks like the leading 0 dummy bit, so the read reports success and only
// the data is wrong.
TEST_F(EepromAccessTest, DataOutStuckLowReadsZeros) {
  Boot(Board("\"eeprom\": \"do_low\""));
  uint16_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(ReadEepromWords(words, kIoBase), kAdapterOk);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(words[k], 0) << k;
}

TEST_F(EepromAccessTest, ConfigWriteChangesOnlyWordZeroAndPersists) {
  Boot(Board());
  uint16_t buffer[8];
  for (int k = 0; k < 8; ++k) buffer[k] = kWords[k];
  buffer[0] = 0x5286;      // 10BASE5, 32 KB boot ROM, full duplex
  buffer[1] = 0xFFFF;      // a changed node ID is never stored
  buffer[7] = 0x0000;
  WriteEepromConfig(buffer, kIoBase);
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(MediumRegister() & 0xC0, 0x80);  // reloaded: 10BASE5 in force

  uint16_t expected[8];
  for (int k = 0; k < 8; ++k) expected[k] = kWords[k];
  expected[0] = 0x5286;
  ExpectWords(expected);

  // The first check could be met by the running board alone; the reboot shows the word and the
  // medium come back from the EEPROM.
  Reboot();
  ExpectWords(expected);
  EXPECT_EQ(MediumRegister() & 0xC0, 0x80);
}

TEST_F(EepromAccessTest, ConfigWriteThroughTheRecordKeepsUnshownBits) {
  Boot(Board());
  BoardConfig config = {};
  ASSERT_EQ(ReadConfigImage(config, kIoBase), kAdapterOk);
  SetMediumType(config, Base5);
  WriteConfigWord(config, kIoBase);
  BoardConfig readBack = {};
  ASSERT_EQ(ReadConfigImage(readBack, kIoBase), kAdapterOk);
  EXPECT_TRUE(SameConfiguration(config, readBack));
  // Only bits 7-6 change, from 11 to 10: 0x12C6 becomes 0x1286, with the high byte and the low six
  // bits kept.
  EXPECT_EQ(ConfigurationWord(readBack), 0x1286);
}

TEST_F(EepromAccessTest, WriteRefusedByTheEepromShowsOnReadBack) {
  Boot(Board("\"eeprom\": \"no_write\""));
  uint16_t buffer[8];
  for (int k = 0; k < 8; ++k) buffer[k] = kWords[k];
  // Must differ from the stored 0x12C6, or a write that succeeded would look the same as a refused
  // one.
  buffer[0] = 0x0000;
  WriteEepromConfig(buffer, kIoBase);
  ExpectWords(kWords);
}

TEST_F(EepromAccessTest, TestRestoresWordsZeroToSevenAndLeavesPatternBeyond) {
  Boot(Board());
  EXPECT_EQ(EepromTest(kIoBase), kAdapterOk);
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(EepromMode(), 0x00);
  ExpectWords(kWords);
  EXPECT_EQ(ReadWordDirectly(8), 0xA5A5);
  // Word 63 is the last of the 64 the test covers, so 8 and 63 are the two ends of the range that
  // is not restored.
  EXPECT_EQ(ReadWordDirectly(63), 0xA5A5);
  // The progress cells of the second pass, at its end.
  EXPECT_EQ(ScreenText(9, 48, 5), " READ");
  EXPECT_EQ(ScreenAttr(9, 48), 0x1F);
  // The count is right-aligned in ten columns, 43 to 52, so the attribute check at column 52 looks
  // at its last digit.
  EXPECT_EQ(ScreenText(10, 43, 10), "        64");
  EXPECT_EQ(ScreenAttr(10, 52), 0x0F);
  Reboot();
  ExpectWords(kWords);
  EXPECT_EQ(ReadWordDirectly(8), 0xA5A5);
}

struct FailingTestCase {
  const char* name;
  const char* fault;
  uint16_t wordsWritten;  // counts of the last pass at the end
  uint16_t wordsRead;
};

class FailingEepromTest : public EepromAccessTest,
                          public ::testing::WithParamInterface<FailingTestCase> {};

TEST_P(FailingEepromTest, FailsAndShowsHowFarItGot) {
  Boot(Board(GetParam().fault));
  // 99 is neither 0 nor a count a pass can reach, so finding it afterwards proves the test stopped
  // before touching the counters.
  adapterLayer.eepromTest.wordsWritten = 99;
  adapterLayer.eepromTest.wordsRead = 99;
  EXPECT_EQ(EepromTest(kIoBase), kAdapterFailed);
  EXPECT_EQ(In8(0x00), 0x21);
  EXPECT_EQ(EepromMode(), 0x00);
  EXPECT_EQ(adapterLayer.eepromTest.wordsWritten, GetParam().wordsWritten);
  EXPECT_EQ(adapterLayer.eepromTest.wordsRead, GetParam().wordsRead);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailingEepromTest,
    ::testing::Values(
        // No dummy bit: the save of words 0-7 fails before anything is written.
        FailingTestCase{"absent", "\"eeprom\": \"absent\"", 99, 99},
        // Reads as zeros: the first read of each pass differs from the pattern.
        FailingTestCase{"do_low", "\"eeprom\": \"do_low\"", 64, 1},
        // Cells keep the description's words: word 0 already differs.
        FailingTestCase{"no_write", "\"eeprom\": \"no_write\"", 64, 1}),
    [](const ::testing::TestParamInfo<FailingTestCase>& param) {
      // The name becomes part of the test's name, so it has to be unique within the suite.
      return std::string(param.param.name);
    });

}  // namespace
