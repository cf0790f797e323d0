/*
 * Lets the user page through a list whose rows are painted by callbacks. ListBrowser redraws the
 * page, blocks for a key and passes it to ApplyBrowserKey, which does no drawing and only moves
 * the state or reports an action. The selected entry is always top + cursor.
 */
#include "installer/ui/list_browser.h"

#include "installer/ui/keys.h"
#include "installer/ui/screen_toolkit.h"

namespace parvoset {

BrowserAction ApplyBrowserKey(BrowserState& state, uint16_t key, int count,
                              int pageSize) {
  int& top = state.top;
  int& cursor = state.cursor;
  switch (key) {
    case kKeyUp:
      if (cursor > 0) {
        --cursor;
      } else if (top > 0) {
        --top;
      }
      break;
    case kKeyDown:
      if (cursor < pageSize - 1) {
        // On a part-filled page the highlight stops at the last entry: with 3 entries and cursor
        // 2, 2 + 1 < 3 fails.
        if (top + cursor + 1 < count) ++cursor;
      } else if (top + cursor < count - 1) {
        ++top;
      }
      break;
    case kKeyHome:
      top = 0;
      cursor = 0;
      break;
    case kKeyEnd:
      if (count > 0) {
        // The last page starts at a multiple of the page size: 23 entries in pages of 10 give top
        // 20, cursor 2.
        top = ((count - 1) / pageSize) * pageSize;
        cursor = (count - 1) % pageSize;
      }
      break;
    case kKeyPageUp:
      if (top == 0) break;
      if (top < pageSize) {
        top = 0;
        cursor = 0;
      } else {
        top -= pageSize;
      }
      break;
    case kKeyPageDown:
      // Also stops lists that fit on one page, where the difference is zero or negative.
      if (top >= count - pageSize) break;
      // Less than a full page remains below, so the final page is filled: count 23, page size 10
      // and top 5 give top 13, cursor 9.
      if (top > count - 2 * pageSize) {
        top = count - pageSize;
        cursor = pageSize - 1;
      } else {
        top += pageSize;
      }
      break;
    case kKeyEnter:
      // An empty list still has cursor 0, so Enter needs this check.
      if (top + cursor < count) return BrowserAction::kEnter;
      break;
    case kKeyEsc:
      return BrowserAction::kLeave;
    default:
      break;
  }
  return BrowserAction::kNone;
}

void ListBrowser(const BrowserPage& page) {
  BrowserState state;
  for (;;) {
    if (page.drawBox != nullptr) page.drawBox(page.context);
    for (int j = 0; j < page.pageSize; ++j) {
      const int entry = state.top + j;
      const uint8_t attr = j == state.cursor ? kAttrHighlight : kAttrItem;
      if (entry < page.count) {
        page.drawRow(page.context, j, entry, attr);
      } else {
        page.drawRow(page.context, j, -1, kAttrItem);
      }
    }
    const BrowserAction action =
        ApplyBrowserKey(state, WaitKeyCode(), page.count, page.pageSize);
    if (action == BrowserAction::kLeave) return;
    if (action == BrowserAction::kEnter &&
        page.enter(page.context, state.top + state.cursor)) {
      return;
    }
  }
}

}  // namespace parvoset
