// The /T run as a user meets it: the report file "K731Log" in the DOS current
// directory, the line on the console, the screen left blank.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/diag/diag_run.h"

namespace {

using namespace diag_tests;
using testing_support::ReadFile;
using testing_support::WriteFile;

const std::string kEndLine =
    "--------------------------------{{  END   }}---------------------------------";
const std::string kCompletion = "\nTest complete! Log file(K731LOG) created successfully!\n";

// Next to this file (its path as the build gives it), unless PARVO_SOURCE
// names the source tree.
std::string GoldenFolder() {
  // Not beside __FILE__, which may be relative to the build folder.
  return testing_support::SourceDir() + "/tests/diag/golden/";
}

// The board below the mapped ports (at 100h) so the map shows only what the
// machine's own devices answer.
MachineSetup LogMachine(const std::string& boardKeys = "") {
  MachineSetup m;
  m.boards[0] = BoardSetup{"0x100", 10,
                          "\"eeprom\": [\"0x0000\", \"0x2000\", \"0x1218\", \"0x5634\", "
                          "\"0x1234\", \"0xABCD\", \"0x0000\", \"0x8001\"]"};
  if (!boardKeys.empty()) m.boards[0].keys += ", " + boardKeys;
  return m;
}

struct LogRun {
  RunResult run;
  std::string log;  // with its CR LF pairs
};

// Runs "parvolin /T" with the start-up files given (an empty text: the file
// is not there) in the work folder, which is drive C and the current
// directory.
LogRun RunTestAndLog(const MachineSetup& machine, const std::string& configSys,
                     const std::string& autoexecBat, const std::string& keys = "") {
  RunOptions options;
  options.args = {"/T"};
  options.workDir = testing_support::MakeTempDir("diag-log");
  if (!configSys.empty()) WriteFile(options.workDir + "/CONFIG.SYS", configSys);
  if (!autoexecBat.empty()) WriteFile(options.workDir + "/AUTOEXEC.BAT", autoexecBat);
  LogRun result{RunParvolin(machine, keys, options), ""};
  result.log = ReadFile(options.workDir + "/K731LOG");
  return result;
}

// The text between a section's header line and its END line.
std::string SectionBody(const std::string& log, const std::string& header) {
  const size_t start = log.find(header + "\r\n");
  if (start == std::string::npos) return "<no " + header + ">";
  const size_t bodyStart = start + header.size() + 2;
  const size_t end = log.find(kEndLine, bodyStart);
  return log.substr(bodyStart, end - bodyStart);
}

const std::string kConfigHeader =
    "------------------------<<<<<<<< config.sys >>>>>>>>-------------------------";
const std::string kAutoexecHeader =
    "------------------------<<<<<<<< autoexec.bat >>>>>>>>-----------------------";
const std::string kDiagnosticsHeader =
    "----------------------<<<<<<<<<< Diagnostics >>>>>>>>>>----------------------";

// The golden file is what k731log_healthy.sh (next to it) works out from
// this machine and the log's layout; ctest checks that the two agree.
TEST(TestLog, HealthyBoardGivesTheLogByteForByte) {
  MachineSetup machine = LogMachine();
  machine.ioDevices =
      "{\"base\": \"0x2F8\", \"size\": 8}, "
      "{\"base\": \"0x300\", \"size\": \"0x20\", \"values\": [16, 32, 48, 64, 80]}, "
      "{\"base\": \"0x400\", \"size\": \"0x20\", \"values\": [\"0x5A\"]}";
  const LogRun r = RunTestAndLog(machine, "DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES=30\r\n",
                                 "@ECHO OFF\r\nPATH C:\\DOS\r\n");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  const std::string golden = ReadFile(GoldenFolder() + "k731log_healthy.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(r.log == golden) << "the log differs from the golden file at byte "
                               << std::mismatch(r.log.begin(), r.log.end(), golden.begin(),
                                                golden.end())
                                          .first -
                                      r.log.begin();
  EXPECT_EQ(r.run.standardOutput, kCompletion);
  const ScreenDump& end = r.run.Screen("exit");
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(end.Row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(AttrsAre(end, row, 0, 79, 0x07)) << row;
  }
}

struct StartupFileCase {
  const char* name;
  std::string configSys;
  std::string autoexecBat;
  std::string expectedConfig;    // the log's text between header and END
  std::string expectedAutoexec;
};

class StartupFiles : public ::testing::TestWithParam<StartupFileCase> {};

TEST_P(StartupFiles, AreCopiedAsTextModeReadsThem) {
  const StartupFileCase& c = GetParam();
  const LogRun r = RunTestAndLog(LogMachine(), c.configSys, c.autoexecBat);
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_EQ(SectionBody(r.log, kConfigHeader), c.expectedConfig);
  EXPECT_EQ(SectionBody(r.log, kAutoexecHeader), c.expectedAutoexec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFiles,
    ::testing::Values(
        StartupFileCase{"LastLineWithoutLineFeed", "FILES=30\r\nBUFFERS=20", "PROMPT $P$G\r\n",
                        "FILES=30\r\nBUFFERS=20", "PROMPT $P$G\r\n"},
        StartupFileCase{"MissingAutoexec", "FILES=30\r\n", "", "FILES=30\r\n",
                        "No autoexec.bat!"},
        StartupFileCase{"MissingConfig", "", "PROMPT $P$G\r\n", "No config.sys!",
                        "PROMPT $P$G\r\n"},
        // Line feeds alone come out as CR LF; a lone CR stays; Ctrl-Z ends.
        StartupFileCase{"UnixLinesLoneCrAndCtrlZ", "A\nB\rC\n\x1A" "DROPPED\r\n", "X\x1A",
                        "A\r\nB\rC\r\n", "X"},
        StartupFileCase{"EmptyFiles", "\x1A", "\x1A", "", ""}),
    [](const ::testing::TestParamInfo<StartupFileCase>& param) { return param.param.name; });

struct ComspecCase {
  const char* name;
  std::string environment;  // the env object's inside
  bool filesFound;
};

class ComspecRoot : public ::testing::TestWithParam<ComspecCase> {};

// The start-up files are looked for at the root that COMSPEC's first three
// characters name; without such a root there is nothing to copy.
TEST_P(ComspecRoot, DecidesWhereTheStartupFilesAre) {
  MachineSetup machine = LogMachine();
  machine.environment = GetParam().environment;
  const LogRun r = RunTestAndLog(machine, "FILES=30\r\n", "PROMPT $P$G\r\n");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_EQ(SectionBody(r.log, kConfigHeader),
            GetParam().filesFound ? "FILES=30\r\n" : "No config.sys!");
  EXPECT_EQ(SectionBody(r.log, kAutoexecHeader),
            GetParam().filesFound ? "PROMPT $P$G\r\n" : "No autoexec.bat!");
  EXPECT_EQ(r.run.standardOutput, kCompletion);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComspecRoot,
    ::testing::Values(ComspecCase{"OnDriveC", "\"COMSPEC\": \"C:\\\\DOS\\\\COMMAND.COM\"", true},
                      ComspecCase{"LowerCase", "\"comspec\": \"c:\\\\command.com\"", true},
                      ComspecCase{"NotSet", "\"PATH\": \"C:\\\\\"", false},
                      ComspecCase{"TooShort", "\"COMSPEC\": \"C:\"", false},
                      ComspecCase{"Empty", "\"COMSPEC\": \"\"", false},
                      ComspecCase{"DriveNotThere", "\"COMSPEC\": \"Q:\\\\COMMAND.COM\"", false}),
    [](const ::testing::TestParamInfo<ComspecCase>& param) { return param.param.name; });

struct DiagnosticsCase {
  const char* name;
  std::string boardKeys;
  std::string table;  // the five result lines
};

class DiagnosticsTable : public ::testing::TestWithParam<DiagnosticsCase> {};

TEST_P(DiagnosticsTable, CountsTheBatchOf255Cycles) {
  const LogRun r = RunTestAndLog(LogMachine(GetParam().boardKeys), "", "");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_EQ(SectionBody(r.log, kDiagnosticsHeader),
            "                    PASS      FAIL \r\n" + GetParam().table);
  EXPECT_EQ(r.run.standardOutput, kCompletion);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsTable,
    ::testing::Values(
        DiagnosticsCase{"NoCable", "\"cable\": \"none\"",
                        "Reset ------------   255       000\r\n"
                        "Register ---------   255       000\r\n"
                        "Loopback ---------   255       000\r\n"
                        "Cable ------------   000       255\r\n"
                        "RamTest ----------   255       000\r\n"},
        DiagnosticsCase{"BrokenRamOutsideTheFrame",
                        "\"faults\": {\"ram_bit\": {\"address\": \"0x7F00\", \"mask\": 1}}",
                        "Reset ------------   255       000\r\n"
                        "Register ---------   255       000\r\n"
                        "Loopback ---------   255       000\r\n"
                        "Cable ------------   255       000\r\n"
                        "RamTest ----------   000       255\r\n"}),
    [](const ::testing::TestParamInfo<DiagnosticsCase>& param) { return param.param.name; });

TEST(TestLog, LinkTestDisabledLeavesBothCableCountsAtZero) {
  MachineSetup machine;
  machine.boards[0] = BoardSetup{"0x100", 5, "\"eeprom\": [\"0x0040\"]"};
  const LogRun r = RunTestAndLog(machine, "", "");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_NE(r.log.find("\r\nCable ------------   000       000\r\n"), std::string::npos);
  EXPECT_NE(r.log.find("\r\nINT = 05\r\nIO base = 0100\r\n"), std::string::npos);
}

// Ports 300h-31Fh of a device answer differently 16 ports apart: the line
// stops after 16 values. A device that fills only the upper half of a line
// leaves the lower half empty (FFh at the base, other values 16 above).
TEST(TestLog, PortLinesCarry16ValuesWhereBaseAndBasePlus16Differ) {
  MachineSetup machine = LogMachine();
  machine.ioDevices = "{\"base\": \"0x300\", \"size\": \"0x20\"}, "
                      "{\"base\": \"0x4F0\", \"size\": \"0x10\"}";
  const LogRun r = RunTestAndLog(machine, "", "");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_NE(r.log.find("\r\n$ 300-- 1A 1F 24 29 2E 33 38 3D 42 47 4C 51 56 5B 60 65 \r\n$ 320-- "),
            std::string::npos);
  std::string ff16;
  for (int i = 0; i < 16; ++i) ff16 += "FF ";
  EXPECT_NE(r.log.find("\r\n$ 4E0-- " + ff16 + "\r\n$ 500-- " + ff16 + ff16 + "\r\n"),
            std::string::npos);
  EXPECT_NE(r.log.find("\r\n$ 200-- " + ff16 + ff16 + "\r\n"), std::string::npos);
  EXPECT_NE(r.log.find("\r\n$FFE0-- " + ff16 + ff16 + "\r\n" + kEndLine), std::string::npos);
}

// A board at an I/O base inside the mapped ports is part of the map; the
// rest of the run is not disturbed by its ports being read.
TEST(TestLog, BoardInsideTheMapStillPassesItsTests) {
  MachineSetup machine;
  machine.boards[0] = BoardSetup{"0x300", 11, ""};
  const LogRun r = RunTestAndLog(machine, "", "");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_NE(r.log.find("\r\nINT = 0B\r\nIO base = 0300\r\n"), std::string::npos);
  EXPECT_NE(r.log.find("\r\nRamTest ----------   255       000\r\n"), std::string::npos);
  EXPECT_EQ(r.run.standardOutput, kCompletion);
}

TEST(TestLog, WithTwoBoardsCoversTheOneChosenInTheList) {
  MachineSetup machine = LogMachine();
  machine.boards.push_back(BoardSetup{"0x140", 5, "\"node_id\": \"00:20:18:AA:BB:CC\""});
  const LogRun r = RunTestAndLog(machine, "", "", "Down snap:list Enter");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_TRUE(r.run.HasScreen("list"));
  EXPECT_NE(r.log.find("\r\nINT = 05\r\nIO base = 0140\r\n"), std::string::npos);
  EXPECT_NE(r.log.find("\r\n00 00 00 20 18 AA BB CC \r\n"), std::string::npos);
  EXPECT_EQ(r.run.standardOutput, kCompletion);
}

TEST(TestLog, ReplacesAnExistingLog) {
  RunOptions options;
  options.args = {"/T"};
  options.workDir = testing_support::MakeTempDir("diag-log");
  WriteFile(options.workDir + "/K731LOG", std::string(300000, '\x01'));
  const RunResult run = RunParvolin(LogMachine(), "", options);
  ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string log = ReadFile(options.workDir + "/K731LOG");
  EXPECT_EQ(log.find('\x01'), std::string::npos);
  EXPECT_EQ(log.rfind(kEndLine + "\r\n"), log.size() - kEndLine.size() - 2);
}

TEST(TestLog, LogThatCannotBeCreatedEndsTheRunBeforeAnythingIsDrawn) {
  RunOptions options;
  options.args = {"/T"};
  options.workDir = testing_support::MakeTempDir("diag-log");
  std::filesystem::create_directory(options.workDir + "/K731LOG");
  const RunResult run = RunParvolin(LogMachine(), "", options);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "\a\a\a Can't open log file !");
  const ScreenDump& end = run.Screen("exit");
  EXPECT_NE(end.Char(0, 0), 0xB1);  // no desktop
  EXPECT_NE(end.Text(1, 7, 8), "Parvolin");
}

// A run that ends early keeps the sections written so far, closed properly.
TEST(TestLog, RunWithoutPciBiosKeepsStepsZeroAndOne) {
  RunOptions options;
  options.args = {"/T"};
  options.workDir = testing_support::MakeTempDir("diag-log");
  RunRequest request;
  request.args = options.args;
  request.workDir = options.workDir;
  request.machineJson =
      "{\"pci_bios\": {\"present\": false}, \"drives\": {\"C\": \"@WORK@\"}, \"boards\": []}";
  request.keys = "Space";
  const RunResult run = testing_support::RunProgram(request);
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  const std::string log = ReadFile(options.workDir + "/K731LOG");
  const std::string tail = "\r\n" + kEndLine + "\r\n\r\n\r\n" +
                           "--------------------------------{{ STEP 1 }}-------------------"
                           "--------------\r\nMechanism = 0\r\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(run.standardOutput.find("Test complete"), std::string::npos);
}

// The bad-EEPROM warning waits for its key; STEP 3 then shows the image as
// the failed read left it (nothing read: all zero, as at program start).
TEST(TestLog, AbsentEepromLogsTheImageAsTheFailedReadLeftIt) {
  const LogRun r = RunTestAndLog(LogMachine("\"faults\": {\"eeprom\": \"absent\"}"), "", "",
                                 "snap:warning Space");
  ASSERT_EQ(r.run.exitStatus, 0) << r.run.standardError;
  EXPECT_EQ(r.run.Screen("warning").Text(8, 13, 57),
            "Parvolin has detected that either there is no EEPROM(9346");
  EXPECT_EQ(r.run.standardOutput, kCompletion);
  EXPECT_NE(r.log.find("EEPROM Contents >>>>>>>>----------------------\r\n"
                       "00 00 00 00 00 00 00 00 \r\n00 00 00 00 00 00 00 00 \r\n" +
                       kEndLine),
            std::string::npos);
}

}  // namespace
