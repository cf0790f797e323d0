// A state directory someone else could have prepared: a folder others can
// write to, a link planted where the programs make a file, a FIFO or a
// device in place of a file they read. The run is refused with one line,
// status 2, before it writes anything, and the file a link points to keeps
// its contents.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "host/session/state_directory.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunProgram;
using testing_support::RunRequest;

struct Prepared {
  const char* name;
  // Prepares the state folder; `victim` is a file outside it.
  std::function<void(const std::string& state, const std::string& victim)> prepare;
  const char* message;  // after "parvolin: @STATE@" ("" when the run goes on)
};

void PrintTo(const Prepared& c, std::ostream* os) { *os << c.name; }

class PreparedState : public ::testing::TestWithParam<Prepared> {};

TEST_P(PreparedState, IsRefusedOrUsedWithoutWritingThroughIt) {
  const Prepared& c = GetParam();
  const std::string state = testing_support::MakeTempDir("state") + "/state";
  const std::string victim = testing_support::MakeTempDir("victim") + "/precious";
  testing_support::WriteFile(victim, "precious");
  fs::create_directory(state);
  chmod(state.c_str(), 0700);
  c.prepare(state, victim);
  if (::testing::Test::IsSkipped()) return;
  RunRequest request;
  request.stateDir = state;
  // The set-up's update of the medium type: a save of the EEPROM.
  request.args = {"X"};
  request.keys = "Down Enter Enter Down Down Enter Esc Enter Esc";
  const auto result = RunProgram(request);
  EXPECT_EQ(testing_support::ReadFile(victim), "precious");
  if (*c.message == '\0') {
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fs::file_size(state + "/board0.eeprom.bin"), 128u);
    return;
  }
  EXPECT_EQ(result.exitStatus, 2);
  // "parvolin: STATE...", or with the machine's name before it when the
  // machine's parts found the problem.
  const std::string line = state + c.message + "\n";
  const std::string& error = result.standardError;
  EXPECT_EQ(error.rfind("parvolin: ", 0), 0u) << error;
  EXPECT_TRUE(error.size() >= line.size() && error.compare(error.size() - line.size(), line.size(), line) == 0)
      << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_TRUE(result.dumps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    StateDirectories, PreparedState,
    ::testing::Values(
        Prepared{"WritableByOthers",
                 [](const std::string& s, const std::string&) { chmod(s.c_str(), 0777); },
                 ": others can write to it; the virtual PC's state must be in a folder only you "
                 "can write to (chmod go-w)"},
        Prepared{"WritableByTheGroup",
                 [](const std::string& s, const std::string&) { chmod(s.c_str(), 0770); },
                 ": others can write to it; the virtual PC's state must be in a folder only you "
                 "can write to (chmod go-w)"},
        Prepared{"AnotherUsers",
                 [](const std::string& s, const std::string&) {
                   if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
                   ASSERT_EQ(chown(s.c_str(), 12345, 12345), 0);
                 },
                 ": belongs to another user (uid 12345); the virtual PC's state must be in a "
                 "folder of your own"},
        Prepared{"HardDiskWritableByOthers",
                 [](const std::string& s, const std::string&) {
                   fs::create_directory(s + "/drive_c");
                   chmod((s + "/drive_c").c_str(), 0777);
                 },
                 "/drive_c: others can write to it; the virtual PC's state must be in a folder "
                 "only you can write to (chmod go-w)"},
        Prepared{"LockLinkedElsewhere",
                 [](const std::string& s, const std::string& v) { fs::create_symlink(v, s + "/lock"); },
                 "/lock: is not a plain file"},
        Prepared{"LockAFifo",
                 [](const std::string& s, const std::string&) { mkfifo((s + "/lock").c_str(), 0600); },
                 "/lock: is not a plain file"},
        Prepared{"EepromLinkedToAnEndlessDevice",
                 [](const std::string& s, const std::string&) {
                   fs::create_symlink("/dev/zero", s + "/board0.eeprom.bin");
                 },
                 "/board0.eeprom.bin: is a symbolic link, not a file of the machine's state"},
        Prepared{"EepromAFifo",
                 [](const std::string& s, const std::string&) {
                   mkfifo((s + "/board0.eeprom.bin").c_str(), 0600);
                 },
                 "/board0.eeprom.bin: is a FIFO, not a file of the machine's state"},
        Prepared{"EepromTooLarge",
                 [](const std::string& s, const std::string&) {
                   testing_support::WriteFile(s + "/board0.eeprom.bin", std::string(129, 'x'));
                 },
                 "/board0.eeprom.bin: larger than 128 bytes, too large for a file of the "
                 "machine's state"},
        // Not a state directory at all: --state=/etc puts no drive_c/ and no
        // lock among the system's files.
        Prepared{"AFolderOfOtherFiles",
                 [](const std::string& s, const std::string&) {
                   testing_support::WriteFile(s + "/passwd", "root:x:0:0::/root:/bin/sh\n");
                 },
                 ": holds files that are not a virtual PC's state (\"passwd\"); the state "
                 "directory must be empty or one the programs made"},
        // One a run made (it holds the lock) is the user's to put things in.
        Prepared{"AStateDirectoryWithAFileOfTheUsers",
                 [](const std::string& s, const std::string&) {
                   testing_support::WriteFile(s + "/lock", "");
                   testing_support::WriteFile(s + "/notes.txt", "mine");
                 },
                 ""},
        Prepared{"ALinkToAPrivateFolder",
                 [](const std::string& s, const std::string&) {
                   const std::string real = s + ".real";
                   fs::rename(s, real);
                   fs::create_directory_symlink(real, s);
                 },
                 ": is a symbolic link, not a folder"},
        // Made by the programs afresh, so a planted link is replaced, not
        // written through, and the run goes on.
        Prepared{"EepromSaveLinkedElsewhere",
                 [](const std::string& s, const std::string& v) {
                   fs::create_symlink(v, s + "/board0.eeprom.bin.new");
                 },
                 ""}),
    [](const ::testing::TestParamInfo<Prepared>& param) { return std::string(param.param.name); });

