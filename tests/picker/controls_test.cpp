/*
 * Drives PickerControls and MessageBoxLayout without a terminal and compares what they draw and
 * return with fixed numbers. A test queues keys, clicks and waits on h.io, calls a control on
 * h.con, then reads characters and attributes back from h.screen. The input must be queued before
 * the call, because a box keeps reading until it is answered and the headless console throws
 * InputExhausted when the script runs dry. The tests build their own HeadlessConsole, so no
 * screen, cursor or clock state passes from one to the next.
 */
#include "picker/controls.h"

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"

namespace tessaly {
namespace {

// Characters are code page 437 numbers, such as 201 for a double top left corner. The attribute is
// background * 16 + foreground: 120 = 7 * 16 + 8 is dark grey on grey, 127 is white on grey.
struct Cell {
  int row, col, ch, attr;
};

// EXPECT rather than ASSERT lets one run report every wrong cell, and the trace names its row and
// column.
void ExpectCells(const Screen& s, const std::vector<Cell>& cells) {
  for (const Cell& c : cells) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
    EXPECT_EQ(s.Char(c.row, c.col), c.ch);
    EXPECT_EQ(s.Attr(c.row, c.col), c.attr);
  }
}

// The light comes from the top left, so the top and left edges are dark (120) and the right and
// bottom ones bright (127). The two mixed corners follow their vertical edge: top right is bright,
// bottom left dark.
TEST(PickerFrames, SunkenFrameLooksPressedIn) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  pc.SunkenFrame(4, 10, 7, 20);
  ExpectCells(h.screen, {{4, 10, 201, 120},
                         {4, 11, 205, 120},
                         {4, 19, 205, 120},
                         {4, 20, 184, 127},
                         {5, 10, 186, 120},
                         {6, 20, 179, 127},
                         {7, 10, 211, 120},
                         {7, 15, 196, 127},
                         {7, 20, 217, 127}});
  // The interior is left alone.
  EXPECT_EQ(h.screen.Char(5, 11), ' ');
  EXPECT_EQ(h.screen.Attr(5, 11), 7);
}

// The shading is the reverse of the sunken frame. The sides are full blocks (219), which hide the
// background, so plain 15 and 8 do there; the half blocks 223 and 220 need the grey background for
// their other half.
TEST(PickerFrames, RaisedFrameLooksRaised) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  pc.RaisedFrame(4, 10, 7, 20);
  ExpectCells(h.screen, {{4, 10, 219, 127},
                         {4, 15, 223, 127},
                         {4, 20, 220, 120},
                         {5, 10, 219, 15},
                         {6, 20, 219, 8},
                         {7, 10, 223, 127},
                         {7, 15, 220, 120},
                         {7, 20, 219, 120}});
}

TEST(PickerFrames, FramesLeaveTheMouseHideCountBalanced) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  PickerControls pc(h.con);
  const int before = h.con.MouseHideCount();
  pc.SunkenFrame(1, 1, 3, 3);
  pc.RaisedFrame(1, 1, 3, 3);
  EXPECT_EQ(h.con.MouseHideCount(), before);
}

TEST(PickerExplode, PickerPanelPausesThreeUnitsPerStep) {
  EXPECT_EQ(PickerControls::ExplodePause(3, 5, 22, 76), 3);
  // The "File Not Found!" box: h = 2, w = 8 -> min(15, 15).
  EXPECT_EQ(PickerControls::ExplodePause(11, 31, 15, 49), 15);
}

