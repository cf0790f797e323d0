// Two or more stations, each a real Parvolin process on its own virtual PC,
// on one segment: what a user sees when a Responder and Initiators test
// each other. These run in real time (the other station's frames come when
// they come), so their waits are generous and their checks are about what
// the counts must say, not about how many frames went.
#include <gtest/gtest.h>
#include <pcap/pcap.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/diag/diag_run.h"
#include "tests/support/shell.h"

namespace {

using namespace diag_tests;
using testing_support::MakeTempDir;

constexpr const char* kToOnNetworkMenu = "Down Down Enter Down Down Enter ";
constexpr const char* kLeaveAll = "Esc Esc Esc";

struct Station {
  std::string nodeId;
  std::string keys;        // from the main menu on
  std::string boardKeys;   // more members of the board's entry
  double startAfter = 0;   // seconds after the first station
};

std::vector<RunResult> RunStations(const std::string& segment, const std::vector<Station>& stations) {
  std::vector<RunResult> results(stations.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < stations.size(); ++i) {
    threads.emplace_back([&, i] {
      const Station& s = stations[i];
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(s.startAfter * 1000)));
      MachineSetup machine;
      machine.boards[0].keys = "\"node_id\": \"" + s.nodeId + "\", \"segment\": \"" + segment + "\"";
      if (!s.boardKeys.empty()) machine.boards[0].keys += ", " + s.boardKeys;
      RunRequest request;
      request.args = {"X"};
      request.machineJson = MachineJson(machine);
      request.keys = s.keys;
      request.timeoutSeconds = 90;
      results[i] = testing_support::RunProgram(request);
    });
  }
  for (std::thread& t : threads) t.join();
  return results;
}

std::string PointToPoint() { return "ptp://" + MakeTempDir("wire") + "/wire"; }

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

TEST(TwoStations, ACleanRunAgreesOnBothSides) {
  const std::vector<RunResult> runs =
      RunStations(PointToPoint(), {{kResponderId, ResponderKeys(7)},
                                   {kInitiatorId, InitiatorKeys(2.5), "", 1.0}});
  const RunResult& responder = runs[0];
  const RunResult& initiator = runs[1];
  ASSERT_EQ(initiator.exitStatus, 0) << initiator.standardError;
  ASSERT_EQ(responder.exitStatus, 0) << responder.standardError;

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

  // The Responder's first line: Initiator 1, its node ID, the same counts.
  const ScreenDump& table = responder.Screen("table");
  EXPECT_EQ(table.Text(12, 6, 22), "  1. 02 00 4C 50 01 01");
  EXPECT_EQ(CountAt(table, 12, 38), rxOk);  // its Echoes are the Initiator's Rx
  EXPECT_EQ(CountAt(table, 12, 60), txOk);  // its Data frames the Initiator's Tx
  EXPECT_EQ(CountAt(table, 12, 49), 0);
  EXPECT_EQ(CountAt(table, 12, 71), 0);
  EXPECT_EQ(table.Text(7, 32, 28), "Waiting for Initiator.......");
}

struct LossCase {
  const char* name;
  std::string initiatorBoard;
  std::string responderBoard;
  std::string window;  // the first result window's row 8 from column 12
};

class TwoStationsWithLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(TwoStationsWithLoss, TheResultSaysWhatTheWireDid) {
  const LossCase& c = GetParam();
  const std::vector<RunResult> runs =
      RunStations(PointToPoint(), {{kResponderId, ResponderKeys(6), c.responderBoard},
                                   {kInitiatorId, InitiatorKeys(1.5), c.initiatorBoard, 1.0}});
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  EXPECT_EQ(runs[1].Screen("result").Text(8, 12, static_cast<int>(c.window.size())), c.window);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TwoStationsWithLoss,
    ::testing::Values(
        LossCase{"InitiatorDropsFrames", R"("faults": {"wire": {"drop_every": 7}})", "",
                 "The received data packets does not match the transmited"},
        LossCase{"ResponderDropsFrames", "", R"("faults": {"wire": {"drop_every": 7}})",
                 "The received data packets does not match the transmited"},
        LossCase{"ResponderDamagesEchoes", "", R"("faults": {"wire": {"damage_every": 5}})",
                 " There are some problems during receiving data from the"},
        LossCase{"OddOffsetsAreNotLookedAt", "",
                 R"("faults": {"wire": {"damage_every": 2, "damage_at": "odd"}})",
                 "The on-network diagnostics shows that there is no errors !"}),
    [](const auto& p) { return std::string(p.param.name); });

