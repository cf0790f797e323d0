// The board's capture file, read back through libpcap as a network analyser
// reads it: the frames the board put on its cable and took from it, without
// their check sequence, stamped with the host's time; begun when the board
// goes on the cable, afresh in each run, readable after every frame, and
// carried on by a program the machine is handed to.
#include <pcap/pcap.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/lan_board/wire_rig.h"

namespace board_test {
namespace {

struct Record {
  int64_t microseconds;  // since the epoch
  uint32_t length;       // on the wire
  std::vector<uint8_t> bytes;
};

struct CaptureFile {
  bool readable = false;
  int linkType = -1;
  std::vector<Record> records;
};

CaptureFile ReadCapture(const std::string& path) {
  CaptureFile file;
  char error[PCAP_ERRBUF_SIZE];
  pcap_t* p = pcap_open_offline(path.c_str(), error);
  if (p == nullptr) return file;
  file.readable = true;
  file.linkType = pcap_datalink(p);
  pcap_pkthdr* header = nullptr;
  const u_char* data = nullptr;
  while (pcap_next_ex(p, &header, &data) == 1) {
    file.records.push_back({static_cast<int64_t>(header->ts.tv_sec) * 1000000 + header->ts.tv_usec,
                            header->len, std::vector<uint8_t>(data, data + header->caplen)});
  }
  pcap_close(p);
  return file;
}

int64_t HostMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string FreshFolder() {
  std::string pattern = ::testing::TempDir() + "/captureXXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  const char* dir = mkdtemp(path.data());
  return dir ? dir : "/nonexistent";
}

std::string CaptureKey(const std::string& path) { return R"("capture": ")" + path + "\""; }

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Capture, HoldsTheFramesSentAndTakenFromTheSegmentWithoutTheirCheckSequence) {
  const std::string segment = FreshSegment();
  const std::string file = FreshFolder() + "/a.pcap";
  BoardRig b(StationEntry(segment, "02:00:4C:50:00:B2"));
  BoardRig a(StationEntry(segment, "02:00:4C:50:00:A1", CaptureKey(file)));
  StartStation(b, kStationB, 0x00);
  StartStation(a, kStationA, 0x00);
  const int64_t before = HostMicroseconds();
  const std::vector<uint8_t> sent = MakeFrame(kStationB, kStationA, 1040);
  Transmit(a, sent);
  const std::vector<uint8_t> answer = MakeFrame(kStationA, kStationB, 64, 0x3C);
  Transmit(b, answer);
  Listen(a);
  // A frame for another station is taken from the cable too, though the
  // address filter refuses it.
  constexpr std::array<uint8_t, 6> kOther = {0x02, 0x00, 0x4C, 0x50, 0x00, 0xC3};
  const std::vector<uint8_t> passing = MakeFrame(kOther, kStationB, 100);
  Transmit(b, passing);
  Listen(a);
  const int64_t after = HostMicroseconds();

  const CaptureFile capture = ReadCapture(file);
  ASSERT_TRUE(capture.readable);
  EXPECT_EQ(capture.linkType, DLT_EN10MB);
  ASSERT_EQ(capture.records.size(), 3u);
  EXPECT_EQ(capture.records[0].bytes, sent);
  EXPECT_EQ(capture.records[0].length, 1040u);
  EXPECT_EQ(capture.records[1].bytes, answer);
  EXPECT_EQ(capture.records[2].bytes, passing);
  EXPECT_EQ(Curr(a), 0x48) << "only the answer went into the ring";
  int64_t last = before;
  for (const Record& r : capture.records) {
    EXPECT_GE(r.microseconds, last) << "host time, in order";
    last = r.microseconds;
  }
  EXPECT_LE(last, after);
}