TEST(PickerExplode, EndsAsAFramedGreyPanelAndTakesClockTime) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  const int32_t start = h.con.TickCount();
  pc.ExplodePanel(3, 5, 22, 76);
  // 17 steps of 3/44 tick each: a little over one tick on the (virtual) clock.
  const int32_t spent = h.con.TickCount() - start;
  // 17 * 3 / 44 is about 1.16 ticks, so the whole-number difference is 1 or 2, depending on where
  // within a tick the start was read.
  EXPECT_GE(spent, 1);
  EXPECT_LE(spent, 2);
  // The two corners carry the values RaisedFrame draws, 127 at the top left and 120 at the bottom
  // right.
  EXPECT_EQ(h.screen.Char(3, 5), 219);
  EXPECT_EQ(h.screen.Attr(3, 5), 127);
  EXPECT_EQ(h.screen.Char(22, 76), 219);
  EXPECT_EQ(h.screen.Attr(22, 76), 120);
  for (int r = 4; r <= 21; ++r)
    for (int c = 6; c <= 75; ++c) ASSERT_EQ(h.screen.Attr(r, c), 112) << r << "," << c;
  // The animation is centred on column 40: nothing outside the panel's own columns was grown
  // into beyond what the steps cover (columns 40 - 34 .. 40 + 34).
  EXPECT_EQ(h.screen.Attr(12, 4), 7);
  EXPECT_EQ(h.screen.Attr(12, 77), 7);
}

// ---------------------------------------------------------------- message box layout

struct LayoutCase {
  // Columns count from the box's left frame column as 0, and width is the space between the two
  // frame columns. With the left frame at 31, width 17 puts the right one at 49 and button column
  // 6 lands on 37.
  const char* name;
  int messageLength;
  std::vector<int> labels;
  int innerWidth, messageColumn, width;
  std::vector<int> buttonColumns;
};

// A button takes its label plus 4 columns. For Retry and Cancel that is 9 + 10, and 2 between them
// gives the inner width 21; the message then starts at 2 + (21 - 15) / 2 = 5. In the first and
// third cases the message is wider than the button and sets the inner width.
TEST(MessageBoxLayoutTest, Table) {
  const LayoutCase cases[] = {
      {"File Not Found! / Ok", 15, {2}, 15, 2, 17, {6}},
      {"Drive not ready / Retry Cancel", 15, {5, 6}, 21, 5, 24, {2, 14}},
      {"Insufficient number of elements / Ok", 31, {2}, 31, 2, 33, {14}},
      {"empty message, three buttons", 0, {3, 3, 3}, 25, 14, 29, {2, 12, 22}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MessageBoxLayout lay = MessageBoxLayout::Compute(c.messageLength, c.labels);
    EXPECT_EQ(lay.innerWidth, c.innerWidth);
    EXPECT_EQ(lay.messageColumn, c.messageColumn);
    EXPECT_EQ(lay.width, c.width);
    EXPECT_EQ(lay.buttonColumns, c.buttonColumns);
  }
}

// Runs a message box until the script runs out, leaving it open on the screen.
void OpenAndLeave(HeadlessConsole& h, PickerControls& pc, const std::string& msg,
                  const std::string& l1, const std::string& l2 = "") {
  // The wait supplies time but no key, so the box is fully drawn before the input ends. The
  // exception leaves MessageBox before it puts the old screen back.
  h.io.Wait(1000);
  EXPECT_THROW(pc.MessageBox(msg, l1, l2), InputExhausted);
}

TEST(MessageBoxTest, FileNotFoundBoxSitsWhereTheNumbersSay) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  // MessageBox takes its top row from the cursor: 25 / 2 - 1 = 11.
  h.con.Locate(25 / 2 - 1, 1);
  OpenAndLeave(h, pc, "File Not Found!", "Ok");
  // Rows 11 to 15, columns 31 to 49.
  EXPECT_EQ(h.screen.Char(11, 31), 219);
  EXPECT_EQ(h.screen.Char(11, 49), 220);
  EXPECT_EQ(h.screen.Char(15, 31), 223);
  EXPECT_EQ(h.screen.Char(15, 49), 219);
  EXPECT_EQ(h.screen.Attr(11, 30), 7);
  EXPECT_EQ(h.screen.Attr(11, 50), 7);
  EXPECT_EQ(h.screen.Attr(10, 40), 7);
  EXPECT_EQ(ScreenText(h.screen, 12, 33, 47), "File Not Found!");
  EXPECT_EQ(h.screen.Attr(12, 33), 112);
  EXPECT_EQ(ScreenText(h.screen, 13, 32, 48), "─────────────────");
  // The button on row 14 from column 37, focused.
  EXPECT_EQ(h.screen.Char(14, 37), 222);
  EXPECT_EQ(h.screen.Attr(14, 37), 127);
  EXPECT_EQ(ScreenText(h.screen, 14, 38, 41), " Ok ");
  EXPECT_EQ(h.screen.Attr(14, 38), 15);
  EXPECT_EQ(h.screen.Char(14, 42), 221);
  EXPECT_EQ(h.screen.Attr(14, 42), 120);
  // Shadow: right of the box on rows 12..15, columns 50..51, and below it on row 16.
  EXPECT_EQ(h.screen.Attr(12, 50), 8);
  EXPECT_EQ(h.screen.Attr(15, 51), 8);
  EXPECT_EQ(h.screen.Attr(11, 50), 7);
  EXPECT_EQ(h.screen.Attr(16, 33), 8);
  EXPECT_EQ(h.screen.Attr(16, 51), 8);
  // The shadow below starts two columns in from the left frame, at 33, so column 32 keeps its old
  // attribute.
  EXPECT_EQ(h.screen.Attr(16, 32), 7);
}

