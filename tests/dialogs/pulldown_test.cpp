/*
 * Checks the menu bar and pull-down menus on a headless console, by reading back the text and
 * attributes left on the screen and the menu, item and key that a run returns. Tests queue keys
 * and mouse events on the console's script first, then call RunMenu, which plays them against the
 * program's own menu tables. A script that ends with a choice or a cancel gives back a MenuRun.
 * One that runs dry ends in InputExhausted, which RunOpen expects, so the open box can be
 * examined. The expected rows and columns follow from the real menu texts, so editing those texts
 * moves them.
 */
#include "dialogs/pulldown.h"

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"
#include "shell/command_table.h"
#include "support/case_name.h"

namespace tessaly {
namespace {

// The same numbers appear in Colours below, so a change there must be made here too or the
// attribute checks fail.
constexpr int kBar = 112, kHigh = 14, kInactive = 120;

struct Con : HeadlessConsole {
  Con() {
    int present;
    con.InitMouse(present);
  }
};

// The program's own menu table and status table.
MenuTable ProgramMenus() {
  // FillMenuTables fills both tables in one call, so this helper and the next each drop the half
  // they don't return.
  MenuTable t;
  MenuStatus s;
  FillMenuTables(t, s);
  return t;
}

MenuStatus ProgramStatus() {
  MenuTable t;
  MenuStatus s;
  FillMenuTables(t, s);
  return s;
}

// The last value switches the mouse: -1 lets the menu react to it, 0 makes it ignore mouse events.
MenuColours Colours(bool mouse = true) {
  return {7, 112, 112, 112, 120, 14, 0, 0, 0, mouse ? -1 : 0};
}

// The menu and item start as the caller's choice and are overwritten by the run, so afterwards
// they tell where it ended.
struct MenuRun {
  int menu, item;
  std::string key;
};

MenuRun RunMenu(HeadlessConsole&, PullDown& p, int menu, int item = 1, bool mouse = true) {
  const MenuTable t = ProgramMenus();
  const MenuStatus s = ProgramStatus();
  const MenuColours c = Colours(mouse);
  MenuRun r{menu, item, ""};
  int action = 0;
  p.PullDownMenu(t, s, r.menu, r.item, r.key, action, c);
  EXPECT_EQ(action, 0);
  return r;
}

// Runs until the script is used up, leaving the menu on screen.
void RunOpen(HeadlessConsole& h, PullDown& p, int menu, int item = 1) {
  // The exception discards the MenuRun, so callers can only look at the screen and at the
  // PullDown's own box figures.
  EXPECT_THROW(RunMenu(h, p, menu, item), InputExhausted);
}

TEST(MenuBar, TitlesTwoColumnsApart) {
  Con h;
  // Parks the cursor at an arbitrary place, to show further down that drawing the bar puts it
  // back.
  h.con.Locate(7, 9);
  DrawMenuBar(h.con, ProgramMenus(), kBar);
  EXPECT_EQ(ScreenText(h.screen, 2, 1, 80),
            " ≡  F3-File  F4-Tools  F5-Effects  F6-Screen  F7-Fonts  F8-Sound  F9-Mouse" +
                std::string(6, ' '));
  EXPECT_EQ(h.screen.Attr(2, 1), kBar);
  EXPECT_EQ(h.screen.Attr(2, 80), kBar);
  EXPECT_EQ(h.con.CursorRow(), 7);
  EXPECT_EQ(h.con.CursorCol(), 9);
  const MenuTable t = ProgramMenus();
  // Titles start at column 2 with two blanks between them: the one-column first title fills column
  // 2, so the next begins at 2 + 1 + 2 = 5.
  EXPECT_EQ(MenuTitleColumn(t, 0), 2);
  EXPECT_EQ(MenuTitleColumn(t, 1), 5);
  EXPECT_EQ(MenuTitleColumn(t, 7), 67);
}

TEST(MenuBar, TitlesPastColumn80AreCut) {
  Con h;
  MenuTable t(1, 1);
  // Row 0 of the table holds the titles. This one fills columns 2 to 71, so the next starts at 74
  // and its eighth letter would land on column 81; it is dropped, not wrapped to row 3.
  t(0, 0) = std::string(70, 'a');
  t(0, 1) = "Overflow";
  DrawMenuBar(h.con, t, kBar);
  EXPECT_EQ(ScreenText(h.screen, 2, 73, 80), " Overflo");
  EXPECT_EQ(ScreenText(h.screen, 3, 1, 3), "   ");
}

TEST(PullDownMenu, FileMenuBoxShadowAndHighlight) {
  Con h;
  PullDown p(h.con);
  RunOpen(h, p, 1);
  // The box starts one column left of its title, 5 - 1 = 4. With a text width of 22 the right
  // border falls on 4 + 22 + 3 = 29.
  EXPECT_EQ(p.boxLeft(), 4);
  EXPECT_EQ(p.boxWidth(), 22);
  EXPECT_EQ(p.itemCount(), 12);
  EXPECT_EQ(
      ScreenText(h.screen, 3, 4, 29), "╒" + std::string() + [] {
        std::string s;
        for (int i = 0; i < 24; ++i) s += "═";
        return s;
      }() + "╕");
  EXPECT_EQ(ScreenText(h.screen, 4, 4, 29), "│ New Script      Alt+N  │");
  // Item n is drawn on row 3 + n, so row 8 is item 5, a separator joined to both borders. Twelve
  // items put the bottom border on row 16.
  EXPECT_EQ(ScreenText(h.screen, 8, 4, 5), "├─");
  EXPECT_EQ(ScreenText(h.screen, 8, 29, 29), "┤");
  EXPECT_EQ(ScreenText(h.screen, 16, 4, 5), "└─");
  EXPECT_EQ(ScreenText(h.screen, 16, 29, 29), "┘");
  // Item 1 highlighted over the interior, columns L + 1 .. L + W + 2.
  EXPECT_EQ(h.screen.Attr(4, 5), kHigh);
  EXPECT_EQ(h.screen.Attr(4, 28), kHigh);
  EXPECT_EQ(h.screen.Attr(4, 4), kBar);
  EXPECT_EQ(h.screen.Attr(4, 29), kBar);
  EXPECT_EQ(h.screen.Attr(5, 6), kBar);
  // The title zone, one column each side of "F3-File", in the title highlight.
  EXPECT_EQ(h.screen.Attr(2, 4), 15);
  EXPECT_EQ(h.screen.Attr(2, 12), 15);
  EXPECT_EQ(h.screen.Attr(2, 3), kBar);
  EXPECT_EQ(h.screen.Attr(2, 13), kBar);
  // The shadow: columns 30 and 31 from row 4 to row 17, row 17 from column 6 to 29.
  EXPECT_EQ(h.screen.Attr(4, 30), 8);
  EXPECT_EQ(h.screen.Attr(17, 31), 8);
  EXPECT_EQ(h.screen.Attr(3, 30), 0x07);
  EXPECT_EQ(h.screen.Attr(17, 6), 8);
  EXPECT_EQ(h.screen.Attr(17, 5), 0x07);
  EXPECT_FALSE(h.con.CursorVisible());
}

TEST(PullDownMenu, ABoxPastColumn80MovesLeft) {
  Con h;
  PullDown p(h.con);
  RunOpen(h, p, 7);
  // "Mouse Cursor" is 12 wide: L would be 66, and 66 + 12 + 3 passes 79, so L = 77 - 12.
  EXPECT_EQ(p.boxLeft(), 65);
  // The moved box has its right border at 65 + 12 + 3 = 80, the last column, which leaves no room
  // for a shadow beside it.
  EXPECT_EQ(ScreenText(h.screen, 3, 80, 80), "╕");
  EXPECT_EQ(ScreenText(h.screen, 4, 65, 80), "│ Mouse On     │");
  // No right shadow; the bottom shadow on row C + 5 = 10 from L + 2 to L + W + 3.
  EXPECT_EQ(h.screen.Attr(10, 67), 8);
  EXPECT_EQ(h.screen.Attr(10, 80), 8);
  EXPECT_EQ(h.screen.Attr(10, 66), 0x07);
  // The title zone stays where the title is.
  EXPECT_EQ(h.screen.Attr(2, 66), 15);
  EXPECT_EQ(h.screen.Attr(2, 75), 15);
}

// The title zone must come from the title's column, not from the box. Counted from the moved box
// it would be columns 65 to 74, and column 75 would stay lit. The loop starts at 66 because column
// 65 now belongs to the zone of F8-Sound.
TEST(PullDownMenu, LeavingAMovedBoxUnhighlightsItsWholeTitle) {
  Con h;
  PullDown p(h.con);
  h.io.Ext(scan::Left);
  RunOpen(h, p, 7);
  for (int c = 66; c <= 75; ++c) EXPECT_EQ(h.screen.Attr(2, c), kBar) << c;
  EXPECT_EQ(h.screen.Attr(2, 56), 15);  // F8-Sound's zone
}

struct KeyCase {
  const char* name;
  int menu, item;
  std::vector<std::string> keys;
  int wantMenu, wantItem;
  char wantKey;
};

class PullDownKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PullDownKeys, Keys) {
  const KeyCase& c = GetParam();
  Con h;
  PullDown p(h.con);
  for (const std::string& k : c.keys) {
    // Only the three-character "A+x" form is turned into an Alt key; other strings are queued as
    // they are.
    if (k.size() == 3 && k[0] == 'A') {
      h.io.Ext(AltScanOf(k[2]), false, true);  // "A+x": Alt with a letter
    } else {
      h.io.Key(k);
    }
  }
  MenuRun r = RunMenu(h, p, c.menu, c.item);
  EXPECT_EQ(r.menu, c.wantMenu);
  EXPECT_EQ(r.item, c.wantItem);
  EXPECT_EQ(r.key, std::string(1, c.wantKey));
}

const std::string kUp = ExtKey(scan::Up), kDown = ExtKey(scan::Down), kHome = ExtKey(scan::Home),
                  kEnd = ExtKey(scan::End), kLeft = ExtKey(scan::Left),
                  kRight = ExtKey(scan::Right), kEnterKey = "\r", kEsc = "\x1b";

// An item passed in that can't be selected is replaced by the first selectable one, or by 0 if the
// menu has none. Up and Down skip separators and wrap. A letter searches from the item after the
// current one and wraps too: from item 1, three presses of S end on item 8, and from item 9 one
// press returns to item 3. A plain letter only moves the highlight and needs Enter, while Alt with
// a letter returns at once with Enter as its key.
INSTANTIATE_TEST_SUITE_P(
    Cases, PullDownKeys,
    ::testing::Values(
        KeyCase{"Enter", 1, 1, {kEnterKey}, 1, 1, '\r'},
        KeyCase{"Escape", 1, 1, {kDown, kEsc}, 1, 2, '\x1b'},
        KeyCase{"DownOverASeparator", 1, 4, {kDown, kEnterKey}, 1, 6, '\r'},
        KeyCase{"DownWraps", 1, 12, {kDown, kEnterKey}, 1, 1, '\r'},
        KeyCase{"UpWraps", 1, 1, {kUp, kEnterKey}, 1, 12, '\r'},
        KeyCase{"UpOverASeparator", 1, 6, {kUp, kEnterKey}, 1, 4, '\r'},
        KeyCase{"HomeEnd", 3, 5, {kEnd, kEnterKey}, 3, 17, '\r'},
        KeyCase{"Home", 3, 5, {kHome, kEnterKey}, 3, 1, '\r'},
        KeyCase{"SeparatorPassedIn", 1, 5, {kEnterKey}, 1, 1, '\r'},
        KeyCase{"InactivePassedIn", 5, 11, {kEnterKey}, 5, 1, '\r'},
        KeyCase{"LeftFromMenu0ToLast", 0, 1, {kLeft, kEnterKey}, 7, 1, '\r'},
        KeyCase{"RightFromLastToMenu0", 7, 1, {kRight, kEnterKey}, 0, 0, '\r'},
        KeyCase{"RightOpensTheFirstSelectable", 3, 4, {kRight, kEnterKey}, 4, 1, '\r'},
        KeyCase{"AllInactiveGivesItem0", 2, 1, {kDown, kHome, "V", kEnterKey}, 2, 0, '\r'},
        KeyCase{"NoItemsGivesItem0", 0, 1, {kDown, kEnterKey}, 0, 0, '\r'},
        KeyCase{"FirstLetter", 1, 1, {"S", kEnterKey}, 1, 3, '\r'},
        KeyCase{"FirstLetterAgain", 1, 1, {"S", "s", "S", kEnterKey}, 1, 8, '\r'},
        KeyCase{"FirstLetterWraps", 1, 9, {"S", kEnterKey}, 1, 3, '\r'},
        KeyCase{"FirstLetterFromTheLastItem", 1, 12, {"N", kEnterKey}, 1, 1, '\r'},
        KeyCase{"NoSuchLetter", 1, 2, {"Z", kEnterKey}, 1, 2, '\r'},
        KeyCase{"MinusDoesNothing", 1, 4, {"-", kEnterKey}, 1, 4, '\r'},
        KeyCase{"AltLetterChoosesAtOnce", 1, 1, {"A+P"}, 1, 6, '\r'},
        KeyCase{"AltLetterInEffects", 3, 1, {"A+C"}, 3, 2, '\r'},
        KeyCase{"AltLetterNotFound", 1, 2, {"A+Z", kEnterKey}, 1, 2, '\r'},
        KeyCase{"OtherExtendedKeys",
                1,
                2,
                {ExtKey(scan::F5), ExtKey(scan::PgDn), kEnterKey},
                1,
                2,
                '\r'}),
    CaseName());

TEST(PullDownMenu, F1AsksForHelpOnTheItemOrTheTitle) {
  Con h;
  std::vector<std::string> topics;
  // The callback gets the highlighted item's text. Where no item can be highlighted, as in menus 2
  // and 0, it gets the menu's title instead, in its raw table byte for menu 0.
  PullDown p(h.con, [&](const std::string& t) { topics.push_back(t); });
  h.io.Ext(scan::F1)
      .Ext(scan::Down)
      .Ext(scan::F1)
      .Ext(scan::Right)
      .Ext(scan::F1)
      .Key(CharKey(kEscape));
  RunMenu(h, p, 1);
  h.io.Ext(scan::F1).Key(CharKey(kEscape));
  RunMenu(h, p, 0);
  EXPECT_EQ(topics, (std::vector<std::string>{"New Script      Alt+N", "Load Script     Alt+L",
                                              "F4-Tools", "\xF0"}));
}

TEST(PullDownMenu, TheScreenComesBack) {
  Con h;
  // Each row gets its own letter and attribute, so a cell restored from the wrong row would show.
  for (int r = 1; r <= 25; ++r) h.con.PrintAt(std::string(80, 'a' + r % 26), r, 1, r);
  Screen before = h.screen;
  PullDown p(h.con);
  // From menu 6 this goes to 7, whose box is moved left, wraps to 0, which has no items, and goes
  // back to 7 before leaving.
  h.io.Ext(scan::Right).Ext(scan::Right).Ext(scan::Left).Key(CharKey(kEscape));
  RunMenu(h, p, 6);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.screen.Cell(r, c), before.Cell(r, c)) << r << c;
}

