#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_diag/program/program_exit.h"
#include "setup_diag/program/run_flags.h"
#include "setup_diag/flow/startup.h"
#include "tests/ui/fake_pc.h"
#include "tests/support/case_names.h"

namespace {

using fake_pc::FakePc;
using fake_pc::ProgramEnded;

constexpr char kUsage[] =
    "\n The available parameters are:"
    "\n  /? : Show this message."
    "\n  /T : Test the LAN adapter and output to a log file.\n";

struct CommandCase {
  std::vector<std::string> arguments;
  int selector;  // -1: usage text
};

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {
 protected:
  FakePc pc;
};

TEST_P(CommandLineTest, FirstArgumentSelectsTheRun) {
  std::vector<std::string> words = {"PARVOLIN"};
  for (const std::string& a : GetParam().arguments) words.push_back(a);
  std::vector<char*> argv;
  // Pointers are taken only once all words are in place, since a later push_back could move the
  // strings and leave earlier pointers dangling.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  // The -1 of a case is never compared with a return value: it marks the arguments for which the
  // call must end the program instead of returning.
  if (GetParam().selector >= 0) {
    EXPECT_EQ(ParseCommandLine(argc, argv.data()), GetParam().selector);
    EXPECT_EQ(pc.process.standardOutput, "");
    return;
  }
  try {
    ParseCommandLine(argc, argv.data());
    FAIL() << "returned";
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(pc.process.standardOutput, kUsage);
}

// Leading slashes and dashes are passed over, so "/-/test" is decided by its "t" and gives 1. T
// counts in either case but X only as a capital: "/x" gives the usage text. Later arguments have
// no say, and an empty argument is not the same as none, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(CommandCase{{}, 0}, CommandCase{{"/t"}, 1}, CommandCase{{"-T"}, 1},
                      CommandCase{{"//T"}, 1}, CommandCase{{"T"}, 1},
                      CommandCase{{"/-/test"}, 1}, CommandCase{{"/X"}, 2},
                      CommandCase{{"X"}, 2}, CommandCase{{"/T", "/X"}, 1},
                      CommandCase{{"/X", "/T"}, 2}, CommandCase{{"/x"}, -1},
                      CommandCase{{"/?"}, -1}, CommandCase{{"-?"}, -1},
                      CommandCase{{"/"}, -1}, CommandCase{{"/Q"}, -1},
                      CommandCase{{""}, -1}, CommandCase{{"/Q", "/T"}, -1}),
    [](const ::testing::TestParamInfo<CommandCase>& param) {
      std::string name = "Arguments";
      // Test names must be unique and may hold only letters, digits and underscores, so an
      // argument such as "/?" has to be converted first.
      for (const std::string& argument : param.param.arguments) name += "_" + testing_support::CaseName(argument);
      return param.param.arguments.empty() ? std::string("NoArguments") : name;
    });

struct MechanismCase {
  bool present;
  uint8_t mechanism;
  uint16_t expected;
};

class PciPresenceTest : public ::testing::TestWithParam<MechanismCase> {
 protected:
  FakePc pc;
};

TEST_P(PciPresenceTest, MechanismComesFromTheLowTwoBits) {
  pc.pci.info.present = GetParam().present;
  pc.pci.info.mechanism = GetParam().mechanism;
  EXPECT_EQ(DetectPciBios(), GetParam().expected);
}

// Mechanism 1 wins when both bits are set, as in 0x03. The higher bits are ignored: 0x32 ends in
// binary 10 and counts as mechanism 2, while 0x30 ends in 00 and leaves nothing usable. Without a
// BIOS the byte does not count at all.
INSTANTIATE_TEST_SUITE_P(
    Bytes, PciPresenceTest,
    ::testing::Values(MechanismCase{false, 0x01, kNoPciBios},
                      MechanismCase{true, 0x01, kPciMechanism1},
                      MechanismCase{true, 0x03, kPciMechanism1},
                      MechanismCase{true, 0x02, kPciMechanism2Only},
                      MechanismCase{true, 0x32, kPciMechanism2Only},
                      MechanismCase{true, 0x00, kPciNoUsableMechanism},
                      MechanismCase{true, 0x30, kPciNoUsableMechanism}),
    [](const ::testing::TestParamInfo<MechanismCase>& param) {
      // The byte 0x01 occurs both with and without a BIOS, so the prefix is needed to keep the two
      // names apart.
      return (param.param.present ? "Mechanisms" : "NoBiosMechanisms") + testing_support::Hex(param.param.mechanism);
    });

