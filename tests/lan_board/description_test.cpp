// The board's entry in the machine description.
#include <filesystem>

#include <gtest/gtest.h>

#include "virtual_pc/description/description_error.h"
#include "virtual_pc/lan_board/board_description.h"
#include "virtual_pc/lan_board/lan_board.h"
#include "virtual_pc/machine/machine_description.h"
#include "tests/support/case_names.h"

namespace board_test {
namespace {

using lan_board::ParseBoardDescription;

// The second argument is the place an error message starts with, which BadBoardEntry looks for.
// The text must be well-formed JSON: a syntax error would throw nlohmann's own exception, not a
// DescriptionError. The remaining parameters keep their defaults.
std::shared_ptr<const lan_board::BoardDescription> Parse(const std::string& text) {
  return ParseBoardDescription(nlohmann::json::parse(text), "machine.json: boards[0]");
}

// Numbers come both as JSON numbers and as strings, so both spellings are tried: 11 and "0x6100",
// 3 and "5". The capture's folder has to exist on the host, since a missing one is refused; hence
// /tmp.
TEST(BoardDescription, EveryKeyTakesEffect) {
  const auto d = Parse(R"({
    "io_base": "0x6100", "irq": 11, "node_id": "00:20:18:12:34:56",
    "eeprom": [64, "0x1234"], "cable": "collisions", "segment": "ptp:///tmp/x",
    "capture": "/tmp/./parvo-board.pcap",
    "faults": {"eeprom": "no_write", "reset": "never",
               "stuck_bit": {"page": 1, "offset": "0x0D", "mask": 128},
               "ram_bit": {"address": "0x4100", "mask": 1}, "crc": "broken",
               "address_filter": "broken", "wire": {"drop_every": 3, "damage_every": "5", "damage_at": "odd"},
               "transmit": {"fail_every": 7, "stall_at": "0x20"}}})");
  EXPECT_EQ(d->ioBase, 0x6100);
  EXPECT_EQ(d->irq, 11);
  // ASSERT rather than EXPECT here and for the fault optionals below: reading an empty optional is
  // undefined, so the test has to stop first.
  ASSERT_TRUE(d->nodeId.has_value());
  EXPECT_EQ(*d->nodeId, (std::array<uint8_t, 6>{0x00, 0x20, 0x18, 0x12, 0x34, 0x56}));
  // The plain 64 is decimal and gives 0x0040; the string with 0x is read as hexadecimal.
  EXPECT_EQ(d->eepromWords, (std::vector<uint16_t>{0x0040, 0x1234}));
  EXPECT_EQ(d->cable, lan_board::CableState::kCollisions);
  EXPECT_EQ(d->segment, "ptp:///tmp/x");
  // The path is stored normalized, with the "." step dropped, so two spellings of one file compare
  // equal.
  EXPECT_EQ(d->capture, "/tmp/parvo-board.pcap");
  EXPECT_EQ(d->faults.eeprom, lan_board::EepromFault::kNoWrite);
  EXPECT_TRUE(d->faults.resetNever);
  ASSERT_TRUE(d->faults.stuckBit.has_value());
  EXPECT_EQ(d->faults.stuckBit->offset, 0x0D);
  ASSERT_TRUE(d->faults.ramBit.has_value());
  EXPECT_EQ(d->faults.ramBit->address, 0x4100);
  EXPECT_TRUE(d->faults.crcBroken);
  EXPECT_TRUE(d->faults.addressFilterBroken);
  EXPECT_EQ(d->faults.wire.dropEvery, 3u);
  EXPECT_EQ(d->faults.transmit.failEvery, 7u);
  EXPECT_EQ(d->faults.transmit.stallAt, 0x20u);
  EXPECT_EQ(d->faults.wire.damageEvery, 5u);
  EXPECT_TRUE(d->faults.wire.damageOdd);
}

TEST(BoardDescription, DefaultsAreAHealthyBoardOnNoSegment) {
  // 768 is 300h, a multiple of 32 as io_base has to be (24 * 32). These two keys are the ones an
  // entry cannot leave out.
  const auto d = Parse(R"({"io_base": 768, "irq": 5})");
  EXPECT_EQ(d->ioBase, 0x300);
  EXPECT_EQ(d->cable, lan_board::CableState::kOk);
  EXPECT_TRUE(d->segment.empty());
  EXPECT_TRUE(d->capture.empty());
  EXPECT_EQ(d->faults.eeprom, lan_board::EepromFault::kNone);
  EXPECT_FALSE(d->faults.stuckBit.has_value());
}

// Two octets go in each word, the first in the low byte: 00:20 becomes 0x2000, 18:12 becomes
// 0x1218 and 34:56 becomes 0x5634. Word 0 starts at zero, and word 4, after the node id, reads
// FFFFh.
TEST(BoardDescription, NewEepromHoldsNodeIdInWordsOneToThreeUnlessGiven) {
  auto d = Parse(R"({"io_base": 768, "irq": 5, "node_id": "00:20:18:12:34:56"})");
  auto words = lan_board::NewEepromWords(*d, 0);
  EXPECT_EQ(words[0], 0x0000);
  EXPECT_EQ(words[1], 0x2000);
  EXPECT_EQ(words[2], 0x1218);
  EXPECT_EQ(words[3], 0x5634);
  EXPECT_EQ(words[4], 0xFFFF);
  // Words given in the entry win over the node id: word 1 is now 1, not 0x2000, although node_id
  // is still there.
  d = Parse(R"({"io_base": 768, "irq": 5, "node_id": "00:20:18:12:34:56",
                "eeprom": ["0x00C0", 1, 2, 3, 4]})");
  words = lan_board::NewEepromWords(*d, 0);
  EXPECT_EQ(words[0], 0x00C0);
  EXPECT_EQ(words[1], 1);
  EXPECT_EQ(words[4], 4);
}