// --state=/etc: a folder of other files is refused before anything is
// made in it.
TEST(StateDirectory, AFolderOfOtherFilesGetsNothingOfTheVirtualPcs) {
  const std::string folder = testing_support::MakeTempDir("etc");
  chmod(folder.c_str(), 0755);
  testing_support::WriteFile(folder + "/hosts", "127.0.0.1 localhost\n");
  RunRequest request;
  request.args = {"--state=" + folder, "/?"};
  request.keys = "";
  const auto result = RunProgram(request);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_EQ(result.standardError,
            "parvolin: " + folder +
                ": holds files that are not a virtual PC's state (\"hosts\"); the state directory "
                "must be empty or one the programs made\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"hosts"});
}

// The state directory's own folder: someone who may rename its entries
// could swap the state directory for a link between one check and the
// next program's (a child on the same virtual PC). Others' write access
// without the sticky bit, or another user's folder, is refused; a sticky
// folder open to all (/tmp) is taken, as is one of the user's own.
TEST(StateDirectory, AFolderOthersCouldSwapItInIsRefused) {
  struct Case {
    const char* what;
    mode_t parentMode;
    uid_t parentOwner;  // 0: the test's own user
    const char* problem;  // after "STATE: is in PARENT" ("" taken)
  };
  const Case cases[] = {
      {"the user's own", 0755, 0, ""},
      {"open to all, sticky", 01777, 0, ""},
      {"open to all", 0777, 0,
       ", which others can write to (and no sticky bit), so they could swap it; the virtual PC's "
       "state must be in a folder only you can write to"},
      {"open to the group", 0775, 0,
       ", which others can write to (and no sticky bit), so they could swap it; the virtual PC's "
       "state must be in a folder only you can write to"},
      {"another user's", 0755, 12345,
       ", a folder of another user's (uid 12345), who could swap it; the virtual PC's state must "
       "be in a folder of your own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.parentOwner != 0 && geteuid() != 0) continue;
    const std::string parent = testing_support::MakeTempDir("parent") + "/shared";
    fs::create_directory(parent);
    chmod(parent.c_str(), c.parentMode);
    if (c.parentOwner != 0) {
      ASSERT_EQ(chown(parent.c_str(), c.parentOwner, c.parentOwner), 0);
    }
    const std::string state = parent + "/state";
    RunRequest request;
    request.stateDir = state;
    request.args = {"/?"};
    request.keys = "";
    const auto result = RunProgram(request);
    if (*c.problem == '\0') {
      EXPECT_EQ(result.standardError, "");
      EXPECT_EQ(result.exitStatus, 0);
      continue;
    }
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError,
              "parvolin: " + state + ": is in " + parent + c.problem + "\n");
  }
}

// A program started by the holder of the lock adopts it through
// PARVO_LOCK_FD, but only if that descriptor really is the state's lock
// file: a descriptor of any other file (a number someone set, a file the
// parent's parent left open) gives no hold on a virtual PC another program
// is using.
struct HandedDescriptor {
  const char* name;
  bool theLockFile;  // the parent's descriptor of STATE/lock, or another file's
  bool adopted;
};

void PrintTo(const HandedDescriptor& c, std::ostream* os) { *os << c.name; }

class HandedLock : public ::testing::TestWithParam<HandedDescriptor> {};

TEST_P(HandedLock, IsAdoptedOnlyWhenItIsTheLockFile) {
  const std::string state = testing_support::MakeTempDir("lock");
  // The parent: holds the lock through its own descriptor.
  const int parent = open((state + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(parent, 0);
  ASSERT_EQ(flock(parent, LOCK_EX | LOCK_NB), 0);
  testing_support::WriteFile(state + "/other", "");
  const int other = open((state + "/other").c_str(), O_RDWR | O_CLOEXEC);
  setenv("PARVO_LOCK_FD", std::to_string(GetParam().theLockFile ? parent : other).c_str(), 1);
  std::string problem;
  {
    host::StateLock lock;
    EXPECT_EQ(lock.Acquire(state, &problem), GetParam().adopted) << problem;
    EXPECT_EQ(lock.Inherited(), GetParam().adopted);
    if (!GetParam().adopted) {
      EXPECT_NE(problem.find("this virtual PC is in use by another program"), std::string::npos)
          << problem;
    }
  }
  unsetenv("PARVO_LOCK_FD");
  // The adopted descriptor is the parent's: the child's end leaves it open.
  EXPECT_EQ(fcntl(parent, F_GETFD), FD_CLOEXEC);
  close(other);
  close(parent);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, HandedLock,
                         ::testing::Values(HandedDescriptor{"TheLockFile", true, true},
                                           HandedDescriptor{"AnotherFile", false, false}),
                         [](const ::testing::TestParamInfo<HandedDescriptor>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