TEST(Capture, BeginsWhenTheBoardGoesOnTheCableReplacingWhatTheFileHeld) {
  const std::string file = FreshFolder() + "/loop.pcap";
  // An earlier run's capture: a pcap file header, and what followed it.
  const std::string earlier = std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8) +
                              std::string(16, '\0') + "an earlier run's frames";
  std::ofstream(file) << earlier;
  BoardRig a("{" + CaptureKey(file) + "}");
  InitAdapter(a);
  // Internal loopback turns round inside the board: nothing on the cable.
  LoopbackTransmit(a, {true, false, 0x41, 0x02});
  EXPECT_EQ(FileText(file), earlier);
  // External loopback passes the transceiver: the frame is on the cable, as
  // the word-wide serializer made it (the odd bytes 00h, 02h, ... FEh).
  LoopbackTransmit(a, {true, false, 0x41, 0x06});
  const CaptureFile capture = ReadCapture(file);
  ASSERT_TRUE(capture.readable) << "flushed while the board is still running";
  ASSERT_EQ(capture.records.size(), 1u);
  ASSERT_EQ(capture.records[0].bytes.size(), 256u);
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(capture.records[0].bytes[i], (2 * i) & 0xFF);
}

TEST(Capture, ReceiverRunningOnTheCableBeginsAnEmptyCapture) {
  const std::string file = FreshFolder() + "/idle.pcap";
  BoardRig a("{" + CaptureKey(file) + "}");
  InitAdapter(a);
  a.Out8(port::kCommand, 0x22);
  EXPECT_FALSE(ReadCapture(file).readable) << "still in internal loopback";
  StartStation(a, kStationA, 0x00);
  const CaptureFile capture = ReadCapture(file);
  EXPECT_TRUE(capture.readable);
  EXPECT_TRUE(capture.records.empty());
}

TEST(Capture, SendersCaptureShowsFramesTheSegmentLoses) {
  const std::string segment = FreshSegment();
  const std::string file = FreshFolder() + "/drop.pcap";
  BoardRig b(StationEntry(segment, "02:00:4C:50:00:B2"));
  BoardRig a(StationEntry(segment, "02:00:4C:50:00:A1",
                          CaptureKey(file) + R"(, "faults": {"wire": {"drop_every": 1}})"));
  StartStation(b, kStationB, 0x00);
  StartStation(a, kStationA, 0x00);
  Transmit(a, MakeFrame(kStationB, kStationA, 64));
  Listen(b);
  EXPECT_EQ(Curr(b), 0x47);
  EXPECT_EQ(ReadCapture(file).records.size(), 1u);
}

TEST(Capture, ProgramHandedTheMachineGoesOnWritingTheRunsFile) {
  const std::string file = FreshFolder() + "/run.pcap";
  const std::string entry = "{" + CaptureKey(file) + "}";
  BoardRig parent(entry);
  StartStation(parent, kStationA, 0x00);
  Transmit(parent, MakeFrame(kStationB, kStationA, 64, 0x01));
  vpc::Snapshot handover;
  parent.board().SaveTo(handover);

  // The child builds the board from the same description; its controller
  // is restored running, so it is on the cable at once.
  BoardRig child(entry);
  child.board().RestoreFrom(handover);
  Transmit(child, MakeFrame(kStationB, kStationA, 64, 0x02));
  vpc::Snapshot back;
  child.board().SaveTo(back);
  parent.board().RestoreFrom(back);
  Transmit(parent, MakeFrame(kStationB, kStationA, 64, 0x03));

  const CaptureFile capture = ReadCapture(file);
  ASSERT_EQ(capture.records.size(), 3u);
  for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(capture.records[i].bytes[16], i + 1);
}

// A capture file replaced by a link while a child program had the machine
// (or made one before the board first went on the cable) is not written
// through: the file it points to keeps its contents.
TEST(Capture, IsNeverWrittenThroughALinkPutInItsPlace) {
  const std::string folder = FreshFolder();
  const std::string file = folder + "/run.pcap";
  // Another capture, of the same link type: libpcap would append to it.
  const std::string victim = folder + "/precious.pcap";
  const std::string precious = std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8) +
                               std::string(8, '\0') + std::string("\xFF\xFF\x00\x00\x01\x00\x00\x00", 8);
  std::ofstream(victim) << precious;
  const std::string entry = "{" + CaptureKey(file) + "}";
  BoardRig parent(entry);
  StartStation(parent, kStationA, 0x00);
  Transmit(parent, MakeFrame(kStationB, kStationA, 64, 0x01));
  vpc::Snapshot handover;
  parent.board().SaveTo(handover);
  BoardRig child(entry);
  child.board().RestoreFrom(handover);
  // Someone replaces the run's file with a link while the child runs.
  std::filesystem::remove(file);
  std::filesystem::create_symlink(victim, file);
  Transmit(child, MakeFrame(kStationB, kStationA, 64, 0x02));
  vpc::Snapshot back;
  child.board().SaveTo(back);
  parent.board().RestoreFrom(back);
  Transmit(parent, MakeFrame(kStationB, kStationA, 64, 0x03));
  EXPECT_EQ(FileText(victim), precious);
  EXPECT_TRUE(std::filesystem::is_symlink(file));
}

