#include "dialogs/dialog.h"

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"
#include "script/command_lists.h"
#include "support/case_name.h"

namespace tessaly {
namespace {

constexpr int kBox = 112, kShadow = 8;
// The character that marks the chosen option of a group in the result array; on screen it shows as
// a bullet.
const std::string kMark(1, '\x07');

// Looks for the mouse before a DialogEngine is built on con. The test without a mouse uses
// HeadlessConsole directly instead.
struct Con : HeadlessConsole {
  Con() {
    int present;
    con.InitMouse(present);
  }
};

// text holds the title in element 0, then the one or two buttons, then the lines and controls.
// result runs parallel to text, so a control's value has the same index as its text. list holds
// the entries of a list control from element 1 on.
struct Arrays {
  StringArray text, result, list;
};

// The dialogs of the program, as its commands fill them.
Arrays FadeList() {
  // In "|314|" the first digit is the number of list columns and the other two the rows in a
  // column, here 3 and 14. Effect i goes to element i + 1, so the 41 elements have room for 40
  // effects.
  Arrays a{{" Choose Fade Effect ", "< OK >", "< CANCEL >", "|314| Korvala Fade Effects"},
           StringArray(4),
           StringArray(41)};
  for (int i = 0; i < kFadeEffectCount; ++i) a.list[i + 1] = kFadeEffects[i];
  return a;
}

Arrays ScriptFileName() {
  return {{" Save Script ", "< OK >", "< CANCEL >", " ", "{35} Script File Name", " "},
          StringArray(6),
          StringArray(2)};
}

Arrays PixelLocate(const std::string& x = "100", const std::string& y = "50") {
  // "{4}" makes a text field four cells wide with the rest of the string as its label. The two
  // fields are elements 4 and 6, and their start values go into result at the same indexes.
  Arrays a{{" Pixel Locate ", "< OK >", "< CANCEL >", std::string(14, ' '), "{4} Column:", " ",
            "{4} Row:", " "},
           StringArray(8),
           StringArray(14)};
  a.result[4] = x;
  a.result[6] = y;
  return a;
}

Arrays NumberEntry() {
  Arrays a{{" Number Entry ", "< OK >", "< CANCEL >", std::string(14, ' '), "{4} Number:", " "},
           StringArray(6),
           StringArray(14)};
  a.result[4] = "7";
  return a;
}

Arrays FileType() {
  Arrays a{{"Select File Type", "< OK >", "< CANCEL >", " ", "( ) GIF", "( ) PCX", " "},
           StringArray(7),
           StringArray(6)};
  // The mark in element 4 makes GIF the chosen option at the start.
  a.result[4] = kMark;
  return a;
}

// Opens the dialog and runs it until the input script is used up; the box stays on screen.
void OpenOnly(HeadlessConsole& h, DialogEngine& e, Arrays& a, int frame = 12) {
  // choice, action and frame are local, so what the engine writes to them is lost on return. A
  // test that goes on with the open dialog sets action to 3 itself.
  int choice = 1, action = 1;
  try {
    // Once the script is used up, reading more input throws InputExhausted. The catch swallows it,
    // which leaves the dialog open for the checks.
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  } catch (const InputExhausted&) {
  }
  (void)h;
}

// The shell's side of the protocol: runs the dialog to its end; returns the final choice.
int RunToEnd(DialogEngine& e, Arrays& a, int* steps = nullptr) {
  // Calls RunDialog until action is 0. When action comes back as 4 with one of the final choices,
  // a second call with action 5 accepts it and closes the box. The limit of 1000 keeps a dialog
  // that doesn't finish from hanging the test. steps counts the calls of the loop without that
  // closing call.
  int choice = 1, action = 1, frame = 12, n = 0;
  do {
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
    ++n;
    if (action == 4 && (choice == 1 || choice == 101 || choice == 2 || choice == -1)) {
      action = 5;
      e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
    }
  } while (action != 0 && n < 1000);
  if (steps) *steps = n;
  return choice;
}

// ---------------------------------------------------------------- layout

struct LayoutCase {
  const char* name;
  // A function and not a ready value, because RunDialog writes into the arrays and a test needs a
  // fresh set. PixelLocate goes through a lambda, since a function with default arguments doesn't
  // convert to a pointer without parameters.
  Arrays (*make)();
  int top, left, bottom, right, height, width;
  int okColumn, cancelColumn;  // where the buttons' texts start on row bottom - 1
};

class DialogLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayoutTest, BoxAndButtons) {
  const LayoutCase& c = GetParam();
  Con h;
  DialogEngine e(h.con);
  Arrays a = c.make();
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  EXPECT_EQ(L.top, c.top);
  EXPECT_EQ(L.left, c.left);
  EXPECT_EQ(L.bottom, c.bottom);
  EXPECT_EQ(L.right, c.right);
  EXPECT_EQ(L.height, c.height);
  EXPECT_EQ(L.width, c.width);
  // Frame corners (double frame of code 12), the separator and the buttons.
  EXPECT_EQ(ScreenText(h.screen, c.top, c.left, c.left), "╔");
  EXPECT_EQ(ScreenText(h.screen, c.bottom, c.right, c.right), "╝");
  EXPECT_EQ(ScreenText(h.screen, c.bottom - 2, c.left, c.left + 1), "╠═");
  EXPECT_EQ(ScreenText(h.screen, c.bottom - 2, c.right, c.right), "╣");
  EXPECT_EQ(ScreenText(h.screen, c.bottom - 1, c.okColumn, c.okColumn + 5), "< OK >");
  EXPECT_EQ(ScreenText(h.screen, c.bottom - 1, c.okColumn - 1, c.okColumn - 1), " ");
  if (c.cancelColumn) {
    EXPECT_EQ(ScreenText(h.screen, c.bottom - 1, c.cancelColumn, c.cancelColumn + 9), "< CANCEL >");
  }
  // The shadow: the row below from left + 3 to right + 1, two columns right from top + 1.
  EXPECT_EQ(h.screen.Attr(c.bottom + 1, c.left + 3), kShadow);
  EXPECT_EQ(h.screen.Attr(c.bottom + 1, c.right + 1), kShadow);
  // The cells just outside the shadow are checked too, so a shadow one column too wide or one row
  // too high fails.
  EXPECT_NE(h.screen.Attr(c.bottom + 1, c.left + 2), kShadow);
  EXPECT_EQ(h.screen.Attr(c.top + 1, c.right + 2), kShadow);
  EXPECT_NE(h.screen.Attr(c.top, c.right + 1), kShadow);
  EXPECT_EQ(h.screen.Attr(c.top + 1, c.left + 1), kBox);
}

// The boxes are centred: top is 13 - height / 2 and left is 41 - width / 2 in whole numbers.
// ScriptFileName, 10 high and 39 wide, so starts at row 8 and column 22.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayoutTest,
    ::testing::Values(LayoutCase{"FadeEffects", FadeList, 2, 6, 23, 76, 22, 71, 25, 49},
                      LayoutCase{"ScriptFileName", ScriptFileName, 8, 22, 17, 60, 10, 39, 30, 43},
                      LayoutCase{"PixelLocate", [] { return PixelLocate(); }, 6, 31, 20, 50, 15, 20,
                                 33, 40},
                      LayoutCase{"NumberEntry", NumberEntry, 8, 31, 17, 50, 10, 20, 33, 40},
                      LayoutCase{"FileType", FileType, 9, 31, 16, 50, 8, 20, 33, 40}),
    CaseName());