// ---- the mouse

TEST(PullDownMouse, PressAndReleaseOnAnItemChoosesIt) {
  Con h;
  PullDown p(h.con);
  // Row 6 is item 6 - 3 = 3.
  h.io.Click(6, 10);
  MenuRun r = RunMenu(h, p, 1);
  EXPECT_EQ(r.item, 3);
  EXPECT_EQ(r.key, "\r");
}

TEST(PullDownMouse, DragOntoASeparatorChoosesTheItemBefore) {
  Con h;
  PullDown p(h.con);
  // Row 7 is item 4 and row 8 the separator below it, which can't take the highlight, so item 4
  // keeps it until the release.
  h.io.Press(7, 10).Move(8, 10).Release(8, 10);
  MenuRun r = RunMenu(h, p, 1);
  EXPECT_EQ(r.item, 4);
  EXPECT_EQ(r.key, "\r");
}

TEST(PullDownMouse, TheRightEdgeOfTheHitAreaIsOneColumnNarrower) {
  Con h;
  PullDown p(h.con);
  // The File box's interior ends at column 28; the hit area at 27. A release at 28 cancels.
  h.io.Press(6, 28).Release(6, 28);
  MenuRun r = RunMenu(h, p, 1);
  EXPECT_EQ(r.key, "\x1b");
  // A cancel outside the hit area reports item 0, even though the run began on item 1.
  EXPECT_EQ(r.item, 0);
}

