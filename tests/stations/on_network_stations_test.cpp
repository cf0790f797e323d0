// Two or more stations, each a real Parvolin process on its own virtual PC,
// on one segment: what a user sees when a Responder and Initiators test
// each other. These run in real time (the other station's frames come when
// they come), so their waits are generous. Each test first checks that
// every station kept pace with its host (a station that fell behind says
// so on standard error), then that the Responder still served, then the
// counts; what each station showed last and said is printed either way.
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/diag/diag_run.h"
#include "tests/support/shell.h"
#include "virtual_pc/lan_board/nic.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/network/vde_wire.h"
#include "tests/support/short_folders.h"

namespace {

using namespace diag_tests;
using testing_support::MakeTempDir;

constexpr const char* kToOnNetworkMenu = "Down Down Enter Down Down Enter ";
constexpr const char* kLeaveAll = "Esc Esc Esc";
// What a station whose host could not keep pace says at the end of its run.
constexpr const char* kFellBehind = "parvolin: the virtual PC fell ";

struct Station {
  std::string name;        // in messages: "Responder", "Initiator 2"
  std::string nodeId;
  std::string keys;        // from the main menu on
  std::string boardKeys;   // more members of the board's entry
  double startAfter = 0;   // seconds after the first station
  // The station's process stopped (SIGSTOP) this long, this many seconds
  // after the first station started: a host that did not run it meanwhile.
  double stopAt = 0;
  double stopMs = 0;
};

// The process whose environment names `stateDir` as its state folder.
pid_t ProcessOfState(const std::string& stateDir) {
  const std::string wanted = "PARVO_STATE=" + stateDir;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string environ = testing_support::ReadFile(entry.path().string() + "/environ");
    for (size_t at = 0; at < environ.size();) {
      const size_t end = environ.find('\0', at);
      if (environ.compare(at, end - at, wanted) == 0) return std::stoi(pid);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return 0;
}

// Stops the station's process for its time, once it has started.
void StopMeanwhile(const Station& s, const std::string& stateDir) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s.stopAt * 1000)));
  const pid_t pid = ProcessOfState(stateDir);
  if (pid <= 0) {
    ADD_FAILURE() << s.name << ": no process to stop";
    return;
  }
  kill(pid, SIGSTOP);
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(s.stopMs * 1000)));
  kill(pid, SIGCONT);
}

// How many times a run is made at most for one in which every station the
// test did not stop kept pace (StationRuns::Run).
constexpr int kRunsInPace = 3;

// Whether a run in which a station fell behind real time is made again:
// not where the test stalls something outside the stations (a hub, a
// flood), which happens once.
enum class Again { kWhenBehind, kNever };

class StationRuns : public ::testing::Test {
 protected:
  // A station that its host did not run for longer than its ring holds
  // cannot vouch for its counts, and says so: such a run tells nothing of
  // the wire or the boards, so it is made again (what each station saw is
  // printed); one that falls behind every time fails the test's KeptPace.
  std::vector<RunResult> Run(const std::string& segment, const std::vector<Station>& stations,
                             Again again = Again::kWhenBehind) {
    for (int attempt = 1;; ++attempt) {
      RunOnce(segment, stations);
      const std::string behind = UnstoppedBehind();
      if (behind.empty() || again == Again::kNever || attempt == kRunsInPace) return runs_;
      std::printf("run %d of %d: a station fell behind real time (the host did not run it), so "
                  "the stations run again:%s\n", attempt, kRunsInPace, behind.c_str());
      PrintRuns();
    }
  }

  std::vector<RunResult> RunOnce(const std::string& segment, const std::vector<Station>& stations) {
    stations_ = stations;
    runs_.assign(stations.size(), RunResult{});
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stations.size(); ++i) {
      const std::string stateDir = MakeTempDir("station");
      threads.emplace_back([&, i, stateDir] {
        const Station& s = stations_[i];
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s.startAfter * 1000)));
        MachineSetup machine;
        machine.boards[0].keys = "\"node_id\": \"" + s.nodeId + "\", \"segment\": \"" + segment + "\"";
        if (!s.boardKeys.empty()) machine.boards[0].keys += ", " + s.boardKeys;
        RunRequest request;
        request.args = {"X"};
        request.machineJson = MachineJson(machine);
        request.keys = s.keys;
        request.stateDir = stateDir;
        request.timeoutSeconds = 90;
        runs_[i] = testing_support::RunProgram(request);
      });
      if (stations[i].stopMs > 0) threads.emplace_back(StopMeanwhile, stations[i], stateDir);
    }
    for (std::thread& t : threads) t.join();
    return runs_;
  }

  // Every station but those named kept pace with its host: none says it
  // fell behind.
  ::testing::AssertionResult KeptPace(const std::vector<std::string>& except = {}) const {
    std::string behind;
    for (size_t i = 0; i < runs_.size(); ++i) {
      if (std::find(except.begin(), except.end(), stations_[i].name) != except.end()) continue;
      behind += FellBehind(i);
    }
    if (behind.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "a host could not keep pace, so frames lost here may be its own:" << behind;
  }

  // The line of station `i` that says it fell behind ("" if none), after
  // its name on a line of its own.
  std::string FellBehind(size_t i) const {
    const std::string& err = runs_[i].standardError;
    const size_t at = err.find(kFellBehind);
    if (at == std::string::npos) return "";
    return "\n" + stations_[i].name + ": " + err.substr(at, err.find('\n', at) - at);
  }

  // What the stations the test did not stop said of falling behind.
  std::string UnstoppedBehind() const {
    std::string behind;
    for (size_t i = 0; i < runs_.size(); ++i) {
      if (stations_[i].stopMs == 0) behind += FellBehind(i);
    }
    return behind;
  }

  void TearDown() override { PrintRuns(); }

  // What each station showed last and said, for the log.
  void PrintRuns() const {
    for (size_t i = 0; i < runs_.size(); ++i) {
      const RunResult& r = runs_[i];
      std::printf("---- %s: exit status %d\n", stations_[i].name.c_str(), r.exitStatus);
      if (!r.standardError.empty()) std::printf("standard error:\n%s", r.standardError.c_str());
      // The last screen the script asked for (the one at the exit shows
      // only what the program left behind).
      auto last = std::find_if(r.dumps.rbegin(), r.dumps.rend(),
                               [](const ScreenDump& d) { return d.name != "exit"; });
      if (last != r.dumps.rend()) {
        std::printf("last screen (%s):\n", last->name.c_str());
        for (int row = 0; row < 25; ++row) std::printf("|%s|\n", last->Row(row).c_str());
      }
    }
    std::fflush(stdout);
  }

  std::vector<Station> stations_;
  std::vector<RunResult> runs_;
};

