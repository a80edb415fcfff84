/*
 * Runs PickList against scripted input on a headless console and checks the ending key, the
 * selection, the first visible item, the reported cell and the screen. A test queues its whole
 * script of keys, mouse actions and waits, then calls RunList, which puts the view at row 5,
 * column 10. The script must hold something that makes PickList return, such as Enter. Waits count
 * in ticks and decide whether two clicks pair.
 */
#include "controls/picklist.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/keys.h"
#include "support/case_name.h"

namespace tessaly {
namespace {

constexpr int kNormal = 112, kHigh = 15;

// A headless console with its mouse found, as at start-up.
struct Con : HeadlessConsole {
  Con() {
    int present;
    con.InitMouse(present);
  }
};

// Items "I01".."Inn" in elements 1..n (element 0 unused).
StringArray Items(int n) {
  StringArray a(n + 1);
  // The zero keeps the texts three characters wide up to I99, so with gap 2 the view's columns
  // start at 10, 15, 20 and 25.
  for (int i = 1; i <= n; ++i) a[i] = (i < 10 ? "I0" : "I") + std::to_string(i);
  return a;
}

// The values PickList takes by reference. row and col go in as the view's corner and come back as
// the pointer cell when a mouse button ends the call; after Enter they are unchanged.
struct ListRun {
  int selected, top, key, row, col;
};

// One PickList call on a view of rows x cols at (5, 10), gap 2.
ListRun RunList(HeadlessConsole& h, const StringArray& items, int selected, int top, int rows,
                int cols, PickListClicks& clicks) {
  ListRun r{selected, top, 0, 5, 10};
  // Element 0 holds no item, so the item count is the array size less one.
  PickList(h.con, items, r.selected, r.top, static_cast<int>(items.size()) - 1, r.key, kNormal,
           kHigh, rows, cols, 2, r.row, r.col, clicks);
  return r;
}

ListRun RunList(HeadlessConsole& h, const StringArray& items, int selected, int top, int rows,
                int cols) {
  PickListClicks clicks;
  return RunList(h, items, selected, top, rows, cols, clicks);
}

TEST(PickList, DrawsColumnsWithGapsAndBlanksAfterTheLastItem) {
  Con h;
  h.con.ClearRect(1, 1, 25, 80, 7);
  h.con.PrintAt("##", 5, 13, 7);  // the gap cells are never written
  h.io.Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(5), 2, 1, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  // Items fill a column before the next starts: I01 to I03 at column 10, I04 and I05 at column 15,
  // then a blanked sixth cell.
  EXPECT_EQ(ScreenText(h.screen, 5, 10, 17), "I01##I04");
  EXPECT_EQ(ScreenText(h.screen, 6, 10, 17), "I02  I05");
  EXPECT_EQ(ScreenText(h.screen, 7, 10, 17), "I03     ");
  EXPECT_EQ(h.screen.Attr(6, 10), kHigh);
  EXPECT_EQ(h.screen.Attr(5, 10), kNormal);
  EXPECT_EQ(h.screen.Attr(7, 15), kNormal);  // the blank cell after the last item
  EXPECT_EQ(h.screen.Attr(5, 13), 7);
  EXPECT_EQ(r.row, 5);
  EXPECT_EQ(r.col, 10);
}

TEST(PickList, TopMovesBackToTheStartOfItsColumn) {
  Con h;
  h.io.Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 5, 5, 3, 2);
  // With 3 rows, columns start at items 1, 4, 7 and 10, so a top of 5 is pulled back to 4.
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(ScreenText(h.screen, 5, 10, 12), "I04");
}

struct KeyCase {
  const char* name;
  int scanCode;
  int selected, top;
  int wantSelected, wantTop;
};

class PickListKeys : public ::testing::TestWithParam<KeyCase> {};

// 10 items in a view of 3 rows by 2 columns (6 visible).
TEST_P(PickListKeys, MovesSelectionAndViewByColumns) {
  const KeyCase& c = GetParam();
  Con h;
  h.io.Ext(c.scanCode).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), c.selected, c.top, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.selected, c.wantSelected);
  EXPECT_EQ(r.top, c.wantTop);
  // The list's step for one key, on its own, moves the same.
  int selected = c.selected, top = c.top;
  // Extended keys travel as negative scan codes, hence the minus sign. The result is true for
  // these keys even when nothing moves, as with Down on the last item.
  EXPECT_TRUE(MovePickListSelection(-c.scanCode, selected, top, 10, 3, 2));
  EXPECT_EQ(selected, c.wantSelected);
  EXPECT_EQ(top, c.wantTop);
}