TEST(DialogLayout, FadeEffectListInThreeColumnsOfFourteen) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FadeList();
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  // Three columns of 21 cells and two gaps of 2 give 67.
  EXPECT_EQ(L.listWidth, 67);
  EXPECT_EQ(L.listRows, 14);
  EXPECT_EQ(L.listColumns, 3);
  EXPECT_EQ(a.text[3], " Korvala Fade Effects");  // the prefix is gone from the caller's array
  EXPECT_EQ(ScreenText(h.screen, 4, 7, 27), " Korvala Fade Effects");
  EXPECT_EQ(ScreenText(h.screen, 5, 7, 7), "┌");
  EXPECT_EQ(ScreenText(h.screen, 20, 75, 75), "┘");
  EXPECT_EQ(ScreenText(h.screen, 6, 8, 28), " 0 - Instant Clear   ");
  EXPECT_EQ(h.screen.Attr(6, 8), 15);  // entry 1 selected
  EXPECT_EQ(ScreenText(h.screen, 6, 31, 51), "14 - Explode         ");
  EXPECT_EQ(ScreenText(h.screen, 6, 54, 74), "28 - Weave Vertical  ");
  // The third column starts with entry 29, effect 28, on row 6. Entry 40, the last, is eleven rows
  // further down on row 17, and the cell below it is blanked.
  EXPECT_EQ(ScreenText(h.screen, 17, 54, 74), "39 - Fast Fadeout 16 ");
  EXPECT_EQ(ScreenText(h.screen, 18, 54, 74), std::string(21, ' '));
  EXPECT_EQ(h.screen.Attr(6, 29), kBox);  // the gap
  EXPECT_TRUE(a.result[3].empty());
  // The shadow of the case: row 24 from column 9 to 77, columns 77 and 78 from row 3.
  EXPECT_EQ(h.screen.Attr(24, 9), kShadow);
  EXPECT_EQ(h.screen.Attr(24, 77), kShadow);
  EXPECT_EQ(h.screen.Attr(24, 78), kShadow);
  EXPECT_EQ(h.screen.Attr(3, 77), kShadow);
  EXPECT_EQ(h.screen.Attr(3, 78), kShadow);
  EXPECT_NE(h.screen.Attr(2, 77), kShadow);
  EXPECT_NE(h.screen.Attr(24, 8), kShadow);
  // The default button's "<" and ">" are highlighted.
  EXPECT_EQ(h.screen.Attr(22, 25), 127);
  EXPECT_EQ(h.screen.Attr(22, 30), 127);
  EXPECT_EQ(h.screen.Attr(22, 26), kBox);
  EXPECT_EQ(h.screen.Attr(22, 49), kBox);
}

