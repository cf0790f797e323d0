/*
 * Loads a list file and shows it as a boxed, paged list, handing each chosen entry to the caller's
 * callback. RunTopicList keeps the run record on its stack and passes its address to ListBrowser
 * as the untyped context, from which DrawBox, DrawRow and Enter get back the screen description
 * and the loaded lines. The browser starts only after a successful load; otherwise LoadWarning
 * picks the text for a warning box.
 */
#include "installer/ui/line_list_screen.h"

#include "installer/ui/list_browser.h"
#include "installer/ui/screen_toolkit.h"
#include "installer/ui/warning_box.h"

namespace parvoset {
namespace {

constexpr int kListChunk = 79;
constexpr int kListWidth = 48;
constexpr int kListPage = 10;
constexpr int kFirstRow = 10;
constexpr int kListCol = 16;
constexpr char kBlankRow[] = "                                                ";
static_assert(sizeof(kBlankRow) == kListWidth + 1, "a blank row is as wide as the list");

struct TopicListRun {
  const TopicListScreen* screen;
  LineList list;
};

void DrawBox(void* context) {
  const TopicListScreen& screen = *static_cast<TopicListRun*>(context)->screen;
  FillCells(7, 15, 14, 50, kBlank, kAttrBackground);
  DrawFrame(7, 15, 14, 50, kFrameDouble, true, kAttrBoxFrame);
  WriteText(8, screen.titleCol, screen.title, kAttrItem);
}

void DrawRow(void* context, int pageRow, int entry, uint8_t attr) {
  const LineList& list = static_cast<TopicListRun*>(context)->list;
  // Entry -1 marks a row past the end of the list: with 23 entries and entry 20 on top, page rows
  // 3 to 9 take the blank text.
  const char* text = entry < 0 ? kBlankRow : list.Entry(entry);
  WriteTextN(kFirstRow + pageRow, kListCol, text, kListWidth, attr);
}

bool Enter(void* context, int entry) {
  TopicListRun& run = *static_cast<TopicListRun*>(context);
  run.screen->enter(run.list, entry);
  // False keeps the browser running, so the list is redrawn when the callback returns.
  return false;
}

}  // namespace

const char* LoadWarning(LoadResult result, const char* cannotOpen,
                        const char* empty) {
  switch (result) {
    case LoadResult::kLoaded:
      return nullptr;
    case LoadResult::kCannotOpen:
      return cannotOpen;
    case LoadResult::kEmpty:
      return empty;
    case LoadResult::kNoMemory:
      break;
  }
  return "Not Enough Memory !";
}

void RunTopicList(const TopicListScreen& screen) {
  TopicListRun run{&screen, {}};
  const LoadResult result = LoadLineList(screen.file, kListChunk, kListWidth, run.list);
  if (const char* warning = LoadWarning(result, screen.cannotOpen, screen.empty)) {
    WarningBox(warning);
    return;
  }
  ListBrowser({run.list.count, kListPage, &run, DrawBox, DrawRow, Enter});
  // The rows and the callback read from the list until the browser ends, so it can't be released
  // earlier.
  run.list.Release();
}

}  // namespace parvoset
