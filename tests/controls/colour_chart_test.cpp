/*
 * Checks the colour chart, a grid of 128 attributes in eight columns of sixteen rows, where a
 * value is its column times 16 plus its row. One test asks the move function directly. The others
 * put the cursor where the chart's top left corner belongs, queue keys or clicks on a headless
 * console, call the chart and compare colour, status and screen cells. Input has to be queued
 * before the call, since the chart reads it until a choice or a cancel, unless told only to draw.
 */
#include "controls/colour_chart.h"

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"

namespace tessaly {
namespace {

// Left and Right wrap into the neighbouring row: 5 is column 0, row 5, and Left from it gives 116,
// column 7, row 4. PgUp and PgDn go to the ends of the column, so 33 becomes 32 or 47. Ins is no
// move and leaves 50 alone.
TEST(ColourChartTest, MovesWrapAsTheChartIsLaidOut) {
  struct Case {
    int from, scanCode, to;
  } cases[] = {
      {0, scan::Left, 127},  {5, scan::Left, 116},  {40, scan::Left, 24}, {127, scan::Right, 0},
      {114, scan::Right, 3}, {20, scan::Right, 36}, {0, scan::Up, 127},   {9, scan::Up, 8},
      {127, scan::Down, 0},  {33, scan::PgDn, 47},  {33, scan::PgUp, 32}, {70, scan::Home, 0},
      {3, scan::End, 127},   {50, scan::Ins, 50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColourChartMove(c.from, -c.scanCode), c.to) << c.from << " scan " << c.scanCode;
}

TEST(ColourChartTest, DrawsFrameNumbersAndSelection) {
  HeadlessConsole h;
  h.con.Locate(5, 18);
  h.io.Key(CharKey(kEscape));
  int colour = 200, status = 0;  // 200 without its blink bit is 72
  ColourChart(h.con, colour, 14, status);
  EXPECT_EQ(status, kChartCancelled);
  // Cancelling keeps the caller's value whole, blink bit included, although the chart selected 72.
  EXPECT_EQ(colour, 200);
  const Screen& s = h.screen;
  EXPECT_EQ(
      ScreenText(s, 5, 18, 51), "╔" + std::string() + [] {
        std::string r;
        for (int i = 0; i < 32; ++i) r += "═";
        return r;
      }() + "╗");
  EXPECT_EQ(s.Attr(5, 18), 14);
  EXPECT_EQ(s.Char(22, 18), 200);
  EXPECT_EQ(s.Char(22, 51), 188);
  EXPECT_EQ(s.Char(6, 18), 186);
  EXPECT_EQ(s.Char(21, 51), 186);
  // Value 0 at the top left: two blanks and 0 in attribute 0, then the marker.
  EXPECT_EQ(ScreenText(s, 6, 19, 22), "  0▒");
  EXPECT_EQ(s.Attr(6, 21), 0);
  EXPECT_EQ(s.Attr(6, 22), 14);
  // Value 47 in column 2 (background 2), row 15 (foreground 15).
  EXPECT_EQ(ScreenText(s, 21, 27, 29), " 47");
  EXPECT_EQ(s.Attr(21, 27), 47);
  // The selection: 72 is column 4, row 8, blinking, with the pointer marker.
  EXPECT_EQ(ScreenText(s, 14, 35, 38), " 72◄");
  EXPECT_EQ(s.Attr(14, 35), 72 + 128);
  EXPECT_EQ(s.Attr(14, 38), 112);
}

// The status is read on entry as well as written: kChartDrawOnly makes the call draw and return.
TEST(ColourChartTest, DrawOnlyReturnsAtOnce) {
  HeadlessConsole h;
  h.con.Locate(1, 1);
  int colour = 33, status = kChartDrawOnly;
  ColourChart(h.con, colour, 14, status);  // no input: must not wait
  EXPECT_EQ(status, kChartDrawOnly);
  EXPECT_EQ(colour, 33);
  EXPECT_EQ(h.screen.Char(1, 1), 201);
  EXPECT_EQ(h.screen.Char(3, 9), 0xb1);  // no selection drawn
}

// Right adds 16 and Down adds 1, so 11 goes to 27, 43 and then 44.
TEST(ColourChartTest, KeysMoveAndEnterConfirms) {
  HeadlessConsole h;
  h.con.Locate(5, 18);
  h.io.Ext(scan::Right).Ext(scan::Right).Ext(scan::Down).Key(CharKey(kEnter));
  int colour = 11, status = 0;
  ColourChart(h.con, colour, 14, status);
  EXPECT_EQ(status, kChartConfirmed);
  EXPECT_EQ(colour, 44);
  // The old selection is back to its normal look.
  EXPECT_EQ(h.screen.Attr(17, 21), 11);
  EXPECT_EQ(h.screen.Char(17, 22), 0xb1);
}

// Cells are four columns wide from column 19 and start at row 6: a click at (21, 28) is column (28
// - 19) / 4 = 2, row 21 - 6 = 15, hence 47.
TEST(ColourChartTest, MouseClickChoosesOrCancels) {
  struct Case {
    int row, col, button, status, colour;
  } cases[] = {
      {21, 28, 1, kChartConfirmed, 47},  // the number 47: column 2, row 15
      {21, 30, 1, kChartConfirmed, 47},  // its marker belongs to the cell
      {6, 19, 1, kChartConfirmed, 0},   {5, 20, 1, kChartCancelled, 11},  // the frame
      {10, 60, 1, kChartCancelled, 11},                                   // outside the chart
      {21, 28, 2, kChartCancelled, 11},                                   // the right button
  };
  for (const auto& c : cases) {
    HeadlessConsole h;
    int present = 0;
    h.con.InitMouse(present);
    h.con.Locate(5, 18);
    h.io.Click(c.row, c.col, c.button);
    int colour = 11, status = 0;
    ColourChartMouse(h.con, colour, 14, status);
    EXPECT_EQ(status, c.status) << c.row << "," << c.col;
    EXPECT_EQ(colour, c.colour) << c.row << "," << c.col;
    // Confirmed or cancelled, the chart has to end with this count; an unbalanced show or hide
    // inside it would change it.
    EXPECT_EQ(h.con.MouseHideCount(), 1);
  }
}

TEST(ColourChartTest, TheMiddleButtonDoesNothing) {
  HeadlessConsole h;
  int present = 0;
  h.con.InitMouse(present);
  h.con.Locate(5, 18);
  h.io.Click(21, 28, 4).Ext(scan::Down).Key(CharKey(kEnter));
  int colour = 11, status = 0;
  ColourChartMouse(h.con, colour, 14, status);
  EXPECT_EQ(status, kChartConfirmed);
  EXPECT_EQ(colour, 12);  // neither chosen under the pointer nor cancelled
}

TEST(ColourChartTest, KeyboardChartIgnoresTheMouse) {
  HeadlessConsole h;
  int present = 0;
  h.con.InitMouse(present);
  h.con.Locate(5, 18);
  // With ColourChartMouse this click would choose 47; here it is passed over and Enter confirms
  // the 11.
  h.io.Click(21, 28).Key(CharKey(kEnter));
  int colour = 11, status = 0;
  ColourChart(h.con, colour, 14, status);
  EXPECT_EQ(colour, 11);
  EXPECT_EQ(status, kChartConfirmed);
}

}  // namespace
}  // namespace tessaly