TEST(PullDownMouse, PressOnAnotherTitleThenReleaseOnTheBar) {
  Con h;
  PullDown p(h.con);
  // Column 26 lies in F5-Effects, which covers columns 24 to 33, so the press opens menu 3.
  h.io.Press(2, 26);
  RunOpen(h, p, 1);
  // Effects is open with nothing highlighted while the button is held on the bar.
  EXPECT_EQ(ScreenText(h.screen, 4, 23, 25), "│ S");
  EXPECT_EQ(h.screen.Attr(4, 25), kBar);
  EXPECT_EQ(h.screen.Attr(2, 23), 15);
  EXPECT_EQ(h.screen.Attr(2, 5), kBar);

  // The first run was abandoned with the button still down, so the release is tried on a fresh
  // console.
  Con h2;
  PullDown p2(h2.con);
  h2.io.Press(2, 26).Release(2, 27).Key(CharKey(kEscape));
  MenuRun r = RunMenu(h2, p2, 1);
  EXPECT_EQ(r.menu, 3);
  EXPECT_EQ(r.item, 1);  // the release on the bar highlighted the first selectable item
  EXPECT_EQ(r.key, "\x1b");
}

TEST(PullDownMouse, ReleaseOnTheBarOfAMenuWithoutItemsChoosesIt) {
  Con h;
  PullDown p(h.con);
  // With no items to highlight, the release itself ends the run as Enter with item 0; no key is
  // queued.
  h.io.Press(2, 2).Release(2, 2);
  MenuRun r = RunMenu(h, p, 1);
  EXPECT_EQ(r.menu, 0);
  EXPECT_EQ(r.item, 0);
  EXPECT_EQ(r.key, "\r");
}

