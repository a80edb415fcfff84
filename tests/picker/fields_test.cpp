// The name field and the file list controls on their own.
#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"
#include "picker/controls.h"

namespace tessaly {
namespace {

// Runs the name field and the file list against a headless console and checks what each one hands
// back and leaves on the screen. A test queues its keys or clicks first and then calls the
// control, because a control that waits on a script that has run dry throws InputExhausted.
// RunField and RunList build the controls for one call and gather the values written through its
// reference arguments. The console stays with the test, so screen cells can still be read after
// the control returns or throws.
struct FieldRun {
  std::string text;
  int key = 0, row = 0, col = 0, cursor = 0;
};

FieldRun RunField(HeadlessConsole& h, const std::string& text) {
  PickerControls pc(h.con);
  FieldRun r;
  r.text = text;
  h.con.Locate(5, 19);
  pc.SelectAllField(r.text, 19, 73, 0, r.key, r.row, r.col, r.cursor);
  return r;
}

TEST(SelectAllFieldTest, PrintableKeyReplacesCursorKeysEdit) {
  struct Case {
    const char* name;
    std::function<void(HeadlessBackend&)> script;
    std::string text;
    int key;
  } cases[] = {
      {"A replaces", [](HeadlessBackend& io) { io.Key("A").Key("\r"); }, "A", 13},
      {"End then A appends", [](HeadlessBackend& io) { io.Ext(scan::End).Key("A").Key("\r"); },
       "*.SPTA", 13},
      {"Left then A inserts before the last character",
       [](HeadlessBackend& io) { io.Ext(scan::Left).Key("A").Key("\r"); }, "*.SPAT", 13},
      {"Tab keeps the text", [](HeadlessBackend& io) { io.Key("\t"); }, "*.SPT", 9},
      {"Up ends", [](HeadlessBackend& io) { io.Ext(scan::Up); }, "*.SPT", -scan::Up},
  };
  // A new console per case keeps one script's unread keys out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole h;
    // With *.SPT in columns 19 to 23 the cursor opens at 24, so Left puts it on the T, and
    // inserting A there gives *.SPAT. In the first case no cursor key comes before the A, so it
    // replaces the selected text instead.
    h.con.Locate(1, 1, 1, 3, 7);  // insert mode (a tall cursor)
    c.script(h.io);
    FieldRun r = RunField(h, "*.SPT");
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.row, 5);
  }
}

TEST(SelectAllFieldTest, OldTextShowsSelectedUntilAKeyComes) {
  HeadlessConsole h;
  // Nothing is queued, so the throw comes at the first wait and the screen stays as it was before
  // any key.
  EXPECT_THROW(RunField(h, "*.SPT"), InputExhausted);
  EXPECT_EQ(ScreenText(h.screen, 5, 19, 25), "*.SPT  ");
  EXPECT_EQ(h.screen.Attr(5, 19), 15);
  EXPECT_EQ(h.screen.Attr(5, 23), 15);
  // The five characters end at column 23. Column 24 is the first blank, carries the ordinary
  // colour and holds the cursor.
  EXPECT_EQ(h.screen.Attr(5, 24), 112);
  EXPECT_EQ(h.con.CursorCol(), 24);
}

TEST(SelectAllFieldTest, AnAltKeyComesBackQueuedOnceThenIsDropped) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  h.io.Ext(scan::AltO, false, true).Key("x").Key("\r");
  std::string text = "*.SPT";
  int key, row, col, cursor;
  h.con.Locate(5, 19);
  pc.SelectAllField(text, 19, 73, 0, key, row, col, cursor);
  EXPECT_EQ(key, -scan::AltO);
  EXPECT_EQ(text, "*.SPT");
  // The key is reported through the argument and also left in the queue, where the caller can
  // still read it.
  EXPECT_EQ(h.con.PeekKey(), -scan::AltO);
  // Called again (the caller did not take it), the key is dropped and editing goes on.
  h.con.Locate(5, 19);
  pc.SelectAllField(text, 19, 73, 0, key, row, col, cursor);
  EXPECT_EQ(key, 13);
  // The second call selects the old text afresh, so x replaces *.SPT rather than joining it.
  EXPECT_EQ(text, "x");
}

