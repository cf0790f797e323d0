// The installation guide list, the guide viewer and the editor launch.
#include <gtest/gtest.h>

#include <string>

#include "tests/installer/parvoset_run.h"

namespace parvoset_test {
namespace {

// Runs the installer with scripted keys and checks the screens saved by the snap: steps, along
// with the editor commands it issued. The fixture first writes a four-entry guide menu and two
// guide texts to drive A. A test then opens the list with the keys below, moves to an entry by its
// place in that menu, and leaves with kQuit. Changing the order of the menu entries therefore
// changes which guide the key scripts reach.
const std::string kOpenGuides = "Down Down Enter ";

// The label is padded or cut to 48 characters and one blank follows, so the path starts at the
// fiftieth character, where the installer looks for it.
std::string MenuLine(const std::string& label, const std::string& path) {
  std::string line = label;
  line.resize(48, ' ');
  return line + " " + path + "\r\n";
}

// Screen reads have a fixed width, so the expected text needs its trailing blanks to compare
// equal. Text longer than the width is cut.
std::string Row(const std::string& text, int width) {
  std::string row = text;
  row.resize(width, ' ');
  return row;
}

class GuideTopics : public ParvosetRun {
 protected:
  void SetUp() override {
    ParvosetRun::SetUp();
    // Key scripts count on this order: Enter alone opens the long-line guide, one Down leads to
    // the twenty lines, two to the outside path, and End to the entry that has no path.
    PutA("MAINMENU.TXT", MenuLine("  Long lines", "TXT\\TEST\\LONG.TXT") +
                             MenuLine("  Twenty lines", "TXT\\TEST\\TWENTY.TXT") +
                             MenuLine("  Outside", "..\\..\\OUTSIDE.TXT") +
                             "  No path here\r\n");
    PutA("TXT/TEST/LONG.TXT", "first line\r\n" + hundred + "\r\nlast line\r\n");
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "guide line " + std::to_string(i) + "\r\n";
    PutA("TXT/TEST/TWENTY.TXT", twenty);
    testing_support::WriteFile(work + "/OUTSIDE.TXT", "must never be shown\r\n");
  }

  // The viewer rows 7-21 show these guide lines from `top`, one lit.
  void ExpectGuidePage(const ScreenDump& s, int top, int lit) {
    for (int j = 0; j < 15; ++j) {
      const int line = top + j;
      const std::string want = line < 20 ? "guide line " + std::to_string(line) : "";
      EXPECT_EQ(s.Text(7 + j, 1, 77), Row(want, 77)) << "row " << j;
      EXPECT_TRUE(AttrsAre(s, 7 + j, 1, 77, line == lit ? 0x3F : 0x1F)) << "row " << j;
    }
  }