TEST(DialogLayout, ScriptFileNameField) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = ScriptFileName();
  a.result[4] = "TEST.SPT";
  OpenOnly(h, e, a);
  EXPECT_EQ(a.text[4], " Script File Name");
  // The caller's text array is rewritten on opening: a lone blank becomes an empty string, just as
  // the prefix of a control is cut off.
  EXPECT_EQ(a.text[3], "");
  EXPECT_EQ(ScreenText(h.screen, 10, 23, 39), " Script File Name");
  EXPECT_EQ(ScreenText(h.screen, 11, 23, 23), "┌");
  EXPECT_EQ(ScreenText(h.screen, 13, 59, 59), "┘");
  EXPECT_EQ(ScreenText(h.screen, 12, 24, 58), "TEST.SPT" + std::string(27, ' '));
  EXPECT_EQ(a.result[4], "TEST.SPT" + std::string(27, ' '));  // padded to the width
  // The field has the focus and is being edited: the cursor on its first cell, in insert mode
  // (the focus cursor is a full block, which the field takes for insert).
  EXPECT_EQ(e.focus(), 4);
  EXPECT_EQ(h.con.CursorRow(), 12);
  EXPECT_EQ(h.con.CursorCol(), 24);
  EXPECT_EQ(h.con.CursorStart(), 3);
  EXPECT_EQ(h.con.CursorEnd(), 7);
}

TEST(DialogLayout, PixelLocateFieldsAndCuttingToWidth) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate("123456", "5");
  OpenOnly(h, e, a);
  EXPECT_EQ(a.text[4], " Column:");
  EXPECT_EQ(a.text[6], " Row:");
  // Opening already fits the values to the field's four cells: "123456" loses its end and "5" gets
  // three blanks.
  EXPECT_EQ(a.result[4], "1234");
  EXPECT_EQ(a.result[6], "5   ");
  EXPECT_EQ(ScreenText(h.screen, 8, 38, 45), " Column:");
  EXPECT_EQ(ScreenText(h.screen, 9, 38, 43), "┌────┐");
  EXPECT_EQ(ScreenText(h.screen, 10, 38, 43), "│1234│");
  EXPECT_EQ(ScreenText(h.screen, 13, 38, 42), " Row:");
  EXPECT_EQ(ScreenText(h.screen, 15, 39, 42), "5   ");
  const auto& hs = e.layout().hotSpots;
  // The hot spots of the two buttons come first, so index 2 is the first field, and code is the
  // element number. The ASSERT ends the test before an index could run past the end.
  ASSERT_EQ(hs.size(), 4u);
  EXPECT_EQ(hs[2].r1, 10);
  EXPECT_EQ(hs[2].c1, 39);
  EXPECT_EQ(hs[2].c2, 42);
  EXPECT_EQ(hs[2].code, 4);
  EXPECT_EQ(hs[3].code, 6);
}

TEST(DialogLayout, SingleButtonAndWidthFromTheLongestLine) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"Note", "< OK >", "A line of twenty-two c"}, StringArray(3), StringArray(2)};
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  EXPECT_EQ(L.width, 28);  // 22 + 6, wider than the button row
  EXPECT_EQ(L.height, 5);
  EXPECT_EQ(L.left, 27);
  // G = (right - left - 6 + 1) \ 2 = 11: the text starts G - 1 blanks after left + 1.
  EXPECT_EQ(ScreenText(h.screen, L.bottom - 1, L.left + 1 + 10, L.left + 16), "< OK >");
  // 22 characters centred on column 41 run from 30 to 51.
  EXPECT_EQ(ScreenText(h.screen, L.top + 1, 41 - 11, 41 + 10), "A line of twenty-two c");
}