// Left and Right move by the 3 rows of a column and stop at items 1 and 10; the view shifts by
// whole columns. Right from 5 gives 8, past the visible 1 to 6, so top goes from 1 to 4. Right
// from 8 would give 11 and is held at 10, with top 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickListKeys,
    ::testing::Values(KeyCase{"DownInView", scan::Down, 2, 1, 3, 1},
                      KeyCase{"DownPastViewScrollsAColumn", scan::Down, 6, 1, 7, 4},
                      KeyCase{"DownAtLastItem", scan::Down, 10, 7, 10, 7},
                      KeyCase{"UpBeforeTopScrollsBack", scan::Up, 4, 4, 3, 1},
                      KeyCase{"UpAtFirstItem", scan::Up, 1, 1, 1, 1},
                      KeyCase{"LeftInFirstColumnGoesToItem1", scan::Left, 3, 1, 1, 1},
                      KeyCase{"LeftScrollsBack", scan::Left, 5, 4, 2, 1},
                      KeyCase{"LeftInView", scan::Left, 6, 1, 3, 1},
                      KeyCase{"RightInView", scan::Right, 2, 1, 5, 1},
                      KeyCase{"RightPastViewScrolls", scan::Right, 5, 1, 8, 4},
                      KeyCase{"RightStopsAtLastItem", scan::Right, 8, 4, 10, 7},
                      KeyCase{"RightOnLastItem", scan::Right, 10, 7, 10, 7}),
    CaseName());

TEST(PickList, RightInTheLastColumnTakesTheLastItem) {
  Con h;
  h.io.Ext(scan::Right).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 8, 1, 3, 4);  // all 10 visible; item 8 in the third column
  EXPECT_EQ(r.selected, 10);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(h.screen.Attr(5, 25), kHigh);  // item 10: fourth column, first row
}

TEST(PickList, OtherKeysGoBackToTheCaller) {
  // Characters come back as their code, extended keys as the negative scan code. 'a' + 0 is an
  // int, which gives the pairs one common type.
  for (auto [key, want] : {std::pair{CharKey('a'), 'a' + 0}, std::pair{ExtKey(scan::F1), -59},
                           std::pair{ExtKey(scan::PgDn), -81}, std::pair{CharKey(9), 9}}) {
    Con h;
    h.io.Key(key);
    EXPECT_EQ(RunList(h, Items(10), 1, 1, 3, 2).key, want);
  }
}

TEST(PickList, ClickInAGapOrOutsideReturns1000WithThePointerCell) {
  Con h;
  h.io.Click(6, 13);
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kMouseLeft);
  EXPECT_EQ(r.row, 6);
  EXPECT_EQ(r.col, 13);
  EXPECT_EQ(r.selected, 1);

  Con h2;
  h2.io.Click(8, 10);  // below the view
  r = RunList(h2, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kMouseLeft);
  EXPECT_EQ(r.row, 8);
}

TEST(PickList, RightAndMiddleButtons) {
  Con h;
  // Button 2 is the right one, 4 the middle one. The right button ends the call even here, on item
  // 2.
  h.io.Press(6, 11, 2);
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kMouseRight);
  EXPECT_EQ(r.row, 6);
  EXPECT_EQ(r.col, 11);
  Con h2;
  h2.io.Press(20, 70, 4);
  r = RunList(h2, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kMouseMiddle);
  EXPECT_EQ(r.row, 20);
  EXPECT_EQ(r.col, 70);
}