TEST(SelectAllFieldTest, AClickOffTheFieldEndsWithThePointersCell) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Click(12, 30);
  FieldRun r = RunField(h, "*.SPT");
  // 1000 stands for a click in place of a key code; row and col then hold the pointer's cell, not
  // the text cursor's.
  EXPECT_EQ(r.key, 1000);
  EXPECT_EQ(r.row, 12);
  EXPECT_EQ(r.col, 30);
  EXPECT_EQ(r.text, "*.SPT");
  EXPECT_EQ(r.cursor, 19);
}

TEST(SelectAllFieldTest, AClickOnTheFieldPlacesTheCursorAndKeepsTheText) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.con.Locate(1, 1, 1, 3, 7);
  // Column 21 is the third cell, the S. The click also ends the selection, so X is inserted before
  // the S instead of replacing everything.
  h.io.Click(5, 21).Wait(1).Key("X").Key("\r");
  FieldRun r = RunField(h, "*.SPT");
  EXPECT_EQ(r.text, "*.XSPT");
  EXPECT_EQ(r.key, 13);
}

// ---------------------------------------------------------------- file list

StringArray Entries(int n) {
  // Slot 0 is a blank filler, so entries are numbered from 1 and the array holds n + 1 strings.
  StringArray e(1);
  for (int i = 1; i <= n; ++i) {
    // First letters cycle through a, b and c: a1, b2, c3, a4. The b entries are therefore 2, 5, 8
    // and 11, which the letter cases rely on.
    std::string s = std::string(1, static_cast<char>('a' + (i - 1) % 3)) + std::to_string(i);
    s.resize(12, ' ');
    e.push_back(s);
  }
  return e;
}

TEST(FileListTest, DrawOnlyNeverWaitsAndSetsModeThree) {
  HeadlessConsole h;
  PickerControls pc(h.con);
  StringArray e = Entries(12);
  int top = 1, mode = 0, key = 0, row = 0, col = 0, sel = 3;
  h.con.Locate(8, 7);
  pc.FileList(e, top, 10, 5, mode, key, row, col, sel);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(h.screen.Char(8, 7), 201);
  EXPECT_EQ(h.screen.Char(19, 74), 217);
  EXPECT_EQ(ScreenText(h.screen, 9, 9, 20), e[1]);
  // Ten rows fill a column, so entry 11 heads the second one. It starts 13 cells right of the
  // first: 12 for the name and one between.
  EXPECT_EQ(ScreenText(h.screen, 9, 22, 33), e[11]);
  // Entry 1 is on row 9, so selection 3 falls on row 11; the cells above it and beside it keep the
  // ordinary colour.
  EXPECT_EQ(h.screen.Attr(11, 9), 127);
  EXPECT_EQ(h.screen.Attr(10, 9), 112);
  EXPECT_EQ(h.screen.Attr(11, 22), 112);
}

struct ListRun {
  int key, sel, top, row, col;
};

// sel and top are copies that FileList updates, and the result carries their final values. Mode 2
// makes the list wait for input, so the script must hold a key or click that ends it.
ListRun RunList(HeadlessConsole& h, const StringArray& e, int sel, int top = 1) {
  PickerControls pc(h.con);
  FirstLetterIndex idx;
  idx.Build(e, static_cast<int>(e.size()) - 1);
  int mode = 2, key = 0, row = 0, col = 0;
  h.con.Locate(8, 7);
  pc.FileList(e, top, 10, 5, mode, key, row, col, sel, &idx);
  return {key, sel, top, row, col};
}