TEST(DialogLayout, EmptyElementsTakeARowAndTheButtonRowCanSetTheWidth) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"T", "< OK >", "< CANCEL >", "", " ", "ab"}, StringArray(6), StringArray(2)};
  OpenOnly(h, e, a);
  // The three lines, empty or not, take a row each, and title, separator, buttons and bottom edge
  // add four. The width of 20 comes from the button texts, 6 + 10, a blank before each and the two
  // frame columns.
  EXPECT_EQ(e.layout().height, 7);
  EXPECT_EQ(e.layout().width, 20);
  EXPECT_EQ(ScreenText(h.screen, e.layout().top + 3, 40, 41), "ab");
}

TEST(DialogLayout, FrameCodesAndDigitsOnlyField) {
  struct Case {
    int code, style;
    const char* corner;
    const char* separator;
    bool shadow;
  };
  // The last digit of the code picks the line style and the ten in front of it adds the shadow: 12
  // and 2 draw the same double frame, but 2 has no shadow.
  for (const Case& c :
       {Case{12, 2, "╔", "╠", true}, Case{2, 2, "╔", "╠", false}, Case{11, 1, "┌", "├", true},
        Case{3, 3, "╒", "╞", false}, Case{14, 4, "╓", "╟", true}}) {
    Con h;
    DialogEngine e(h.con);
    Arrays a{{"T", "< OK >", "{x12} Amount"}, StringArray(3), StringArray(2)};
    int choice = 1, action = 1, frame = c.code;
    // No input is queued, so the call draws the box and then throws at its first read. frame has
    // been written back by then.
    EXPECT_THROW(e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action),
                 InputExhausted);
    EXPECT_EQ(frame, c.style);  // the code modulo 10 is written back
    const DialogLayout& L = e.layout();
    // The x in "{x12}" allows digits only and 12 is the width. controls is indexed by element
    // number like text.
    EXPECT_EQ(L.controls[2].width, 12);
    EXPECT_EQ(L.controls[2].digitsOnly, 1);
    EXPECT_EQ(a.text[2], " Amount");
    EXPECT_EQ(ScreenText(h.screen, L.top, L.left, L.left), c.corner);
    EXPECT_EQ(ScreenText(h.screen, L.bottom - 2, L.left, L.left), c.separator);
    EXPECT_EQ(h.screen.Attr(L.bottom + 1, L.left + 3) == kShadow, c.shadow) << c.code;
  }
}

TEST(DialogLayout, OptionsAndCheckBoxesShowTheirMarks) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FileType();
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  EXPECT_EQ(ScreenText(h.screen, L.top + 2, L.left + 3, L.left + 9), "(•) GIF");
  EXPECT_EQ(ScreenText(h.screen, L.top + 3, L.left + 3, L.left + 9), "( ) PCX");
  // The hot spot starts on the mark's cell, one column after the opening bracket, and that is also
  // where the cursor stands.
  EXPECT_EQ(L.hotSpots[2].c1, L.left + 4);
  EXPECT_EQ(L.hotSpots[2].c2, L.left + 9);
  EXPECT_EQ(e.focus(), 4);
  EXPECT_EQ(h.con.CursorCol(), L.left + 4);
}

TEST(DialogLayout, ListWithOtherControlsMovesThemLeft) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{
      {"T", "< OK >", "< CANCEL >", "Pick one", "|205| Colours"}, StringArray(5), StringArray(11)};
  // The remainder keeps the texts six characters long: entry 10 becomes "Entry0", where "Entry10"
  // would widen the columns and change the sums below.
  for (int i = 1; i <= 10; ++i) a.list[i] = "Entry" + std::to_string(i % 10);
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  // list width 2 x 6 + 2 = 14; W = 6 + 8 + 14 + 4 = 32; H = max(5, 13) = 13.
  EXPECT_EQ(L.listWidth, 14);
  EXPECT_EQ(L.width, 32);
  EXPECT_EQ(L.height, 13);
  // Beside a list the other lines move left by half of the list width plus 4, here 9 columns.
  // "Pick one" would be centred at 37 to 44 and lands at 28 to 35.
  const int O = (14 + 4) / 2;
  EXPECT_EQ(ScreenText(h.screen, L.top + 1, 41 - 4 - O, 41 + 3 - O), "Pick one");
  EXPECT_EQ(ScreenText(h.screen, L.top + 4, L.right - 15, L.right - 10), "Entry1");
  EXPECT_EQ(e.focus(), 4);
}