TEST(MessageBoxTest, ClosingRestoresTheScreenAndCursorRow) {
  HeadlessConsole h;
  // Row 12 lies under the box, so the comparison has real text and colour to restore, not just
  // blanks.
  h.con.PrintAt(std::string(80, 'x'), 12, 1, 30);
  h.con.Locate(11, 7);
  const Screen before = h.screen;
  PickerControls pc(h.con);
  h.io.Wait(1).Key("\r");
  EXPECT_EQ(pc.MessageBox("File Not Found!", "Ok"), 1);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.screen.Cell(r, c), before.Cell(r, c));
  EXPECT_EQ(h.con.CursorRow(), 11);
  EXPECT_EQ(h.con.CursorCol(), 7);
}

// The expected result is the number of the chosen button, counted from 1, or 0 when the box is
// dismissed.
struct KeyCase {
  const char* name;
  std::function<void(HeadlessBackend&)> script;
  int expected;
};

TEST(MessageBoxTest, Keys) {
  // Buttons Retry (columns 30..38 on row 13) and Cancel (42..51) for a box at row 10.
  const KeyCase cases[] = {
      {"Enter chooses the first", [](HeadlessBackend& io) { io.Key("\r"); }, 1},
      {"Tab then Enter", [](HeadlessBackend& io) { io.Key("\t").Key("\r"); }, 2},
      {"Right wraps back",
       [](HeadlessBackend& io) { io.Ext(scan::Right).Ext(scan::Right).Key("\r"); }, 1},
      {"Shift+Tab wraps to the last", [](HeadlessBackend& io) { io.Ext(scan::ShiftTab).Key("\r"); },
       2},
      {"Up from the first", [](HeadlessBackend& io) { io.Ext(scan::Up).Key(" "); }, 2},
      {"Space", [](HeadlessBackend& io) { io.Key(" "); }, 1},
      {"c chooses Cancel", [](HeadlessBackend& io) { io.Key("c"); }, 2},
      {"R chooses Retry", [](HeadlessBackend& io) { io.Key("\t").Key("R"); }, 1},
      {"no match does nothing", [](HeadlessBackend& io) { io.Key("x").Key("\r"); }, 1},
      {"Alt+C", [](HeadlessBackend& io) { io.Ext(scan::AltC, false, true); }, 2},
      {"Esc", [](HeadlessBackend& io) { io.Key("\x1b"); }, 0},
      {"right button", [](HeadlessBackend& io) { io.Click(1, 1, 2); }, 0},
      {"click on Cancel", [](HeadlessBackend& io) { io.Click(13, 45); }, 2},
      {"click beside the buttons does nothing",
       [](HeadlessBackend& io) { io.Click(13, 40).Key("\r"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole h;
    int present;
    h.con.InitMouse(present);
    PickerControls pc(h.con);
    // Top row 10 puts the buttons on row 13. The click at column 45 falls inside Cancel, the one
    // at 40 in the gap between the buttons.
    h.con.Locate(10, 1);
    h.io.Wait(1);  // keys typed before the box opens are discarded
    c.script(h.io);
    EXPECT_EQ(pc.MessageBox("Drive not ready", "Retry", "Cancel"), c.expected);
  }
}

TEST(MessageBoxTest, TypeAheadIsDiscarded) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  h.io.Key("c");  // typed before the box opened
  // The peek makes the console meet the c before the box opens. Were it kept, it would choose
  // Cancel and return 2.
  h.con.PeekKey();
  h.io.Wait(5).Key("\r");
  h.con.Locate(10, 1);
  EXPECT_EQ(pc.MessageBox("Drive not ready", "Retry", "Cancel"), 1);
}

TEST(ErrorBoxTest, RetryOrCancelForCurableErrors) {
  // For these numbers ErrorBox turns the button into a yes or no: 1 for Retry, 0 for Cancel and
  // for Esc alike. Enter gives 1 because Retry has the focus at first.
  for (int number : {24, 25, 27, 57, 71}) {
    SCOPED_TRACE(number);
    for (auto [key, expected] : std::vector<std::pair<std::string, int>>{
             {"R", 1}, {"r", 1}, {"C", 0}, {"\x1b", 0}, {"\r", 1}}) {
      HeadlessConsole h;
      PickerControls pc(h.con);
      h.io.Wait(1).Key(key);
      EXPECT_EQ(pc.ErrorBox(number, "Drive not ready"), expected) << key;
    }
  }
}

TEST(ErrorBoxTest, OkForOtherErrorsAndItsTopRow) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  h.con.Locate(3, 9);
  h.io.Wait(1).Key("\r");
  // With a lone Ok button the results differ from the Retry box: Ok gives 0 and Esc gives -1.
  EXPECT_EQ(pc.ErrorBox(76, "Path not found"), 0);
  // ErrorBox picks its own row, yet the cursor must come back to where the caller left it.
  EXPECT_EQ(h.con.CursorRow(), 3);
  EXPECT_EQ(h.con.CursorCol(), 9);
  h.io.Wait(1).Key("\x1b");
  EXPECT_EQ(pc.ErrorBox(76, "Path not found"), -1);
  // The box's top row is R/2 - 2: on 25 rows, row 10.
  h.io.Wait(1000);
  EXPECT_THROW(pc.ErrorBox(75, "Access denied"), InputExhausted);
  EXPECT_EQ(h.screen.Char(10, 32), 219);  // M = 13, w = 15 -> L = 32
  EXPECT_EQ(ScreenText(h.screen, 11, 34, 46), "Access denied");
  EXPECT_EQ(ScreenText(h.screen, 13, 38, 41), " Ok ");
}

TEST(ErrorBoxTest, OnAFiftyRowScreen) {
  HeadlessConsole h(50);
  PickerControls pc(h.con);
  h.io.Wait(1000);
  // The top row is 50 / 2 - 2 = 23, which puts the message on row 24 and the buttons on row 26.
  EXPECT_THROW(pc.ErrorBox(71, "Drive not ready"), InputExhausted);
  EXPECT_EQ(ScreenText(h.screen, 24, 1, 80).find("Drive not ready") != std::string::npos, true);
  EXPECT_EQ(ScreenText(h.screen, 26, 1, 80).find("Retry") != std::string::npos, true);
}

}  // namespace
}  // namespace tessaly
