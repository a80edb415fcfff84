/*
 * Checks the text entry field by running it against scripted input on a headless console. A test
 * picks insert or overwrite through the cursor shape, queues keys, clicks or a paste, and calls
 * Edit, which passes the field's in-and-out parameters to EditField and hands back what they
 * became. The script must hold something that ends the editing, or the field runs out of input and
 * throws InputExhausted; one test uses that to look at the screen in the middle of an edit.
 */
#include "controls/editfield.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/keys.h"
#include "support/case_name.h"

namespace tessaly {
namespace {

// The field's attribute once editing has ended, and while it is going on.
constexpr int kExit = 112, kEdit = 31;

// A console with the mouse already set up, so that clicks can reach the field. The monitor number
// matters for the cursor shapes: the tests expect scan lines up to 7 with monitor 7 and up to 13
// with monitor 1.
struct Con : HeadlessConsole {
  explicit Con(int monitor = 7) : HeadlessConsole(25, ConsoleOptions{monitor, false}) {
    int present;
    con.InitMouse(present);
  }
};

// The parameters EditField reads and writes. Length and key start at -1, a value the tests do not
// expect back, so a result that was not written shows up. Row and col go in as the field's place
// and come back as the pointer's cell when a click elsewhere ends the editing. The cursor is a
// screen column, not an offset into the text.
struct FieldRun {
  std::string text;
  int length = -1, key = -1, row = 10, col = 20, cursor = 20;
};

// Edits text at (10, 20) with the cursor starting at column `cursor`.
FieldRun Edit(HeadlessConsole& h, std::string text, int cursor = 20, int numeric = 0,
              int upper = 0) {
  FieldRun r;
  r.text = std::move(text);
  r.cursor = cursor;
  EditField(h.con, r.text, r.length, r.key, numeric, upper, kExit, kEdit, r.row, r.col, r.cursor);
  return r;
}

// Selects overwriting: EditField takes its starting mode from the cursor shape, and a start line
// of 6 with end 7 means overwrite. The position is kept. Call it before Edit.
void Overtype(HeadlessConsole& h) {
  h.con.Locate(Console::kKeep, Console::kKeep, 1, 6, 7);
}
void InsertShape(HeadlessConsole& h) {
  h.con.Locate(Console::kKeep, Console::kKeep, 1, 0, 7);
}

// No Enter is queued: the character stored in the last cell, column 22, must itself end the
// editing and come back as the key.
TEST(EditField, TypingIntoTheLastCellStoresItAndEnds) {
  Con h;
  Overtype(h);
  h.io.Type("x");
  FieldRun r = Edit(h, "abc", 22);
  EXPECT_EQ(r.key, 'x');
  EXPECT_EQ(r.text, "abx");
  EXPECT_EQ(r.cursor, 22);
  EXPECT_EQ(r.length, 3);
  EXPECT_EQ(ScreenText(h.screen, 10, 20, 22), "abx");
  EXPECT_EQ(h.screen.Attr(10, 20), kExit);
}

// The X and the q are refused without ending the editing or moving the cursor. Five characters are
// stored, so the cursor ends at 20 + 5 = 25, and the length leaves out the trailing blanks.
TEST(EditField, NumericAcceptsOnlyNumberCharacters) {
  Con h;
  Overtype(h);
  h.io.Type("X1.5E3q").Key(CharKey(kEnter));
  FieldRun r = Edit(h, "        ", 20, 1);
  EXPECT_EQ(r.key, kEnter);
  EXPECT_EQ(r.text, "1.5E3   ");
  EXPECT_EQ(r.length, 5);
  EXPECT_EQ(r.cursor, 25);
}

// With -1 the X is accepted, so the flag must be compared with 1 and not just tested for being
// nonzero.
TEST(EditField, NumericFlagCountsOnlyAsOne) {
  Con h;
  Overtype(h);
  h.io.Type("X").Key(CharKey(kEnter));
  EXPECT_EQ(Edit(h, "    ", 20, -1).text, "X   ");
}

// The zz was there before any key and is raised too; the typed b becomes B and the digit stays.
TEST(EditField, UpperCasesLettersWhenAskedAndOnEntry) {
  Con h;
  Overtype(h);
  h.io.Type("b1").Key(CharKey(kEnter));
  FieldRun r = Edit(h, "zz    ", 22, 0, 1);
  EXPECT_EQ(r.text, "ZZB1  ");
}

// Backspace is returned as the key here, so the caller can tell that there was nothing to the left
// to delete.
TEST(EditField, BackspaceAtTheFirstCellEndsAndChangesNothing) {
  Con h;
  h.io.Key(CharKey(kBackspace));
  FieldRun r = Edit(h, "abc ");
  EXPECT_EQ(r.key, kBackspace);
  EXPECT_EQ(r.text, "abc ");
  EXPECT_EQ(r.cursor, 20);
  EXPECT_EQ(r.length, 3);
}

TEST(EditField, BackspaceDeletesLeftAndDelDeletesHere) {
  Con h;
  // From column 22 Backspace leaves "acd " with the cursor at 21; Home goes to 20, where Del
  // leaves "cd  ". The width stays four, with blanks filling the end.
  h.io.Key(CharKey(kBackspace)).Ext(scan::Home).Ext(scan::Del).Key(CharKey(kEnter));
  FieldRun r = Edit(h, "abcd", 22);
  EXPECT_EQ(r.text, "cd  ");  // Backspace took the b, Del at the first cell the a
  EXPECT_EQ(r.cursor, 20);
}

// Alt+C also takes the cursor to the first cell. Escape ends the editing but does not undo the
// blanking; only Alt+R brings back the text the field was entered with.
TEST(EditField, AltCBlanksAndAltRRestores) {
  Con h;
  h.io.Ext(scan::AltC).Key(CharKey(kEscape));
  FieldRun r = Edit(h, "hello", 23);
  EXPECT_EQ(r.key, kEscape);
  EXPECT_EQ(r.text, "     ");
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(r.cursor, 20);

  Con h2;
  h2.io.Ext(scan::AltC).Ext(scan::AltR).Key(CharKey(kEscape));
  r = Edit(h2, "hello", 23);
  EXPECT_EQ(r.text, "hello");
  EXPECT_EQ(ScreenText(h2.screen, 10, 20, 24), "hello");
}

TEST(EditField, AltRRestoresAfterTyping) {
  Con h;
  Overtype(h);
  h.io.Type("XY").Ext(scan::AltR).Key(CharKey(kEnter));
  FieldRun r = Edit(h, "abcde");
  EXPECT_EQ(r.text, "abcde");
  EXPECT_EQ(r.cursor, 22);  // the cursor stays
}

// Inserting x before "abcd" would need five cells; the d falls off and the width holds.
TEST(EditField, InsertModeOnAFullFieldDropsTheLastCharacter) {
  Con h;
  InsertShape(h);
  h.io.Type("x").Key(CharKey(kEnter));
  FieldRun r = Edit(h, "abcd");
  EXPECT_EQ(r.text, "xabc");
  EXPECT_EQ(r.cursor, 21);
}

TEST(EditField, ModeFromTheCursorShapeAndInsToggles) {
  struct Case {
    int start, end;
    bool toggle;
    const char* want;
  };
  for (const Case& c :
       {Case{0, 7, false, "xabc"}, Case{6, 7, false, "xbcd"}, Case{3, 7, false, "xabc"},
        Case{4, 7, false, "xbcd"}, Case{0, 7, true, "xbcd"}, Case{6, 7, true, "xabc"}}) {
    Con h;
    h.con.Locate(1, 1, 1, c.start, c.end);
    if (c.toggle) h.io.Ext(scan::Ins);
    h.io.Type("x").Key(CharKey(kEnter));
    FieldRun r = Edit(h, "abcd");
    EXPECT_EQ(r.text, c.want) << c.start << ".." << c.end << " toggle " << c.toggle;
    // The shape noted at the start is put back.
    EXPECT_EQ(h.con.CursorStart(), c.start);
    EXPECT_EQ(h.con.CursorEnd(), c.end);
  }
}

// The shape shown is the field's own, not the one it was given: insert is entered with 0..7 but
// shown as 3..7 on monitor 7 and 6..13 on monitor 1.
TEST(EditField, CursorShapeShowsTheModeWhileEditing) {
  // The script runs out while the field waits for a key: the shape is the one for its mode.
  for (int monitor : {7, 1}) {
    for (bool insert : {true, false}) {
      Con h(monitor);
      if (insert) {
        h.con.Locate(1, 1, 1, 0, 7);
      } else {
        h.con.Locate(1, 1, 1, monitor == 1 ? 12 : 6, monitor == 1 ? 13 : 7);
      }
      std::string text = "abcd";
      int length, key, row = 10, col = 20, cursor = 22;
      // The exception leaves the editing at its wait for a key, so the checks below see the cursor
      // and colours of a field in use.
      EXPECT_THROW(EditField(h.con, text, length, key, 0, 0, kExit, kEdit, row, col, cursor),
                   InputExhausted);
      const int wantStart = insert ? (monitor == 1 ? 6 : 3) : (monitor == 1 ? 12 : 6);
      EXPECT_EQ(h.con.CursorStart(), wantStart) << monitor << insert;
      EXPECT_EQ(h.con.CursorEnd(), monitor == 1 ? 13 : 7);
      EXPECT_EQ(h.con.CursorRow(), 10);
      EXPECT_EQ(h.con.CursorCol(), 22);
      EXPECT_EQ(h.screen.Attr(10, 20), kEdit);
    }
  }
}

// One key and its outcome. An extended key is given by scanCode and expected back as the negative
// of it, Up (72) as -72.
struct EndCase {
  const char* name;
  int scanCode;  // 0: an ordinary key, `ch`
  int ch;
  int cursor;   // where the cursor starts
  int wantKey;  // 0: the key does not end the editing
  int wantCursor;
};

class EditFieldKeys : public ::testing::TestWithParam<EndCase> {};

// A field "ab  cd  " of width 8 at columns 20..27; each case ends with Enter when the key
// itself does not end the editing.
TEST_P(EditFieldKeys, EndsOrMoves) {
  const EndCase& c = GetParam();
  Con h;
  if (c.scanCode) {
    h.io.Ext(c.scanCode);
  } else {
    h.io.Key(CharKey(c.ch));
  }
  // Queued in every case; when the first key already ends the editing, this Enter is not what
  // comes back.
  h.io.Key(CharKey(kEnter));
  FieldRun r = Edit(h, "ab  cd  ", c.cursor);
  EXPECT_EQ(r.key, c.wantKey ? c.wantKey : kEnter);
  EXPECT_EQ(r.cursor, c.wantCursor);
  EXPECT_EQ(r.text, "ab  cd  ");
}

// Left and Right end the editing only at the edges, columns 20 and 27; inside they move one cell.
// End goes just behind the last nonblank character: "ab  cd" is six long, so column 26. A starting
// cursor outside the field is pulled to the nearest edge, 3 to 20 and 99 to 27.
INSTANTIATE_TEST_SUITE_P(Cases, EditFieldKeys,
                         ::testing::Values(EndCase{"Up", scan::Up, 0, 22, -72, 22},
                                           EndCase{"Down", scan::Down, 0, 22, -80, 22},
                                           EndCase{"F1", scan::F1, 0, 22, -59, 22},
                                           EndCase{"AltX", scan::AltX, 0, 22, -45, 22},
                                           EndCase{"ShiftTab", scan::ShiftTab, 0, 22, -15, 22},
                                           EndCase{"LeftInside", scan::Left, 0, 22, 0, 21},
                                           EndCase{"LeftAtStart", scan::Left, 0, 20, -75, 20},
                                           EndCase{"RightInside", scan::Right, 0, 22, 0, 23},
                                           EndCase{"RightAtEnd", scan::Right, 0, 27, -77, 27},
                                           EndCase{"Home", scan::Home, 0, 25, 0, 20},
                                           EndCase{"End", scan::End, 0, 20, 0, 26},
                                           EndCase{"Tab", 0, kTab, 22, kTab, 22},
                                           EndCase{"Escape", 0, kEscape, 22, kEscape, 22},
                                           EndCase{"CtrlA", 0, 1, 22, 1, 22},
                                           EndCase{"CursorClampedLow", scan::Up, 0, 3, -72, 20},
                                           EndCase{"CursorClampedHigh", scan::Up, 0, 99, -72, 27}),
                         CaseName());

// A full field has no free cell behind its text, so End stops on the last one, 23 and not 24. In a
// blank field it goes to the first.
TEST(EditField, EndOnAFullAndAnEmptyField) {
  Con h;
  h.io.Ext(scan::End).Key(CharKey(kEnter));
  EXPECT_EQ(Edit(h, "abcd").cursor, 23);
  Con h2;
  h2.io.Ext(scan::End).Key(CharKey(kEnter));
  EXPECT_EQ(Edit(h2, "    ", 22).cursor, 20);
}

// Column 24 is offset 4, so Z replaces the e. The click does not end the editing, and row and col
// still name the field.
TEST(EditField, AClickOnTheFieldMovesTheCursor) {
  Con h;
  Overtype(h);
  h.io.Click(10, 24).Type("Z").Key(CharKey(kEnter));
  FieldRun r = Edit(h, "abcdefgh");
  EXPECT_EQ(r.text, "abcdZfgh");
  EXPECT_EQ(r.row, 10);
  EXPECT_EQ(r.col, 20);
}

// The field covers columns 20 to 27, so 28 is the first cell outside it. The right button ends the
// editing even on the field itself. Row and col are overwritten with the pointer's cell, so a
// caller that reuses them must set them again; the cursor and text stay.
TEST(EditField, AClickElsewhereEndsWithTheButtonAndThePointerCell) {
  struct Case {
    int row, col, button, want;
  };
  for (const Case& c : {Case{11, 24, 1, kMouseLeft}, Case{10, 28, 1, kMouseLeft},
                        Case{10, 22, 2, kMouseRight}, Case{3, 3, 4, kMouseMiddle}}) {
    Con h;
    h.io.Press(c.row, c.col, c.button);
    FieldRun r = Edit(h, "abcdefgh", 21);
    EXPECT_EQ(r.key, c.want);
    EXPECT_EQ(r.row, c.row);
    EXPECT_EQ(r.col, c.col);
    EXPECT_EQ(r.cursor, 21);
    EXPECT_EQ(r.text, "abcdefgh");
  }
}

// Nothing is queued, so reading a key would throw. The length still has to be set to 0, and the
// screen is left alone.
TEST(EditField, AnEmptyTextReturnsAtOnce) {
  Con h;
  h.con.PrintAt("keep", 10, 20, 7);
  FieldRun r = Edit(h, "");
  EXPECT_EQ(r.length, 0);
  EXPECT_EQ(ScreenText(h.screen, 10, 20, 23), "keep");
}

TEST(EditField, ThePointerHideCountIsKept) {
  Con h;
  // One ShowMouse brings the count to 0, so the field starts with a visible pointer and must
  // return it that way.
  h.con.ShowMouse();
  ASSERT_EQ(h.con.MouseHideCount(), 0);
  h.io.Type("ab").Key(CharKey(kEnter));
  Edit(h, "    ");
  EXPECT_EQ(h.con.MouseHideCount(), 0);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// A paste in a field types its first line; what does not fit is dropped, and the field goes on.
TEST(EditField, APasteTypesItsFirstLineAndDropsWhatDoesNotFit) {
  struct Case {
    const char* what;
    bool insert;
    int numeric;
    std::string text, pasted, after;
    int cursor;
  };
  // Filling the last cell by a paste does not end the editing, unlike a typed character: "12345"
  // into three cells gives "123" with the cursor held at 22. In insert mode XY pushes the e and f
  // out of the field. In a number field the x is skipped and the characters after it still go in.
  const Case cases[] = {
      {"overwrite", false, 0, "abcdef", "XY\r\nsecond line", "XYcdef", 22},
      {"insert", true, 0, "abcdef", "XY\nsecond", "XYabcd", 22},
      {"more than fits", false, 0, "abc", "12345", "123", 22},
      {"a number field keeps number characters", false, 1, "      ", "1x2.5\r9", "12.5  ", 24},
      {"tabs become blanks", false, 0, "----", "a\tb", "a b-", 23},
  };
  for (const Case& c : cases) {
    Con h;
    c.insert ? InsertShape(h) : Overtype(h);
    h.io.Paste(c.pasted).Key(CharKey(kEnter));
    FieldRun r = Edit(h, c.text, 20, c.numeric);
    EXPECT_EQ(r.text, c.after) << c.what;
    EXPECT_EQ(r.cursor, c.cursor) << c.what;
    EXPECT_EQ(r.key, kEnter) << c.what;  // the paste did not end the editing
    // Nothing may be left over: the second line must not turn up later as keys for whatever reads
    // next.
    EXPECT_EQ(h.con.PollKey(), "") << c.what;
  }
}

}  // namespace
}  // namespace tessaly
