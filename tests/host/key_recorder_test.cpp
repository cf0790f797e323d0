// What a terminal run's recording (PARVO_RECORD) looks like, and that it
// reads back as the keys and pauses it was made from.
#include <gtest/gtest.h>

#include "host/terminal/key_recorder.h"
#include "host/scripted/key_script.h"
#include "tests/support/program_run.h"

namespace {

using host::PcKey;
using vpc::kMillisecond;

// The pause is the time before the key, not after it: 'b' with 700 ms is recorded as wait:0.7 "b".
struct Press {
  PcKey key;
  vpc::Nanoseconds pause;
};

// Each key is its character code, then its scan code. Keys that type no character, such as Down,
// have character 0 and are told apart by the scan code alone.
constexpr PcKey kEnter{0x0D, 0x1C};
constexpr PcKey kEsc{0x1B, 0x01};
constexpr PcKey kDown{0x00, 0x50};
constexpr PcKey kSpace{0x20, 0x39};
constexpr PcKey kShiftF1{0x00, 0x54};

// char may be signed, so the cast keeps codes above 0x7F from becoming negative.
PcKey Char(char c, uint8_t scanCode) { return {static_cast<uint8_t>(c), scanCode}; }

// Records the presses into a new file and returns its text. The file is read only after Close has
// succeeded, because a typed string may still lack its closing quote and line end until then. With
// powerOff, the emergency key follows after a pause of three seconds.
std::string Record(const std::vector<Press>& presses, bool powerOff = false) {
  const std::string path = testing_support::MakeTempDir("record") + "/keys.txt";
  host::KeyRecorder recorder;
  std::string problem;
  EXPECT_TRUE(recorder.Open(path, false, &problem)) << problem;
  for (const Press& p : presses) recorder.Key(p.key, p.pause);
  if (powerOff) recorder.PowerOff(3 * vpc::kSecond);
  EXPECT_TRUE(recorder.Close());
  return testing_support::ReadFile(path);
}

// The name becomes part of the test's name, so it may hold only letters and digits.
struct RecordingCase {
  const char* name;
  std::vector<Press> presses;
  const char* text;
};

class RecordingTest : public ::testing::TestWithParam<RecordingCase> {};

TEST_P(RecordingTest, WritesKeysTheWayAScriptSpellsThem) {
  EXPECT_EQ(Record(GetParam().presses), GetParam().text);
}

// Pauses are rounded to tenths, halves upwards: 1260 ms gives 1.3 and 250 ms gives 0.3, while 190
// ms is under the 200 ms limit and leaves nothing. A quote or backslash in typed text gets a
// backslash before it. One blank is Space, but two in a row are a string. Codes 0x82 and 0x01 come
// out as the UTF-8 of their code page 437 characters.
INSTANTIATE_TEST_SUITE_P(
    Recordings, RecordingTest,
    ::testing::Values(
        RecordingCase{"TypedTextIsOneString",
                      {{Char('C', 0x2E), 0}, {Char(':', 0x27), 0}, {Char('\\', 0x2B), 0},
                       {Char('"', 0x28), 0}, {kEnter, 0}},
                      "\"C:\\\\\\\"\" Enter\n"},
        RecordingCase{"PausesOfAFifthOfASecondOrMoreInTenths",
                      {{kDown, 1260 * kMillisecond}, {kDown, 190 * kMillisecond},
                       {kDown, 200 * kMillisecond}, {kDown, 250 * kMillisecond}},
                      "wait:1.3 Down Down wait:0.2 Down wait:0.3 Down\n"},
        RecordingCase{"APauseSplitsTypedText",
                      {{Char('a', 0x1E), 0}, {Char('b', 0x30), 700 * kMillisecond}},
                      "\"a\" wait:0.7 \"b\"\n"},
        RecordingCase{"ALoneBlankIsSpace", {{kSpace, 0}, {kEsc, 0}, {kSpace, 0}, {kSpace, 0}},
                      "Space Esc\n\"  \"\n"},
        RecordingCase{"KeysWithoutANameByTheirCodes",
                      {{kShiftF1, 0}, {PcKey{0x82, 0x00}, 0}, {PcKey{0x01, 0x00}, 0}},
                      "key:00/54 \"\xC3\xA9\xE2\x98\xBA\"\n"}),
    [](const ::testing::TestParamInfo<RecordingCase>& param) { return param.param.name; });

TEST(KeyRecorderTest, LongRunsOfKeysAreWrappedAndReadBackAsRecorded) {
  std::vector<Press> presses;
  // The pauses go round 0, 150, 300 and 450 ms, so both sides of the 200 ms limit occur, and the
  // keys mix a named one with one written by its codes.
  for (int i = 0; i < 40; ++i) presses.push_back({i % 3 == 0 ? kShiftF1 : kDown, (i % 4) * 150 * kMillisecond});
  const std::string text = Record(presses, true);
  size_t longest = 0;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    longest = std::max(longest, end - start);
  }
  EXPECT_LE(longest, 72u);
  const auto items = host::ParseKeyScript(text, "k");
  std::vector<Press> readBack;
  vpc::Nanoseconds pause = 0;
  for (const host::ScriptItem& item : items) {
    if (item.kind == host::ScriptItem::Kind::kWait) {
      // A wait stands before its key, so it is held here until the next key takes it and sets it
      // back to 0. The final wait belongs to the power-off, which is no key, and so never reaches
      // readBack.
      pause = static_cast<vpc::Nanoseconds>(item.seconds * 1000) * kMillisecond;
    } else if (item.kind == host::ScriptItem::Kind::kKey) {
      readBack.push_back({{item.character, item.scanCode}, pause});
      pause = 0;
    }
  }
  ASSERT_EQ(readBack.size(), presses.size());
  for (size_t i = 0; i < presses.size(); ++i) {
    EXPECT_EQ(readBack[i].key, presses[i].key) << i;
    // 150 ms is not recorded and reads back as 0. 450 ms is written as 0.5, which is exactly the
    // 50 ms of tolerance away.
    const vpc::Nanoseconds expected = presses[i].pause >= 200 * kMillisecond ? presses[i].pause : 0;
    EXPECT_NEAR(static_cast<double>(readBack[i].pause), static_cast<double>(expected),
                50.0 * kMillisecond) << i;
  }
  EXPECT_EQ(items.back().kind, host::ScriptItem::Kind::kPowerOff);
  // The expected ending is 16 characters long, line end included.
  EXPECT_EQ(text.substr(text.size() - 16), "wait:3.0 Ctrl-]\n");
}