// The capture is made afresh as NAME.new beside its name and renamed over
// it: whatever was left under NAME.new (a link to another file, a link to
// nowhere, a FIFO nobody reads) is removed, never written through or
// waited on.
TEST(Capture, IsMadeAfreshWhateverWasLeftUnderItsTemporaryName) {
  enum class Planted { kLink, kDanglingLink, kFifo };
  for (Planted planted : {Planted::kLink, Planted::kDanglingLink, Planted::kFifo}) {
    SCOPED_TRACE(static_cast<int>(planted));
    const std::string folder = FreshFolder();
    const std::string file = folder + "/run.pcap";
    const std::string victim = folder + "/victim";
    const std::string nowhere = folder + "/made-through-a-link";
    std::ofstream(victim) << "the user's file";
    if (planted == Planted::kLink) std::filesystem::create_symlink(victim, file + ".new");
    if (planted == Planted::kDanglingLink) std::filesystem::create_symlink(nowhere, file + ".new");
    if (planted == Planted::kFifo) {
      ASSERT_EQ(mkfifo((file + ".new").c_str(), 0600), 0);
    }
    BoardRig a("{" + CaptureKey(file) + "}");
    StartStation(a, kStationA, 0x00);
    const CaptureFile capture = ReadCapture(file);
    EXPECT_TRUE(capture.readable);
    EXPECT_EQ(a.board().CaptureProblem(), "");
    EXPECT_EQ(FileText(victim), "the user's file");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(nowhere)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file + ".new")));
  }
}

// An earlier capture is replaced whichever of the pcap formats it has:
// microsecond or nanosecond stamps, in either byte order.
TEST(Capture, ReplacesAnEarlierCaptureOfEitherMagicInEitherByteOrder) {
  const std::string magics[] = {std::string("\xD4\xC3\xB2\xA1", 4), std::string("\xA1\xB2\xC3\xD4", 4),
                                std::string("\x4D\x3C\xB2\xA1", 4), std::string("\xA1\xB2\x3C\x4D", 4)};
  for (const std::string& magic : magics) {
    SCOPED_TRACE(testing::PrintToString(magic));
    const std::string file = FreshFolder() + "/old.pcap";
    std::ofstream(file) << magic + std::string(20, '\0') + "frames of another run";
    BoardRig a("{" + CaptureKey(file) + "}");
    StartStation(a, kStationA, 0x00);
    Transmit(a, MakeFrame(kStationB, kStationA, 64, 0x07));
    const CaptureFile capture = ReadCapture(file);
    ASSERT_TRUE(capture.readable);
    ASSERT_EQ(capture.records.size(), 1u);
    EXPECT_EQ(FileText(file).substr(0, 4), std::string("\xD4\xC3\xB2\xA1", 4))
        << "this board's own capture, stamped in microseconds";
  }
}

// A capture that cannot be written (a full disk; here a limit of 16 bytes
// on a file's size, below a capture's header) is not lost without a word:
// the board says what was lost, for the program to tell.
TEST(Capture, OneThatCannotBeWrittenSaysSo) {
  const std::string file = FreshFolder() + "/full.pcap";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    BoardRig a("{" + CaptureKey(file) + "}");
    StartStation(a, kStationA, 0x00);
    const std::string problem = a.board().CaptureProblem();
    const std::string named = std::filesystem::path(file).lexically_normal().string();
    if (problem != named + ": cannot be written") std::fprintf(stderr, "%s\n", problem.c_str());
    _exit(problem == named + ": cannot be written" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the board names the capture it could not write";
}

}  // namespace
}  // namespace board_test