TEST(PickList, DraggingWithTheLeftButtonMovesTheHighlightAlong) {
  Con h;
  // The wait puts the press after the list's start. (6, 16) is the second row of the column that
  // starts with item 4, so item 5.
  h.io.Wait(20).Press(5, 10).Move(6, 10).Move(6, 16).Release(6, 16).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.selected, 5);
  EXPECT_EQ(h.screen.Attr(6, 15), kHigh);
  EXPECT_EQ(h.screen.Attr(6, 10), kNormal);
}

TEST(PickList, ClickAfterTheLastItemTakesTheLastItem) {
  Con h;
  // Row 7 of the second column would be item 6, but there are five.
  h.io.Wait(20).Click(7, 15).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(5), 1, 1, 3, 2);
  EXPECT_EQ(r.selected, 5);
}

struct ClickCase {
  const char* name;
  int gapTicks;
  bool doubleClick;
};

class PickListDoubleClick : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PickListDoubleClick, TwoClicksOnAnItem) {
  const ClickCase& c = GetParam();
  Con h;
  h.io.Wait(20).Click(6, 10).Wait(c.gapTicks).Click(6, 10).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.selected, 2);
  EXPECT_EQ(r.key, c.doubleClick ? kDoubleClick : kEnter);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickListDoubleClick,
                         ::testing::Values(ClickCase{"Immediate", 0, true},
                                           ClickCase{"FiveTicks", 5, true},
                                           ClickCase{"SevenTicks", 7, true},
                                           ClickCase{"TenTicks", 10, false}),
                         CaseName());

TEST(PickList, HoldingTheButtonNeverMakesADoubleClick) {
  Con h;
  // One press wanders from item 2 to 3 and back; without a second press, the return to item 2 must
  // not count as a click.
  h.io.Wait(20).Press(6, 10).Wait(3).Move(7, 10).Wait(3).Move(6, 10).Wait(30).Release(6, 10).Key(
      CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.selected, 2);
}

TEST(PickList, ASingleClickSoonAfterEntryIsNotADoubleClick) {
  Con h;
  // Two ticks is well within the pairing time, so the start of the call itself must not count as a
  // first click.
  h.io.Wait(2).Click(6, 10).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.selected, 2);
}

TEST(PickList, APressHeldAtEntryPairsWithTheNextClick) {
  // The press that brought the focus to the list (still held at entry) is the first click.
  Con h;
  h.io.Press(6, 10).Release(6, 10).Wait(3).Click(6, 10);
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kDoubleClick);
  EXPECT_EQ(r.selected, 2);
}

TEST(PickList, ClickTimesCarryAcrossCalls) {
  Con h;
  PickListClicks clicks;
  // A click, then a key hands control back; a click at once after re-entry does not pair with
  // the one before the call.
  h.io.Wait(20).Click(6, 10).Key("a").Click(6, 10).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2, clicks);
  EXPECT_EQ(r.key, 'a');
  r = RunList(h, Items(10), r.selected, r.top, 3, 2, clicks);
  EXPECT_EQ(r.key, kEnter);
}

TEST(PickList, WithoutAMouseOnlyKeysCount) {
  HeadlessConsole h;
  // The mouse must be switched off before InitMouse looks for it, so Con, whose constructor calls
  // InitMouse, can't be used.
  h.io.SetMousePresent(false);
  int present;
  h.con.InitMouse(present);
  h.io.Click(6, 10).Ext(scan::Down).Key(CharKey(kEnter));
  ListRun r = RunList(h, Items(10), 1, 1, 3, 2);
  EXPECT_EQ(r.key, kEnter);
  // The click on item 2 is ignored: had it counted, Down would have led on to 3.
  EXPECT_EQ(r.selected, 2);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The wheel moves the selection one entry a step, the view following it.
TEST(PickList, TheWheelMovesTheSelectionOneEntryAStep) {
  Con h;
  h.io.Wheel(6, 10, 1).Wheel(6, 10, 1).Wheel(6, 10, 1).Wheel(6, 10, -1).Key(CharKey(kEnter));
  // In a view of one column of 2 rows, three steps down and one back lead from 1 to 4 and then to
  // 3, which starts the column of 3 and 4 and so is top.
  ListRun r = RunList(h, Items(10), 1, 1, 2, 1);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.selected, 3);
  EXPECT_EQ(r.top, 3);
}

}  // namespace
}  // namespace tessaly