// ---------------------------------------------------------------- protocol

TEST(DialogProtocol, ListEnterChoosesTheSelectedEntry) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FadeList();
  a.result[3] = "given";
  // Down goes from entry 1 to 2, Right adds the 14 rows of a column to reach 16, and entry 16 is
  // effect 15. The result keeps the padding to the column width.
  h.io.Ext(scan::Down).Ext(scan::Right).Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(a.result[3], "15 - Implode         ");
  EXPECT_FALSE(e.open());
}

TEST(DialogProtocol, ListEscapeLeavesTheCallersValue) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FadeList();
  a.result[3] = "given";
  h.io.Ext(scan::Down).Key(CharKey(kEscape));
  EXPECT_EQ(RunToEnd(e, a), -1);
  // Moving the selection to entry 2 must not have touched the result.
  EXPECT_EQ(a.result[3], "given");
}

TEST(DialogProtocol, DoubleClickOnAnEntryGives101) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FadeList();
  // Entry 1 is on row 6, so row 8 is entry 3, effect 2. The choice 101 tells a double click from
  // Enter, which gives 1.
  h.io.Wait(20).Click(8, 8).Wait(2).Click(8, 8);
  EXPECT_EQ(RunToEnd(e, a), 101);
  EXPECT_EQ(a.result[3], " 2 - Wipe Down       ");
}

// One way to leave the dialog. script queues the input before the dialog runs; as a plain function
// pointer it takes lambdas without captures.
struct ProtocolCase {
  const char* name;
  void (*script)(HeadlessBackend&);
  int choice;
};

class DialogButtons : public ::testing::TestWithParam<ProtocolCase> {};

// The Number Entry dialog (OK at columns 33..38, CANCEL at 40..49 of row 16).
TEST_P(DialogButtons, Leaving) {
  const ProtocolCase& c = GetParam();
  Con h;
  DialogEngine e(h.con);
  Arrays a = NumberEntry();
  c.script(h.io);
  EXPECT_EQ(RunToEnd(e, a), c.choice);
  // After OK the value is padded to the field's width; after a cancel the caller gets back the
  // string as it was given.
  EXPECT_EQ(a.result[4], c.choice == 1 ? "7   " : "7");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogButtons,
    ::testing::Values(
        ProtocolCase{"Enter", [](HeadlessBackend& io) { io.Key(CharKey(kEnter)); }, 1},
        ProtocolCase{"Escape", [](HeadlessBackend& io) { io.Key(CharKey(kEscape)); }, -1},
        ProtocolCase{"TabToCancelEnter",
                     [](HeadlessBackend& io) {
                       // The focus starts in the field. The first Tab leads to OK and the second
                       // to CANCEL, where Enter presses CANCEL and not the default OK, and that
                       // ends with -1 just like Escape.
                       io.Key(CharKey(kTab)).Key(CharKey(kTab)).Key(CharKey(kEnter));
                     },
                     -1},
        ProtocolCase{"TabToCancelSpace",
                     [](HeadlessBackend& io) { io.Key(CharKey(kTab)).Key(CharKey(kTab)).Key(" "); },
                     -1},
        ProtocolCase{"TabToOkSpace", [](HeadlessBackend& io) { io.Key(CharKey(kTab)).Key(" "); },
                     1},
        ProtocolCase{"ClickCancel", [](HeadlessBackend& io) { io.Click(16, 44); }, -1},
        ProtocolCase{"ClickOk", [](HeadlessBackend& io) { io.Click(16, 35); }, 1},
        // The right button acts like the left one on a control (in a field it stays there).
        ProtocolCase{"TabThenRightClickCancel",
                     [](HeadlessBackend& io) { io.Key(CharKey(kTab)).Click(16, 44, 2); }, -1},
        ProtocolCase{"RightClickInTheFieldStays",
                     [](HeadlessBackend& io) { io.Click(16, 44, 2).Key(CharKey(kEnter)); }, 1},
        ProtocolCase{"PressOkMoveOffRelease",
                     [](HeadlessBackend& io) {
                       // (3, 3) is outside the box. Leaving OK for a place without a control still
                       // ends with 1, while in the next case moving on to CANCEL ends with -1.
                       io.Press(16, 35).Move(3, 3).Release(3, 3).Key(CharKey(kEscape));
                     },
                     1},
        ProtocolCase{"PressOkMoveToCancelRelease",
                     [](HeadlessBackend& io) { io.Press(16, 35).Move(16, 44).Release(16, 44); },
                     -1}),
    CaseName());

