// Programs killed with SIGKILL (no handler runs, as at a crash or an
// out-of-memory kill) while they write the EEPROM or make the state
// directory: at random moments and at chosen points of a save (the
// PARVO_CRASH_AT points, virtual_pc/files/crash_point.h). After every kill
// the EEPROM's file in the state directory is whole, each of its words is
// the old one, the new one or erased (FFFFh: killed between a word's erase
// and its write, as a power cut leaves a real chip), the lock is free, and
// the next run on the same state directory starts and works.
//
// State directories live on /dev/shm where there is one: a kill is about
// what the process had done, and without the disk's flushes a run takes a
// tenth of the time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/session/handover.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using Words = std::array<uint16_t, 64>;
using Clock = std::chrono::steady_clock;

// The built-in board's EEPROM before anything wrote it: word 0 zero, the
// node ID 02:00:4C:50:00:01 in words 1-3, the rest erased.
Words FactoryWords() {
  Words w;
  w.fill(0xFFFF);
  w[0] = 0x0000;
  w[1] = 0x0002;
  w[2] = 0x504C;
  w[3] = 0x0100;
  return w;
}

std::string Folder(const std::string& hint) {
  std::error_code e;
  if (fs::is_directory("/dev/shm", e) && access("/dev/shm", W_OK) == 0) {
    std::string pattern = "/dev/shm/parvo-" + hint + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  return testing_support::MakeTempDir(hint);
}

struct RunRequest {
  std::string program;
  std::vector<std::string> args;
  std::string keys;                // the key script's text
  std::map<std::string, std::string> env;
};

// One program started in a process group of its own, its output kept in a
// file, ready to be killed.
class Started {
 public:
  Started(const RunRequest& run, const std::string& state, const std::string& scratch,
          const std::string& crashAt) {
    const std::string keys = scratch + "/keys.txt";
    errPath_ = scratch + "/stderr";
    testing_support::WriteFile(keys, run.keys);
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const size_t equals = entry.find('=');
      if (equals != std::string::npos) vars[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    vars.erase("PARVO_MACHINE");
    vars.erase("PARVO_SCREEN");
    vars.erase("PARVO_CRASH_AT");
    vars["PARVO_KEYS"] = keys;
    vars["PARVO_STATE"] = state;
    if (!crashAt.empty()) vars["PARVO_CRASH_AT"] = crashAt;
    for (const auto& [k, v] : run.env) vars[k] = v;
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string binary = testing_support::BinDir() + "/" + run.program;
    std::vector<std::string> argStrings{binary};
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nul = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(nul, 0);
      dup2(nul, 1);
      dup2(err, 2);
      execve(binary.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
    close(err);
    close(nul);
  }

  pid_t Pid() const { return pid_; }

  // Waits for the program and for every process it started (orphans come
  // to us: the test is their subreaper). The program's status as a shell
  // shows it; -1 when it did not end in time.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = Clock::now() + timeout;
    int status = -1;
    for (;;) {
      int raw = 0;
      const pid_t done = waitpid(-pid_, &raw, WNOHANG);
      if (done == pid_) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      if (done < 0 && errno == ECHILD) return status;
      if (done == 0 && Clock::now() > deadline) {
        kill(-pid_, SIGKILL);
        return -1;
      }
      if (done == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  std::string Errors() const { return testing_support::ReadFile(errPath_); }

 private:
  pid_t pid_ = -1;
  std::string errPath_;
};

std::optional<std::string> ReadIfThere(const std::string& path) {
  if (!fs::exists(path)) return std::nullopt;
  return testing_support::ReadFile(path);
}

// The EEPROM words the state holds: the saved file, or the factory words
// when nothing was saved yet. Fails the test when the file is not whole.
Words SavedWords(const std::string& state) {
  const std::optional<std::string> bytes = ReadIfThere(state + "/board0.eeprom.bin");
  if (!bytes) return FactoryWords();
  EXPECT_EQ(bytes->size(), 128u) << "the EEPROM's file is not whole";
  Words w{};
  for (size_t i = 0; i < 64 && 2 * i + 1 < bytes->size(); ++i) {
    w[i] = static_cast<uint16_t>(static_cast<uint8_t>((*bytes)[2 * i]) |
                                 static_cast<uint8_t>((*bytes)[2 * i + 1]) << 8);
  }
  return w;
}

void PutWords(const std::string& state, const Words& words) {
  std::string bytes;
  for (uint16_t w : words) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>(w >> 8);
  }
  testing_support::WriteFile(state + "/board0.eeprom.bin.put", bytes);
  fs::rename(state + "/board0.eeprom.bin.put", state + "/board0.eeprom.bin");
}

bool LockIsFree(const std::string& state) {
  const int fd = open((state + "/lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

// What a kill may leave in one word: the old word, the new word, erased,
// or (the EEPROM test) one of the test's patterns.
void ExpectEveryWordOldNewOrErased(const Words& now, const Words& old, const Words& done,
                                   const std::set<uint16_t>& patterns, const std::string& where) {
  for (size_t i = 0; i < now.size(); ++i) {
    const bool allowed = now[i] == old[i] || now[i] == done[i] || now[i] == 0xFFFF ||
                         patterns.count(now[i]) > 0;
    EXPECT_TRUE(allowed) << where << ": word " << i << " is " << std::hex << now[i] << ", was "
                         << old[i] << ", becomes " << done[i];
  }
}

// Everything one kill leaves is checked; the next run is the next kill's.
void ExpectWhatAKillLeaves(const std::string& state, const Words& old, const Words& done,
                           const std::set<uint16_t>& patterns, const std::string& where) {
  ExpectEveryWordOldNewOrErased(SavedWords(state), old, done, patterns, where);
  EXPECT_TRUE(LockIsFree(state)) << where;
  if (fs::exists(host::HandoverPath(state))) {
    EXPECT_TRUE(host::LoadHandover(state).has_value()) << where << ": the hand-over is not whole";
  }
}

struct Scenario {
  const char* name;
  RunRequest run;
  std::set<uint16_t> patterns;  // words a kill may leave besides old, new and erased
  int randomKills;              // per chain
  std::vector<std::string> crashPoints;
  std::function<void(const std::string& state)> prepare = nullptr;
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

// Kills `scenario` again and again on one state directory: the first run
// ends by itself (how long it takes, what it writes); then each run starts
// from the old EEPROM and is killed at a random moment or a chosen point.
void KillChain(const Scenario& scenario, unsigned seed, const std::vector<std::string>& points,
               int* kills) {
  const bool withCrashPoints = !points.empty();
  const std::string folder = Folder("kill");
  const std::string state = folder + "/state";
  const std::string scratch = folder + "/scratch";
  fs::create_directories(scratch);
  fs::create_directories(state);
  // A state directory that has been used: the hard disk is there.
  {
    Started warm({scenario.run.program, scenario.run.program == "parvolin" ?
                                            std::vector<std::string>{"X"} : std::vector<std::string>{},
                  scenario.run.program == "parvolin" ? "Esc" : "Esc Enter", {}},
                 state, scratch, "");
    ASSERT_EQ(warm.Wait(), 0) << warm.Errors();
  }
  if (scenario.prepare) scenario.prepare(state);
  const Words old = SavedWords(state);

  const auto start = Clock::now();
  Started whole(scenario.run, state, scratch, "");
  ASSERT_EQ(whole.Wait(), 0) << whole.Errors();
  const auto length = Clock::now() - start;
  const Words done = SavedWords(state);
  ASSERT_NE(done, old) << "the run writes nothing";

  std::mt19937 random(seed);
  const int runs = withCrashPoints ? static_cast<int>(points.size()) : scenario.randomKills;
  for (int i = 0; i < runs; ++i) {
    PutWords(state, old);
    const std::string where =
        std::string(scenario.name) + (withCrashPoints ? " at " + points[i] : " kill " + std::to_string(i));
    Started run(scenario.run, state, scratch, withCrashPoints ? points[i] : "");
    if (!withCrashPoints) {
      const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(length) *
                         std::uniform_real_distribution<double>(0.0, 0.95)(random);
      std::this_thread::sleep_for(delay);
      kill(run.Pid(), SIGKILL);
    }
    const int status = run.Wait();
    if (status == 128 + SIGKILL) ++*kills;
    EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << where << ": status " << status;
    EXPECT_EQ(run.Errors().find("in use"), std::string::npos) << where << ": " << run.Errors();
    ExpectWhatAKillLeaves(state, old, done, scenario.patterns, where);
  }
  // And once more to the end: the state is fit for use.
  PutWords(state, old);
  Started last(scenario.run, state, scratch, "");
  EXPECT_EQ(last.Wait(), 0) << last.Errors();
  EXPECT_EQ(SavedWords(state), done);
  std::error_code e;
  fs::remove_all(folder, e);
}

// Every save of the run at each of its points: hits 1..saves.
std::vector<std::string> AtEverySave(int saves) {
  std::vector<std::string> points;
  for (const char* p : {"store.opened", "store.half", "store.written", "store.synced", "store.renamed"}) {
    for (int hit = 1; hit <= saves; ++hit) points.push_back(std::string(p) + ":" + std::to_string(hit));
  }
  return points;
}

// Some saves of a long run: the first ones, the last ones, around each pass.
std::vector<std::string> AtSomeSaves(const std::vector<int>& hits) {
  std::vector<std::string> points;
  for (const char* p : {"store.opened", "store.half", "store.written", "store.synced", "store.renamed"}) {
    for (int hit : hits) points.push_back(std::string(p) + ":" + std::to_string(hit));
  }
  return points;
}

// The set-up's update of the medium type: word 0 erased and written once.
const char* kSetUpKeys = "Down Enter Enter Down Down Enter Esc Enter Esc";

const Scenario kScenarios[] = {
    {"SetUpUpdate", {"parvolin", {"X"}, kSetUpKeys, {}}, {}, 20, AtEverySave(2)},
    {"ConfigurationFileLoad",
     {"parvolin", {"X"}, "Down Down Down Down Enter \"\\BOARD.CFG\" Enter Space Esc", {}},
     {},
     20,
     AtEverySave(2),
     [](const std::string& state) {
       testing_support::WriteFile(state + "/drive_c/BOARD.CFG",
                                  std::string("LanCard Parvolin File-\xC2\x00", 24));
     }},
    // 64 words twice with the test's patterns, then words 0-7 back: 208
    // saves (an erase that changes nothing saves nothing). Chosen: the first
    // erase and write, the end of the first pass and the start of the
    // second, its end and the start of the restore, the last write and the
    // last erase.
    {"EepromTest",
     {"parvolin", {"X"}, "Down Down Enter Enter Space Esc Esc", {}},
     {0x5A5A, 0xA5A5},
     12,
     AtSomeSaves({1, 2, 8, 68, 69, 70, 196, 197, 204, 208})},
    // Parvoset killed while its Parvolin child writes: the child ends with it.
    {"ParvosetChildSetUpUpdate",
     {"parvoset", {}, std::string("Enter ") + kSetUpKeys + " Esc Enter", {}},
     {},
     20,
     {}},
};

class KillTest : public ::testing::TestWithParam<Scenario> {
 public:
 protected:
  static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

  // Four chains at once, each on a state directory of its own; the chosen
  // points (if any) dealt out among them.
  static int RunChains(const Scenario& scenario, const std::vector<std::string>& points) {
    constexpr unsigned kChains = 4;
    std::vector<std::thread> chains;
    std::array<int, kChains> kills{};
    for (unsigned c = 0; c < kChains; ++c) {
      std::vector<std::string> mine;
      for (size_t i = c; i < points.size(); i += kChains) mine.push_back(points[i]);
      if (!points.empty() && mine.empty()) continue;
      chains.emplace_back([&scenario, &kills, c, mine] { KillChain(scenario, 1000 + c, mine, &kills[c]); });
    }
    for (std::thread& t : chains) t.join();
    int total = 0;
    for (int k : kills) total += k;
    return total;
  }
};

class RandomKillTest : public KillTest {};
class ChosenPointKillTest : public KillTest {};

TEST_P(RandomKillTest, LeavesWholeWordsAndAFreeLock) {
  const int kills = RunChains(GetParam(), {});
  RecordProperty("kills", kills);
  std::printf("%s: %d random kills\n", GetParam().name, kills);
}

TEST_P(ChosenPointKillTest, LeavesWholeWordsAndAFreeLock) {
  const int kills = RunChains(GetParam(), GetParam().crashPoints);
  RecordProperty("kills", kills);
  std::printf("%s: %d kills at chosen points\n", GetParam().name, kills);
}

std::string NameOf(const ::testing::TestParamInfo<Scenario>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Writers, RandomKillTest, ::testing::ValuesIn(kScenarios), NameOf);
// The Parvoset scenario is killed at random only: a chosen point would kill
// the child, which inherits the environment, not the parent.
INSTANTIATE_TEST_SUITE_P(Writers, ChosenPointKillTest,
                         ::testing::ValuesIn(kScenarios, kScenarios + 3), NameOf);

// A program killed while it makes the state directory (its folder, the
// lock, the virtual hard disk): the next run starts and finds a whole disk.
TEST(StateDirectoryKillTest, TheNextRunFindsAWholeHardDiskAndAFreeLock) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const std::string folder = Folder("statekill");
  const std::string scratch = folder + "/scratch";
  fs::create_directories(scratch);
  const RunRequest parvolin{"parvolin", {"X"}, "Esc", {}};
  const RunRequest parvoset{"parvoset", {}, "Esc Enter", {}};
  std::mt19937 random(77);
  int kills = 0;
  for (int i = 0; i < 40; ++i) {
    const RunRequest& run = i % 2 == 0 ? parvolin : parvoset;
    const std::string state = folder + "/state" + std::to_string(i) + "/deeper";
    std::string crashAt;
    if (i < 6) crashAt = std::array<const char*, 3>{"state.made:1", "lock.taken:1", "disk.filled:1"}[i / 2];
    Started killed(run, state, scratch, crashAt);
    if (crashAt.empty()) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
      kill(killed.Pid(), SIGKILL);
    }
    const int status = killed.Wait();
    if (status == 128 + SIGKILL) ++kills;
    EXPECT_TRUE(LockIsFree(state)) << i;
    Started next(run, state, scratch, "");
    EXPECT_EQ(next.Wait(), 0) << i << ": " << next.Errors();
    for (const char* file : {"AUTOEXEC.BAT", "CONFIG.SYS", "COMMAND.COM"}) {
      const std::optional<std::string> text = ReadIfThere(state + "/drive_c/" + file);
      EXPECT_TRUE(text && !text->empty() && text->back() == '\n') << i << ": " << file;
    }
  }
  RecordProperty("kills", kills);
  std::printf("state directory: %d kills\n", kills);
  std::error_code e;
  fs::remove_all(folder, e);
}

}  // namespace
