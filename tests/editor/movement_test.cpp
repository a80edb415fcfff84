/*
 * Presses cursor keys one or two at a time and checks where the cursor and the window end up. A
 * test fills the rig's lines and position fields, calls Start, sends keys with Ext and compares
 * the fields, in places the drawn screen too. The expected numbers follow from 2000 script lines
 * seen through 20 rows and 78 columns: the last window starts at 2000 - 19 = 1981, and a cursor at
 * the right edge stands at firstColumn + 77. Tests that set the position again after Start make a
 * setup call before the next key.
 */
#include <gtest/gtest.h>

#include "editor_rig.h"

namespace tessaly {
namespace {

struct MoveCase {
  const char* name;
  std::vector<std::string> text;
  int line, col;  // start
  int scanCode;
  int wantLine, wantCol;  // after one key
};

// Every case gets a rig of its own, so neither text nor scrolling carries over to the next one.
void RunMoveCases(const std::vector<MoveCase>& cases) {
  for (const MoveCase& c : cases) {
    EditorRig r;
    r.Load(c.text);
    r.st.cursorLine = static_cast<int16_t>(c.line);
    r.st.cursorColumn = static_cast<int16_t>(c.col);
    r.Start();
    // Start must leave the given column alone, or the result of the key would mean nothing. A
    // failure here returns from the helper and skips the remaining cases.
    ASSERT_EQ(r.st.cursorColumn, c.col) << c.name;
    r.Ext(c.scanCode);
    EXPECT_EQ(r.st.cursorLine, c.wantLine) << c.name;
    EXPECT_EQ(r.st.cursorColumn, c.wantCol) << c.name;
  }
}

TEST(EditorMovement, HomeAndEnd) {
  // End leaves room to go on typing: after "AB" (2 characters) it stops at 4, one blank further
  // than the end, and after "AB." (3) at 6, two blanks further. A line that already ends in a
  // blank gets no more, and an empty line gives column 1. On a line of four blanks Home goes to 5,
  // just past them.
  RunMoveCases({
      {"home to first non-blank", {"   WORD"}, 1, 7, scan::Home, 1, 4},
      {"home from first non-blank", {"   WORD"}, 1, 4, scan::Home, 1, 1},
      {"home from column 1", {"   WORD"}, 1, 1, scan::Home, 1, 4},
      {"home unindented", {"WORD"}, 1, 3, scan::Home, 1, 1},
      {"home blank line", {"    "}, 1, 2, scan::Home, 1, 5},
      {"end after full stop", {"AB."}, 1, 1, scan::End, 1, 6},
      {"end after question", {"AB?"}, 1, 1, scan::End, 1, 6},
      {"end after letters", {"AB"}, 1, 1, scan::End, 1, 4},
      {"end after blank", {"AB "}, 1, 1, scan::End, 1, 4},
      {"end empty line", {""}, 1, 5, scan::End, 1, 1},
  });
}

TEST(EditorMovement, HomeTogglesBetweenIndentAndColumnOne) {
  EditorRig r;
  r.Load({"   WORD"});
  r.st.cursorColumn = 7;
  r.Start();
  const int want[] = {4, 1, 4};
  for (int w : want) {
    r.Ext(scan::Home);
    EXPECT_EQ(r.st.cursorColumn, w);
  }
}

TEST(EditorMovement, WordMoves) {
  const std::vector<std::string> t = {"SHOW @ 100,50 PIC1.PCX", "", "  (FADE) 14", "END"};
  RunMoveCases({
      {"right to next word", t, 1, 1, scan::CtrlRight, 1, 6},
      {"right over delimiters", t, 1, 6, scan::CtrlRight, 1, 8},
      {"right over comma", t, 1, 8, scan::CtrlRight, 1, 12},
      {"right over full stop", t, 1, 15, scan::CtrlRight, 1, 20},
      {"right at end goes down over empty and indented lines", t, 1, 20, scan::CtrlRight, 3, 4},
      {"right on last line stays past end", t, 4, 3, scan::CtrlRight, 4, 4},
      {"right past end of last line", t, 4, 9, scan::CtrlRight, 4, 9},
      {"left to word start", t, 1, 10, scan::CtrlLeft, 1, 8},
      {"left from word start", t, 1, 8, scan::CtrlLeft, 1, 6},
      {"left from beyond end", t, 1, 40, scan::CtrlLeft, 1, 20},
      {"left at column 1 goes up", t, 4, 1, scan::CtrlLeft, 3, 10},
      {"left over empty line", t, 3, 1, scan::CtrlLeft, 1, 20},
      {"left on line 1 column 1", t, 1, 1, scan::CtrlLeft, 1, 1},
  });
}

TEST(EditorMovement, CtrlLeftScrollsTheWordIntoTheRightEdge) {
  EditorRig r;
  r.lines[1] = std::string(94, ' ') + "WORD";
  r.st.cursorColumn = 100;
  r.st.firstColumn = 100;
  r.Start();
  r.Ext(scan::CtrlLeft);
  EXPECT_EQ(r.st.cursorColumn, 95);
  // The word starts left of the window, and the window moves so that its first letter lands in the
  // last column: 95 - 77 = 18.
  EXPECT_EQ(r.st.firstColumn, 18);
  EXPECT_EQ(r.h.screen.cursorCol, 79);
  EXPECT_EQ(r.Row(4, 79, 79), "W");
}

TEST(EditorMovement, UpDownLimitsAndPairing) {
  EditorRig r;
  r.Start();
  r.Ext(scan::Up);
  EXPECT_EQ(r.st.cursorLine, 1);
  // Two Up keys waiting together move two lines in one step.
  r.st.cursorLine = 10;
  r.st.topLine = 1;
  r.code = kEditorSetup;
  r.Call();
  r.h.io.Ext(scan::Up).Ext(scan::Up);
  r.Call();  // reads the first
  r.Call();  // performs it and merges the second
  EXPECT_EQ(r.st.cursorLine, 8);
  // The key string is empty because the second Up was used up by the same step and is not left to
  // be performed again.
  EXPECT_EQ(r.key, "");
  // Down stops at line 2000.
  r.st.cursorLine = 2000;
  r.st.topLine = 1981;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Down);
  EXPECT_EQ(r.st.cursorLine, 2000);
  EXPECT_EQ(r.st.topLine, 1981);
  // Paired Down at the bottom of the window scrolls by two.
  r.st.cursorLine = 20;
  r.st.topLine = 1;
  r.code = kEditorSetup;
  r.Call();
  r.h.io.Ext(scan::Down).Ext(scan::Down);
  r.Run();
  EXPECT_EQ(r.st.cursorLine, 22);
  EXPECT_EQ(r.st.topLine, 3);
}

TEST(EditorMovement, LeftRightLimits) {
  EditorRig r;
  r.Start();
  r.Ext(scan::Left);
  EXPECT_EQ(r.st.cursorColumn, 1);
  r.st.cursorColumn = 255;
  r.st.firstColumn = 200;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Right);
  EXPECT_EQ(r.st.cursorColumn, 255);
  // The line is 255 characters long and ends in a full stop, so End adds three: 255 + 3 = 258.
  // Right stops at 255 when it starts there, yet from 258 it must not pull the cursor back.
  r.lines[1] = std::string(254, 'x') + ".";  // End puts the cursor at 258
  r.Ext(scan::End);
  EXPECT_EQ(r.st.cursorColumn, 258);
  r.Ext(scan::Right);
  EXPECT_EQ(r.st.cursorColumn, 258);
  r.Ext(scan::Left);
  EXPECT_EQ(r.st.cursorColumn, 257);
}

