#include <gtest/gtest.h>

#include "editor_rig.h"

namespace tessaly {
namespace {

// Fills the screen with a pattern of characters and colours, so that a restore is checked.
void Pattern(EditorRig& r) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      r.h.screen.SetCell(
          row, col,
          static_cast<uint16_t>(('a' + (row * 3 + col) % 26) | (((row + col) % 120) << 8)));
}

std::vector<uint16_t> Cells(const Screen& s) {
  std::vector<uint16_t> v;
  for (int row = 1; row <= s.rows(); ++row)
    for (int col = 1; col <= 80; ++col) v.push_back(s.Cell(row, col));
  return v;
}

TEST(EditorHelp, PagesKeysAndRestore) {
  EditorRig r;
  r.Load({"LOAD PAL1.PCX"});
  Pattern(r);
  r.Start();
  const std::vector<uint16_t> before = Cells(r.h.screen);
  // F1 opens; the help loop runs inside the performing call, so script the keys first and
  // check the screen when the run ends on an open window.
  r.h.io.Ext(scan::F1);
  r.Run();
  const Screen& s = r.h.screen;
  EXPECT_EQ(ScreenText(s, 2, 22, 78), "╔═══════════════════════╡ Help ╞════════════════════════╗");
  EXPECT_EQ(ScreenText(s, 3, 22, 78), "║ Home/End        - Move cursor to start/end of line    ║");
  EXPECT_EQ(ScreenText(s, 10, 22, 77), "║ Escape          - Exit edit window                    ");
  EXPECT_EQ(ScreenText(s, 11, 22, 78), "╚═════════════╡ Press Escape to exit help ╞═════════════╝");
  EXPECT_EQ(s.Char(10, 78), 18);
  EXPECT_EQ(s.Attr(10, 78), 240);
  EXPECT_EQ(s.Attr(5, 40), 112);
  EXPECT_EQ(s.Attr(3, 79), 8);
  EXPECT_EQ(s.Attr(11, 80), 8);
  EXPECT_EQ(s.Attr(12, 24), 8);
  EXPECT_EQ(s.Attr(12, 80), 8);
  EXPECT_EQ(s.Attr(12, 23), before[11 * 80 + 22] >> 8);  // outside the shadow
  EXPECT_EQ(s.Char(3, 79), before[2 * 80 + 78] & 0xFF);  // shadow keeps the characters
  EXPECT_FALSE(s.cursorVisible);
}

TEST(EditorHelp, PageSwitching) {
  struct Case {
    std::vector<int> keys;
    bool page2;
  } cases[] = {
      {{scan::Down}, true},
      {{scan::Down, scan::Down}, false},
      {{scan::PgUp}, true},
      {{scan::Up, scan::PgDn}, false},
  };
  for (const Case& c : cases) {
    EditorRig r;
    r.Start();
    r.h.io.Ext(scan::F1);
    for (int k : c.keys) r.h.io.Ext(k);
    r.Run();
    const std::string row4 = ScreenText(r.h.screen, 4, 22, 78);
    if (c.page2) {
      EXPECT_EQ(row4, "║ Use the Shift-Cursor keys to begin a block operation. ║");
      EXPECT_EQ(ScreenText(r.h.screen, 3, 22, 78),
                "║                                                       ║");
    } else {
      EXPECT_EQ(row4, "║ Ctrl-Home/End   - Move cursor to top/bottom of screen ║");
    }
    EXPECT_EQ(r.h.screen.Char(10, 78), 18);  // the indicator column is never rewritten
    EXPECT_EQ(r.h.screen.Attr(10, 78), 240);
  }
}

TEST(EditorHelp, EscapeIsConsumedOtherKeysAreLeftAndAClickCloses) {
  {
    EditorRig r;
    Pattern(r);
    r.Start();
    const std::vector<uint16_t> before = Cells(r.h.screen);
    r.h.io.Ext(scan::F1).Key("\x1B");
    r.Call();  // reads F1 and hands it to the shell
    EXPECT_EQ(r.key, ExtKey(scan::F1));
    r.Call();  // performs it: the window takes the Escape, so the shell never sees it
    EXPECT_EQ(r.key, "");
    EXPECT_EQ(Cells(r.h.screen), before);
  }
  {
    EditorRig r;
    Pattern(r);
    r.Start();
    r.h.io.Ext(scan::F1).Ext(scan::Down).Type("a");
    r.Run();
    EXPECT_EQ(r.lines[1], "a");  // the key that closed the window is typed next
  }
  {
    EditorRig r;
    Pattern(r);
    r.Start();
    const std::vector<uint16_t> before = Cells(r.h.screen);
    int present = 0;
    r.h.con.InitMouse(present);
    r.h.io.Ext(scan::F1).Click(5, 30);
    r.Run();
    EXPECT_EQ(Cells(r.h.screen), before);
  }
}

TEST(EditorHelp, AClickMadeBeforeF1DoesNotCloseTheWindow) {
  // A click in the text (which places the cursor) must not count as a click in the window.
  EditorRig r;
  r.Load({"LOAD PAL1.PCX"});
  r.Start();
  int present = 0;
  r.h.con.InitMouse(present);
  r.h.io.Click(15, 10).Ext(scan::F1).Ext(scan::Down);
  r.Run();
  EXPECT_EQ(ScreenText(r.h.screen, 4, 22, 78),
            "║ Use the Shift-Cursor keys to begin a block operation. ║");
  EXPECT_EQ(r.st.cursorLine, 12);  // the click's line; the Down went to the window, not to the text
}

TEST(EditorHelp, F1WhileMarkingKeepsTheMarking) {
  EditorRig r;
  r.Load({"abcdefgh"});
  r.Start();
  r.Ext(scan::Right, true);
  r.Ext(scan::Right, true);
  r.h.io.Ext(scan::F1).Key("\x1B").Ext(scan::Right, true).Ext(scan::Del);
  r.Run();
  EXPECT_EQ(r.lines[1], "defgh");
  EXPECT_EQ(r.st.blockLastColumn, 3);
}

}  // namespace
}  // namespace tessaly