TEST(DialogProtocol, TabCycleThroughTheButtons) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate();
  int choice = 1, action = 1, frame = 12;
  for (int i = 0; i < 5; ++i) h.io.Key(CharKey(kTab));
  h.io.Key(CharKey(kEscape));
  // Each call handles one event: field 4 (whose Tab is handed to the next call), field 6,
  // button 1, button 2, field 4 again with button 1 the default, then Escape in field 6.
  struct Step {
    int focus, choice, okAttr, cancelAttr;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> got;
  // Escape brings action 4 and ends the loop. The limit of 10 is above the six steps expected, so
  // surplus steps show up in the size check.
  while (action != 4 && got.size() < 10) {
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
    // Row 19, columns 33 and 40, hold the "<" of the two buttons. An attribute of 127 there shows
    // which button is the default: CANCEL while it has the focus, otherwise OK.
    got.push_back({e.focus(), choice, h.screen.Attr(19, 33), h.screen.Attr(19, 40)});
  }
  const std::vector<Step> want = {{4, 1, 127, kBox}, {6, 1, 127, kBox}, {1, 1, 127, kBox},
                                  {2, 2, kBox, 127}, {4, 1, 127, kBox}, {6, -1, 127, kBox}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].focus, want[i].focus) << "step " << i;
    EXPECT_EQ(got[i].choice, want[i].choice) << "step " << i;
    EXPECT_EQ(got[i].okAttr, want[i].okAttr) << "step " << i;
    EXPECT_EQ(got[i].cancelAttr, want[i].cancelAttr) << "step " << i;
  }
  EXPECT_EQ(action, 4);
  // On a button the text cursor is two columns right of its first character.
  Con h2;
  DialogEngine e2(h2.con);
  Arrays b = PixelLocate();
  h2.io.Key(CharKey(kTab)).Key(CharKey(kTab)).Key(CharKey(kTab));
  // The second engine needs action 1 to open. frame isn't set back, so it now holds 2, the
  // written-back code of 12, and this box has no shadow. The four calls match the first four steps
  // above and end on CANCEL.
  choice = 1;
  action = 1;
  for (int i = 0; i < 4; ++i)
    e2.RunDialog(choice, b.text, b.result, b.list, 0, frame, kBox, action);
  EXPECT_EQ(e2.focus(), 2);
  EXPECT_EQ(h2.con.CursorRow(), 19);
  EXPECT_EQ(h2.con.CursorCol(), 42);
}

TEST(DialogProtocol, ButtonsOnlyDialogCyclesItsButtons) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"T", "< OK >", "< CANCEL >"}, StringArray(3), StringArray(2)};
  int choice = 1, action = 1, frame = 12;
  h.io.Key(CharKey(kTab)).Key(CharKey(kTab)).Key(CharKey(kTab));
  std::vector<int> choices;
  // One call more than there are Tabs, because the first call returns without taking one.
  for (int i = 0; i < 4; ++i) {
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
    choices.push_back(choice);
  }
  // The dummy key, then Tab to 2, Tab to 1 (past the last button), Tab to 2.
  EXPECT_EQ(choices, (std::vector<int>{1, 2, 1, 2}));
}

TEST(DialogProtocol, OptionArrowsAndTheNumberResults) {
  struct Case {
    std::vector<int> keys;
    const char* want;
  };
  // The two options wrap round in both directions: Down twice is back at the first, and Up from
  // the first leads to the second.
  for (const Case& c :
       {Case{{}, " 1"}, Case{{scan::Down}, " 2"}, Case{{scan::Down, scan::Down}, " 1"},
        Case{{scan::Up}, " 2"}, Case{{scan::Right}, " 2"}, Case{{scan::Left, scan::Right}, " 1"}}) {
    Con h;
    DialogEngine e(h.con);
    Arrays a = FileType();
    for (int k : c.keys) h.io.Ext(k);
    h.io.Key(CharKey(kEnter));
    EXPECT_EQ(RunToEnd(e, a), 1);
    // After OK the elements of the whole group hold the number of the chosen option within the
    // group, with a blank in front, not its element number.
    EXPECT_EQ(a.result[4], c.want);
    EXPECT_EQ(a.result[5], c.want);
  }
}

