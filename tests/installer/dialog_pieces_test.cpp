// The pieces of the installation dialogs and lists that need no screen:
// the directory field editor, the target-name cutting, the console key
// classes, the bar results, the warning box geometry and the guide path.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "installer/guide/guide_viewer.h"
#include "installer/install/target_query.h"
#include "installer/ui/bar_menu.h"
#include "installer/ui/edit_field.h"
#include "installer/ui/keys.h"
#include "installer/ui/warning_box.h"
#include "tests/support/case_names.h"

namespace parvoset {
namespace {

// Calls the installer's screen-free helpers directly and compares the returned values and buffer
// contents. The editor tests send ConsoleKey values through a shared fixture, where ApplyFieldKey
// changes both the text buffer and the position in the FieldState. The remaining groups feed
// literal inputs to the target-name, key, bar, warning box and guide path helpers, either as
// GoogleTest parameters or from tables inside the test. No group depends on another having run
// first.
ConsoleKey Typed(char c) { return {static_cast<uint8_t>(c), true}; }
// The false flag marks the value as a command, so the editor acts on it instead of inserting it as
// text.
ConsoleKey Control(uint8_t v) { return {v, false}; }

// GoogleTest builds a new fixture object for each test, so the position starts at 0 again and
// SetUp restores the default directory. The FieldState holds a pointer into buffer, so checks made
// directly on buffer see the edits made through Press.
class FieldEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { PrepareTarget(buffer, "C:\\NWCLIENT"); }
  FieldOutcome Press(ConsoleKey key) { return ApplyFieldKey(field, key); }
  void Type(const std::string& text) {
    for (char c : text) Press(Typed(c));
  }
  // Takes exactly the field's width and does not stop at a terminator, so the blanks after the
  // text belong to the result.
  std::string Field() const { return std::string(buffer, kTargetFieldWidth); }

