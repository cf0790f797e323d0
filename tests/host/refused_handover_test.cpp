// A child program whose parent handed over a damaged machine state: the
// child says which record in one line and ends with status 2 before
// anything runs, rather than going on with that part as at power-up.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/session/handover.h"
#include "host/session/machine_selection.h"
#include "tests/support/program_run.h"

namespace {

struct Damage {
  const char* name;
  const char* key;
  void (*spoil)(std::vector<uint8_t>& record);
};

void Halve(std::vector<uint8_t>& record) { record.resize(record.size() / 2); }
void OtherVersion(std::vector<uint8_t>& record) { record[0] = static_cast<uint8_t>(record[0] + 1); }
void CutShort(std::vector<uint8_t>& record) { record.pop_back(); }

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedHandover : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedHandover, EndsTheChildWithOneLineAndStatus2) {
  const std::string state = testing_support::MakeTempDir("damaged-handover");
  host::Handover handover;
  handover.source = {"", host::kBuiltInMachineName, ""};
  handover.snapshot = host::CreateMachine(handover.source, state)->SaveSnapshot();
  ASSERT_TRUE(handover.snapshot.contains(GetParam().key));
  GetParam().spoil(handover.snapshot[GetParam().key]);
  host::SaveHandover(state, handover);
  // The parent's lock, handed to the child as a parent hands it.
  const int lock = open((state + "/lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(lock, 0);

  testing_support::RunRequest request;
  request.stateDir = state;
  request.keys = "snap:first";
  request.env = {{"PARVO_HANDOVER", "1"}, {"PARVO_LOCK_FD", std::to_string(lock)}};
  const testing_support::RunResult run = testing_support::RunProgram(request);
  close(lock);

  EXPECT_EQ(run.exitStatus, 2) << run.standardError;
  EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1)
      << run.standardError;
  EXPECT_NE(run.standardError.find(GetParam().key), std::string::npos) << run.standardError;
  EXPECT_TRUE(run.dumps.empty()) << "the program ran";
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedHandover,
    ::testing::Values(Damage{"TheBoardsController", "board0.nic", Halve},
                      Damage{"TheBoardsEeprom", "board0.eeprom_chip", OtherVersion},
                      Damage{"TheMasterInterruptController", "pic.master", CutShort}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

}  // namespace