TEST(DialogProtocol, OptionMarkMovesOnScreen) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FileType();
  h.io.Ext(scan::Down);
  OpenOnly(h, e, a);
  // OpenOnly made a single call. This one goes on with the same open dialog until the script is
  // used up.
  int choice = 1, action = 3, frame = 12;
  try {
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  } catch (const InputExhausted&) {
  }
  const DialogLayout& L = e.layout();
  EXPECT_EQ(ScreenText(h.screen, L.top + 2, L.left + 4, L.left + 4), " ");
  EXPECT_EQ(ScreenText(h.screen, L.top + 3, L.left + 4, L.left + 4), "•");
  // While the dialog runs, the mark itself moves from element to element; the numbers replace it
  // once OK is accepted.
  EXPECT_EQ(a.result[5], kMark);
  EXPECT_TRUE(a.result[4].empty());
  EXPECT_EQ(e.focus(), 5);
}

TEST(DialogProtocol, OptionPressedWithTheMouse) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FileType();
  // The PCX option is on row 12, mark cell column 35.
  h.io.Click(12, 37).Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(a.result[5], " 2");
}

TEST(DialogProtocol, CancelRestoresTheCallersValues) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = FileType();
  h.io.Ext(scan::Down).Key(CharKey(kEscape));
  EXPECT_EQ(RunToEnd(e, a), -1);
  // A cancel gives back the mark, not a number, although Down had moved the choice to PCX.
  EXPECT_EQ(a.result[4], kMark);
  EXPECT_EQ(a.result[5], "");
}

TEST(DialogProtocol, TabLeavesTheOptionGroup) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"T", "< OK >", "< CANCEL >", "( ) A", "( ) B", "( ) C", "[ ] Check"},
           StringArray(7),
           StringArray(2)};
  a.result[4] = kMark;
  h.io.Key(CharKey(kTab)).Key(" ").Key(CharKey(kTab)).Key(CharKey(kEnter));
  // Opening: focus to the selected option B; Tab: the check box; Space: marks it; Tab: OK.
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(a.result[6], "X");
  // The three options are one group whose second member is chosen. The check box after them
  // doesn't belong to it and has a result of its own.
  EXPECT_EQ(a.result[3], " 2");
}

TEST(DialogProtocol, CheckBoxTogglesOnTheMouseRelease) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"T", "< OK >", "< CANCEL >", "[ ] One", "[ ] Two"}, StringArray(5), StringArray(2)};
  a.result[3] = "X";
  OpenOnly(h, e, a);
  const DialogLayout& L = e.layout();
  const int row = L.top + 2;  // "[ ] Two"
  int choice = 1, action = 3, frame = 12;
  // Press and release are queued separately, each just before its call, because a call returns
  // after one event and the state between the two is what counts here.
  h.io.Press(row, L.left + 5);
  e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  EXPECT_EQ(e.focus(), 4);
  EXPECT_EQ(a.result[4], "");  // not yet: the release toggles it
  h.io.Release(row, L.left + 5);
  e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  EXPECT_EQ(a.result[4], "X");
  EXPECT_EQ(ScreenText(h.screen, row, L.left + 3, L.left + 9), "[X] Two");
  h.io.Key(CharKey(kEnter));
  while (action == 3) e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  EXPECT_EQ(choice, 1);
  // RunToEnd would open the dialog again with action 1, so the accepting call is made by hand.
  action = 5;
  e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  EXPECT_EQ(a.result[3], "X");
  EXPECT_EQ(a.result[4], "X");
}

TEST(DialogProtocol, TextFieldEditsAndKeysThatStayInIt) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate();
  // Alt+C clears; F1, Up, Down and Backspace at the first cell stay in the field.
  h.io.Ext(scan::AltC)
      .Ext(scan::F1)
      .Ext(scan::Up)
      .Ext(scan::Down)
      .Key(CharKey(kBackspace))
      .Type("55")
      .Key(CharKey(kEnter));
  int steps = 0;
  EXPECT_EQ(RunToEnd(e, a, &steps), 1);
  EXPECT_EQ(steps, 1);  // all of it within the first event
  EXPECT_EQ(a.result[4], "55  ");
  // The field that was left alone is padded as well.
  EXPECT_EQ(a.result[6], "50  ");
}

TEST(DialogProtocol, FieldEscapeRestoresAndAltLetterLeaves) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate();
  h.io.Ext(scan::AltC).Type("9").Ext(scan::AltQ).Ext(scan::AltC).Type("8").Key(CharKey(kEscape));
  EXPECT_EQ(RunToEnd(e, a), -1);
  // Both fields come back as given, without padding, whatever was typed into them before Escape.
  EXPECT_EQ(a.result[4], "100");
  EXPECT_EQ(a.result[6], "50");
}

