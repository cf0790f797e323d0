// The paging rules of the list browser, applied key by key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "installer/ui/keys.h"
#include "installer/ui/list_browser.h"

namespace parvoset {
namespace {

// Feeds key codes to ApplyBrowserKey and checks the position left in BrowserState, with no screen
// or list file involved. The top field is the first entry shown and cursor the row within the
// page, so the lit entry is top + cursor. Each parameter set starts from a fresh state and applies
// its keys in order; two further tests check the action returned.
struct PagingCase {
  std::string name;
  int count;
  int pageSize;
  std::vector<uint16_t> keys;
  int top;
  int cursor;
};

void PrintTo(const PagingCase& c, std::ostream* out) { *out << c.name; }

class ListPagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(ListPagingTest, EndsOnTheExpectedPageAndRow) {
  const PagingCase& c = GetParam();
  BrowserState state;
  for (uint16_t key : c.keys) ApplyBrowserKey(state, key, c.count, c.pageSize);
  EXPECT_EQ(state.top, c.top);
  EXPECT_EQ(state.cursor, c.cursor);
}

// Twelve presses are enough to cross a page of ten and still scroll: nine move the cursor to row
// 9, the other three move top.
const std::vector<uint16_t> kDowns(12, kKeyDown);

// With 25 entries and a page of 10, top may reach 15 by paging: the first PageDown gives 10, the
// second would give 20 and is held at 15 with the cursor on row 9. PageUp then goes to 5 and keeps
// the row; another would pass 0, so both values become 0. End works by whole pages instead: 20
// entries on pages of 15 give top 15 and row 4, while PageDown there gives top 5 and row 14.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListPagingTest,
    ::testing::Values(
        PagingCase{"DownStopsOnTheLastOfThree", 3, 10, kDowns, 0, 2},
        PagingCase{"EndOnThreeHighlightsTheThird", 3, 10, {kKeyEnd}, 0, 2},
        PagingCase{"PageDownOnThreeDoesNothing", 3, 10, {kKeyDown, kKeyPageDown}, 0, 1},
        PagingCase{"PageUpOnThreeDoesNothing", 3, 10, {kKeyDown, kKeyPageUp}, 0, 1},
        PagingCase{"EndOnTwentyShowsTenToNineteen", 20, 10, {kKeyEnd}, 10, 9},
        PagingCase{"PageDownOnTwentyFive", 25, 10, {kKeyPageDown}, 10, 0},
        PagingCase{"PageDownTwiceOnTwentyFive", 25, 10, {kKeyPageDown, kKeyPageDown}, 15, 9},
        PagingCase{"PageDownAtTheLastPage", 25, 10,
                   {kKeyPageDown, kKeyPageDown, kKeyPageDown}, 15, 9},
        PagingCase{"DownPastThePageScrollsByOne", 25, 10, kDowns, 3, 9},
        PagingCase{"DownStopsAtTheLastEntryWhenScrolled", 12, 10, kDowns, 2, 9},
        PagingCase{"UpOnTheFirstEntryStays", 25, 10, {kKeyUp}, 0, 0},
        PagingCase{"UpOnTheFirstRowScrollsBack", 25, 10,
                   {kKeyPageDown, kKeyUp}, 9, 0},
        PagingCase{"PageUpBelowOnePageGoesHome", 25, 10,
                   {kKeyPageDown, kKeyPageDown, kKeyPageUp}, 5, 9},
        PagingCase{"PageUpFromFiveIsTheTop", 25, 10,
                   {kKeyPageDown, kKeyPageDown, kKeyPageUp, kKeyPageUp}, 0, 0},
        PagingCase{"PageUpKeepsTheCursor", 30, 10,
                   {kKeyDown, kKeyDown, kKeyPageDown, kKeyPageUp}, 0, 2},
        PagingCase{"HomeFromTheEnd", 25, 10, {kKeyEnd, kKeyHome}, 0, 0},
        PagingCase{"EndOnAnEmptyList", 0, 10, {kKeyEnd}, 0, 0},
        PagingCase{"DownOnAnEmptyList", 0, 10, {kKeyDown}, 0, 0},
        PagingCase{"GuideOfTwentyEnd", 20, 15, {kKeyEnd}, 15, 4},
        PagingCase{"GuideOfTwentyPageDown", 20, 15, {kKeyPageDown}, 5, 14},
        PagingCase{"EndOnAFullLastPage", 20, 10, {kKeyEnd, kKeyUp}, 10, 8}),
    [](const ::testing::TestParamInfo<PagingCase>& param) { return param.param.name; });

// Enter on an empty list must not report a choice, since there is no entry behind it.
TEST(ListBrowserKeys, EnterActsOnlyOnAnExistingEntry) {
  BrowserState state;
  EXPECT_EQ(ApplyBrowserKey(state, kKeyEnter, 0, 10), BrowserAction::kNone);
  EXPECT_EQ(ApplyBrowserKey(state, kKeyEnter, 1, 10), BrowserAction::kEnter);
}

TEST(ListBrowserKeys, EscLeavesAndOtherKeysDoNothing) {
  // Starts away from 0, 0, so a key that wrongly reset the position would be noticed.
  BrowserState state{5, 3};
  EXPECT_EQ(ApplyBrowserKey(state, kKeyEsc, 20, 10), BrowserAction::kLeave);
  EXPECT_EQ(ApplyBrowserKey(state, kKeyF1, 20, 10), BrowserAction::kNone);
  EXPECT_EQ(ApplyBrowserKey(state, 0x1E61, 20, 10), BrowserAction::kNone);
  EXPECT_EQ(state.top, 5);
  EXPECT_EQ(state.cursor, 3);
}

}  // namespace
}  // namespace parvoset