TEST(KeyRecorderTest, AProgramStartedByAnotherGoesOnWithItsRecording) {
  const std::string path = testing_support::MakeTempDir("record") + "/keys.txt";
  testing_support::WriteFile(path, "old contents\n");
  std::string problem;
  host::KeyRecorder parent;
  // Opening with false discards the old contents; the child below opens with true and adds to the
  // file.
  ASSERT_TRUE(parent.Open(path, false, &problem));
  parent.Comment("machine: built-in machine");
  parent.Key(Char('x', 0x2D), 0);
  // Flush closes the string "x" and ends its line. Without it the parent's text could reach the
  // file after the child's, or the child's Esc could land inside an open string.
  parent.Flush();  // before the child starts
  {
    // The child is never closed by hand: leaving this block destroys it, and its Esc must be in
    // the file by then. The parent's Enter must then land after it and not overwrite it.
    host::KeyRecorder child;
    ASSERT_TRUE(child.Open(path, true, &problem));
    child.Key(kEsc, 0);
  }
  parent.Key(kEnter, 0);
  ASSERT_TRUE(parent.Close());
  EXPECT_EQ(testing_support::ReadFile(path), "# machine: built-in machine\n\"x\"\nEsc\nEnter\n");
}

// A comment carries the command line and the description's path, which may
// hold anything: it stays one comment line, and the recording replays as
// the keys alone.
TEST(KeyRecorderTest, ACommentStaysACommentWhateverItHolds) {
  const std::string path = testing_support::MakeTempDir("record") + "/keys.txt";
  std::string problem;
  host::KeyRecorder recorder;
  ASSERT_TRUE(recorder.Open(path, false, &problem));
  // Left as it is, the line feed would end the comment and make Ctrl-] a power-off when replayed.
  // Each control byte becomes \x and two hex digits, also the two bytes C2 9F, which are one
  // control character in UTF-8.
  recorder.Comment("command: parvolin X\nCtrl-]\rPowerOff\x1B[2J\xC2\x9F");
  recorder.Key(kEsc, 0);
  ASSERT_TRUE(recorder.Close());
  const std::string text = testing_support::ReadFile(path);
  EXPECT_EQ(text, "# command: parvolin X\\x0ACtrl-]\\x0DPowerOff\\x1B[2J\\xC2\\x9F\nEsc\n");
  const std::vector<host::ScriptItem> items = host::ParseKeyScript(text, path);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, host::ScriptItem::Kind::kKey);
}

TEST(KeyRecorderTest, AFileThatCannotBeWrittenIsNamed) {
  host::KeyRecorder recorder;
  std::string problem;
  // The folder does not exist, so Open itself fails, and the problem gives the path followed by
  // the system's reason.
  EXPECT_FALSE(recorder.Open("/nonexistent/parvo/keys.txt", false, &problem));
  EXPECT_EQ(problem, "/nonexistent/parvo/keys.txt: cannot be written: No such file or directory");
}

}  // namespace