std::string PointToPoint() { return "ptp://" + testing_support::MakeShortFolder("wire") + "/wire"; }

constexpr const char* kInitiatorId = "02:00:4C:50:01:01";
constexpr const char* kResponderId = "02:00:4C:50:02:01";

// Runs `seconds` of test after the Reply, then Esc; the result explained.
std::string InitiatorKeys(double seconds) {
  return std::string(kToOnNetworkMenu) + "Enter wait:" + std::to_string(seconds) +
         " snap:running Esc snap:done Space snap:result Space snap:after Esc " + kLeaveAll;
}
std::string ResponderKeys(double seconds) {
  return std::string(kToOnNetworkMenu) + "Down Enter wait:" + std::to_string(seconds) +
         " snap:table Esc " + kLeaveAll;
}

// The Responder's table as it served: still waiting for Initiators (its
// test did not end on its own), the first Initiator on line 1.
::testing::AssertionResult StillServing(const ScreenDump& table, const std::string& firstLine) {
  const std::string status = table.Text(7, 32, 28);
  const std::string line = table.Text(12, 6, 22);
  if (status == "Waiting for Initiator......." && line == firstLine) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the Responder showed \"" << status << "\" and line 1 \""
                                       << line << "\"";
}

class TwoStations : public StationRuns {};

TEST_F(TwoStations, ACleanRunAgreesOnBothSides) {
  const std::vector<RunResult> runs =
      Run(PointToPoint(), {{"Responder", kResponderId, ResponderKeys(7)},
                           {"Initiator", kInitiatorId, InitiatorKeys(2.5), "", 1.0}});
  const RunResult& responder = runs[0];
  const RunResult& initiator = runs[1];
  ASSERT_EQ(initiator.exitStatus, 0) << initiator.standardError;
  ASSERT_EQ(responder.exitStatus, 0) << responder.standardError;
  ASSERT_TRUE(KeptPace());
  const ScreenDump& table = responder.Screen("table");
  ASSERT_TRUE(StillServing(table, "  1. 02 00 4C 50 01 01"));

  const ScreenDump& running = initiator.Screen("running");
  EXPECT_EQ(running.Text(9, 32, 17), "02 00 4C 50 02 01");
  EXPECT_EQ(running.Text(7, 32, 28), "Performing Tx/Rx test.......");
  EXPECT_TRUE(AttrsAre(running, 7, 32, 59, 0xAF));
  const ScreenDump& done = initiator.Screen("done");
  EXPECT_EQ(done.Text(7, 32, 28), "Tx/Rx test OK...............");
  EXPECT_EQ(done.Text(24, 13, 9), "F1 = Help");
  const long txOk = CountAt(done, 12, 66);
  const long rxOk = CountAt(done, 15, 66);
  EXPECT_GT(txOk, 100);
  EXPECT_EQ(rxOk, txOk);
  EXPECT_EQ(CountAt(done, 13, 66), 0);
  EXPECT_EQ(CountAt(done, 16, 66), 0);

  // Only the no-errors window, then the test screen again.
  EXPECT_EQ(initiator.Screen("result").Text(8, 12, 58),
            "The on-network diagnostics shows that there is no errors !");
  EXPECT_EQ(initiator.Screen("after").rows, done.rows);

  // The Responder's first line: the same counts.
  EXPECT_EQ(CountAt(table, 12, 38), rxOk);  // its Echoes are the Initiator's Rx
  EXPECT_EQ(CountAt(table, 12, 60), txOk);  // its Data frames the Initiator's Tx
  EXPECT_EQ(CountAt(table, 12, 49), 0);
  EXPECT_EQ(CountAt(table, 12, 71), 0);
}