  // The letters run through the alphabet, so a lost or repeated character at the row break would
  // show: the first row ends with the Y at index 76 and the next begins with the Z at index 77.
  std::string hundred = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += static_cast<char>('A' + i % 26);
    return text;
  }();
};

// The list area has ten rows, 10 to 19, and columns 16 to 63 inside the frame. Four entries take
// rows 10 to 13, so rows 14 to 19 must still be painted with the normal attribute and keep both
// side borders.
TEST_F(GuideTopics, TheListOfFourLeavesSixBlankRowsInsideTheFrame) {
  const RunResult r = Run(kOpenGuides + "snap:list Esc" + kQuit);
  const ScreenDump& s = r.Screen("list");
  EXPECT_EQ(s.Text(8, 22, 25), "Driver Installation Guide");
  EXPECT_TRUE(AttrsAre(s, 8, 22, 25, 0x1F));
  EXPECT_EQ(s.Text(10, 16, 48), Row("  Long lines", 48));
  EXPECT_TRUE(AttrsAre(s, 10, 16, 48, 0x3F));
  EXPECT_EQ(s.Text(13, 16, 48), Row("  No path here", 48));
  EXPECT_TRUE(AttrsAre(s, 13, 16, 48, 0x1F));
  for (int row = 14; row < 20; ++row) {
    EXPECT_EQ(s.Text(row, 16, 48), std::string(48, ' ')) << row;
    EXPECT_TRUE(AttrsAre(s, row, 16, 48, 0x1F));
    EXPECT_EQ(s.Char(row, 64), 0xBA) << row;
    EXPECT_EQ(s.Char(row, 15), 0xBA) << row;
  }
  EXPECT_EQ(s.Char(7, 15), 0xC9);
  EXPECT_EQ(s.Char(20, 64), 0xBC);
}

TEST_F(GuideTopics, ALongLineShowsOnTwoRows) {
  const RunResult r = Run(kOpenGuides + "Enter snap:viewer Esc snap:list Esc" + kQuit);
  const ScreenDump& s = r.Screen("viewer");
  EXPECT_EQ(s.Char(4, 0), 0xC9);
  EXPECT_EQ(s.Char(6, 0), 0xCC);
  EXPECT_EQ(s.Char(23, 79), 0xBC);
  EXPECT_TRUE(AttrsAre(s, 4, 0, 80, 0x1E));
  // The title is 23 characters followed by the menu label at its full 48, blanks included, which
  // is why the attribute check covers 71 columns.
  EXPECT_EQ(s.Text(5, 4, 23 + 48), "Installation Guide --> " + Row("  Long lines", 48));
  EXPECT_TRUE(AttrsAre(s, 5, 4, 71, 0x1C));
  EXPECT_EQ(s.Text(7, 1, 77), Row("first line", 77));
  EXPECT_TRUE(AttrsAre(s, 7, 1, 77, 0x3F));
  // A row holds 77 characters, so the 100-character line takes one full row and 23 characters of
  // the next, pushing "last line" down to row 10.
  EXPECT_EQ(s.Text(8, 1, 77), hundred.substr(0, 77));
  EXPECT_EQ(s.Text(9, 1, 77), Row(hundred.substr(77), 77));
  EXPECT_EQ(s.Text(10, 1, 77), Row("last line", 77));
  EXPECT_EQ(s.Text(11, 1, 77), std::string(77, ' '));
  EXPECT_TRUE(AttrsAre(s, 11, 1, 77, 0x1F));
  // Esc gives the shaded background back and shows the list again.
  const ScreenDump& l = r.Screen("list");
  // Row 5 held the viewer's title, so finding the shading character across its 80 columns shows
  // that the viewer was removed before the list was drawn again.
  EXPECT_EQ(l.Text(5, 0, 80), std::string(80, '\xB0'));
  EXPECT_EQ(l.Text(8, 22, 25), "Driver Installation Guide");
}

TEST_F(GuideTopics, TwentyLinesPageAsTheViewerSays) {
  // Home comes before PgDn so that paging is measured from the top and not from where End left
  // off.
  const RunResult r = Run(kOpenGuides + "Down Enter snap:top End snap:end Home PgDn snap:pgdn "
                                        "PgUp snap:pgup Esc Esc" + kQuit);
  ExpectGuidePage(r.Screen("top"), 0, 0);
  ExpectGuidePage(r.Screen("end"), 15, 19);
  ExpectGuidePage(r.Screen("pgdn"), 5, 19);
  ExpectGuidePage(r.Screen("pgup"), 0, 0);
}

TEST_F(GuideTopics, EnterRunsTheEditorOnThePathThenShowsTheList) {
  // The first Down and Enter open the second entry. The next Down moves inside the viewer and does
  // not change the command, which takes the path from the menu entry.
  const RunResult r = Run(kOpenGuides + "Down Enter Down Enter snap:after Esc" + kQuit);
  EXPECT_EQ(r.exitStatus, 0) << r.standardError;
  EXPECT_EQ(Commands(), "edit TXT\\TEST\\TWENTY.TXT\n");
  const ScreenDump& s = r.Screen("after");
  EXPECT_EQ(s.Text(8, 22, 25), "Driver Installation Guide");
  EXPECT_EQ(s.Text(11, 16, 48), Row("  Twenty lines", 48));
  EXPECT_TRUE(AttrsAre(s, 11, 16, 48, 0x3F)) << "the list keeps its place";
}

TEST_F(GuideTopics, TheDiskGuidesOpenFromTheirMenuLines) {
  // The fixture has already written a MAINMENU.TXT, so the copy must be allowed to overwrite it.
  // Only the menu is replaced here; the guide opened below has to be on drive A already.
  fs::copy_file(SourceRoot() + "/driver_disk/MAINMENU.TXT", work + "/A/MAINMENU.TXT",
                fs::copy_options::overwrite_existing);
  const RunResult r = Run(kOpenGuides + "Down Down Enter snap:viewer Enter Esc" + kQuit);
  EXPECT_EQ(r.Screen("viewer").Text(5, 4, 23), "Installation Guide --> ");
  EXPECT_EQ(r.Screen("viewer").Text(7, 1, 34), "NetWare 3.12 Server Installation G");
  EXPECT_EQ(Commands(), "edit TXT\\NETWARE\\NW312.TXT\n");
}

TEST_F(GuideTopics, AGuideOutsideTheDriveIsNeverRead) {
  const RunResult r = Run(kOpenGuides + "Down Down Enter snap:warn Enter Esc" + kQuit);
  const ScreenDump& s = r.Screen("warn");
  EXPECT_EQ(s.Text(13, 26, 25), "Cannot Open OUTSIDE.TXT !");
  // The file's text is searched for on all 25 rows, so it would be noticed even if it appeared
  // outside the warning box.
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(s.Row(row).find("must never"), std::string::npos) << row;
  }
  EXPECT_EQ(Commands(), "");
}