TEST(DialogProtocol, FieldTypingIntoTheLastCellStaysAndDigitsOnly) {
  Con h;
  DialogEngine e(h.con);
  Arrays a{{"T", "< OK >", "< CANCEL >", "{x03} N"}, StringArray(4), StringArray(2)};
  // Insert mode (the focus cursor is a block): "1a2" gives 12 then 3 in the last cell, and 4
  // typed there again stays in the field.
  h.io.Type("1a234").Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  // The letter is dropped and the 4 replaces the 3 in the last cell: 1, 12, 123, 124.
  EXPECT_EQ(a.result[3], "124");
}

TEST(DialogProtocol, ClickOnAnotherFieldMovesTheFocus) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate();
  // Field 6 is on row 15, columns 39..42.
  h.io.Press(15, 41).Wait(2).Release(15, 41).Ext(scan::AltC).Type("7").Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  // Field 4 keeps its value: the click had moved the focus before Alt+C cleared anything.
  EXPECT_EQ(a.result[4], "100 ");
  EXPECT_EQ(a.result[6], "7   ");
}

TEST(DialogProtocol, ClickOnOkWhileEditing) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = PixelLocate();
  // Row 19, column 35 is on OK. The text typed so far must reach the result although no key ended
  // the editing.
  h.io.Ext(scan::AltC).Type("3").Click(19, 35);
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(a.result[4], "3   ");
}

TEST(DialogProtocol, F1InTheListAsksForHelpOnTheEntry) {
  Con h;
  std::vector<std::string> topics;
  DialogEngine e(h.con, [&](const std::string& t) { topics.push_back(t); });
  Arrays a = FadeList();
  // The callback gets the text of the selected entry, and afterwards the list goes on from there:
  // the second Down leads from entry 2 to entry 3.
  h.io.Ext(scan::Down).Ext(scan::F1).Ext(scan::Down).Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(topics, (std::vector<std::string>{" 1 - Instant No Clear"}));
  EXPECT_EQ(a.result[3], " 2 - Wipe Down       ");
}

TEST(DialogProtocol, F1InAFieldDoesNothing) {
  Con h;
  int calls = 0;
  DialogEngine e(h.con, [&](const std::string&) { ++calls; });
  Arrays a = NumberEntry();
  h.io.Ext(scan::F1).Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(calls, 0);
}

TEST(DialogProtocol, TheScreenComesBackAfterClosing) {
  for (int key : {kEnter, kEscape}) {
    Con h;
    // A letter and an attribute of its own for each row make a cell that was restored from the
    // wrong row show up.
    for (int r = 1; r <= 25; ++r) h.con.PrintAt(std::string(80, 'a' + r % 26), r, 1, r);
    Screen before = h.screen;
    DialogEngine e(h.con);
    Arrays a = FadeList();
    h.io.Key(CharKey(key));
    RunToEnd(e, a);
    for (int r = 1; r <= 25; ++r) {
      // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.screen.Cell(r, c), before.Cell(r, c)) << r << c;
    }
  }
}

TEST(DialogProtocol, AFinishedDialogCalledWith4GoesOn) {
  Con h;
  DialogEngine e(h.con);
  Arrays a = NumberEntry();
  // The first Enter finishes with OK. The Tabs and the second Enter then have to reach CANCEL in
  // the same dialog.
  h.io.Key(CharKey(kEnter)).Key(CharKey(kTab)).Key(CharKey(kTab)).Key(CharKey(kEnter));
  int choice = 1, action = 1, frame = 12;
  e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  EXPECT_EQ(action, 4);
  EXPECT_EQ(choice, 1);
  // The caller does not accept it: calling with 4 goes on.
  while (action != 4 || choice == 1) {
    // action goes back in as 4, unchanged. The loop ends at a 4 with a choice other than 1, which
    // is CANCEL's -1.
    e.RunDialog(choice, a.text, a.result, a.list, 0, frame, kBox, action);
  }
  EXPECT_EQ(choice, -1);
  // Without a call with action 5 the dialog stays open, even after a choice.
  EXPECT_TRUE(e.open());
}

TEST(DialogProtocol, WithoutAMouse) {
  HeadlessConsole h;
  // This has to come before InitMouse, which looks for the mouse. The keyboard alone must then be
  // enough to move in the list and accept.
  h.io.SetMousePresent(false);
  int present;
  h.con.InitMouse(present);
  DialogEngine e(h.con);
  Arrays a = FadeList();
  h.io.Ext(scan::Down).Key(CharKey(kEnter));
  EXPECT_EQ(RunToEnd(e, a), 1);
  EXPECT_EQ(a.result[3], " 1 - Instant No Clear");
}

}  // namespace
}  // namespace tessaly
