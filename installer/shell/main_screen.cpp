/*
 * Draws the main screen and runs its menu in two nested loops: the inner one moves the bar and
 * runs topics, the outer one shows the exit box. BarMenu leaves its highlight on the screen and
 * takes the attributes it finds as the normal ones, so the items must be redrawn before each call.
 */
#include "installer/shell/main_screen.h"

#include <cstddef>

#include "installer/shell/topics.h"
#include "installer/ui/bar_menu.h"
#include "installer/ui/screen_toolkit.h"

namespace parvoset {
namespace {

struct Text {
  int row;
  int col;
  const char* text;
  uint8_t attr;
};

constexpr char kMainLegend[] =
    "       \x18, \x19:Change option,            Enter:Select,"
    "            Esc:Return       ";
constexpr char kExitLegend[] =
    "          \x18, \x19:Change option,                             "
    "Enter:Select          ";
// 80 characters and the terminating zero: a legend of another length would leave old cells in the
// row or run past it.
static_assert(sizeof(kMainLegend) == 81, "the legend fills row 24");
static_assert(sizeof(kExitLegend) == 81, "the legend fills row 24");

constexpr Text kHeaderTitles[] = {
    {1, 17, "       PCI Plug & Play Ethernet Card     ", kAttrHeaderFrame},
    {2, 17, "    Diagnostics & Setup Utility Ver 2.5 ", kAttrHeaderFrame},
};

constexpr Text kTopicBoxTexts[] = {
    {7, 29, "Main   Topics", kAttrBoxFrame},
    {10, 19, "   Board Configuration and Diagnose   ", kAttrItem},
    {12, 19, "   Driver Profile Installatoin        ", kAttrItem},
    {14, 19, "   Driver Installation Guide          ", kAttrItem},
};

constexpr Text kExitItems[] = {
    {14, 33, "     YES     ", kAttrItem},
    {15, 33, "     NO      ", kAttrItem},
};

// These must match the item texts in kTopicBoxTexts: item 2 lies at row 10 + 2 * 2 = 14, and each
// text is 38 characters wide.
constexpr int kTopicCount = 3;
constexpr int kTopicRow = 10;
constexpr int kTopicCol = 19;
constexpr int kTopicStep = 2;
constexpr int kTopicWidth = 38;

template <std::size_t N>
void WriteTexts(const Text (&texts)[N]) {
  for (const Text& t : texts) WriteText(t.row, t.col, t.text, t.attr);
}

void DrawHeader() {
  FillCells(0, 0, 4, 80, kBlank, kAttrHeaderFill);
  DrawFrame(0, 0, 4, 80, kFrameSingle, false, kAttrHeaderFrame);
  WriteTexts(kHeaderTitles);
}

// Covers rows 4 to 23, so the header above and the legend in row 24 stay.
void DrawBackground() { FillCells(4, 0, 20, 80, kShade, kAttrBackground); }

void DrawTopicBox() {
  FillCells(6, 18, 11, 40, kBlank, kAttrBackground);
  DrawFrame(6, 18, 11, 40, kFrameDouble, true, kAttrBoxFrame);
  WriteTexts(kTopicBoxTexts);
}

void RunTopic(int topic) {
  // Wipes the topic box before the topic starts; RunMainTopics draws it again afterwards.
  DrawBackground();
  switch (topic) {
    case 0:
      LaunchBoardSetup();
      break;
    case 1:
      ProfileList();
      break;
    default:
      GuideList();
      break;
  }
}

// Returns true when the user confirms the exit, false for NO.
bool RunExitBox() {
  FillCells(11, 32, 6, 15, kBlank, kAttrBackground);
  DrawFrame(11, 32, 6, 15, kFrameDouble, true, kAttrAlertFrame);
  WriteText(12, 36, " Exit  ", kAttrAlertFrame);
  WriteText(24, 0, kExitLegend, kAttrLegend);
  for (;;) {
    WriteTexts(kExitItems);
    const BarResult result = DecodeBarResult(BarMenu(14, 33, 1, 13, 2, 0, kAttrBar));
    // Esc and the help keys do not close the box; only Enter on YES or NO does.
    if (result.choice != BarChoice::kSelect) continue;
    return result.item == 0;
  }
}

}  // namespace

void DrawMainScreen() {
  DrawHeader();
  DrawBackground();
  FillCells(24, 0, 1, 80, kBlank, kAttrLegend);
  DrawTopicBox();
  WriteText(24, 0, kMainLegend, kAttrLegend);
}

void RunMainTopics() {
  for (;;) {
    DrawMainScreen();
    int current = 0;
    for (;;) {
      CursorShape(false);
      const BarResult result = DecodeBarResult(BarMenu(
          kTopicRow, kTopicCol, kTopicStep, kTopicWidth, kTopicCount, current,
          kAttrBar));
      if (result.choice == BarChoice::kEscape) break;
      current = result.item;
      // A help key only keeps the bar on its item; no topic is run.
      if (result.choice == BarChoice::kSelect) RunTopic(current);
      DrawMainScreen();
    }
    // NO goes round the outer loop, which redraws over the exit box and puts the bar back on the
    // first topic.
    if (RunExitBox()) return;
  }
}

}  // namespace parvoset