// A host that does not run the Initiator for 300 ms in the middle of the
// exchange: the station gives the lag up and says so when its run ends;
// the Responder, which kept pace, says nothing of the kind.
TEST_F(TwoStations, AStationWhoseHostStoppedItSaysItFellBehind) {
  const std::vector<RunResult> runs =
      Run(PointToPoint(), {{"Responder", kResponderId, ResponderKeys(6)},
                           {"Initiator", kInitiatorId, InitiatorKeys(2.5), "", 1.0, 2.5, 300}});
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_TRUE(KeptPace({"Initiator"}));
  const std::string& err = runs[1].standardError;
  const size_t at = err.find(kFellBehind);
  ASSERT_NE(at, std::string::npos) << err;
  const long lag = std::atol(err.c_str() + at + std::string(kFellBehind).size());
  EXPECT_GE(lag, 290) << err;
  EXPECT_NE(err.find(" ms behind real time on the wire; frames lost in this test may be the "
                     "host's, not the cable's\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(StillServing(runs[0].Screen("table"), "  1. 02 00 4C 50 01 01"));
}

// Which board loses every 7th frame it sends, and so what the counts are.
enum class Dropping { kNothing, kInitiator, kResponder };

struct LossCase {
  const char* name;
  std::string initiatorBoard;
  std::string responderBoard;
  std::string window;  // the first result window's row 8 from column 12
  Dropping dropping = Dropping::kNothing;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

// Names a case of a table by its name member.
struct NameGenerator {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

// Frames before the first that a dropping board's count could start
// after: the Initiator's Searches, or the Responder's Replies.
constexpr long kFramesBeforeTheExchange = 3;

// Every 7th frame the board sends is lost: of Tx OK Data frames (or their
// Echoes) after `before` Searches (or Replies), floor((Tx OK + before) / 7).
::testing::AssertionResult LostEverySeventh(long txOk, long rxOk) {
  for (long before = 1; before <= kFramesBeforeTheExchange; ++before) {
    if (rxOk == txOk - (txOk + before) / 7) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "Tx OK " << txOk << ", Rx OK " << rxOk
                                       << ": not every 7th frame lost";
}

class TwoStationsWithLoss : public StationRuns, public ::testing::WithParamInterface<LossCase> {};

TEST_P(TwoStationsWithLoss, TheResultSaysWhatTheWireDid) {
  const LossCase& c = GetParam();
  const std::vector<RunResult> runs =
      Run(PointToPoint(), {{"Responder", kResponderId, ResponderKeys(6), c.responderBoard},
                           {"Initiator", kInitiatorId, InitiatorKeys(1.5), c.initiatorBoard, 1.0}});
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_TRUE(KeptPace());
  ASSERT_TRUE(StillServing(runs[0].Screen("table"), "  1. 02 00 4C 50 01 01"));
  EXPECT_EQ(runs[1].Screen("result").Text(8, 12, static_cast<int>(c.window.size())), c.window);
  if (c.dropping != Dropping::kNothing) {
    const ScreenDump& done = runs[1].Screen("done");
    const long txOk = CountAt(done, 12, 66);
    EXPECT_GT(txOk, 100);
    EXPECT_TRUE(LostEverySeventh(txOk, CountAt(done, 15, 66)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TwoStationsWithLoss,
    ::testing::Values(
        LossCase{"InitiatorDropsFrames", R"("faults": {"wire": {"drop_every": 7}})", "",
                 "The received data packets does not match the transmited", Dropping::kInitiator},
        LossCase{"ResponderDropsFrames", "", R"("faults": {"wire": {"drop_every": 7}})",
                 "The received data packets does not match the transmited", Dropping::kResponder},
        LossCase{"ResponderDamagesEchoes", "", R"("faults": {"wire": {"damage_every": 5}})",
                 " There are some problems during receiving data from the"},
        LossCase{"OddOffsetsAreNotLookedAt", "",
                 R"("faults": {"wire": {"damage_every": 2, "damage_at": "odd"}})",
                 "The on-network diagnostics shows that there is no errors !"}),
    NameGenerator());

// The Initiator's capture reads back as the exchange went.
TEST_F(TwoStations, TheInitiatorsCaptureHoldsTheExchangeInOrder) {
  const std::string folder = MakeTempDir("capture");
  const std::string file = folder + "/initiator.pcap";
  const std::vector<RunResult> runs =
      Run(PointToPoint(), {{"Responder", kResponderId, ResponderKeys(5)},
                           {"Initiator", kInitiatorId, InitiatorKeys(1), "\"capture\": \"" + file + "\"", 1.0}});
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_TRUE(KeptPace());
  ASSERT_TRUE(StillServing(runs[0].Screen("table"), "  1. 02 00 4C 50 01 01"));

  char error[PCAP_ERRBUF_SIZE];
  pcap_t* capture = pcap_open_offline(file.c_str(), error);
  ASSERT_NE(capture, nullptr) << error;
  EXPECT_EQ(pcap_datalink(capture), DLT_EN10MB);
  std::vector<uint8_t> kinds;
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  while (pcap_next_ex(capture, &header, &data) == 1) {
    ASSERT_GE(header->caplen, 16u);
    const uint8_t kind = data[14];
    kinds.push_back(kind);
    if (kind == 2 || kind == 3) {
      EXPECT_EQ(header->caplen, 1040u);
      bool a5 = true;
      for (uint32_t i = 16; i < header->caplen; ++i) a5 = a5 && data[i] == 0xA5;
      EXPECT_TRUE(a5);
    }
  }
  pcap_close(capture);
  ASSERT_GT(kinds.size(), 20u);
  // Searches, then the Reply, Data frames each answered by its Echo (the
  // next Data frame does not wait for it), and five End frames once every
  // Echo is in.
  EXPECT_EQ(kinds.front(), 0);
  const auto reply = std::find(kinds.begin(), kinds.end(), 1);
  ASSERT_NE(reply, kinds.end());
  EXPECT_TRUE(std::all_of(kinds.begin(), reply, [](uint8_t k) { return k == 0; }));
  const std::vector<uint8_t> ends(kinds.end() - 5, kinds.end());
  EXPECT_EQ(ends, std::vector<uint8_t>(5, 4));
  // With both hosts keeping pace, no more Data frames wait for their Echo
  // than the Responder's ring holds (eleven) and one on its way.
  constexpr int kRingFrames = 11;
  int outstanding = 0;
  int most = 0;
  for (auto k = reply + 1; k != kinds.end() - 5; ++k) {
    ASSERT_TRUE(*k == 2 || *k == 3) << int(*k);
    outstanding += *k == 2 ? 1 : -1;
    ASSERT_GE(outstanding, 0);
    most = std::max(most, outstanding);
  }
  EXPECT_EQ(outstanding, 0) << "Data frames without their Echo before the End frames";
  EXPECT_LE(most, kRingFrames + 1);
}

// A VDE switch for three stations and more: started for the test, gone
// after it. It runs with the stations' short scheduler slices, as the docs'
// commands start it (scripts/short-slices), so that a busy host holds it
// off no longer than a station.
class Switch {
 public:
  // `hub`: every frame to every port (vde_switch --hub), as the lab's.
  explicit Switch(bool hub = false) : folder_(testing_support::MakeShortFolder("switch")) {
    const std::string pidFile = folder_ + "/pid";
    const std::string command = testing_support::SourceDir() + "/scripts/short-slices vde_switch " +
                                (hub ? "--hub " : "") + "-s " + folder_ + "/sock -d -p " + pidFile +
                                " >/dev/null 2>&1";
    started_ = std::system(command.c_str()) == 0;
    for (int i = 0; i < 100 && started_; ++i) {
      pid_ = std::atoi(testing_support::ReadFile(pidFile).c_str());
      if (pid_ > 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Switch() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  bool Started() const { return started_ && pid_ > 0; }
  std::string Url() const { return "vde://" + folder_ + "/sock"; }
  std::string Socket() const { return folder_ + "/sock"; }
  pid_t Pid() const { return pid_; }

 private:
  std::string folder_;
  bool started_ = false;
  int pid_ = 0;
};

// While the Responder serves the first Initiator, a second one searching on
// the same switch hears no Reply and ends with the warning.
class ThreeStations : public StationRuns {};

TEST_F(ThreeStations, ABusyResponderLeavesTheSecondInitiatorWithoutAnAnswer) {
  Switch segment;
  ASSERT_TRUE(segment.Started()) << "vde_switch (Debian's vde2) did not start";
  const std::string second = std::string(kToOnNetworkMenu) +
                             "Enter wait:6 snap:warning Space snap:menu " + kLeaveAll;
  const std::vector<RunResult> runs =
      Run(segment.Url(), {{"Responder", kResponderId, ResponderKeys(11)},
                          {"Initiator 1", kInitiatorId, InitiatorKeys(7), "", 1.0},
                          {"Initiator 2", "02:00:4C:50:01:02", second, "", 2.5}});
  for (const RunResult& run : runs) ASSERT_EQ(run.exitStatus, 0) << run.standardError;
  ASSERT_TRUE(KeptPace());
  const ScreenDump& table = runs[0].Screen("table");
  ASSERT_TRUE(StillServing(table, "  1. 02 00 4C 50 01 01"));
  EXPECT_NE(runs[2].Screen("warning").Row(7).find(" Responder Not Found Warning "), std::string::npos);
  EXPECT_EQ(runs[1].Screen("result").Text(8, 12, 27), "The on-network diagnostics ");
  EXPECT_EQ(table.Text(13, 6, 6), "   . -");
}

// Seven Initiators one after another: the table fills, and the seventh is
// shown on line 1 with number 7.
TEST_F(ThreeStations, SevenInitiatorsInTurnFillTheTable) {
  Switch segment;
  ASSERT_TRUE(segment.Started()) << "vde_switch (Debian's vde2) did not start";
  std::vector<Station> stations = {{"Responder", kResponderId, ResponderKeys(16)}};
  for (int n = 1; n <= 7; ++n) {
    stations.push_back({"Initiator " + std::to_string(n), "02:00:4C:50:01:0" + std::to_string(n),
                        std::string(kToOnNetworkMenu) + "Enter wait:0.8 Esc Esc " + kLeaveAll, "",
                        1.0 + 1.9 * (n - 1)});
  }
  const std::vector<RunResult> runs = Run(segment.Url(), stations);
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].exitStatus, 0) << i << runs[i].standardError;
  ASSERT_TRUE(KeptPace());
  const ScreenDump& table = runs[0].Screen("table");
  ASSERT_TRUE(StillServing(table, "  7. 02 00 4C 50 01 07"));
  for (int line = 1; line < 6; ++line) {
    const std::string n = std::to_string(line + 1);
    EXPECT_EQ(table.Text(12 + line, 6, 22), "  " + n + ". 02 00 4C 50 01 0" + n);
  }
}

// ---- Verdicts that blame the cable only for what the cable did ----

// What a station says when its counts may blame the cable for its host, a
// hub or a flood.
constexpr const char* kOverflowed = "parvolin: the board's receive ring overflowed ";
constexpr const char* kRefused = "parvolin: the segment refused ";
// What the receive ring holds of test frames back to back at cable speed:
// eleven of 851.2 us.
constexpr double kRingMs = 11 * 0.8512;

bool Says(const RunResult& run, const char* line) {
  return run.standardError.find(line) != std::string::npos;
}

// A run that is clean (80h with the no-errors window, the Responder still
// serving, not a word on either side), or in which a station's line says
// what happened.
::testing::AssertionResult CleanOrExplained(const RunResult& responder, const RunResult& initiator) {
  bool said = false;
  for (const RunResult* run : {&responder, &initiator}) {
    said = said || Says(*run, kFellBehind) || Says(*run, kOverflowed) || Says(*run, kRefused);
  }
  if (said) return ::testing::AssertionSuccess();
  const std::string window = initiator.Screen("result").Text(8, 12, 58);
  const bool serving = StillServing(responder.Screen("table"), "  1. 02 00 4C 50 01 01");
  if (window == "The on-network diagnostics shows that there is no errors !" && serving) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "errors that no station explains: \"" << window << "\", "
                                       << (serving ? "the Responder still served"
                                                   : "the Responder's test ended");
}

// The figure of a station's lag line, or -1.
long LagOf(const RunResult& run) {
  const size_t at = run.standardError.find(kFellBehind);
  return at == std::string::npos ? -1 : std::atol(run.standardError.c_str() + at + std::strlen(kFellBehind));
}

enum class Stopped { kResponder, kInitiator, kHub };

struct StallCase {
  const char* name;
  Stopped stopped;
  double stopMs;
  // Below what the ring holds the stopped station must not say it fell
  // behind; past it, it must.
  enum { kBelow, kAt, kPast } where;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StalledStations : public StationRuns, public ::testing::WithParamInterface<StallCase> {};

// A process of the pair stopped (SIGSTOP, then SIGCONT) 1.5 s into a 3 s
// test, about as long as the Responder's ring holds the Initiator's frames
// sent back to back: just below, at, just past. Whatever the counts, they
// are clean or a station says why; the stopped station names its lag once
// it is past the ring, and not before.
TEST_P(StalledStations, EveryRunIsCleanOrAStationSaysWhy) {
  const StallCase& c = GetParam();
  Switch hub;
  if (c.stopped == Stopped::kHub) {
    ASSERT_TRUE(hub.Started()) << "vde_switch did not start";
  }
  const std::string segment = c.stopped == Stopped::kHub ? hub.Url() : PointToPoint();
  Station responder{"Responder", kResponderId, ResponderKeys(6)};
  Station initiator{"Initiator", kInitiatorId, InitiatorKeys(3), "", 1.0};
  if (c.stopped == Stopped::kResponder) {
    responder.stopAt = 2.7;
    responder.stopMs = c.stopMs;
  } else if (c.stopped == Stopped::kInitiator) {
    initiator.stopAt = 1.7;  // after its own start
    initiator.stopMs = c.stopMs;
  }
  std::thread hubStop;
  if (c.stopped == Stopped::kHub) {
    hubStop = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2700));
      kill(hub.Pid(), SIGSTOP);
      std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(c.stopMs * 1000)));
      kill(hub.Pid(), SIGCONT);
    });
  }
  const std::vector<RunResult> runs = Run(segment, {responder, initiator},
                                          c.stopped == Stopped::kHub ? Again::kNever : Again::kWhenBehind);
  if (hubStop.joinable()) hubStop.join();
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  // A station that was not stopped kept pace; else this host is too busy
  // for the test to say anything.
  const std::vector<std::string> stoppedName = {c.stopped == Stopped::kResponder   ? "Responder"
                                                : c.stopped == Stopped::kInitiator ? "Initiator"
                                                                                   : ""};
  ASSERT_TRUE(KeptPace(stoppedName));
  EXPECT_TRUE(CleanOrExplained(runs[0], runs[1]));
  if (c.stopped != Stopped::kHub) {
    const RunResult& stopped = runs[c.stopped == Stopped::kResponder ? 0 : 1];
    const long lag = LagOf(stopped);
    if (c.where == StallCase::kBelow) {
      EXPECT_EQ(lag, -1) << stopped.standardError;
    }
    if (c.where == StallCase::kPast) {
      EXPECT_GE(lag, static_cast<long>(c.stopMs) - 1) << stopped.standardError;
      EXPECT_LE(lag, static_cast<long>(c.stopMs) + 5) << stopped.standardError;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheRing, StalledStations,
    ::testing::Values(
        StallCase{"ResponderJustBelow", Stopped::kResponder, kRingMs - 2, StallCase::kBelow},
        StallCase{"ResponderAt", Stopped::kResponder, kRingMs, StallCase::kAt},
        StallCase{"ResponderJustPast", Stopped::kResponder, kRingMs + 3, StallCase::kPast},
        StallCase{"ResponderTwentyOne", Stopped::kResponder, 21, StallCase::kPast},
        StallCase{"InitiatorJustBelow", Stopped::kInitiator, kRingMs - 2, StallCase::kBelow},
        StallCase{"InitiatorAt", Stopped::kInitiator, kRingMs, StallCase::kAt},
        StallCase{"InitiatorJustPast", Stopped::kInitiator, kRingMs + 3, StallCase::kPast},
        StallCase{"HubJustBelow", Stopped::kHub, kRingMs - 2, StallCase::kBelow},
        StallCase{"HubAt", Stopped::kHub, kRingMs, StallCase::kAt},
        StallCase{"HubJustPast", Stopped::kHub, kRingMs + 3, StallCase::kPast}),
    NameGenerator());

// A hub that stops for 50 ms, which neither station sees: it delivers its
// backlog at once, the Responder's ring overflows and its test ends; the
// Responder says so, with the point of the test, and nobody says it fell
// behind.
TEST_F(ThreeStations, AStalledHubsBacklogOverflowsTheRingAndTheResponderSaysSo) {
  Switch hub;
  ASSERT_TRUE(hub.Started()) << "vde_switch did not start";
  std::thread stop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2700));
    kill(hub.Pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(hub.Pid(), SIGCONT);
  });
  const std::vector<RunResult> runs =
      Run(hub.Url(), {{"Responder", kResponderId, ResponderKeys(6)},
                      {"Initiator", kInitiatorId, InitiatorKeys(3), "", 1.0}}, Again::kNever);
  stop.join();
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  // The Initiator kept pace; the Responder may fall behind too, working off
  // the backlog on a busy host.
  ASSERT_TRUE(KeptPace({"Responder"}));
  EXPECT_TRUE(CleanOrExplained(runs[0], runs[1]));
  if (!StillServing(runs[0].Screen("table"), "  1. 02 00 4C 50 01 01")) {
    EXPECT_TRUE(Says(runs[0], kOverflowed)) << runs[0].standardError;
  }
}

// A flood from a third station on a hub (a hundred Data frames for the
// Responder, back to back at cable speed, in the Initiator's name so that
// the Responder echoes each): the Responder's ring overflows, and the
// Responder says how often and when, about 2.5 s into its test, when the
// flood came.
TEST_F(ThreeStations, ABurstThatOverflowsTheRingIsNamedWithItsPointInTheTest) {
  Switch hub(true);
  ASSERT_TRUE(hub.Started()) << "vde_switch did not start";
  std::thread burst([&] {
    std::unique_ptr<lan_board::Wire> flooder = lan_board::OpenVdeWire(hub.Url(), "flooder");
    std::vector<uint8_t> frame(1040, 0xA5);
    const uint8_t to[6] = {0x02, 0x00, 0x4C, 0x50, 0x02, 0x01};
    const uint8_t from[6] = {0x02, 0x00, 0x4C, 0x50, 0x01, 0x01};
    std::copy(to, to + 6, frame.begin());
    std::copy(from, from + 6, frame.begin() + 6);
    frame[12] = 0x00;
    frame[13] = 0x04;
    frame[14] = 2;  // Data
    frame[15] = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    auto due = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
      flooder->Send(frame);
      due += std::chrono::nanoseconds(lan_board::Nic::CableTime(1044));
      std::this_thread::sleep_until(due);
    }
  });
  const std::vector<RunResult> runs =
      Run(hub.Url(), {{"Responder", kResponderId, ResponderKeys(5)},
                      {"Initiator", kInitiatorId, InitiatorKeys(2.5), "", 1.0}}, Again::kNever);
  burst.join();
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  // The Initiator kept pace; the flooded Responder, whose ring was full,
  // may say a lag of a few milliseconds could have cost frames too.
  ASSERT_TRUE(KeptPace({"Responder"}));
  const std::string& err = runs[0].standardError;
  const size_t at = err.find(kOverflowed);
  ASSERT_NE(at, std::string::npos) << err;
  const std::string line = err.substr(at, err.find('\n', at) - at);
  const size_t into = line.find(" s into the test");
  ASSERT_NE(into, std::string::npos) << line;
  const size_t figure = line.rfind(' ', into - 1) + 1;
  const double seconds = std::atof(line.c_str() + figure);
  EXPECT_GE(seconds, 1.5) << line;
  EXPECT_LE(seconds, 3.5) << line;
  EXPECT_NE(line.find("an overflow ends the test, and frames lost to it are not the cable's"),
            std::string::npos)
      << line;
  EXPECT_FALSE(StillServing(runs[0].Screen("table"), "  1. 02 00 4C 50 01 01"))
      << "an overflow ends the Responder's test";
}

// Noise on the cable between two hubs (wirefilter -n), both boards with
// the check sequence on the wire: every frame a board received damaged is
// one of its receive errors, as on a real cable. Each board's capture shows
// what it got; a frame for it whose bytes are not the test frame's was
// damaged on the way.
TEST_F(ThreeStations, NoiseWithTheCheckSequenceOnTheWireIsCountedWhole) {
  if (std::system("wirefilter -h >/dev/null 2>&1; command -v wirefilter >/dev/null") != 0) {
    GTEST_SKIP() << "wirefilter (Debian's vde2) is not installed";
  }
  Switch near;
  Switch far;
  ASSERT_TRUE(near.Started() && far.Started()) << "vde_switch did not start";
  const std::string folder = MakeTempDir("noise");
  const std::string pidFile = folder + "/filter.pid";
  const std::string filter = testing_support::SourceDir() + "/scripts/short-slices wirefilter -v " +
                             near.Socket() + ":" + far.Socket() + " -n 100 --daemon --pidfile " +
                             pidFile + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(filter.c_str()), 0) << filter;
  pid_t filterPid = 0;
  for (int i = 0; i < 100 && filterPid <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    filterPid = static_cast<pid_t>(std::atoi(testing_support::ReadFile(pidFile).c_str()));
  }
  ASSERT_GT(filterPid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string rCapture = folder + "/responder.pcap";
  const std::string iCapture = folder + "/initiator.pcap";
  stations_ = {};
  std::vector<RunResult> runs(2);
  std::thread responder([&] {
    MachineSetup machine;
    machine.boards[0].keys = std::string("\"node_id\": \"") + kResponderId + "\", \"segment\": \"" +
                             near.Url() + "\", \"fcs_on_wire\": true, \"capture\": \"" + rCapture + "\"";
    RunRequest request;
    request.args = {"X"};
    request.machineJson = MachineJson(machine);
    request.keys = std::string(kToOnNetworkMenu) + "Down Enter wait:6 snap:table Esc Esc Esc Esc Esc";
    request.stateDir = MakeTempDir("station");
    request.timeoutSeconds = 90;
    runs[0] = testing_support::RunProgram(request);
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  MachineSetup machine;
  machine.boards[0].keys = std::string("\"node_id\": \"") + kInitiatorId + "\", \"segment\": \"" +
                           far.Url() + "\", \"fcs_on_wire\": true, \"capture\": \"" + iCapture + "\"";
  RunRequest request;
  request.args = {"X"};
  request.machineJson = MachineJson(machine);
  // Receive errors and missing data: two result windows.
  request.keys = std::string(kToOnNetworkMenu) +
                 "Enter wait:2.5 Esc snap:done Space snap:result Esc Esc Esc Esc Esc Esc Esc";
  request.stateDir = MakeTempDir("station");
  request.timeoutSeconds = 90;
  runs[1] = testing_support::RunProgram(request);
  responder.join();
  kill(filterPid, SIGTERM);
  runs_ = runs;
  stations_ = {{"Responder", kResponderId, ""}, {"Initiator", kInitiatorId, ""}};
  ASSERT_EQ(runs[0].exitStatus, 0) << runs[0].standardError;
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  ASSERT_TRUE(KeptPace());

  // The frames for `self` in a capture, from the one that began the counts
  // (the first whole frame of kind `start` from `partner`) up to the first
  // whole End frame (after it a Responder shows its counts on its next
  // line), and how many of them are not a whole test frame of any kind from
  // `partner`: those were damaged on the way.
  auto damagedFor = [](const std::string& file, const uint8_t* self, const uint8_t* partner,
                       uint8_t start, uint8_t kind, long* total, long* wholeOfKind) {
    char error[PCAP_ERRBUF_SIZE];
    pcap_t* capture = pcap_open_offline(file.c_str(), error);
    if (capture == nullptr) return -1L;
    long damaged = 0;
    bool counting = false;
    pcap_pkthdr* header = nullptr;
    const u_char* data = nullptr;
    while (pcap_next_ex(capture, &header, &data) == 1) {
      if (header->caplen < 6 || !std::equal(self, self + 6, data)) continue;
      bool whole = header->caplen == 1040 && std::equal(partner, partner + 6, data + 6) &&
                   data[12] == 0x00 && data[13] == 0x04 && data[14] <= 4 && data[15] == 0;
      for (uint32_t i = 16; whole && i < header->caplen; ++i) whole = data[i] == 0xA5;
      if (!counting) {
        counting = whole && data[14] == start;
        if (!counting) continue;
      }
      if (whole && data[14] == 4) break;  // End
      ++*total;
      damaged += whole ? 0 : 1;
      *wholeOfKind += whole && data[14] == kind ? 1 : 0;
    }
    pcap_close(capture);
    return damaged;
  };
  const uint8_t responderId[6] = {0x02, 0x00, 0x4C, 0x50, 0x02, 0x01};
  const uint8_t initiatorId[6] = {0x02, 0x00, 0x4C, 0x50, 0x01, 0x01};
  long echoes = 0;
  long data = 0;
  long wholeEchoes = 0;
  long wholeData = 0;
  const long damagedEchoes = damagedFor(iCapture, initiatorId, responderId, 1, 3, &echoes, &wholeEchoes);
  const long damagedData = damagedFor(rCapture, responderId, initiatorId, 2, 2, &data, &wholeData);
  const ScreenDump& done = runs[1].Screen("done");
  const ScreenDump& table = runs[0].Screen("table");
  std::printf("Initiator: %ld frames, %ld damaged, Rx Fail %ld; Responder: %ld Data frames, %ld damaged, Rx FAIL %ld\n",
              echoes, damagedEchoes, CountAt(done, 16, 66), data, damagedData, CountAt(table, 12, 71));
  ASSERT_GT(damagedEchoes + damagedData, 0) << "the noise damaged nothing";
  // No damaged frame counted as good: the good counts are at most the
  // whole frames, and every damaged one is a receive error.
  EXPECT_LE(CountAt(done, 15, 66), wholeEchoes);
  EXPECT_LE(CountAt(table, 12, 60), wholeData);
  EXPECT_GE(CountAt(done, 16, 66), damagedEchoes);
  EXPECT_GE(CountAt(table, 12, 71), damagedData);
  // The other way, a few frames may go from good to errors: one damaged in
  // its check bytes alone looks whole in the capture (which shows frames
  // without them, as a capture of a cable does) and is a CRC error (with
  // about one bit in ten frames flipped, about one such frame a run); a
  // CRC error counted just before the counts began may be read just after;
  // an intact frame taken just as the test ended may not be counted.
  constexpr long kUnseen = 4;
  EXPECT_GE(CountAt(done, 15, 66), wholeEchoes - kUnseen);
  EXPECT_GE(CountAt(table, 12, 60), wholeData - kUnseen);
  EXPECT_LE(CountAt(done, 16, 66), damagedEchoes + kUnseen);
  EXPECT_LE(CountAt(table, 12, 71), damagedData + kUnseen);
  // A frame damaged in its check bytes alone is missing from the good count
  // and there in the errors: the two differences agree, but for the one at
  // either end of the counts.
  EXPECT_NEAR(wholeEchoes - CountAt(done, 15, 66), CountAt(done, 16, 66) - damagedEchoes, 1);
  EXPECT_NEAR(wholeData - CountAt(table, 12, 60), CountAt(table, 12, 71) - damagedData, 1);
}

}  // namespace

namespace {

// Two stations in two terminals (tmux panes of a server of the test's own),
// keys typed as a user types them.
class TerminalStations : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    folder_ = MakeTempDir("terminals");
  }
  void TearDown() override {
    if (!folder_.empty()) Tmux("kill-server");
  }
  std::string Tmux(const std::string& arguments) {
    if (socket_.empty()) socket_ = testing_support::MakeShortFolder("tmux") + "/sock";
    return testing_support::Shell("TERM=xterm-256color tmux -S '" + socket_ + "' -f /dev/null " +
                                  arguments + " 2>/dev/null");
  }
  void Start(const std::string& name, const std::string& nodeId, const std::string& segment) {
    const std::string machine = folder_ + "/" + name + ".json";
    testing_support::WriteFile(machine, R"({"boards": [{"io_base": "0x6100", "irq": 11, "node_id": ")" +
                                            nodeId + R"(", "segment": ")" + segment + R"("}]})");
    Tmux("new-session -d -s " + name + " -x 100 -y 30 \"PARVO_MACHINE='" + machine +
         "' PARVO_STATE='" + folder_ + "/" + name + "' '" + testing_support::BinDir() +
         "/parvolin' X; echo " + kRunEnded + "; sleep 60\"");
  }
  // The pane once it shows `text` (or as it is after 15 s).
  std::string PaneShowing(const std::string& name, const std::string& text) {
    std::string pane;
    testing_support::Eventually([&] {
      pane = Tmux("capture-pane -p -t " + name);
      return pane.find(text) != std::string::npos;
    });
    return pane;
  }

  static constexpr const char* kRunEnded = "run-ended";
  std::string folder_;
  std::string socket_;  // the tmux server's, in a short folder
};