TEST_F(GuideTopics, AnEntryWithoutAPathIsReported) {
  // End goes to the fourth entry, whose line stops long before the path column. The warning then
  // has no file name to show, and no editor command may follow.
  const RunResult r = Run(kOpenGuides + "End Enter snap:warn Enter Esc" + kQuit);
  EXPECT_EQ(r.Screen("warn").Text(13, 26, 29), "No Guide File in this Entry !");
  EXPECT_EQ(Commands(), "");
}

TEST_F(GuideTopics, MissingListAndGuideAreReportedByName) {
  fs::remove(work + "/A/TXT/TEST/LONG.TXT");
  const RunResult r = Run(kOpenGuides + "Enter snap:guide Enter Esc" + kQuit);
  EXPECT_EQ(r.Screen("guide").Text(13, 26, 22), "Cannot Open LONG.TXT !");
  // The list is removed only after the first run, which needs it to reach the missing guide. In
  // the second run the warning appears in place of the list, so its key script has no Esc to close
  // one.
  fs::remove(work + "/A/MAINMENU.TXT");
  const RunResult again = Run(kOpenGuides + "snap:list Enter" + kQuit);
  EXPECT_EQ(again.Screen("list").Text(13, 26, 26), "Cannot Open MAINMENU.TXT !");
}

// A missing guide is named by its file name whichever separator its path
// uses, and the message stays inside the box (right frame at column 55).
TEST_F(GuideTopics, AMissingGuideIsNamedAfterEitherSeparator) {
  PutA("MAINMENU.TXT", MenuLine("  Forward", "TXT/NETWARE/NW313.TXT") +
                           MenuLine("  Backward", "TXT\\NETWARE\\NW313.TXT") +
                           MenuLine("  Mixed", "TXT\\NETWARE/NW313.TXT") +
                           MenuLine("  Bare", "NW313.TXT"));
  // One run visits the four entries: Space closes a warning, and the following Down counts from
  // the entry that caused it, so the list must keep its place after a warning.
  const RunResult r = Run(kOpenGuides + "Enter snap:w0 Space Down Enter snap:w1 Space "
                                        "Down Enter snap:w2 Space Down Enter snap:w3 Space Esc" +
                          kQuit);
  for (const char* name : {"w0", "w1", "w2", "w3"}) {
    const ScreenDump& s = r.Screen(name);
    // The 32 characters cover the box from column 24 to 55. The message has 23 characters, so
    // after the left border and one blank, six blanks remain before the right border.
    EXPECT_EQ(s.Text(13, 24, 32), "\xBA Cannot Open NW313.TXT !      \xBA") << name;
  }
  EXPECT_EQ(Commands(), "");
}

}  // namespace
}  // namespace parvoset_test