TEST(BoardDescription, BoardsWithoutNodeIdGetDistinctOnes) {
  EXPECT_NE(lan_board::DefaultNodeId(0), lan_board::DefaultNodeId(1));
  // The mask keeps the two lowest bits of the first octet, bit 0 for multicast and bit 1 for local
  // administration. 02h passes; 00h and 03h would both fail.
  EXPECT_EQ(lan_board::DefaultNodeId(0)[0] & 0x03, 0x02) << "locally administered, not multicast";
}

// One entry that has to be refused. Where a key can be refused for several reasons, the expected
// fragment also holds the reason, so that a refusal on other grounds does not pass.
struct BadEntry {
  const char* name;
  const char* text;
  const char* mentions;  // the key the message must name
};

class BadBoardEntry : public ::testing::TestWithParam<BadEntry> {};

// FAIL returns from the test when the entry is accepted. Only a DescriptionError is caught; any
// other exception leaves the body and GoogleTest reports it as a failure. The place and the key
// are searched for separately, so the wording between them may change.
TEST_P(BadBoardEntry, IsRefusedNamingTheKey) {
  try {
    Parse(GetParam().text);
    FAIL() << "accepted " << GetParam().text;
  } catch (const vpc::DescriptionError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("machine.json: boards[0]"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().mentions), std::string::npos) << message;
  }
}

