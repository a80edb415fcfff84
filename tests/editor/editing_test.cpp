/*
 * Drives the editor with editing keys and checks the script lines, the cursor, the last-line
 * number and the screen afterwards. Table tests hand their cases to one runner, which builds a
 * fresh rig for each case, sets text and state, makes the first call, presses one key and
 * compares. Tests that need several keys, a full script or a different window work on the rig
 * directly. In both, text and state go in before Start, because that call hands them to the
 * editor.
 */
#include <gtest/gtest.h>

#include "editor_rig.h"

namespace tessaly {
namespace {

// Stored as they are in insertMode. Both are nonzero, so a plain truth test would not tell the
// modes apart.
constexpr int kInsert = -1, kOverwrite = 1;

struct EditCase {
  const char* name;
  int mode;
  std::vector<std::string> text;
  // Where the cursor stands before the key; both count from 1, and col may lie past the end of the
  // text.
  int line, col;
  std::string key;
  std::vector<std::string> want;  // lines 1.. after the key
  // wantLast is 0 for an empty script. A line of blanks counts as used: splitting "  AB" at its
  // end gives 2.
  int wantLine, wantCol, wantLast;
};

// Uses EXPECT rather than ASSERT, so a failing case does not hide the ones after it; c.name tells
// which case failed.
void RunEditCases(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    EditorRig r;
    r.Load(c.text);
    r.st.insertMode = static_cast<int16_t>(c.mode);
    r.st.cursorLine = static_cast<int16_t>(c.line);
    r.st.cursorColumn = static_cast<int16_t>(c.col);
    r.Start();
    r.Press(c.key);
    // Only the lines named in want are compared, so a join or delete case lists a final "" to
    // prove that the vacated line was emptied.
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(r.lines[i + 1], c.want[i]) << c.name << ", line " << i + 1;
    EXPECT_EQ(r.st.cursorLine, c.wantLine) << c.name;
    EXPECT_EQ(r.st.cursorColumn, c.wantCol) << c.name;
    EXPECT_EQ(r.st.lastLine, c.wantLast) << c.name;
    // The window shows the stored lines.
    for (int i = 0; i < 20; ++i) {
      std::string want = r.lines[r.st.topLine + i];
      // firstColumn counts from 1: at 5, four characters are scrolled off and substr starts at 4.
      // The size check keeps substr from throwing when the line ends left of the window.
      want = want.size() >= static_cast<size_t>(r.st.firstColumn)
                 ? want.substr(r.st.firstColumn - 1)
                 : "";
      // Row reads screen columns 2 to 79, which is 78 cells, so the line is cut or padded to that
      // width.
      want.resize(78, ' ');
      EXPECT_EQ(r.Row(4 + i), want) << c.name << ", row " << 4 + i;
    }
  }
}

const std::string kBs = "\x08", kDel = ExtKey(scan::Del), kEnter = "\r", kTab = "\t",
                  kShiftTab = ExtKey(scan::ShiftTab);

TEST(EditorEditing, Typing) {
  // Column 255 is the last that takes a character: 254 blanks and the x fill the line, and the
  // cursor rests at 256, where typing is refused.
  RunEditCases({
      {"overwrite past the end pads", kOverwrite, {"abc"}, 1, 10, "x", {"abc      x"}, 1, 11, 1},
      {"overwrite inside", kOverwrite, {"abc"}, 1, 2, "x", {"axc"}, 1, 3, 1},
      {"insert inside", kInsert, {"abc"}, 1, 2, "x", {"axbc"}, 1, 3, 1},
      {"insert at end", kInsert, {"abc"}, 1, 4, "x", {"abcx"}, 1, 5, 1},
      {"insert past end", kInsert, {"abc"}, 1, 6, "x", {"abc  x"}, 1, 7, 1},
      {"typing past lastLine", kOverwrite, {"abc"}, 5, 1, "x", {"abc", "", "", "", "x"}, 5, 2, 5},
      {"line of 256 refuses",
       kInsert,
       {std::string(256, 'a')},
       1,
       3,
       "x",
       {std::string(256, 'a')},
       1,
       3,
       1},
      {"column 256 refuses", kOverwrite, {"abc"}, 1, 256, "x", {"abc"}, 1, 256, 1},
      {"column 255 types", kOverwrite, {""}, 1, 255, "x", {std::string(254, ' ') + "x"}, 1, 256, 1},
  });
}

TEST(EditorEditing, BackspaceAndJoins) {
  // A join puts two blanks after a full stop, one after a letter and none after a blank or an
  // empty line. The cursor lands where the joined text begins: "End." plus two blanks gives column
  // 7.
  RunEditCases({
      {"insert removes left", kInsert, {"abc"}, 1, 3, kBs, {"ac"}, 1, 2, 1},
      {"overwrite blanks inside", kOverwrite, {"abc"}, 1, 3, kBs, {"a c"}, 1, 2, 1},
      {"overwrite removes the last", kOverwrite, {"abc"}, 1, 4, kBs, {"ab"}, 1, 3, 1},
      {"past the end only moves", kOverwrite, {"abc"}, 1, 8, kBs, {"abc"}, 1, 7, 1},
      {"join after full stop", kInsert, {"End.", "Next"}, 2, 1, kBs, {"End.  Next", ""}, 1, 7, 1},
      {"join after letter", kOverwrite, {"End", "Next"}, 2, 1, kBs, {"End Next", ""}, 1, 5, 1},
      {"join after blank", kOverwrite, {"End ", "Next"}, 2, 1, kBs, {"End Next", ""}, 1, 5, 1},
      {"join into empty",
       kOverwrite,
       {"", "Next", "Last"},
       2,
       1,
       kBs,
       {"Next", "Last", ""},
       1,
       1,
       2},
      {"join moves lines up",
       kOverwrite,
       {"a", "b", "c", "d"},
       2,
       1,
       kBs,
       {"a b", "c", "d", ""},
       1,
       3,
       3},
      {"line 1 column 1", kInsert, {"abc"}, 1, 1, kBs, {"abc"}, 1, 1, 1},
  });
}

TEST(EditorEditing, DeleteAndJoins) {
  // With the cursor past the end, the line is padded up to it and the next line loses its leading
  // blanks: "ab" at column 5 becomes "ab  cd". The cursor stays put.
  RunEditCases({
      {"removes at cursor", kOverwrite, {"abc"}, 1, 2, kDel, {"ac"}, 1, 2, 1},
      {"join past end drops leading blanks",
       kOverwrite,
       {"ab", "   cd", "ef"},
       1,
       5,
       kDel,
       {"ab  cd", "ef", ""},
       1,
       5,
       2},
      {"join at end", kInsert, {"ab", "cd"}, 1, 3, kDel, {"abcd", ""}, 1, 3, 1},
      {"join with empty next", kInsert, {"ab", "", "cd"}, 1, 3, kDel, {"ab", "cd", ""}, 1, 3, 2},
      {"join last line with nothing", kInsert, {"ab"}, 1, 3, kDel, {"ab"}, 1, 3, 1},
  });
}

TEST(EditorEditing, EnterSplitsAndMoves) {
  // The new line takes the indentation of the line being split, and blanks left at the end of the
  // upper part go. In overwrite mode the column comes from the line being left, not the one
  // entered.
  RunEditCases({
      {"split keeps indentation", kInsert, {"    WORD"}, 1, 5, kEnter, {"", "    WORD"}, 2, 5, 2},
      {"split at column 1", kInsert, {"WORD", "NEXT"}, 1, 1, kEnter, {"", "WORD", "NEXT"}, 2, 1, 3},
      {"split in the middle", kInsert, {"  AB CD  "}, 1, 6, kEnter, {"  AB", "  CD"}, 2, 3, 2},
      {"split at the end", kInsert, {"  AB"}, 1, 5, kEnter, {"  AB", "  "}, 2, 3, 2},
      {"split inside the indentation", kInsert, {"    AB"}, 1, 3, kEnter, {"", "    AB"}, 2, 5, 2},
      {"overwrite only moves", kOverwrite, {"  AB", "CD"}, 1, 4, kEnter, {"  AB", "CD"}, 2, 3, 2},
      {"overwrite on empty keeps column",
       kOverwrite,
       {"", "CD"},
       1,
       7,
       kEnter,
       {"", "CD"},
       2,
       7,
       2},
      {"split on an empty line past the end", kInsert, {"AB"}, 5, 1, kEnter, {"AB"}, 6, 1, 1},
  });
}

TEST(EditorEditing, EnterAtTheLineLimit) {
  EditorRig r;
  // Written straight into the script, since a split would have to push this line off the end.
  r.lines[2000] = "LAST";
  r.lines[10] = "TEN";
  r.st.insertMode = -1;
  r.st.cursorLine = 10;
  r.st.cursorColumn = 2;
  r.Start();
  r.Press("\r");  // line 2000 in use: no split, only a move
  EXPECT_EQ(r.lines[10], "TEN");
  EXPECT_EQ(r.lines[11], "");
  EXPECT_EQ(r.lines[2000], "LAST");
  EXPECT_EQ(r.st.cursorLine, 11);
  EXPECT_EQ(r.st.cursorColumn, 1);
  r.st.cursorLine = 2000;
  r.st.topLine = 1981;
  r.code = kEditorSetup;
  r.Call();
  r.Press("\r");  // on line 2000 nothing at all
  EXPECT_EQ(r.st.cursorLine, 2000);
  EXPECT_EQ(r.lines[2000], "LAST");
}

TEST(EditorEditing, TabAndShiftTab) {
  // Stops are at 1, 5, 9 and so on, capped at 251: from 250 the next would be 253. In "abc", Tab
  // from column 2 inserts three blanks, while from column 3 it only moves the cursor.
  RunEditCases({
      {"tab from 1", kOverwrite, {""}, 1, 1, kTab, {""}, 1, 5, 0},
      {"tab from 4", kOverwrite, {""}, 1, 4, kTab, {""}, 1, 5, 0},
      {"tab from 5", kOverwrite, {""}, 1, 5, kTab, {""}, 1, 9, 0},
      {"tab inserts inside", kInsert, {"abcdefg"}, 1, 3, kTab, {"ab  cdefg"}, 1, 5, 1},
      {"tab at the last character inserts", kInsert, {"abc"}, 1, 2, kTab, {"a   bc"}, 1, 5, 1},
      {"tab past the end only moves", kInsert, {"abc"}, 1, 3, kTab, {"abc"}, 1, 5, 1},
      {"tab capped near the limit", kOverwrite, {""}, 1, 250, kTab, {""}, 1, 251, 0},
      {"capped stop left of the cursor inserts nothing",
       kInsert,
       {std::string(260, 'a')},
       1,
       253,
       kTab,
       {std::string(260, 'a')},
       1,
       251,
       1},
      {"shift-tab 7 to 5", kOverwrite, {""}, 1, 7, kShiftTab, {""}, 1, 5, 0},
      {"shift-tab 5 to 1", kOverwrite, {""}, 1, 5, kShiftTab, {""}, 1, 1, 0},
      {"shift-tab 3 to 1", kOverwrite, {""}, 1, 3, kShiftTab, {""}, 1, 1, 0},
      {"shift-tab 1 to 1", kOverwrite, {""}, 1, 1, kShiftTab, {""}, 1, 1, 0},
      {"shift-tab removes in insert mode",
       kInsert,
       {"abcdefgh"},
       1,
       7,
       kShiftTab,
       {"abcdgh"},
       1,
       5,
       1},
      {"shift-tab past the end only moves", kInsert, {"abc"}, 1, 7, kShiftTab, {"abc"}, 1, 5, 1},
  });
}

TEST(EditorEditing, TabScrollsTheWindow) {
  EditorRig r;
  r.st.cursorColumn = 77;
  r.Start();
  r.Press("\t");
  EXPECT_EQ(r.st.cursorColumn, 81);
  EXPECT_EQ(r.st.firstColumn, 5);
  // Text column firstColumn is drawn at screen column 2, so column 81 appears at 78.
  EXPECT_EQ(r.h.screen.cursorCol, 2 + 81 - 5);
  // A tab width wider than the window still leaves the cursor inside it.
  EditorRig w;
  // The next stop after 35 is 101. Moving firstColumn on by a whole tab width would make it 130,
  // right of the cursor, so the checks ask only that the cursor lies inside the window.
  w.st.tabWidth = 100;
  w.st.width = 11;
  w.st.cursorColumn = 35;
  w.st.firstColumn = 30;
  w.Start();
  w.Press("\t");
  EXPECT_EQ(w.st.cursorColumn, 101);
  EXPECT_GE(w.st.cursorColumn, w.st.firstColumn);
  EXPECT_LE(w.st.cursorColumn, w.st.firstColumn + w.st.width - 1);
}

TEST(EditorEditing, CtrlYCtrlNAndCtrlP) {
  // Both keys leave the cursor where it was, even when Ctrl-Y removes the last line. Past the last
  // line neither changes the script.
  RunEditCases({
      {"ctrl-y deletes", kOverwrite, {"a", "b", "c"}, 2, 3, "\x19", {"a", "c", ""}, 2, 3, 2},
      {"ctrl-y last line", kOverwrite, {"a", "b"}, 2, 1, "\x19", {"a", ""}, 2, 1, 1},
      {"ctrl-y after lastLine", kOverwrite, {"a"}, 3, 1, "\x19", {"a"}, 3, 1, 1},
      {"ctrl-n inserts above",
       kOverwrite,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       3,
       2,
       "\x0E",
       {"1", "2", "", "3", "4", "5", "6", "7", "8", "9", "10"},
       3,
       2,
       11},
      {"ctrl-n past the end", kOverwrite, {"a"}, 4, 1, "\x0E", {"a", "", "", ""}, 4, 1, 1},
  });
  EditorRig r;
  r.Start();
  // The prefix must outlast this Press, as the character it applies to comes with the next one.
  r.Press("\x10");
  r.Press("\x01");  // Ctrl-P, Ctrl-A: the control character goes into the text
  r.Press("\x01");  // once only
  EXPECT_EQ(r.lines[1], "\x01");
  EXPECT_EQ(r.st.cursorColumn, 2);
}

TEST(EditorEditing, CtrlYMarksTheRowThenWaitsATick) {
  EditorRig r;
  r.Load({"a", "b"});
  r.Start();
  const int32_t before = r.h.con.TickCount();
  r.Press("\x19");
  EXPECT_GE(r.h.con.TickCount(), before + 1);
  EXPECT_EQ(r.Row(4, 2, 2), "b");
}

TEST(EditorEditing, CtrlNRefusedWhileLine2000IsInUse) {
  EditorRig r;
  for (int i = 1; i <= 2000; ++i) r.lines[i] = "L" + std::to_string(i);
  r.st.cursorLine = 5;
  r.Start();
  r.Press("\x0E");
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_EQ(r.lines[5], "L5");
  EXPECT_EQ(r.lines[2000], "L2000");
  EXPECT_EQ(r.st.lastLine, 2000);
  // Index 0 is not a script line, so 2000 lines make 2001 entries; an insert that dropped nothing
  // would leave 2002.
  EXPECT_EQ(r.lines.size(), 2001u);
}

// Left and Home stay on the line, so its trailing blanks must survive them.
TEST(EditorEditing, TypedTrailingBlanksStayUntilTheCursorLeaves) {
  EditorRig r;
  r.st.insertMode = -1;
  r.Start();
  r.Type("AB  ");
  r.Ext(scan::Left);
  EXPECT_EQ(r.lines[1], "AB  ");
  r.Ext(scan::Home);
  EXPECT_EQ(r.lines[1], "AB  ");
  r.Press("\r");  // split at column 1: the whole line moves down and goes on being trimmed
  EXPECT_EQ(r.lines[1], "");
  EXPECT_EQ(r.lines[2], "AB");
}

}  // namespace
}  // namespace tessaly