TEST(FileListTest, KeysTable) {
  struct Case {
    const char* name;
    int n, sel;
    std::function<void(HeadlessBackend&)> script;
    int key, wantSel, wantTop;
  } cases[] = {
      {"letter steps through matches", 12, 1,
       [](HeadlessBackend& io) { io.Key("b").Key("b").Key("\r"); }, 13, 5, 1},
      {"letter wraps", 12, 11, [](HeadlessBackend& io) { io.Key("A").Key("\r"); }, 13, 1, 1},
      {"no match keeps the selection", 12, 4, [](HeadlessBackend& io) { io.Key("z").Key("\t"); }, 9,
       4, 1},
      {"Space is Enter", 12, 2, [](HeadlessBackend& io) { io.Key(" "); }, 13, 2, 1},
      {"Shift+Tab ends", 12, 2, [](HeadlessBackend& io) { io.Ext(scan::ShiftTab); }, -15, 2, 1},
      {"PgDn on 120", 120, 3, [](HeadlessBackend& io) { io.Ext(scan::PgDn).Key("\x1b"); }, 27, 53,
       51},
      {"PgDn twice stops at the last view", 120, 3,
       [](HeadlessBackend& io) { io.Ext(scan::PgDn).Ext(scan::PgDn).Key("\x1b"); }, 27, 103, 71},
      {"PgUp not below 1", 120, 60,
       [](HeadlessBackend& io) { io.Ext(scan::PgUp).Ext(scan::PgUp).Key("\x1b"); }, 27, 1, 1},
      {"End and Home", 120, 5, [](HeadlessBackend& io) { io.Ext(scan::End).Key("\x1b"); }, 27, 120,
       71},
      {"Home", 120, 100, [](HeadlessBackend& io) { io.Ext(scan::Home).Key("\x1b"); }, 27, 1, 1},
      {"right edge click scrolls a column", 120, 3,
       [](HeadlessBackend& io) { io.Click(12, 74).Key("\x1b"); }, 27, 13, 11},
      {"left edge click scrolls back", 120, 33,
       [](HeadlessBackend& io) { io.Click(12, 7).Key("\x1b"); }, 27, 23, 1},
      {"right button is Esc", 12, 2, [](HeadlessBackend& io) { io.Click(12, 40, 2); }, 27, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole h;
    int present;
    h.con.InitMouse(present);
    c.script(h.io);
    // Top 21 shows entries 21 to 70, which include the 60 of the PgUp case. From there PgUp goes
    // to 10, then stops at 1.
    const int top = c.sel > 50 ? 21 : 1;
    ListRun r = RunList(h, Entries(c.n), c.sel, top);
    EXPECT_EQ(r.key, c.key);
    EXPECT_EQ(r.sel, c.wantSel);
    // A view holds 50 entries. On 120, PgDn takes selection 3 and top 1 to 53 and 51; the next
    // gives 103, but top stops at 71 so that entry 120 ends the last column. An edge click moves
    // by one column of ten.
    EXPECT_EQ(r.top, c.wantTop);
  }
}

TEST(FileListTest, AClickOutsideTheFrameFinishesWithItsCell) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Click(21, 28);
  ListRun r = RunList(h, Entries(12), 2);
  EXPECT_EQ(r.key, 1000);
  EXPECT_EQ(r.row, 21);
  EXPECT_EQ(r.col, 28);
  // The selection is left in its inactive look.
  EXPECT_EQ(h.screen.Attr(10, 9), 127);
}

TEST(FileListTest, AnEmptyListStillAnswersKeys) {
  HeadlessConsole h;
  h.io.Key("a").Ext(scan::PgDn).Key("\t");
  // Only the filler slot exists, so the count is 0 and selection 1 names no entry. The letter and
  // PgDn must leave the list waiting, and Tab must still end it.
  ListRun r = RunList(h, StringArray(1), 1);
  EXPECT_EQ(r.key, 9);
}

}  // namespace
}  // namespace tessaly