TEST_F(TerminalStations, AnInitiatorAndAResponderTestEachOther) {
  const std::string segment = PointToPoint();
  Start("responder", kResponderId, segment);
  Start("initiator", kInitiatorId, segment);
  PaneShowing("responder", "Main Menu");
  PaneShowing("initiator", "Main Menu");
  Tmux("send-keys -t responder Down Down Enter Down Down Enter Down Enter");
  PaneShowing("responder", "Waiting for Initiator");
  Tmux("send-keys -t initiator Down Down Enter Down Down Enter Enter");
  const std::string running = PaneShowing("initiator", "Performing Tx/Rx test");
  EXPECT_NE(running.find("Destination ID: .... 02 00 4C 50 02 01"), std::string::npos) << running;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Tmux("send-keys -t initiator Escape");
  PaneShowing("initiator", "Tx/Rx test OK");
  Tmux("send-keys -t initiator Space");
  const std::string result = PaneShowing("initiator", "Diagnostics Result");
  EXPECT_NE(result.find("The on-network diagnostics shows that there is no errors !"),
            std::string::npos)
      << result;
  const std::string table = Tmux("capture-pane -p -t responder");
  EXPECT_NE(table.find("Waiting for Initiator"), std::string::npos) << table;
  EXPECT_NE(table.find("1. 02 00 4C 50 01 01"), std::string::npos) << table;

  // Both runs ended, and neither host fell behind on the way.
  Tmux("send-keys -t initiator Space");
  for (const char* name : {"initiator", "responder"}) {
    // One Esc at a time, as a user leaves screen after screen.
    std::string pane;
    for (int i = 0; i < 10 && pane.find(kRunEnded) == std::string::npos; ++i) {
      Tmux(std::string("send-keys -t ") + name + " Escape");
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      pane = Tmux(std::string("capture-pane -p -t ") + name);
    }
    EXPECT_NE(pane.find(kRunEnded), std::string::npos) << name << ":\n" << pane;
    EXPECT_EQ(pane.find("behind real time"), std::string::npos) << name << ":\n" << pane;
  }
}

}  // namespace