TEST(PullDownMouse, ReleaseElsewhereCancels) {
  Con h;
  PullDown p(h.con);
  h.io.Press(2, 26).Move(20, 60).Release(20, 60);
  MenuRun r = RunMenu(h, p, 1);
  // The press had already switched to Effects, and cancelling doesn't go back to the menu the run
  // started with.
  EXPECT_EQ(r.menu, 3);
  EXPECT_EQ(r.key, "\x1b");
}

TEST(PullDownMouse, TheRightButtonCancels) {
  // The points are an item of the open box, an empty part of the screen and another title. Unlike
  // the left button, the right one doesn't open the title it is pressed on, so the menu stays 1.
  for (auto [row, col] : {std::pair{5, 10}, std::pair{20, 70}, std::pair{2, 26}}) {
    Con h;
    PullDown p(h.con);
    h.io.Press(row, col, 2).Release(row, col, 2);
    MenuRun r = RunMenu(h, p, 1);
    EXPECT_EQ(r.key, "\x1b") << row << "," << col;
    EXPECT_EQ(r.menu, 1);
  }
}

TEST(PullDownMouse, InactiveItemsCannotBeChosenByMouse) {
  Con h;
  PullDown p(h.con);
  // Tools: every item inactive. A press and release on an item leaves nothing chosen: Escape.
  h.io.Press(5, 20).Release(5, 20).Key(CharKey(kEscape));
  MenuRun r = RunMenu(h, p, 2);
  EXPECT_EQ(r.item, 0);
  EXPECT_EQ(r.key, "\x1b");
  EXPECT_EQ(h.screen.Attr(5, 20), 0x07);  // restored
}

TEST(PullDownMouse, WithoutAMouseWordTheMouseIsIgnored) {
  Con h;
  PullDown p(h.con);
  // With the mouse on, this click would choose item 3; getting item 1 shows that only the Enter
  // key counted.
  h.io.Click(6, 10).Key(CharKey(kEnter));
  MenuRun r = RunMenu(h, p, 1, 1, false);
  EXPECT_EQ(r.item, 1);
}

TEST(PullDownMenu, InactiveItemsInTheirColour) {
  Con h;
  PullDown p(h.con);
  RunOpen(h, p, 2);
  // Item 1 was asked for, yet it shows the inactive colour and not the highlight, since an
  // inactive item can't be selected.
  EXPECT_EQ(h.screen.Attr(4, 15), kInactive);  // "View Image File  Alt+V"
  EXPECT_EQ(h.screen.Attr(4, 14), kBar);       // the blank column beside it
  EXPECT_EQ(ScreenText(h.screen, 4, 15, 29), "View Image File");
}

}  // namespace
}  // namespace tessaly