// Bit 7 of the mask register at port 0xA1 belongs to IRQ 15, and a set bit means masked. From 0x7F
// the write must be 0xFF, keeping the other seven bits; 0x80 already has the bit, so nothing is
// written.
TEST(MaskIrq15Test, ReadsOnceAndWritesOnlyWhenTheLineIsUnmasked) {
  struct {
    uint8_t mask;
    bool written;
  } cases[] = {{0x00, true}, {0x7F, true}, {0x80, false}, {0xFF, false}};
  for (const auto& c : cases) {
    FakePc pc;
    pc.ports.values[0xA1] = c.mask;
    MaskIrq15();
    EXPECT_EQ(pc.ports.reads, std::vector<uint16_t>{0xA1});
    if (c.written) {
      // Stops here on a wrong count, because the next lines index the first write.
      ASSERT_EQ(pc.ports.writes.size(), 1u);
      EXPECT_EQ(pc.ports.writes[0].first, 0xA1);
      EXPECT_EQ(pc.ports.writes[0].second, c.mask | 0x80u);
    } else {
      EXPECT_TRUE(pc.ports.writes.empty());
    }
  }
}

struct FatalCase {
  uint16_t code;
  int errorNumber;
  const char* output;
};

class FatalExitTest : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalExitTest, PrintsThreeBellsAndTheMessageAndEndsWithStatus0) {
  FakePc pc;
  ChooseTextScreen(3);
  // A character planted in the top left cell, so that the blank found there afterwards proves that
  // the screen was cleared.
  pc.video.colour[0] = 'A';
  try {
    FatalExit(GetParam().code, GetParam().errorNumber);
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(pc.process.standardOutput, GetParam().output);
  EXPECT_EQ(pc.video.colour[0], ' ');
  EXPECT_EQ(pc.video.colour[1], 0x07);
}

// The error number is printed for code 6 alone. Codes 11 and 0 have no message, and then the bells
// are left out too.
INSTANTIATE_TEST_SUITE_P(
    Codes, FatalExitTest,
    ::testing::Values(FatalCase{2, 0, "\a\a\a No LAN adapter Found !"},
                      FatalCase{4, 0, "\a\a\a Cannot Opend Window !"},
                      FatalCase{6, 13, "\a\a\a File operation error ! 13"},
                      FatalCase{7, 0, "\a\a\a No IOBASE selection available !"},
                      FatalCase{10, 0, "\a\a\a Zero Wait operation not available !"},
                      FatalCase{11, 0, ""}, FatalCase{0, 0, ""}),
    [](const ::testing::TestParamInfo<FatalCase>& param) { return "Code" + std::to_string(param.param.code); });

TEST(FatalExitBeforeTheScreenIsChosenTest, LeavesTheScreenUntouched) {
  FakePc pc;
  // This pointer is global and may still be set by an earlier test; null stands for a screen not
  // yet chosen.
  TextScreen = nullptr;
  pc.video.colour[0] = 'A';
  // Differs from the 0x07 that clearing writes, so a cleared cell would show in its attribute as
  // well as in its character.
  pc.video.colour[1] = 0x1E;
  try {
    FatalExit(kFatalIncorrectVideoMode);
  } catch (const ProgramEnded& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(pc.process.standardOutput, "\a\a\a incorrect video mode  !");
  EXPECT_EQ(pc.video.colour[0], 'A');
  EXPECT_EQ(pc.video.colour[1], 0x1E);
  EXPECT_EQ(pc.video.cursor.startLine, 0x0D);
}

}  // namespace