// Apart from the key under test, the entries carry a valid io_base and irq, so the refusal has one
// cause. Several values sit just past a limit: 0x10000, irq 256, EEPROM word 65536, page 4. 0x6110
// leaves 16 when divided by 32. The capture cases lean on the host's own files: /etc/passwd,
// /dev/stdin as a link, /dev/null, and no /nonexistent.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadBoardEntry,
    ::testing::Values(
        BadEntry{"NoIoBase", R"({"irq": 5})", "io_base"},
        BadEntry{"NoIrq", R"({"io_base": 768})", "irq"},
        BadEntry{"UnknownKey", R"({"io_base": 768, "irq": 5, "colour": 1})", "colour"},
        BadEntry{"IoBasePastFFFF", R"({"io_base": "0x10000", "irq": 5})", "io_base"},
        BadEntry{"IoBaseNotAMultipleOf32", R"({"io_base": "0x6110", "irq": 5})", "io_base"},
        BadEntry{"IoBaseNegative", R"({"io_base": -32, "irq": 5})", "io_base"},
        BadEntry{"IoBaseNotANumber", R"({"io_base": "sixty", "irq": 5})", "io_base"},
        BadEntry{"IrqPast255", R"({"io_base": 768, "irq": 256})", "irq"},
        BadEntry{"IrqNotWhole", R"({"io_base": 768, "irq": 1.5})", "irq"},
        BadEntry{"NodeIdTooShort", R"({"io_base": 768, "irq": 5, "node_id": "00:20:18:12:34"})", "node_id"},
        BadEntry{"NodeIdWithDashes", R"({"io_base": 768, "irq": 5, "node_id": "00-20-18-12-34-56"})", "node_id"},
        BadEntry{"EepromNotAList", R"({"io_base": 768, "irq": 5, "eeprom": "0x1234"})", "eeprom"},
        BadEntry{"EepromWordPastFFFF", R"({"io_base": 768, "irq": 5, "eeprom": [65536]})", "eeprom[0]"},
        BadEntry{"UnknownCable", R"({"io_base": 768, "irq": 5, "cable": "cut"})", "cable"},
        BadEntry{"EmptySegment", R"({"io_base": 768, "irq": 5, "segment": ""})", "segment"},
        BadEntry{"EmptyCapture", R"({"io_base": 768, "irq": 5, "capture": ""})", "\"capture\": must not be empty"},
        BadEntry{"CaptureNotAString", R"({"io_base": 768, "irq": 5, "capture": 7})", "\"capture\": must be a string"},
        BadEntry{"CaptureAFolder", R"({"io_base": 768, "irq": 5, "capture": "/tmp"})", "\"capture\": \"/tmp\" is a folder"},
        BadEntry{"CaptureEndsInASlash", R"({"io_base": 768, "irq": 5, "capture": "/tmp/"})", "\"capture\": \"/tmp/\" is not a file name"},
        BadEntry{"CaptureInAMissingFolder", R"({"io_base": 768, "irq": 5, "capture": "/nonexistent/a.pcap"})",
                 "\"capture\": folder \"/nonexistent\" does not exist"},
        // A capture starts its file afresh: only an empty file or a capture
        // is overwritten, never through a link.
        BadEntry{"CaptureOverAnotherFile", R"({"io_base": 768, "irq": 5, "capture": "/etc/passwd"})",
                 "\"capture\": \"/etc/passwd\" is not a capture file; it is not overwritten"},
        BadEntry{"CaptureThroughALink", R"({"io_base": 768, "irq": 5, "capture": "/dev/stdin"})",
                 "\"capture\": \"/dev/stdin\" is a symbolic link; a capture is never written through one"},
        BadEntry{"CaptureOverADevice", R"({"io_base": 768, "irq": 5, "capture": "/dev/null"})",
                 "\"capture\": \"/dev/null\" is not a capture file"},
        BadEntry{"UnknownEepromFault", R"({"io_base": 768, "irq": 5, "faults": {"eeprom": "gone"}})", "faults.eeprom"},
        BadEntry{"UnknownResetFault", R"({"io_base": 768, "irq": 5, "faults": {"reset": "sometimes"}})", "faults.reset"},
        BadEntry{"StuckBitPagePast3", R"({"io_base": 768, "irq": 5, "faults": {"stuck_bit": {"page": 4, "offset": 1, "mask": 1}}})",
                 "faults.stuck_bit.page"},
        BadEntry{"StuckBitWithoutOffset", R"({"io_base": 768, "irq": 5, "faults": {"stuck_bit": {"page": 0, "mask": 1}}})",
                 "faults.stuck_bit.offset"},
        BadEntry{"RamBitPastTheBuffer", R"({"io_base": 768, "irq": 5, "faults": {"ram_bit": {"address": "0x8000", "mask": 1}}})",
                 "faults.ram_bit.address"},
        BadEntry{"UnknownWireFault", R"({"io_base": 768, "irq": 5, "faults": {"wire": {"lose_every": 2}}})",
                 "faults.wire.lose_every"},
        BadEntry{"DamageAtUnknown", R"({"io_base": 768, "irq": 5, "faults": {"wire": {"damage_at": "both"}}})",
                 "faults.wire.damage_at"},
        BadEntry{"UnknownFault", R"({"io_base": 768, "irq": 5, "faults": {"melt": true}})", "faults.melt"}),
    testing_support::NamedCase());

// A relative name is joined to the folder passed as the third argument; an absolute one stays as
// it is.
TEST(BoardDescription, CaptureFileCountsFromTheDescriptionsFolderAndBelongsToOneBoard) {
  const std::string folder = ::testing::TempDir();
  const vpc::MachineDescription d = vpc::ParseMachineDescription(
      R"({"boards": [{"io_base": "0x6100", "irq": 5, "capture": "a.pcap"},
                     {"io_base": "0x6200", "irq": 10, "capture": "/tmp/b.pcap"}]})",
      "m.json", folder);
  // The expected path is normalized too, since the folder's spelling may hold doubled or trailing
  // slashes.
  EXPECT_EQ(d.boards[0]->capture, (std::filesystem::path(folder) / "a.pcap").lexically_normal());
  EXPECT_EQ(d.boards[1]->capture, "/tmp/b.pcap");
  try {
    // The ports and interrupts differ, so the file is the only clash. "a.pcap" and "./a.pcap" name
    // the same file once joined and normalized.
    vpc::ParseMachineDescription(
        R"({"boards": [{"io_base": "0x6100", "irq": 5, "capture": "a.pcap"},
                       {"io_base": "0x6200", "irq": 10, "capture": "./a.pcap"}]})",
        "m.json", folder);
    FAIL() << "two boards on one capture file";
  } catch (const vpc::DescriptionError& e) {
    // The whole message is compared: the later board is the one blamed, and boards count from 0.
    EXPECT_STREQ(e.what(), "m.json: boards[1].capture: the same file as boards[0]");
  }
}

TEST(BoardDescription, SixtyFourWordsAtMost) {
  nlohmann::json entry = {{"io_base", 768}, {"irq", 5}};
  entry["eeprom"] = std::vector<int>(65, 0);
  EXPECT_THROW(ParseBoardDescription(entry, "m"), vpc::DescriptionError);
  // The same entry with one word fewer is accepted, which shows that the count alone caused the
  // refusal above.
  entry["eeprom"] = std::vector<int>(64, 0);
  EXPECT_NO_THROW(ParseBoardDescription(entry, "m"));
}

}  // namespace
}  // namespace board_test