struct PageCase {
  const char* name;
  int top, line, lastLine, scanCode;
  int wantTop, wantLine;
};

TEST(EditorMovement, PagesAndJumps) {
  const PageCase cases[] = {
      {"pgdn", 1, 5, 0, scan::PgDn, 21, 25},
      {"pgdn near the end keeps the row", 1975, 1980, 0, scan::PgDn, 1981, 1986},
      {"pgdn at the last window", 1981, 2000, 0, scan::PgDn, 1981, 2000},
      {"pgup", 41, 45, 0, scan::PgUp, 21, 25},
      {"pgup near the top", 5, 10, 0, scan::PgUp, 1, 6},
      {"pgup at the top", 1, 10, 0, scan::PgUp, 1, 10},
      {"ctrl-home", 11, 25, 0, scan::CtrlHome, 11, 11},
      {"ctrl-end", 11, 15, 0, scan::CtrlEnd, 11, 30},
      {"ctrl-pgdn without text", 1, 5, 0, scan::CtrlPgDn, 1, 5},
      {"ctrl-pgdn to line 50", 1, 5, 50, scan::CtrlPgDn, 31, 50},
      {"ctrl-pgdn inside the window", 1, 5, 10, scan::CtrlPgDn, 1, 10},
      {"ctrl-pgdn from the last window", 1981, 1990, 50, scan::CtrlPgDn, 1981, 1990},
      {"ctrl-pgup", 100, 110, 0, scan::CtrlPgUp, 1, 1},
  };
  for (const PageCase& c : cases) {
    EditorRig r;
    if (c.lastLine) r.lines[c.lastLine] = "LAST LINE";
    r.st.topLine = static_cast<int16_t>(c.top);
    r.st.cursorLine = static_cast<int16_t>(c.line);
    r.Start();
    ASSERT_EQ(r.st.topLine, c.top) << c.name;
    r.Ext(c.scanCode);
    EXPECT_EQ(r.st.topLine, c.wantTop) << c.name;
    EXPECT_EQ(r.st.cursorLine, c.wantLine) << c.name;
    // "LAST LINE" has 9 characters, so the cursor goes to column 10. The case that starts at 1981
    // does not move and is left out.
    if (c.scanCode == scan::CtrlPgDn && c.lastLine && c.top == 1) {
      EXPECT_EQ(r.st.cursorColumn, 10) << c.name;
    }
    // The window shows what it claims to.
    EXPECT_EQ(r.Row(4 + c.wantLine - c.wantTop, 2, 10),
              std::string(r.lines[c.wantLine] + std::string(9, ' ')).substr(0, 9))
        << c.name;
  }
}

TEST(EditorMovement, CtrlPgDnScrollsSideways) {
  EditorRig r;
  r.lines[3] = std::string(120, 'x');
  r.Start();
  r.Ext(scan::CtrlPgDn);
  EXPECT_EQ(r.st.cursorColumn, 121);
  // Column 121 at the right edge gives 121 - 77 = 44. With the shorter line the window has to come
  // back to column 1.
  EXPECT_EQ(r.st.firstColumn, 44);
  r.lines[3] = "ab";
  r.Ext(scan::CtrlPgDn);
  EXPECT_EQ(r.st.cursorColumn, 3);
  EXPECT_EQ(r.st.firstColumn, 1);
}

}  // namespace
}  // namespace tessaly
