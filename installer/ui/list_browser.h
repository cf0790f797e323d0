// The paged list browser of the profile list, the guide list and the guide
// viewer. The caller draws the rows; the browser keeps the page and the
// highlight and applies the paging keys.
#pragma once
#include <cstdint>

namespace parvoset {

struct BrowserState {
  int top = 0;     // first entry shown
  int cursor = 0;  // row of the highlight within the page
};

enum class BrowserAction { kNone, kEnter, kLeave };

// Applies one key to the page of `count` entries of `pageSize` rows.
BrowserAction ApplyBrowserKey(BrowserState& state, uint16_t key, int count,
                              int pageSize);

// What the caller provides. drawBox may be null (only the rows are redrawn
// between keys); drawRow receives the entry index, or -1 for a row without
// an entry. enter acts on an entry and returns true to leave the browser.
struct BrowserPage {
  int count;
  int pageSize;
  void* context;
  void (*drawBox)(void* context);
  void (*drawRow)(void* context, int pageRow, int entry, uint8_t attr);
  bool (*enter)(void* context, int entry);
};

// Runs the browser until Esc (or until enter asks to leave).
void ListBrowser(const BrowserPage& page);

}  // namespace parvoset
