#include <gtest/gtest.h>

#include "editor_rig.h"

namespace tessaly {
namespace {

TEST(EditorContract, FirstCallSetsUpAndReturnsWithoutReadingAKey) {
  EditorRig r;
  r.Load({"SHOW @ 100,50 PIC1.PCX 14", "CLR 1,10,0,0,639,479"});
  r.h.io.Type("x");  // waiting, but a first call must not read it
  r.Start();
  EXPECT_EQ(r.key, "");
  EXPECT_EQ(r.code, kEditorStep);
  EXPECT_EQ(r.st.screenTop, 4);
  EXPECT_EQ(r.st.screenLeft, 2);
  EXPECT_EQ(r.st.height, 20);
  EXPECT_EQ(r.st.width, 78);
  EXPECT_EQ(r.st.lastLine, 2);
  EXPECT_EQ(r.st.insertMode, 1);
  EXPECT_EQ(r.Row(4, 2, 26), "SHOW @ 100,50 PIC1.PCX 14");
  EXPECT_EQ(r.h.screen.Attr(4, 2), 11);
  EXPECT_EQ(r.lines[1], "SHOW @ 100,50 PIC1.PCX 14");
  r.Call();  // now the key is read and handed back
  EXPECT_EQ(r.key, "x");
  EXPECT_EQ(r.code, kEditorStep);
}

struct ClampCase {
  int height, width, cursorCol;
  int wantHeight, wantWidth;
};

TEST(EditorContract, FirstCallClampsTheWindow) {
  const ClampCase cases[] = {
      {30, 80, 1, 21, 78}, {1, 80, 1, 3, 78},    {20, 5, 1, 20, 11},
      {20, 80, 1, 20, 78}, {20, 80, 10, 20, 69},
  };
  for (const ClampCase& c : cases) {
    EditorRig r;
    r.st.height = static_cast<int16_t>(c.height);
    r.st.width = static_cast<int16_t>(c.width);
    r.h.con.Locate(3, c.cursorCol);
    r.code = kEditorFirstCall;
    r.Call();
    EXPECT_EQ(r.st.height, c.wantHeight) << c.height << " x " << c.width;
    EXPECT_EQ(r.st.width, c.wantWidth) << c.height << " x " << c.width;
    EXPECT_EQ(r.st.screenLeft, c.cursorCol + 1);
  }
}

TEST(EditorContract, FirstCallRaisesTabWidthAndPositionsAndGuardsTheView) {
  EditorRig r;
  r.st.tabWidth = 0;
  r.st.cursorLine = 0;
  r.st.topLine = -5;
  r.st.cursorColumn = 0;
  r.st.firstColumn = 0;
  r.Start();
  EXPECT_EQ(r.st.tabWidth, 1);
  EXPECT_EQ(r.st.cursorLine, 1);
  EXPECT_EQ(r.st.topLine, 1);
  EXPECT_EQ(r.st.cursorColumn, 1);
  EXPECT_EQ(r.st.firstColumn, 1);

  EditorRig s;  // a cursor restored far down brings the window along
  s.st.cursorLine = 500;
  s.st.cursorColumn = 120;
  s.Start();
  EXPECT_EQ(s.st.topLine, 481);
  EXPECT_EQ(s.st.firstColumn, 43);
  EXPECT_EQ(s.st.cursorLine, 500);
  EXPECT_EQ(s.st.cursorColumn, 120);
}

TEST(EditorContract, InsertModeZeroMeansOverwriteAndInsToggles) {
  EditorRig r;
  r.Start();
  EXPECT_EQ(r.st.insertMode, 1);
  EXPECT_EQ(r.h.screen.cursorStart, 11);
  EXPECT_EQ(r.h.screen.cursorEnd, 12);
  r.Ext(scan::Ins);
  EXPECT_EQ(r.st.insertMode, -1);
  EXPECT_EQ(r.h.screen.cursorStart, 6);
  EXPECT_EQ(r.h.screen.cursorEnd, 12);
  r.Ext(scan::Ins);
  EXPECT_EQ(r.st.insertMode, 1);
}

TEST(EditorContract, SetupAgainRecountsAndRedraws) {
  EditorRig r;
  r.Start();
  r.lines[1] = "LOAD PAL1.PCX";
  r.lines[40] = "WAIT 10";
  r.code = kEditorSetup;
  r.key = ExtKey(scan::F10);
  r.Call();
  EXPECT_EQ(r.code, kEditorStep);
  EXPECT_EQ(r.key, "");
  EXPECT_EQ(r.st.lastLine, 40);
  EXPECT_EQ(r.Row(4, 2, 14), "LOAD PAL1.PCX");
}

// A setup after the caller moved the cursor scrolls the window to it (a command's next line, a
// search hit far right); one after the caller moved only the window pulls the cursor into it.
TEST(EditorContract, SetupFollowsACursorTheCallerMovedAndPullsInOneItDidNot) {
  struct Place {
    int line, column, top, first;
  };
  struct Case {
    const char* name;
    Place before;  // where the editor left the cursor (the window scrolled to it)
    Place caller;  // what the caller set before the setup
    Place want;
  } cases[] = {
      {"next line below the last row", {20, 1, 1, 1}, {21, 1, 1, 1}, {21, 1, 2, 1}},
      {"far below the window", {1, 1, 1, 1}, {30, 90, 1, 1}, {30, 90, 11, 13}},
      {"search hit past column 78", {1, 1, 1, 1}, {5, 90, 5, 1}, {5, 90, 5, 13}},
      {"above a scrolled window", {30, 1, 11, 1}, {3, 1, 11, 1}, {3, 1, 3, 1}},
      {"the window moved up, the cursor not", {30, 1, 11, 1}, {30, 1, 1, 1}, {20, 1, 1, 1}},
      {"the window moved left, the cursor not", {1, 100, 1, 23}, {1, 100, 1, 1}, {1, 78, 1, 1}},
  };
  for (const Case& c : cases) {
    EditorRig r;
    r.st.cursorLine = static_cast<int16_t>(c.before.line);
    r.st.cursorColumn = static_cast<int16_t>(c.before.column);
    r.Start();
    ASSERT_EQ(r.st.topLine, c.before.top) << c.name;
    ASSERT_EQ(r.st.firstColumn, c.before.first) << c.name;
    r.st.cursorLine = static_cast<int16_t>(c.caller.line);
    r.st.cursorColumn = static_cast<int16_t>(c.caller.column);
    r.st.topLine = static_cast<int16_t>(c.caller.top);
    r.st.firstColumn = static_cast<int16_t>(c.caller.first);
    r.code = kEditorSetup;
    r.Call();
    EXPECT_EQ(r.st.cursorLine, c.want.line) << c.name;
    EXPECT_EQ(r.st.cursorColumn, c.want.column) << c.name;
    EXPECT_EQ(r.st.topLine, c.want.top) << c.name;
    EXPECT_EQ(r.st.firstColumn, c.want.first) << c.name;
    // The screen cursor stands on the cursor's cell of the window.
    EXPECT_EQ(r.h.screen.cursorRow, r.st.screenTop + c.want.line - c.want.top) << c.name;
    EXPECT_EQ(r.h.screen.cursorCol, r.st.screenLeft + c.want.column - c.want.first) << c.name;
  }
}

TEST(EditorContract, KeysOfOtherLengthsAndEscapeChangeNothing) {
  const std::string keys[] = {"",     "abc",  std::string("\0\x01\x02", 3),
                              "\x1B", "\x01", std::string(1, '\0') + '\x3C'};
  for (const std::string& k : keys) {
    EditorRig r;
    r.Load({"ONE", "TWO"});
    r.Start();
    ScriptLines before = r.lines;
    EditorState stBefore = r.st;
    r.key = k;
    r.Call();
    EXPECT_EQ(r.lines, before);
    EXPECT_EQ(r.st.cursorLine, stBefore.cursorLine);
    EXPECT_EQ(r.st.cursorColumn, stBefore.cursorColumn);
    EXPECT_EQ(r.key, "");  // and the next key was read (none waiting)
  }
}

TEST(EditorContract, EscapeIsHandedBackToTheShell) {
  EditorRig r;
  r.Start();
  r.Press("\x1B");
  EXPECT_EQ(r.returned, "\x1B");
}

TEST(EditorContract, TrailingBlanksGoWhenTheCursorLeavesATouchedLine) {
  EditorRig r;
  r.Start();
  r.Type("AB  ");
  EXPECT_EQ(r.lines[1], "AB  ");  // kept while the cursor is on the line
  r.Ext(scan::Down);
  EXPECT_EQ(r.lines[1], "AB");
  // An untouched line keeps its blanks.
  r.lines[3] = "CD   ";
  r.Ext(scan::Down);
  r.Ext(scan::Down);
  EXPECT_EQ(r.lines[3], "CD   ");
}

TEST(EditorContract, ATouchedLineTheShellReplacedIsNotTrimmed) {
  // Blanks typed on line 3, then the shell loads another script and sets up again: line 3 of
  // the new script was never edited and keeps its blanks.
  EditorRig r;
  r.Load({"ONE", "TWO", "THREE"});
  r.Start();
  r.GoTo(3, 6);
  r.Type("  ");
  r.lines = MakeScriptLines();
  r.Load({"LOAD PAL1.PCX", "WAIT 10", "TEXT  "});
  r.st.cursorLine = r.st.cursorColumn = r.st.topLine = r.st.firstColumn = 1;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Down);
  EXPECT_EQ(r.lines[3], "TEXT  ");

  // A setup that left the touched line alone (a colour change) still trims it on leaving.
  r.GoTo(2, 8);
  r.Type("5 ");
  r.st.textColour = 30;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Up);
  EXPECT_EQ(r.lines[2], "WAIT 105");
}

TEST(EditorContract, LowStringSpaceRingsAfterEveryOneCharacterKey) {
  EditorSettings s;
  s.stringStoreSize = 1300;
  EditorRig r(s);
  r.Load({std::string(10, 'x')});
  r.st.cursorColumn = 11;
  r.Start();
  r.Type("a");  // 1300 - 11 = 1289 free: quiet
  EXPECT_EQ(r.h.io.bells(), 0);
  r.Type(std::string(9, 'b'));  // 1280 free after the ninth: quiet
  EXPECT_EQ(r.h.io.bells(), 0);
  r.Type("c");  // 1279: the character is typed, then the bell
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_EQ(r.lines[1].size(), 21u);
  r.Ext(scan::Left);  // extended keys are not checked
  EXPECT_EQ(r.h.io.bells(), 1);
  r.Press("\x01");  // an unhandled one-character key is
  EXPECT_EQ(r.h.io.bells(), 2);
}

}  // namespace
}  // namespace tessaly