// The Initiator's capture reads back as the exchange went.
TEST(TwoStations, TheInitiatorsCaptureHoldsTheExchangeInOrder) {
  const std::string folder = MakeTempDir("capture");
  const std::string file = folder + "/initiator.pcap";
  const std::vector<RunResult> runs = RunStations(
      PointToPoint(), {{kResponderId, ResponderKeys(5)},
                       {kInitiatorId, InitiatorKeys(1), "\"capture\": \"" + file + "\"", 1.0}});
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;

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
  // next Data frame does not wait for it), and five End frames.
  EXPECT_EQ(kinds.front(), 0);
  const auto reply = std::find(kinds.begin(), kinds.end(), 1);
  ASSERT_NE(reply, kinds.end());
  EXPECT_TRUE(std::all_of(kinds.begin(), reply, [](uint8_t k) { return k == 0; }));
  const std::vector<uint8_t> ends(kinds.end() - 5, kinds.end());
  EXPECT_EQ(ends, std::vector<uint8_t>(5, 4));
  int outstanding = 0;
  for (auto k = reply + 1; k != kinds.end() - 5; ++k) {
    ASSERT_TRUE(*k == 2 || *k == 3) << int(*k);
    outstanding += *k == 2 ? 1 : -1;
    ASSERT_GE(outstanding, 0);
    EXPECT_LE(outstanding, 8);
  }
}

// A VDE switch for three stations and more: started for the test, gone
// after it.
class Switch {
 public:
  Switch() : folder_(MakeTempDir("switch")) {
    const std::string pidFile = folder_ + "/pid";
    const std::string command =
        "vde_switch -s " + folder_ + "/sock -d -p " + pidFile + " >/dev/null 2>&1";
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

 private:
  std::string folder_;
  bool started_ = false;
  int pid_ = 0;
};

// While the Responder serves the first Initiator, a second one searching on
// the same switch hears no Reply and ends with the warning.
TEST(ThreeStations, ABusyResponderLeavesTheSecondInitiatorWithoutAnAnswer) {
  Switch segment;
  ASSERT_TRUE(segment.Started()) << "vde_switch (Debian's vde2) did not start";
  const std::string second = std::string(kToOnNetworkMenu) +
                             "Enter wait:6 snap:warning Space snap:menu " + kLeaveAll;
  const std::vector<RunResult> runs =
      RunStations(segment.Url(), {{kResponderId, ResponderKeys(11)},
                                  {kInitiatorId, InitiatorKeys(7), "", 1.0},
                                  {"02:00:4C:50:01:02", second, "", 2.5}});
  ASSERT_EQ(runs[2].exitStatus, 0) << runs[2].standardError;
  EXPECT_NE(runs[2].Screen("warning").Row(7).find(" Responder Not Found Warning "), std::string::npos);
  ASSERT_EQ(runs[1].exitStatus, 0) << runs[1].standardError;
  EXPECT_EQ(runs[1].Screen("result").Text(8, 12, 27), "The on-network diagnostics ");
  const ScreenDump& table = runs[0].Screen("table");
  EXPECT_EQ(table.Text(12, 6, 22), "  1. 02 00 4C 50 01 01");
  EXPECT_EQ(table.Text(13, 6, 6), "   . -");
}

// Seven Initiators one after another: the table fills, and the seventh is
// shown on line 1 with number 7.
TEST(ThreeStations, SevenInitiatorsInTurnFillTheTable) {
  Switch segment;
  ASSERT_TRUE(segment.Started()) << "vde_switch (Debian's vde2) did not start";
  std::vector<Station> stations = {{kResponderId, ResponderKeys(16)}};
  for (int n = 1; n <= 7; ++n) {
    stations.push_back({"02:00:4C:50:01:0" + std::to_string(n),
                        std::string(kToOnNetworkMenu) + "Enter wait:0.8 Esc Esc " + kLeaveAll, "",
                        1.0 + 1.9 * (n - 1)});
  }
  const std::vector<RunResult> runs = RunStations(segment.Url(), stations);
  for (size_t i = 1; i < runs.size(); ++i) ASSERT_EQ(runs[i].exitStatus, 0) << i << runs[i].standardError;
  const ScreenDump& table = runs[0].Screen("table");
  EXPECT_EQ(table.Text(12, 6, 22), "  7. 02 00 4C 50 01 07");
  for (int line = 1; line < 6; ++line) {
    const std::string n = std::to_string(line + 1);
    EXPECT_EQ(table.Text(12 + line, 6, 22), "  " + n + ". 02 00 4C 50 01 0" + n);
  }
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
    return testing_support::Shell("TERM=xterm-256color tmux -S '" + folder_ + "/sock' -f /dev/null " +
                                  arguments + " 2>/dev/null");
  }
  void Start(const std::string& name, const std::string& nodeId, const std::string& segment) {
    const std::string machine = folder_ + "/" + name + ".json";
    testing_support::WriteFile(machine, R"({"boards": [{"io_base": "0x6100", "irq": 11, "node_id": ")" +
                                            nodeId + R"(", "segment": ")" + segment + R"("}]})");
    Tmux("new-session -d -s " + name + " -x 100 -y 30 \"PARVO_MACHINE='" + machine +
         "' PARVO_STATE='" + folder_ + "/" + name + "' '" + testing_support::BinDir() +
         "/parvolin' X; sleep 60\"");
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

  std::string folder_;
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
  EXPECT_NE(table.find("1. 02 00 4C 50 01 01"), std::string::npos) << table;
}

}  // namespace