  char buffer[kTargetBufferLength + 1];
  FieldState field{buffer, 0, kTargetFieldWidth, 0};
};

// The position starts on the first character, so the two typed characters go in front of the
// 11-character default, giving 13, and the position ends at 2.
TEST_F(FieldEditorTest, TypingInsertsBeforeTheDefault) {
  Type("D:");
  EXPECT_EQ(Field().substr(0, 13), "D:C:\\NWCLIENT");
  EXPECT_EQ(field.position, 2);
}

TEST_F(FieldEditorTest, TypingOnTheLastPositionReplacesIt) {
  // Eleven deletes at position 0 remove the 11 characters of C:\NWCLIENT and leave a blank field.
  for (int i = 0; i < 11; ++i) Press(Control(kConDelete));
  // The 29 letters fill indexes 0 to 28 and bring the position to 29, the last one. There "b" is
  // stored without moving on, and "c" then overwrites it.
  Type(std::string(29, 'a') + "bc");
  EXPECT_EQ(Field(), std::string(29, 'a') + "c");
  EXPECT_EQ(field.position, kTargetFieldWidth - 1);
  EXPECT_EQ(buffer[kTargetFieldWidth], ' ') << "the rest of the buffer stays";
}

TEST_F(FieldEditorTest, InsertingPushesTheLastCharacterOut) {
  // Fills the 30 cells with no blank left over, so inserting "A" at the front has to drop one x:
  // 29 remain.
  std::memset(buffer, 'x', kTargetFieldWidth);
  Type("A");
  EXPECT_EQ(Field(), "A" + std::string(29, 'x'));
}

TEST_F(FieldEditorTest, BackspaceDeletesBeforeThePosition) {
  Press(Control(kConBackspace));
  EXPECT_EQ(Field().substr(0, 11), "C:\\NWCLIENT") << "nothing before the first";
  // Two steps right put the position at 2, so Backspace removes the colon at index 1 and the
  // position falls to 1. The rest shifts left and a blank fills the last cell.
  Press(Control(kConRight));
  Press(Control(kConRight));
  Press(Control(kConBackspace));
  EXPECT_EQ(Field().substr(0, 11), "C\\NWCLIENT ");
  EXPECT_EQ(field.position, 1);
  EXPECT_EQ(buffer[kTargetFieldWidth - 1], ' ');
}

TEST_F(FieldEditorTest, DeleteRemovesAtThePosition) {
  Press(Control(kConDelete));
  Press(Control(kConDelete));
  EXPECT_EQ(Field().substr(0, 10), "\\NWCLIENT ");
  EXPECT_EQ(field.position, 0);
}

TEST_F(FieldEditorTest, LeftAndRightStayInsideTheField) {
  Press(Control(kConLeft));
  EXPECT_EQ(field.position, 0);
  // Forty presses are more than the 29 steps available. The position also passes the end of the
  // 11-character text, because the limit is the field width and not the text length.
  for (int i = 0; i < 40; ++i) Press(Control(kConRight));
  EXPECT_EQ(field.position, kTargetFieldWidth - 1);
}

TEST_F(FieldEditorTest, EnterAcceptsEscCancelsOthersDoNothing) {
  EXPECT_EQ(Press(Control(kConTab)), FieldOutcome::kEditing);
  EXPECT_EQ(Press(Control(kConShiftTab)), FieldOutcome::kEditing);
  EXPECT_EQ(Field().substr(0, 11), "C:\\NWCLIENT");
  // Enter and Esc go to the same field one after the other: the outcome follows from the key
  // alone, and an accepted field still answers Esc with kCancelled.
  EXPECT_EQ(Press(Control(kConEnter)), FieldOutcome::kAccepted);
  EXPECT_EQ(Press(Control(kConEsc)), FieldOutcome::kCancelled);
}

struct CutCase {
  std::string typed;
  std::string directory;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of CutCase. The quotes make an empty name or a leading blank visible.
void PrintTo(const CutCase& c, std::ostream* out) { *out << '"' << c.typed << '"'; }

class TargetCutTest : public ::testing::TestWithParam<CutCase> {};

// CutTargetName shortens the buffer in place and returns the new length. "C:\MY DIR" becomes
// "C:\MY" with length 5, a leading blank gives an empty name with length 0, and 30 Qs followed by
// TAIL stop at the field's end although no blank comes before it.
TEST_P(TargetCutTest, CutsAtTheFirstBlankOfTheField) {
  char buffer[kTargetBufferLength + 1];
  PrepareTarget(buffer, GetParam().typed.c_str());
  const int length = CutTargetName(buffer);
  EXPECT_EQ(std::string(buffer), GetParam().directory);
  EXPECT_EQ(length, static_cast<int>(GetParam().directory.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TargetCutTest,
    ::testing::Values(CutCase{"C:\\MY DIR", "C:\\MY"}, CutCase{"C:\\NWCLIENT", "C:\\NWCLIENT"},
                      CutCase{"", ""}, CutCase{" C:\\X", ""},
                      CutCase{std::string(30, 'Q') + "TAIL", std::string(30, 'Q')}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return testing_support::CaseName(param.param.typed); });

struct ConsoleCase {
  uint8_t first;
  uint8_t second;
  uint8_t value;
  bool typed;
};

// The bytes are converted to int because a stream would print uint8_t as a character.
void PrintTo(const ConsoleCase& c, std::ostream* out) {
  *out << std::hex << int(c.first) << " " << int(c.second);
}

class ConsoleKeyTest : public ::testing::TestWithParam<ConsoleCase> {};

// A nonzero first byte is the key itself. With a first byte of 0 the second one decides: 0 then
// 0x4B is Left. The bytes 0x80 and 0xE1 keep their value but do not count as typed, while 0x7F
// does.
TEST_P(ConsoleKeyTest, Classifies) {
  const ConsoleKey key = ClassifyConsoleBytes(GetParam().first, GetParam().second);
  EXPECT_EQ(key.value, GetParam().value);
  EXPECT_EQ(key.typed, GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ConsoleKeyTest,
    ::testing::Values(ConsoleCase{'a', 0, 'a', true}, ConsoleCase{0x20, 0, 0x20, true},
                      ConsoleCase{0x7F, 0, 0x7F, true}, ConsoleCase{0x0D, 0, kConEnter, false},
                      ConsoleCase{0x1B, 0, kConEsc, false}, ConsoleCase{0x08, 0, kConBackspace, false},
                      ConsoleCase{0x09, 0, kConTab, false}, ConsoleCase{0x80, 0, 0x80, false},
                      ConsoleCase{0xE1, 0, 0xE1, false}, ConsoleCase{0, 0x4B, kConLeft, false},
                      ConsoleCase{0, 0x4D, kConRight, false}, ConsoleCase{0, 0x53, kConDelete, false},
                      ConsoleCase{0, 0x0F, kConShiftTab, false}),
    [](const ::testing::TestParamInfo<ConsoleCase>& param) {
      // Both bytes go into the name because four cases share the first byte 0, and GoogleTest
      // needs distinct names within a suite.
      return "Bytes" + testing_support::Hex(param.param.first) + testing_support::Hex(param.param.second);
    });

TEST(BarResults, DecodeEveryKindOnEveryItem) {
  struct Case {
    int16_t raw;
    BarChoice choice;
    int item;
  };
  // The low byte of a nonzero result is the item counted from 1. So 3 selects item 2, and -253,
  // which is 0xFF03, asks for help on item 2. The results with high byte 0xFE, such as -509
  // (0xFE03), decode to help as well.
  const Case cases[] = {{0, BarChoice::kEscape, 0},     {1, BarChoice::kSelect, 0},
                        {3, BarChoice::kSelect, 2},     {-255, BarChoice::kHelp, 0},
                        {-253, BarChoice::kHelp, 2},    {-511, BarChoice::kHelp, 0},
                        {-509, BarChoice::kHelp, 2}};
  for (const Case& c : cases) {
    const BarResult r = DecodeBarResult(c.raw);
    EXPECT_EQ(r.choice, c.choice) << c.raw;
    // Escape belongs to no item, so its item value is left unchecked.
    if (c.choice != BarChoice::kEscape) {
      EXPECT_EQ(r.item, c.item) << c.raw;
    }
  }
}

// The width is the message length plus 2, but at least 32, and the box is centred on 80 columns:
// 40 gives width 42 and left (80 - 42) / 2 = 19. A length of 30 is the last one that fits the
// minimum width.
TEST(WarningBoxGeometry, ShortAndLongMessages) {
  EXPECT_EQ(WarningBoxFor(16).left, 24);
  EXPECT_EQ(WarningBoxFor(16).width, 32);
  EXPECT_EQ(WarningBoxFor(30).width, 32);
  EXPECT_EQ(WarningBoxFor(40).left, 19);
  EXPECT_EQ(WarningBoxFor(40).width, 42);
}

// Puts rest at index 48 whatever the label's length, so its first character is the separator
// column and a path after it starts at index 49. The result is always 80 characters.
std::string MenuLine(const std::string& label, const std::string& rest) {
  std::string entry = label;
  entry.resize(48, ' ');
  entry += rest;
  entry.resize(80, ' ');
  return entry;
}

TEST(GuidePath, TakenFromTheFiftiethCharacter) {
  struct Case {
    std::string entry;
    std::string path;
  };
  // The character at index 48 is skipped whatever it is, as the "XA.TXT" case shows. The path ends
  // at a blank or a carriage return, and an entry with blanks there gives an empty path and length
  // 0.
  const Case cases[] = {
      {MenuLine("NetWare 3.12", " TXT\\NETWARE\\NW312.TXT"), "TXT\\NETWARE\\NW312.TXT"},
      {MenuLine("Label", " A.TXT more words"), "A.TXT"},
      {MenuLine("Label", " A.TXT\r"), "A.TXT"},
      {MenuLine("Label", "XA.TXT"), "A.TXT"},
      {MenuLine("A short line", ""), ""},
  };
  for (const Case& c : cases) {
    char path[40];
    EXPECT_EQ(GuidePathOf(c.entry.c_str(), path, sizeof path),
              static_cast<int>(c.path.size()));
    EXPECT_EQ(std::string(path), c.path);
  }
}

}  // namespace
}  // namespace parvoset
