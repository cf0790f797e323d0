// Every machine of examples/ starts and reaches the screen its line in the
// README names; every example is in this table and in the README.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/short_folders.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::ScreenDump;

struct Expect {
  int row, column;
  std::string text;
  int attribute = -1;  // -1: not looked at
};

struct Example {
  const char* file;  // in examples/, without ".json"
  std::string keys;  // after "parvolin X"; the snap "shown" follows
  std::vector<Expect> shown;
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.file; }

// From the main menu into the on-board diagnostics; the snap comes after
// their first cycle.
const std::string kOnBoard = "Down Down Enter Down Enter";

// Into the On-Network Diagnostics menu; its first item is the Initiator, the
// second the Responder. The snap shows the test's first screen.
const std::string kOnNetworkMenu = "Down Down Enter Down Down Enter";

// The on-board counts after one cycle: the tests named fail, the others
// pass (rows 13-17: reset, registers, loopback, cable, RAM).
std::vector<Expect> OnBoardAfterOneCycle(std::set<int> failing) {
  std::vector<Expect> expects;
  for (int test = 0; test < 5; ++test) {
    const bool fails = failing.count(test) != 0;
    expects.push_back({13 + test, 44, fails ? "        0" : "        1"});
    expects.push_back({13 + test, 60, fails ? "        1" : "        0"});
  }
  return expects;
}

const std::vector<Expect> kBadEepromWarning = {
    {8, 13, "Parvolin has detected that either there is no EEPROM(9346"}};

enum Test { kReset, kRegisters, kLoopback, kCable, kRam };

class ExampleMachine : public testing::TestWithParam<Example> {};

TEST_P(ExampleMachine, ReachesTheScreenItsLineNames) {
  const Example& example = GetParam();
  testing_support::RunRequest request;
  request.args = {"X"};
  request.machineJson =
      testing_support::ReadFile(testing_support::SourceDir() + "/examples/" + example.file + ".json");
  ASSERT_FALSE(request.machineJson.empty());
  // The stations' shared wire is a socket in the user's runtime folder: the
  // test's own stations keep to a folder of their own, away from any wire a
  // user has running.
  request.env = {{"XDG_RUNTIME_DIR", testing_support::MakeShortFolder("runtime")}};
  request.keys = example.keys + " snap:shown";
  const RunResult run = testing_support::RunProgram(request);
  EXPECT_TRUE(run.exitStatus == 124 || run.exitStatus == 0) << run.standardError;
  const ScreenDump& shown = run.Screen("shown");
  for (const Expect& e : example.shown) {
    EXPECT_EQ(shown.Text(e.row, e.column, static_cast<int>(e.text.size())), e.text)
        << "row " << e.row << ", column " << e.column;
    if (e.attribute >= 0) {
      EXPECT_EQ(shown.Attr(e.row, e.column), e.attribute) << "row " << e.row;
    }
  }
}

const std::vector<Example> kExamples = {
    {"healthy", kOnBoard,
     [] {
       auto e = OnBoardAfterOneCycle({});
       e.push_back({6, 43, "00 20 18 12 34 56"});
       e.push_back({8, 43, "6100 H"});
       return e;
     }()},
    {"two-boards", "",
     {{5, 14, "1 . Node ID: 00 20 18 12 34 56, IOBASE: 6100H, IRQ: 11"},
      {6, 14, "2 . Node ID: 00 20 18 12 34 57, IOBASE: 6200H, IRQ: 10"},
      {7, 11, "\xC8"}}},
    {"nine-boards", "",
     {{5, 14, "1 . Node ID: 00 20 18 12 34 56"},
      {12, 14, "8 . Node ID: 00 20 18 12 34 5D, IOBASE: 6800H, IRQ: 9 "},
      {13, 11, "\xC8"}}},
    {"eeprom-absent", "", kBadEepromWarning},
    {"eeprom-do-low", "Enter", {{6, 42, "00 00 00 00 00 00"}}},
    {"eeprom-no-write", "Down Down Enter Enter",
     {{5, 28, " Help for EEPROM Failure "}, {6, 12, "Parvolin has found that the EEPROM"}}},
    {"reset-never", kOnBoard, OnBoardAfterOneCycle({kReset})},
    {"stuck-bit", kOnBoard, OnBoardAfterOneCycle({kRegisters})},
    {"ram-bit", kOnBoard, OnBoardAfterOneCycle({kRam})},
    {"crc-broken", kOnBoard, OnBoardAfterOneCycle({kLoopback})},
    {"address-filter-broken", kOnBoard, OnBoardAfterOneCycle({kLoopback})},
    {"cable-none", kOnBoard, OnBoardAfterOneCycle({kCable})},
    {"cable-collisions", kOnBoard, OnBoardAfterOneCycle({kCable})},
    {"wire-drop", kOnBoard, OnBoardAfterOneCycle({})},
    {"wire-damage", kOnBoard, OnBoardAfterOneCycle({})},
    {"no-pci-bios", "",
     {{7, 32, " Fatal Error "}, {8, 12, "This is a PCI version Parv. It doesn't support NON-PCI"}}},
    {"monochrome", "",
     {{6, 33, " Main Menu "}, {7, 24, "View Current Configuration", 0x70},
      {8, 24, "Set Up New Configuration", 0x3F}}},
    {"relocated", "",
     {{8, 13, "Parvolin has detected that the assigned IO is occupied  by"}}},
    {"no-board", "", {{9, 13, "There is no LAN board found on your system."}}},
    {"no-irq", "", {{9, 13, "IO or IRQ assigned by system is illegal."}}},
    {"irq-cascade", kOnNetworkMenu + " Enter",
     {{8, 12, "The interrupt line assigned to this LAN board can not be", 0x4F},
      {24, 17, "F1 = Help", 0x4F}}},
    {"network-initiator", kOnNetworkMenu + " Enter",
     {{6, 32, "INITIATOR", 0x0F}, {7, 32, "Searching for Responder.....", 0xCF},
      {8, 32, "02 00 4C 50 01 01"}}},
    {"network-responder", kOnNetworkMenu + " Down Enter",
     {{6, 32, "RESPONDER", 0x0F}, {7, 32, "Waiting for Initiator.......", 0xCF},
      {8, 32, "02 00 4C 50 02 01"}}},
};

INSTANTIATE_TEST_SUITE_P(Examples, ExampleMachine, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& example) {
                           std::string name = example.param.file;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

std::vector<std::string> ExampleFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(testing_support::SourceDir() + "/examples")) {
    // lab-*.json describe labs of stations (scripts/lab), not machines;
    // tests/lab/ checks them.
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && name.rfind("lab-", 0) != 0) names.push_back(name);
  }
  return names;
}

TEST(Examples, EveryExampleIsTriedAndListedInTheReadme) {
  const std::string readme = testing_support::ReadFile(testing_support::SourceDir() + "/README.md");
  std::set<std::string> tried;
  for (const Example& example : kExamples) tried.insert(example.file);
  for (const std::string& name : ExampleFiles()) {
    EXPECT_TRUE(tried.count(name)) << "examples/" << name << ".json is not tried here";
    EXPECT_NE(readme.find("`examples/" + name + ".json`"), std::string::npos)
        << "examples/" << name << ".json is not listed in README.md";
  }
}

}  // namespace
