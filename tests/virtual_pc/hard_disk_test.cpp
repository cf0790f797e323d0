// The virtual hard disk a new state directory gets: whole, or not there.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/program_run.h"
#include "virtual_pc/machine/default_machine.h"

namespace {

// A disk too small for the start-up files (here a file-size limit of 16
// bytes, which makes the kernel refuse writes beyond it as a full disk
// does): the making fails with one line, and no half-made disk is kept.
TEST(HardDisk, ADiskThatCannotBeFilledWholeIsNotKept) {
  const std::string state = testing_support::MakeTempDir("disk");
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      vpc::PrepareHardDisk(state);
    } catch (const std::runtime_error&) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed writes went unnoticed";
  EXPECT_FALSE(std::filesystem::exists(state + "/drive_c"));
  EXPECT_FALSE(std::filesystem::exists(state + "/drive_c.new"));
  // With room on the disk the next run makes it whole.
  const std::string disk = vpc::PrepareHardDisk(state);
  EXPECT_EQ(testing_support::ReadFile(disk + "/CONFIG.SYS"), "FILES=30\r\nBUFFERS=20\r\nLASTDRIVE=E\r\n");
}

}  // namespace
