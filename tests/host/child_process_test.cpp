// What a started program (the Parvolin child, the user's editor) gets of
// ours: standard input, output and error, the one descriptor it is meant to
// have, and nothing else, whatever we hold open without close-on-exec.
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/session/child_process.h"
#include "tests/support/program_run.h"

namespace {

// The descriptors the helper program found itself started with.
std::set<int> DescriptorsOfAStartedProgram(int keep, const std::string& folder) {
  const std::string report = folder + "/descriptors.txt";
  host::ChildRequest request;
  request.file = PARVO_DESCRIPTOR_REPORT;
  request.arguments = {request.file, report};
  request.keepDescriptor = keep;
  EXPECT_EQ(host::RunChildProgram(request), 0);
  std::set<int> found;
  std::istringstream lines(testing_support::ReadFile(report));
  for (std::string line; std::getline(lines, line);) found.insert(std::stoi(line));
  return found;
}

struct Inheritance {
  const char* name;
  bool keepsOne;  // the request names one descriptor to pass on
};

void PrintTo(const Inheritance& c, std::ostream* os) { *os << c.name; }

class StartedProgram : public ::testing::TestWithParam<Inheritance> {};

TEST_P(StartedProgram, InheritsOnlyItsStandardDescriptorsAndTheOneKept) {
  const std::string folder = testing_support::MakeTempDir("child");
  testing_support::WriteFile(folder + "/open", "");
  // Open without close-on-exec, low and high, as a library may leave them.
  const int file = open((folder + "/open").c_str(), O_RDONLY);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const int high = dup2(file, 700);
  const int kept = open((folder + "/open").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 3);
  ASSERT_EQ(high, 700);
  const int keep = GetParam().keepsOne ? kept : -1;
  std::set<int> expected = {0, 1, 2};
  if (keep >= 0) expected.insert(keep);
  EXPECT_EQ(DescriptorsOfAStartedProgram(keep, folder), expected);
  for (int fd : {file, pipeEnds[0], pipeEnds[1], high, kept}) close(fd);
}

INSTANTIATE_TEST_SUITE_P(Requests, StartedProgram,
                         ::testing::Values(Inheritance{"KeepingNone", false},
                                           Inheritance{"KeepingTheLock", true}),
                         [](const ::testing::TestParamInfo<Inheritance>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
