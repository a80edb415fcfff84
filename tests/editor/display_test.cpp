#include <gtest/gtest.h>

#include "console/cp437.h"
#include "editor_rig.h"

namespace tessaly {
namespace {

// Default window: frame rows 3 and 24, columns 1 and 80; text rows 4..23, columns 2..79.
TEST(EditorDisplay, FrameRulerBarsAndNumbers) {
  EditorRig r;
  r.Load({"LOAD PAL1.PCX"});
  r.Start();
  const Screen& s = r.h.screen;
  EXPECT_EQ(s.Char(3, 1), 4);
  EXPECT_EQ(s.Attr(3, 1), 11);  // foreground 11 is bright already: frame colour = text colour
  EXPECT_EQ(s.Char(3, 80), 18);
  // Ruler: column c shows RulerText position c + 1.
  EXPECT_EQ(ScreenText(s, 3, 2, 21), "┬┬┬┬┼┬┬┬┬1┬┬┬┬┼┬┬┬┬2");
  EXPECT_EQ(s.Attr(3, 2), 112);
  for (int row = 4; row <= 23; ++row) {
    EXPECT_EQ(s.Char(row, 1), 179) << row;
    EXPECT_EQ(s.Attr(row, 80), 112) << row;
  }
  EXPECT_EQ(s.Char(4, 80), 24);
  EXPECT_EQ(s.Char(23, 80), 25);
  EXPECT_EQ(s.Char(5, 80), 8);  // vertical marker at the top while lastLine < H
  EXPECT_EQ(s.Char(6, 80), 176);
  EXPECT_EQ(s.Char(24, 1), 192);
  EXPECT_EQ(ScreenText(s, 24, 2, 10), "   1:  1←");
  EXPECT_EQ(s.Attr(24, 2), 63);
  EXPECT_EQ(s.Attr(24, 6), 48);
  EXPECT_EQ(s.Attr(24, 7), 63);
  EXPECT_EQ(s.Char(24, 11), 8);  // horizontal marker at p = 0
  EXPECT_EQ(s.Char(24, 12), 176);
  EXPECT_EQ(s.Char(24, 78), 176);
  EXPECT_EQ(s.Char(24, 79), 26);
  EXPECT_EQ(s.Attr(24, 79), 112);
  EXPECT_EQ(s.Char(24, 80), 4);
  EXPECT_EQ(r.Row(4, 2, 14), "LOAD PAL1.PCX");
  EXPECT_EQ(r.h.screen.cursorRow, 4);
  EXPECT_EQ(r.h.screen.cursorCol, 2);
  EXPECT_TRUE(r.h.screen.cursorVisible);
}

TEST(EditorDisplay, RulerFollowsTheHorizontalScroll) {
  EditorRig r;
  r.st.cursorColumn = 100;
  r.Start();
  // firstColumn 23: column 30 shows "3", column 100 shows "0" at its place (screen column 79).
  EXPECT_EQ(r.st.firstColumn, 23);
  EXPECT_EQ(r.h.screen.Char(3, 2 + 30 - 23), '3');
  EXPECT_EQ(r.h.screen.Char(3, 79), '0');
  EXPECT_EQ(r.h.screen.Char(3, 2 + 25 - 23), 197);
  r.Ext(scan::Right);  // scroll by one: the ruler moves too
  EXPECT_EQ(r.h.screen.Char(3, 78), '0');
}

// The ruler has 260 positions; a window past them shows blanks in the ruler's colours.
TEST(EditorDisplay, RulerEndsInBlanks) {
  for (const int length : {300, 400}) {
    EditorRig r;
    r.Load({std::string(length, 'a')});
    r.Start();
    r.Ext(scan::End);
    const int first = r.st.firstColumn;
    ASSERT_GT(first + 77, 260) << length;
    for (int col = 2; col <= 79; ++col) {
      const int position = first + col - 2;
      const int want = position >= 260      ? ' '
                       : position % 10 == 0 ? '0' + position % 100 / 10
                       : position % 10 == 5 ? 197
                                            : 194;
      EXPECT_EQ(r.h.screen.Char(3, col), want) << length << " " << col;
      EXPECT_EQ(r.h.screen.Attr(3, col), 112) << length << " " << col;
    }
  }
}

TEST(EditorDisplay, TypingPastTheRightEdgeShowsWhatAFreshDrawShows) {
  std::vector<std::string> text;
  for (int i = 0; i < 30; ++i)
    text.push_back(i % 4 == 3 ? ""
                              : std::string(i, '-') + "TEXT " + std::to_string(i) +
                                    " The quick brown fox jumps over the lazy dog, " +
                                    std::string(120, static_cast<char>('A' + i)));
  for (const bool overwrite : {false, true}) {
    EditorRig typed;
    typed.Load(text);
    typed.Start();
    if (overwrite) typed.Ext(scan::Ins);
    // Inside long lines, so that every row shows text in the columns that come into view.
    typed.GoTo(3, 60);
    for (int i = 0; i < 40; ++i) typed.Press(std::string(1, static_cast<char>('a' + i % 26)));
    ASSERT_GT(typed.st.firstColumn, 1);

    EditorRig fresh;
    fresh.lines = typed.lines;
    fresh.st.cursorLine = typed.st.cursorLine;
    fresh.st.cursorColumn = typed.st.cursorColumn;
    fresh.Start();
    ASSERT_EQ(fresh.st.firstColumn, typed.st.firstColumn);
    for (int row = 3; row <= 23; ++row) {
      EXPECT_EQ(ScreenBytes(typed.h.screen, row), ScreenBytes(fresh.h.screen, row))
          << "row " << row << (overwrite ? " overwriting" : " inserting");
      for (int col = 1; col <= 80; ++col)
        EXPECT_EQ(typed.h.screen.Attr(row, col), fresh.h.screen.Attr(row, col))
            << "row " << row << " column " << col;
    }
  }
}

struct ColourCase {
  int text, frame, mark;
};

TEST(EditorDisplay, ColoursDerivedFromTheTextColour) {
  const ColourCase cases[] = {
      {11, 11, 112}, {0x17, 0x1F, 112}, {112, 120, 7}, {0x87, 0x87, 112}, {0x1E, 0x1E, 112}};
  for (const ColourCase& c : cases) {
    EditorRig r;
    r.st.textColour = static_cast<int16_t>(c.text);
    r.Load({"ABC"});
    r.Start();
    EXPECT_EQ(r.h.screen.Attr(3, 1), c.frame) << c.text;
    EXPECT_EQ(r.h.screen.Attr(4, 1), c.frame) << c.text;
    EXPECT_EQ(r.h.screen.Attr(4, 2), c.text) << c.text;
    r.Press("\x19");  // Ctrl-Y paints its row in the mark colour first
    EXPECT_EQ(r.h.screen.Attr(4, 2), c.text) << c.text;
  }
}

TEST(EditorDisplay, MarkersFollowCursorAndScript) {
  EditorRig r;
  for (int i = 1; i <= 100; ++i) r.lines[i] = "L" + std::to_string(i);
  r.Start();
  // lastLine 100, H 20: p = min(line * 17 / 100, 17).
  r.Ext(scan::CtrlPgDn);
  EXPECT_EQ(r.st.cursorLine, 100);
  EXPECT_EQ(r.h.screen.Char(4 + 17 + 1, 80), 8);
  EXPECT_EQ(r.h.screen.Char(5, 80), 176);  // the old marker is gone
  EXPECT_EQ(ScreenText(r.h.screen, 24, 2, 9), " 100:  5");
  r.Ext(scan::CtrlPgUp);
  EXPECT_EQ(r.h.screen.Char(5, 80), 8);
  EXPECT_EQ(r.h.screen.Char(22, 80), 176);
  // Horizontal: p = min(68 * col / 256, 67).
  r.st.cursorColumn = 200;
  r.st.firstColumn = 150;
  r.code = kEditorSetup;
  r.Call();
  EXPECT_EQ(r.h.screen.Char(24, 11 + 68 * 200 / 256), 8);
  EXPECT_EQ(ScreenText(r.h.screen, 24, 7, 9), "200");
}

TEST(EditorDisplay, OneLineScrollMovesTheRectangleInsteadOfRedrawing) {
  EditorRig r;
  for (int i = 1; i <= 50; ++i) r.lines[i] = "LINE " + std::to_string(i);
  r.Start();
  r.GoTo(20, 1);
  // A cell colour that only a full redraw would reset.
  r.h.screen.SetCell(10, 40, static_cast<uint16_t>('*' | (0x4E << 8)));
  r.Ext(scan::Down);
  EXPECT_EQ(r.st.topLine, 2);
  EXPECT_EQ(r.h.screen.Cell(9, 40), static_cast<uint16_t>('*' | (0x4E << 8)));
  EXPECT_EQ(r.Row(4, 2, 7), "LINE 2");
  EXPECT_EQ(r.Row(23, 2, 8), "LINE 21");
  EXPECT_EQ(r.Row(23, 9, 79), std::string(71, ' '));
  r.Ext(scan::Up);  // no scroll inside the window
  r.GoTo(2, 1);     // Ctrl-PgUp is a jump: everything redrawn
  EXPECT_EQ(r.h.screen.Attr(9, 40), 11);
  r.h.screen.SetCell(10, 40, static_cast<uint16_t>('*' | (0x4E << 8)));
  r.st.topLine = 2;
  r.code = kEditorSetup;
  r.Call();
  r.h.screen.SetCell(10, 40, static_cast<uint16_t>('*' | (0x4E << 8)));
  r.Ext(scan::Up);  // cursor line 2 -> 1 with top 2: scroll down by one
  EXPECT_EQ(r.st.topLine, 1);
  EXPECT_EQ(r.h.screen.Cell(11, 40), static_cast<uint16_t>('*' | (0x4E << 8)));
  EXPECT_EQ(r.Row(4, 2, 7), "LINE 1");
}

TEST(EditorDisplay, HorizontalScrollWritesOnlyTheUncoveredColumn) {
  EditorRig r;
  r.lines[1] = std::string(78, 'a') + "XYZ";
  r.lines[2] = std::string(78, 'b') + "123";
  r.Start();
  r.st.cursorColumn = 78;
  r.code = kEditorSetup;
  r.Call();
  r.h.screen.SetCell(10, 40, static_cast<uint16_t>('*' | (0x4E << 8)));
  r.Ext(scan::Right);
  EXPECT_EQ(r.st.firstColumn, 2);
  EXPECT_EQ(r.h.screen.Cell(10, 39), static_cast<uint16_t>('*' | (0x4E << 8)));
  EXPECT_EQ(r.Row(4, 77, 79), "aaX");
  EXPECT_EQ(r.Row(5, 77, 79), "bb1");
  r.Ext(scan::Home);  // Home to column 1: a jump
  EXPECT_EQ(r.st.firstColumn, 1);
  EXPECT_EQ(r.Row(4, 78, 79), "aa");
  EXPECT_EQ(r.h.screen.Attr(10, 39), 11);
}

TEST(EditorDisplay, StatusShowsLineAndColumn) {
  EditorRig r;
  r.Start();
  r.GoTo(7, 12);
  EXPECT_EQ(ScreenText(r.h.screen, 24, 2, 9), "   7: 12");
  EXPECT_EQ(r.h.screen.cursorRow, 10);
  EXPECT_EQ(r.h.screen.cursorCol, 13);
}

}  // namespace
}  // namespace tessaly
