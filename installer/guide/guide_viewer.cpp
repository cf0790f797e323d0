/*
 * Shows one installation guide in a scrolling box. The menu entry yields a path, the file is
 * loaded as rows of fixed width, and the list browser calls back to draw rows and to open the
 * editor. Both callbacks get the same ViewerRun, which has to outlive the browser call.
 */
#include "installer/guide/guide_viewer.h"

#include <cstring>
#include <string>

#include "installer/dos/command_line.h"
#include "installer/ui/line_list.h"
#include "installer/ui/line_list_screen.h"
#include "installer/ui/list_browser.h"
#include "installer/ui/screen_toolkit.h"
#include "installer/ui/warning_box.h"

namespace parvoset {
namespace {

constexpr int kPathColumn = 49;
constexpr int kEntryLength = 80;  // chunk of 79 and the blank after it
constexpr int kLabelWidth = 48;
constexpr int kGuideChunk = 77;
constexpr int kGuidePage = 15;
constexpr int kFirstRow = 7;
constexpr int kGuideCol = 1;
constexpr char kTitlePrefix[] = "Installation Guide --> ";
constexpr char kEditPrefix[] = "edit ";
// Columns 49 to 79 hold at most 31 characters, so a path and its terminator fit.
constexpr int kPathSize = 40;

// path is borrowed from GuideViewer's local buffer, so a run must not be kept after that function
// returns.
struct ViewerRun {
  LineList rows;
  const char* path;
};

void DrawGuideRow(void* context, int pageRow, int entry, uint8_t attr) {
  static const std::string kBlankRow(kGuideChunk, ' ');
  const LineList& rows = static_cast<ViewerRun*>(context)->rows;
  // A negative entry means a page row with no line; blanks wipe what an earlier page left there.
  const char* text = entry < 0 ? kBlankRow.c_str() : rows.Entry(entry);
  WriteTextN(kFirstRow + pageRow, kGuideCol, text, kGuideChunk, attr);
}

bool OpenInEditor(void* context, int) {
  const std::string command = std::string(kEditPrefix) + static_cast<ViewerRun*>(context)->path;
  RunCommandLine(command.c_str());
  // True ends the browser, which takes the user back to the guide list once the editor has run.
  return true;
}

// The file-name part of a path, for warnings that must fit their box. DOS
// takes "/" as a separator as well as "\\", so a guide path may use either.
const char* FileNamePart(const char* path) {
  // "TXT\MS\MSNT40.TXT" gives "MSNT40.TXT"; a path without a separator is returned whole.
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') name = c + 1;
  }
  return name;
}

}  // namespace

int GuidePathOf(const char* entry, char* path, int size) {
  int length = 0;
  const int entryLength = static_cast<int>(std::strlen(entry));
  for (int i = kPathColumn; i < entryLength && i < kEntryLength; ++i) {
    const char c = entry[i];
    if (c == ' ' || c == '\r' || c == '\n') break;
    // Keeps one place for the terminator, so size must be at least 1; a longer path is cut off.
    if (length + 1 >= size) break;
    path[length++] = c;
  }
  path[length] = '\0';
  return length;
}

void GuideViewer(const char* entry) {
  char path[kPathSize];
  if (GuidePathOf(entry, path, kPathSize) == 0) {
    WarningBox("No Guide File in this Entry !");
    return;
  }
  ViewerRun run{{}, path};
  const std::string name = FileNamePart(path);
  const std::string cannotOpen = "Cannot Open " + name + " !";
  const std::string empty = name + " is Empty !";
  const LoadResult result = LoadLineList(path, kGuideChunk, kGuideChunk, run.rows);
  if (const char* warning = LoadWarning(result, cannotOpen.c_str(), empty.c_str())) {
    WarningBox(warning);
    return;
  }
  FillCells(4, 0, 20, 80, kBlank, kAttrBackground);
  DrawFrame(4, 0, 20, 80, kFrameDouble, true, kAttrBoxFrame);
  WriteText(5, 4, kTitlePrefix, kAttrAlertFrame);
  // sizeof counts the terminator, hence the - 1: the prefix is 23 characters long and the label
  // starts at column 27.
  WriteTextN(5, 4 + static_cast<int>(sizeof(kTitlePrefix)) - 1, entry, kLabelWidth,
             kAttrAlertFrame);
  ListBrowser({run.rows.count, kGuidePage, &run, nullptr, DrawGuideRow, OpenInEditor});
  // Only after the browser is done, because DrawGuideRow reads these rows.
  run.rows.Release();
  FillCells(4, 0, 20, 80, kShade, kAttrBackground);
}

}  // namespace parvoset
