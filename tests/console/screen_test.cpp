/*
 * Runs the console's drawing, scrolling, colour and cursor calls on a headless console and checks
 * the cells they leave in the screen. ScreenText reads characters back as UTF-8 and Attr reads
 * colours; coordinates count from 1. Many cases first paint a known background, so that a cell
 * left alone can be told from one written with a blank. The last two tests also look at the rows
 * marked as changed and the moves recorded, so they clear those records after the setup and before
 * the call under test.
 */
#include <gtest/gtest.h>

#include "console/headless.h"

namespace tessaly {
namespace {

TEST(ScreenOps, PrintAtKeepsColoursWithAttr255AndWraps) {
  HeadlessConsole h;
  h.con.ClearRect(1, 1, 2, 80, 0x1E);
  h.con.PrintAt("abc", 1, 79, 255);
  EXPECT_EQ(ScreenText(h.screen, 1, 79, 80), "ab");
  EXPECT_EQ(ScreenText(h.screen, 2, 1, 1), "c");
  EXPECT_EQ(h.screen.Attr(2, 1), 0x1E);
  h.con.PrintAt("x", 25, 80, 7);
  // Only "y" has a cell; "z" would need row 26. It must be dropped without wrapping to the top or
  // scrolling.
  h.con.PrintAt("yz", 25, 80, 7);  // the second character would fall off the grid
  EXPECT_EQ(ScreenText(h.screen, 25, 80, 80), "y");
}

TEST(ScreenOps, SaveRestoreAndScroll) {
  HeadlessConsole h;
  // Both edges count: (24 - 10 + 1) * (70 - 12 + 1) = 15 * 59 = 885.
  EXPECT_EQ(Console::RectCellCount(10, 12, 24, 70), 885);
  h.con.PrintAt("111", 1, 1, 0x17);
  h.con.PrintAt("222", 2, 1, 0x27);
  h.con.PrintAt("333", 3, 1, 0x37);
  std::vector<uint16_t> img;
  h.con.SaveRect(1, 1, 3, 3, img);
  h.con.ScrollRectUp(1, 1, 3, 3, 1);
  EXPECT_EQ(ScreenText(h.screen, 1, 1, 3), "222");
  EXPECT_EQ(h.screen.Attr(1, 1), 0x27);
  EXPECT_EQ(ScreenText(h.screen, 3, 1, 3), "   ");
  EXPECT_EQ(h.screen.Attr(3, 1), 0x37);
  h.con.RestoreRect(1, 1, 3, 3, img);
  EXPECT_EQ(ScreenText(h.screen, 3, 1, 3), "333");
}

TEST(ScreenOps, DrawBoxStyles) {
  HeadlessConsole h;
  h.con.DrawBox(1, 1, 3, 4, 2, 7);
  EXPECT_EQ(ScreenText(h.screen, 1, 1, 4), "╔══╗");
  EXPECT_EQ(ScreenText(h.screen, 2, 1, 4), "║  ║");
  EXPECT_EQ(ScreenText(h.screen, 3, 1, 4), "╚══╝");
  // A style outside 1 to 4 is itself the character for the whole frame; 219 is the full block.
  h.con.DrawBox(5, 1, 7, 3, 219, 7);
  EXPECT_EQ(ScreenText(h.screen, 5, 1, 3), "███");
}

TEST(ScreenOps, Attributes) {
  // Foreground 31 is colour 15 plus 16 for blink, and blink becomes the top bit: 15 + 1 * 16 + 128
  // = 159.
  EXPECT_EQ(Console::MakeAttr(31, 1), 159);
  int fg, bg;
  Console::SplitAttr(159, fg, bg);
  EXPECT_EQ(fg, 31);
  EXPECT_EQ(bg, 1);
}

// ---- Writing text ----

TEST(ScreenOps, PrintAtEdgeCases) {
  // The first numbers say where and in what colour to write; checkRow, c1 and c2 say which cells
  // to read back, and attrAtC1 is the colour expected in the first of them.
  struct Case {
    const char* what;
    std::string s;
    int row, col, attr;
    int checkRow, c1, c2;
    const char* text;
    int attrAtC1;
  };
  // A position is a running cell offset, so row 5, column 83 is row 6, column 3. The same rule
  // holds before the grid: "abc" at row 1, column -1 puts "a" and "b" on columns -1 and 0, which
  // do not exist, and "c" on column 1, leaving the dash in column 2.
  const Case cases[] = {
      {"empty string writes nothing", "", 5, 5, 0x4F, 5, 5, 5, "-", 0x1E},
      {"255 keeps the colours", "ab", 5, 5, 255, 5, 5, 6, "ab", 0x1E},
      {"runs on into the next row", "abcd", 5, 79, 0x4F, 6, 1, 2, "cd", 0x4F},
      {"a column past 80 is the next row", "x", 5, 83, 0x4F, 6, 3, 3, "x", 0x4F},
      {"before the screen: only the part on it", "abc", 1, -1, 0x4F, 1, 1, 2, "c-", 0x4F},
      {"past the bottom: dropped", "abc", 25, 79, 0x4F, 25, 79, 80, "ab", 0x4F},
      {"a row past the screen: nothing", "abc", 26, 1, 0x4F, 25, 1, 3, "---", 0x1E},
      {"past the last row's end: nothing", "xy", 25, 81, 0x4F, 25, 79, 80, "--", 0x1E},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.con.ClearRect(1, 1, 25, 80, 0x1E);
    // The 160 dashes also lean on wrapping to fill two rows. Attribute 255 keeps the 0x1E of the
    // clear, so a cell not written still shows a dash in that colour.
    h.con.PrintAt(std::string(160, '-'), 1, 1, 255);  // rows 1-2
    for (int r = 3; r <= 25; ++r) h.con.PrintAt(std::string(80, '-'), r, 1, 255);
    h.con.PrintAt(c.s, c.row, c.col, c.attr);
    EXPECT_EQ(ScreenText(h.screen, c.checkRow, c.c1, c.c2), c.text) << c.what;
    EXPECT_EQ(h.screen.Attr(c.checkRow, c.c1), c.attrAtC1) << c.what;
    // PrintAt takes its own position, so the cursor must stay where a new console has it.
    EXPECT_EQ(h.con.CursorRow(), 1) << c.what;
    EXPECT_EQ(h.con.CursorCol(), 1) << c.what;
  }
}

TEST(ScreenOps, PrintHereWritesAtTheCursorWithoutMovingIt) {
  HeadlessConsole h;
  h.con.Locate(7, 78);
  h.con.PrintHere("abcd", 0x2A);
  h.con.PrintHere0("", 0x2A);
  EXPECT_EQ(ScreenText(h.screen, 7, 78, 80), "abc");
  EXPECT_EQ(ScreenText(h.screen, 8, 1, 1), "d");
  EXPECT_EQ(h.screen.Attr(8, 1), 0x2A);
  EXPECT_EQ(h.con.CursorRow(), 7);
  EXPECT_EQ(h.con.CursorCol(), 78);
}

TEST(ScreenOps, PrintDirectAdapterKinds) {
  // Kinds 1 to 3 and -1 to -11 draw. The other list holds the neighbours of both ranges, 0, 4 and
  // -12, and a few far values, which must draw nothing and leave blanks.
  const int draws[] = {1, 2, 3, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11};
  const int nothing[] = {0, 4, 5, -12, -13, 99, -255};
  for (int kind : draws) {
    HeadlessConsole h;
    h.con.PrintDirect("ok", 0x1F, kind, 3, 4);
    EXPECT_EQ(ScreenText(h.screen, 3, 4, 5), "ok") << kind;
    EXPECT_EQ(h.screen.Attr(3, 4), 0x1F) << kind;
  }
  for (int kind : nothing) {
    HeadlessConsole h;
    h.con.PrintDirect("ok", 0x1F, kind, 3, 4);
    EXPECT_EQ(ScreenText(h.screen, 3, 4, 5), "  ") << kind;
  }
}

TEST(ScreenOps, PrintLinesWindowsPadsAndKeepsTheCursor) {
  HeadlessConsole h;
  h.con.ClearRect(1, 1, 25, 80, 0x1E);
  // The calls start at index 1, so element 0 shows only if the index is off by one. The arguments
  // after the lines are the first index, the number of rows, the first character counted from 1,
  // the width and the colour.
  const std::vector<std::string> lines = {"unused", "SHOW @ 1,2", "CLR", "", "0123456789"};
  h.con.Locate(3, 5);
  // Five rows are asked for but only four lines remain, so the fifth row is drawn as blanks in the
  // given colour. From character 3, "CLR" leaves "R" and five blanks, and "0123456789" gives
  // "234567".
  h.con.PrintLines(lines, 1, 5, 3, 6, 0x70);
  EXPECT_EQ(ScreenText(h.screen, 3, 4, 12), " OW @ 1  ");  // characters 3..8
  EXPECT_EQ(ScreenText(h.screen, 4, 5, 10), "R     ");     // shorter: padded to the width
  EXPECT_EQ(ScreenText(h.screen, 5, 5, 10), "      ");     // empty
  EXPECT_EQ(ScreenText(h.screen, 6, 5, 10), "234567");
  EXPECT_EQ(ScreenText(h.screen, 7, 5, 10), "      ");  // past the array's end
  EXPECT_EQ(h.screen.Attr(4, 10), 0x70);
  EXPECT_EQ(h.screen.Attr(4, 11), 0x1E);  // exactly width cells
  EXPECT_EQ(h.screen.Attr(8, 5), 0x1E);   // n rows only
  EXPECT_EQ(h.con.CursorRow(), 3);
  EXPECT_EQ(h.con.CursorCol(), 5);

  // A start beyond the string: a row of blanks; 255 keeps the colours.
  h.con.Locate(10, 1);
  h.con.PrintLinesOnPage(lines, 2, 1, 50, 4, 255, -1);
  EXPECT_EQ(ScreenText(h.screen, 10, 1, 4), "    ");
  EXPECT_EQ(h.screen.Attr(10, 1), 0x1E);

  // A window reaching past the right edge goes on in the next row, as any write does; one
  // starting before the line's beginning shows blanks.
  h.con.Locate(12, 78);
  h.con.PrintLines(lines, 4, 2, 1, 5, 0x70);
  EXPECT_EQ(ScreenText(h.screen, 12, 78, 80) + ScreenText(h.screen, 13, 1, 2), "01234");
  EXPECT_EQ(ScreenText(h.screen, 13, 78, 80) + ScreenText(h.screen, 14, 1, 2), "     ");
  h.con.Locate(16, 1);
  // A start of 0 blanks the whole row; it does not give one blank followed by characters 1 and 2.
  h.con.PrintLines(lines, 4, 1, 0, 3, 255);
  EXPECT_EQ(ScreenText(h.screen, 16, 1, 3), "   ");

  // A strip one column wide (what a sideways scroll draws): character `start` of each line or a
  // blank, in the cell's own colours for 255 and in attr's otherwise.
  h.con.PrintAt("abcdef", 18, 7, 0x4F);
  h.con.Locate(18, 9);
  h.con.PrintLines(lines, 1, 6, 3, 1, 255);
  EXPECT_EQ(ScreenText(h.screen, 18, 7, 11), "abOde");
  EXPECT_EQ(h.screen.Attr(18, 9), 0x4F);
  EXPECT_EQ(ScreenText(h.screen, 19, 9, 9), "R");
  for (int r = 20; r <= 23; ++r) EXPECT_EQ(ScreenText(h.screen, r, 9, 9), r == 21 ? "2" : " ");
  EXPECT_EQ(h.screen.Attr(19, 9), 0x1E);
  h.con.Locate(18, 9);
  // A start of 0 in a one-column strip also gives blanks, but here with attribute 0x70, and the
  // neighbour in column 10 must keep its 0x4F.
  h.con.PrintLines(lines, 1, 2, 0, 1, 0x70);
  EXPECT_EQ(ScreenText(h.screen, 18, 9, 9) + ScreenText(h.screen, 19, 9, 9), "  ");
  EXPECT_EQ(h.screen.Attr(18, 9), 0x70);
  EXPECT_EQ(h.screen.Attr(18, 10), 0x4F);
}

TEST(ScreenOps, PrintRecordsCutsTheBufferIntoRecords) {
  HeadlessConsole h;
  h.con.Locate(2, 2);
  // Records are 4 characters long, and 3 of them are shown from character 2, 3 characters wide.
  // The last record holds only "CC", so one "C" is left and the rest of the width is padded.
  h.con.PrintRecords(
      "AAAA"
      "BBBB"
      "CC",
      4, 3, 2, 3, 0x07);
  EXPECT_EQ(ScreenText(h.screen, 2, 2, 4), "AAA");
  EXPECT_EQ(ScreenText(h.screen, 3, 2, 4), "BBB");
  EXPECT_EQ(ScreenText(h.screen, 4, 2, 4), "C  ");
}

// ---- Rectangles ----

TEST(ScreenOps, ClearAndPaint) {
  HeadlessConsole h;
  h.con.PrintAt("hello", 4, 1, 0x4E);
  // Clearing with 255 blanks the characters and keeps their colours, while PaintRect does the
  // reverse: it changes colours and leaves the text alone.
  h.con.ClearRect(4, 2, 4, 3, 255);
  EXPECT_EQ(ScreenText(h.screen, 4, 1, 5), "h  lo");
  EXPECT_EQ(h.screen.Attr(4, 2), 0x4E);
  h.con.PaintRect(4, 1, 4, 2, 0x17);
  EXPECT_EQ(ScreenText(h.screen, 4, 1, 5), "h  lo");
  EXPECT_EQ(h.screen.Attr(4, 1), 0x17);
  EXPECT_EQ(h.screen.Attr(4, 3), 0x4E);
  h.con.ClearRect(4, 4, 4, 5, 0x20);
  EXPECT_EQ(ScreenText(h.screen, 4, 4, 5), "  ");
  EXPECT_EQ(h.screen.Attr(4, 5), 0x20);
  h.con.PaintRect0(4, 5, 4, 5, 0x30);
  EXPECT_EQ(h.screen.Attr(4, 5), 0x30);
}

TEST(ScreenOps, DrawBoxEveryStyle) {
  struct Case {
    int style;
    const char* top;
    const char* middle;
    const char* bottom;
  };
  // Styles 3 and 4 mix the line kinds: 3 has double horizontals with single sides, 4 the other way
  // round. Style 0 draws a frame of blanks, just as 32 does, and still colours it.
  const Case cases[] = {
      {1, "┌──┐", "│xx│", "└──┘"}, {2, "╔══╗", "║xx║", "╚══╝"},   {3, "╒══╕", "│xx│", "╘══╛"},
      {4, "╓──╖", "║xx║", "╙──╜"}, {219, "████", "█xx█", "████"}, {32, "    ", " xx ", "    "},
      {0, "    ", " xx ", "    "},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.con.ClearRect(1, 1, 25, 80, 0x1E);
    // The text inside the box shows that only the frame is drawn: the interior must keep both its
    // characters and its 0x1E.
    h.con.PrintAt("xx", 3, 3, 0x1E);
    h.con.DrawBox(2, 2, 4, 5, c.style, 0x4F);
    EXPECT_EQ(ScreenText(h.screen, 2, 2, 5), c.top) << c.style;
    EXPECT_EQ(ScreenText(h.screen, 3, 2, 5), c.middle) << c.style;
    EXPECT_EQ(ScreenText(h.screen, 4, 2, 5), c.bottom) << c.style;
    EXPECT_EQ(h.screen.Attr(2, 2), 0x4F) << c.style;
    EXPECT_EQ(h.screen.Attr(4, 5), 0x4F) << c.style;
    EXPECT_EQ(h.screen.Attr(3, 3), 0x1E) << c.style;  // the interior is not touched
    EXPECT_EQ(h.screen.Attr(2, 6), 0x1E) << c.style;
  }
  HeadlessConsole h;
  h.con.ClearRect(1, 1, 25, 80, 0x1E);
  h.con.DrawBox(1, 1, 3, 3, 1, 255);
  EXPECT_EQ(ScreenText(h.screen, 1, 1, 3), "┌─┐");
  EXPECT_EQ(h.screen.Attr(1, 1), 0x1E);
}

TEST(ScreenOps, SaveRestoreImagesAndParts) {
  HeadlessConsole h;
  for (int r = 1; r <= 4; ++r) h.con.PrintAt("abcdef", r, 1, 0x10 * r + 7);
  std::vector<uint16_t> img;
  // The image is stored row by row, one 16-bit cell each. Two rows of three cells give 6, so index
  // 0 is row 2, column 2 and index 5 is row 3, column 4.
  h.con.SaveRect(2, 2, 3, 4, img);
  ASSERT_EQ(img.size(), 6u);
  EXPECT_EQ(img[0], 'b' | (0x27 << 8));  // character low, attribute high
  EXPECT_EQ(img[5], 'd' | (0x37 << 8));
  h.con.ClearRect(1, 1, 25, 80, 0x07);
  h.con.RestoreRect0(2, 2, 3, 4, img);
  EXPECT_EQ(ScreenText(h.screen, 2, 1, 5), " bcd ");
  EXPECT_EQ(h.screen.Attr(3, 4), 0x37);
  // A part: each row takes the first cells of an image row 3 cells wide.
  h.con.ClearRect(1, 1, 25, 80, 0x07);
  // The 3 is the width of an image row, not of the target. Target row 11 must start at image index
  // 3, not at 2 where the first row stopped; its colour 0x37 proves that, because both image rows
  // hold the same letters.
  h.con.RestoreRectPart(10, 10, 11, 11, 3, img);
  EXPECT_EQ(ScreenText(h.screen, 10, 10, 12), "bc ");
  EXPECT_EQ(ScreenText(h.screen, 11, 10, 12), "bc ");
  EXPECT_EQ(h.screen.Attr(11, 10), 0x37);
  // An image too small for the rectangle: only what it holds.
  std::vector<uint16_t> small = {'z' | (0x4F << 8)};
  // One cell is given for three; the other two must stay as they are, with no read past the
  // vector's end.
  h.con.RestoreRect(20, 1, 20, 3, small);
  EXPECT_EQ(ScreenText(h.screen, 20, 1, 3), "z  ");
  // Off the screen: saved as blanks, never written.
  std::vector<uint16_t> edge;
  // Just two of the six cells are on the screen, yet the image gets its full size. Its row width
  // thus still matches the rectangle when the same coordinates are restored.
  h.con.SaveRect0(25, 79, 26, 81, edge);
  EXPECT_EQ(edge.size(), 6u);
  h.con.RestoreRect(25, 79, 26, 81, edge);
  EXPECT_EQ(Console::RectCellCount(1, 1, 25, 80), 2000);
}

TEST(ScreenOps, TheFourScrolls) {
  // A 3 x 3 block at rows 2..4, columns 2..4: "abc" / "def" / "ghi", each row its own colour.
  auto setUp = [](HeadlessConsole& h) {
    h.con.PrintAt("abc", 2, 2, 0x17);
    h.con.PrintAt("def", 3, 2, 0x27);
    h.con.PrintAt("ghi", 4, 2, 0x37);
  };
  auto block = [](HeadlessConsole& h) {
    return ScreenText(h.screen, 2, 2, 4) + "/" + ScreenText(h.screen, 3, 2, 4) + "/" +
           ScreenText(h.screen, 4, 2, 4);
  };
  struct Case {
    int dir, n;
    const char* after;
    int attrRow2Col2;
  };
  // Directions 0 to 3 are up, down, left and right. A count of 0 or below does nothing, and a
  // count equal to the height blanks the block. The last number tells moved cells from blanked
  // ones: scrolling up by 1 brings 0x27 from row 3 into row 2, while scrolling up by 3 only blanks
  // row 2, which keeps its own 0x17.
  const Case cases[] = {
      {0, 0, "abc/def/ghi", 0x17}, {0, 1, "def/ghi/   ", 0x27}, {0, 3, "   /   /   ", 0x17},
      {1, 1, "   /abc/def", 0x17}, {1, 2, "   /   /abc", 0x17}, {2, 1, "bc /ef /hi ", 0x17},
      {3, 1, " ab/ de/ gh", 0x17}, {3, 0, "abc/def/ghi", 0x17}, {2, -1, "abc/def/ghi", 0x17},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    setUp(h);
    switch (c.dir) {
      case 0: h.con.ScrollRectUp(2, 2, 4, 4, c.n); break;
      case 1: h.con.ScrollRectDown(2, 2, 4, 4, c.n); break;
      case 2: h.con.ScrollRectLeft(2, 2, 4, 4, c.n); break;
      case 3: h.con.ScrollRectRight(2, 2, 4, 4, c.n); break;
    }
    EXPECT_EQ(block(h), c.after) << "direction " << c.dir << " by " << c.n;
    EXPECT_EQ(h.screen.Attr(2, 2), c.attrRow2Col2) << "direction " << c.dir << " by " << c.n;
    // The cells around the rectangle are untouched.
    EXPECT_EQ(ScreenText(h.screen, 1, 1, 5) + ScreenText(h.screen, 5, 1, 5), "          ");
    EXPECT_EQ(ScreenText(h.screen, 3, 5, 5), " ");
  }
  // Blanked rows keep their own attributes; moved cells take theirs along.
  HeadlessConsole h;
  setUp(h);
  h.con.ScrollRectUp(2, 2, 4, 4, 1);
  EXPECT_EQ(h.screen.Attr(3, 3), 0x37);
  EXPECT_EQ(h.screen.Attr(4, 4), 0x37);
  // This works on the result of the scroll up, where "def" in 0x27 is in row 2. Going down, it
  // reaches row 3, and the row it leaves is blanked.
  h.con.ScrollRectDown(2, 2, 4, 4, 1);
  EXPECT_EQ(ScreenText(h.screen, 2, 2, 4), "   ");
  EXPECT_EQ(h.screen.Attr(2, 2), 0x27);  // the blanked top row keeps the colour it had
  EXPECT_EQ(h.screen.Attr(3, 2), 0x27);  // "def" came down with its colour
}

TEST(ScreenOps, ArgumentsOffTheScreenAreClipped) {
  HeadlessConsole h(25);
  h.con.ClearRect(-5, -5, 100, 200, 0x1E);
  EXPECT_EQ(h.screen.Attr(25, 80), 0x1E);
  h.con.PaintRect(24, 79, 30, 90, 0x4F);
  EXPECT_EQ(h.screen.Attr(25, 80), 0x4F);
  // A box is clipped, not shrunk to fit: its right side belongs in column 81, so column 80 shows a
  // horizontal line and no corner.
  h.con.DrawBox(24, 79, 26, 81, 1, 0x70);
  EXPECT_EQ(ScreenText(h.screen, 24, 79, 80), "┌─");
  h.con.ScrollRectUp(20, 75, 40, 100, 2);
  h.con.ScrollRectLeft(0, 0, 0, 0, 1);
  h.con.PrintAt("x", 0, 0, 7);
  // The cursor is pulled to the nearest cell on the screen, unlike text, which is dropped when it
  // lies outside.
  h.con.Locate(99, 99);
  EXPECT_EQ(h.con.CursorRow(), 25);
  EXPECT_EQ(h.con.CursorCol(), 80);
  h.con.Locate(-3, 0);
  EXPECT_EQ(h.con.CursorRow(), 1);
  EXPECT_EQ(h.con.CursorCol(), 1);
}

// ---- State and colours ----

TEST(ScreenOps, MakeAndSplitAttr) {
  struct Case {
    int fg, bg, attr, splitFg;
  };
  // The attribute is the low four bits of the foreground, plus 16 times the background, plus 128
  // for foregrounds 16 to 31. So 16 on 0 is blinking black, 0 + 0 + 128, and splitting it must
  // give 16 back, not 0.
  const Case cases[] = {
      {31, 1, 159, 31}, {7, 0, 7, 7},   {15, 7, 127, 15},
      {16, 0, 128, 16}, {0, 7, 112, 0}, {14, 1, 30, 14},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Console::MakeAttr(c.fg, c.bg), c.attr) << c.fg << "," << c.bg;
    int fg, bg;
    Console::SplitAttr(c.attr, fg, bg);
    EXPECT_EQ(fg, c.splitFg);
    EXPECT_EQ(bg, c.bg);
  }
  // Out of range: fg 47 has no blink (only 16..31 blink), bg 9 is taken and 7.
  EXPECT_EQ(Console::MakeAttr(47, 9), 15 + 16);
}

TEST(ScreenOps, VideoStateAndMonitorType) {
  for (int rows : {25, 43, 50}) {
    HeadlessConsole h(rows);
    int mode, page, size, r, c;
    h.con.VideoState(mode, page, size, r, c);
    EXPECT_EQ(r, rows);
    EXPECT_EQ(c, 80);
    EXPECT_EQ(page, 0);
    // Each cell takes two bytes, a character and an attribute, so 25 rows need at least 4000.
    EXPECT_GE(size, rows * 80 * 2);
    EXPECT_EQ(h.con.MonitorType(), 7);
    EXPECT_TRUE(h.con.IsColour());
  }
  ConsoleOptions mono;
  mono.monitorType = 1;
  HeadlessConsole m(25, mono);
  EXPECT_EQ(m.con.MonitorType(), 1);
  EXPECT_EQ(m.con.MonitorType(), 1);
  EXPECT_FALSE(m.con.IsColour());
  EXPECT_EQ(m.con.CursorStart(), 12);  // the monochrome cell has 14 scan lines
  EXPECT_EQ(m.con.CursorEnd(), 13);
}

// ---- Cursor and plain output ----

TEST(ScreenOps, LocateKeepsOmittedParts) {
  HeadlessConsole h;
  // After row and column come the visible flag and the first and last scan line of the cursor
  // shape.
  h.con.Locate(5, 6, 1, 0, 7);
  EXPECT_EQ(h.con.CursorRow(), 5);
  EXPECT_EQ(h.con.CursorCol(), 6);
  EXPECT_TRUE(h.con.CursorVisible());
  h.con.Locate(Console::kKeep, 9);
  EXPECT_EQ(h.con.CursorRow(), 5);
  EXPECT_EQ(h.con.CursorCol(), 9);
  h.con.Locate(Console::kKeep, Console::kKeep, 0);
  EXPECT_FALSE(h.con.CursorVisible());
  EXPECT_EQ(h.con.CursorStart(), 0);
  EXPECT_EQ(h.con.CursorEnd(), 7);
  // Only the first scan line is given; the last one, 7, and the column must survive from the
  // earlier calls.
  h.con.Locate(Console::kKeep, Console::kKeep, Console::kKeep, 6, Console::kKeep);
  EXPECT_EQ(h.con.CursorStart(), 6);
  EXPECT_EQ(h.con.CursorEnd(), 7);
  EXPECT_EQ(h.con.CursorCol(), 9);
}

TEST(ScreenOps, ClearScreenAndPrintText) {
  HeadlessConsole h;
  h.con.SetColour(30, 1);  // blinking yellow on blue
  h.con.ClearScreen();
  // Foreground 30 is 14 plus blink, so the attribute is 14 + 16 + 128 = 158, or 0x9E. The far
  // corner is checked to show that the clear reaches the whole grid.
  EXPECT_EQ(h.screen.Attr(25, 80), 0x9E);
  EXPECT_EQ(h.con.CursorRow(), 1);
  EXPECT_EQ(h.con.CursorCol(), 1);
  h.con.SetColour(7, 0);
  h.con.Locate(3, 79);
  // Unlike PrintAt, PrintText moves the cursor: "a" and "b" fill row 3, "c" wraps, and the cursor
  // stops after it in row 4, column 2. With true as the second argument it then goes to the start
  // of the next row.
  h.con.PrintText("abc", false);
  EXPECT_EQ(ScreenText(h.screen, 3, 79, 80), "ab");
  EXPECT_EQ(ScreenText(h.screen, 4, 1, 1), "c");
  EXPECT_EQ(h.con.CursorRow(), 4);
  EXPECT_EQ(h.con.CursorCol(), 2);
  h.con.PrintText("d", true);
  EXPECT_EQ(h.con.CursorRow(), 5);
  EXPECT_EQ(h.con.CursorCol(), 1);
  // At the bottom a new line scrolls the screen up.
  h.con.PrintAt("top", 1, 1, 7);
  h.con.PrintAt("second", 2, 1, 7);
  h.con.Locate(25, 1);
  // The line break in the last row pushes "top" off the screen, so "second" becomes row 1 and
  // "last" ends up in row 24, while the cursor stays in row 25.
  h.con.PrintText("last", true);
  EXPECT_EQ(ScreenText(h.screen, 1, 1, 6), "second");
  EXPECT_EQ(ScreenText(h.screen, 24, 1, 4), "last");
  EXPECT_EQ(h.con.CursorRow(), 25);
}

TEST(ScreenOps, SetTextModeGivesA25RowScreen) {
  HeadlessConsole h(43);
  // Row 40 is gone once the screen has 25 rows.
  h.con.PrintAt("x", 40, 1, 0x4F);
  h.con.SetTextMode(80, 25);
  EXPECT_EQ(h.con.Rows(), 25);
  int mode, page, size, rows, cols;
  h.con.VideoState(mode, page, size, rows, cols);
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(ScreenText(h.screen, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(h.con.CursorRow(), 1);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The terminal draws only the rows marked changed, so a write marks exactly the rows in which
// a cell changed: writing what is already there, or scrolling rows that are alike, marks none.
TEST(ScreenOps, OnlyRowsWhoseCellsChangedAreMarked) {
  // The action is a plain function pointer, so the lambdas below cannot capture anything; they
  // reach the console only through their argument.
  struct Case {
    const char* what;
    void (*act)(Console&);
    std::vector<int> marked;
  };
  // The expected rows follow from the setup: "AAAA" in rows 2 to 4, "BBBB" in row 5, blanks
  // elsewhere. Scrolling rows 2 to 4 up copies "AAAA" over "AAAA" in rows 2 and 3, so only row 4,
  // which is blanked, is marked; scrolling down marks row 2 alone. A change of colour counts as a
  // change of cell.
  const Case cases[] = {
      {"the same text again", [](Console& c) { c.PrintAt("AAAA", 2, 1, 0x17); }, {}},
      {"one character", [](Console& c) { c.PrintAt("AB", 2, 3, 0x17); }, {2}},
      {"a colour only", [](Console& c) { c.PrintAt("A", 3, 1, 0x27); }, {3}},
      {"kept colours", [](Console& c) { c.PrintAt("AAAA", 4, 1, 255); }, {}},
      {"wrapping into the next row", [](Console& c) { c.PrintAt("xy", 1, 80, 255); }, {1, 2}},
      {"a column past 80, which is the next row's",
       [](Console& c) { c.PrintAt("x", 2, 83, 0x17); },
       {3}},
      {"lines windowed as they are",
       [](Console& c) {
         c.Locate(2, 1);
         c.PrintLines({"", "AAAAQ", "AAAA", "AAAA"}, 1, 3, 1, 4, 0x17);
       },
       {}},
      {"a window that differs",
       [](Console& c) {
         c.Locate(2, 1);
         c.PrintLines({"", "AAAA", "AAAB", "AAAA"}, 1, 3, 1, 4, 0x17);
       },
       {3}},
      {"alike rows scrolled up", [](Console& c) { c.ScrollRectUp(2, 1, 4, 4, 1); }, {4}},
      {"alike rows scrolled down", [](Console& c) { c.ScrollRectDown(2, 1, 4, 4, 1); }, {2}},
      {"rows of another text scrolled up",
       [](Console& c) { c.ScrollRectUp(4, 1, 5, 4, 1); },
       {4, 5}},
      {"blank rows shifted sideways",
       [](Console& c) {
         c.ScrollRectLeft(6, 1, 7, 4, 1);
         c.ScrollRectRight(6, 1, 7, 4, 2);
       },
       {}},
      {"text shifted left", [](Console& c) { c.ScrollRectLeft(2, 1, 3, 4, 1); }, {2, 3}},
      {"one blank column shifted, the screen's last cell among them",
       [](Console& c) {
         // The shift is as wide as the rectangle, so nothing is moved, only blanked. The cell in
         // row 25, column 80 has no cell after it to take from.
         c.ScrollRectLeft(6, 80, 25, 80, 1);
         c.ScrollRectRight(6, 1, 7, 1, 1);
       },
       {}},
      {"one column of text shifted", [](Console& c) { c.ScrollRectRight(2, 1, 3, 1, 1); }, {2, 3}},
      {"text shifted right", [](Console& c) { c.ScrollRectRight(5, 1, 5, 4, 4); }, {5}},
      {"a strip one column wide",
       [](Console& c) {
         // The strip writes character 2 of each line into column 4, which already holds "A" in
         // rows 2 to 4; only the "B" of the third line differs.
         c.Locate(2, 4);
         c.PrintLines({"", "QA", "QA", "QB"}, 1, 3, 2, 1, 0x17);
       },
       {4}},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    for (int r = 2; r <= 4; ++r) h.con.PrintAt("AAAA", r, 1, 0x17);
    h.con.PrintAt("BBBB", 5, 1, 0x17);
    // The setup has marked rows itself, so the marks are cleared to leave only those made by the
    // action.
    for (int r = 1; r <= h.screen.rows(); ++r) h.screen.ClearDirty(r);
    c.act(h.con);
    std::vector<int> marked;
    for (int r = 1; r <= h.screen.rows(); ++r)
      if (h.screen.RowDirty(r)) marked.push_back(r);
    EXPECT_EQ(marked, c.marked) << c.what;
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// A sideways scroll with its strip drawn in one pass leaves what the scroll followed by
// PrintLines leaves: the cells, the rows marked as changed, the moves recorded and the cursor.
TEST(ScreenOps, ScrollLinesSidewaysIsTheScrollAndItsStrip) {
  const std::vector<std::string> lines = {"", "abcdefghij", "", "  x", "aaaaaaaaaa", "0123"};
  // The sign of n gives the direction: above 0 shifts left and opens a strip at the right edge,
  // below 0 shifts right and opens it at the left. The fields first and start choose the line and
  // the character the strip begins with.
  struct Case {
    const char* what;
    int first, start, r1, c1, r2, c2, n;
  };
  const Case cases[] = {
      {"one column left", 1, 9, 2, 3, 6, 10, 1},
      {"one column right", 1, 2, 2, 3, 6, 10, -1},
      {"three columns left, past some lines' ends", 1, 3, 2, 3, 6, 10, 3},
      {"two columns right from before the lines", 0, 0, 3, 2, 5, 9, -2},
      {"lines past the array's end", 4, 5, 2, 3, 6, 10, 1},
      {"as wide as the rectangle", 1, 1, 2, 3, 6, 6, 4},
      {"wider than the rectangle", 1, 1, 2, 3, 6, 6, -7},
      {"clipped at the right edge", 1, 70, 2, 76, 4, 85, 2},
      {"clipped at the top", 1, 4, -1, 3, 3, 10, -1},
      {"whole rows, nothing between them", 1, 5, 2, 1, 7, 80, 1},
      {"three columns between the rows", 1, 5, 2, 2, 7, 78, -1},
      {"one row", 1, 2, 5, 2, 5, 79, 1},
      {"down to the last row", 1, 30, 20, 2, 25, 79, -1},
  };
  for (const Case& c : cases) {
    HeadlessConsole one, two;
    for (HeadlessConsole* h : {&one, &two}) {
      // Rows of text in two colours, and one row of blanks that a shift leaves as it is.
      for (int r = 1; r <= 25; ++r)
        h->con.PrintAt(r == 4 ? std::string(80, ' ')
                              : "The quick brown fox " + std::to_string(r) + std::string(57, '.'),
                       r, 1, r % 2 ? 0x1E : 0x70);
      // The last column gets its own colour and two different characters, so a shift that wrongly
      // takes it in or leaves it out shows up.
      for (int r = 1; r <= 25; ++r) h->con.PrintAt(r % 3 ? "|" : "#", r, 80, 0x4E);
      // Inside these twelve equal cells a shift changes nothing, so whether row 6 is marked
      // depends on the strip drawn afterwards.
      h->con.PrintAt("aaaaaaaaaaaa", 6, 1, 0x1E);
      for (int r = 1; r <= h->screen.rows(); ++r) h->screen.ClearDirty(r);
      // Both consoles start with no marks and no recorded moves, so the comparison sees only what
      // the scroll and its strip add.
      h->screen.ClearMoves();
      h->con.Locate(20, 33, 0);
    }
    one.con.ScrollLinesSideways(lines, c.first, c.start, c.r1, c.c1, c.r2, c.c2, c.n);
    const int m = std::abs(c.n);
    if (c.n > 0) two.con.ScrollRectLeft(c.r1, c.c1, c.r2, c.c2, m);
    if (c.n < 0) two.con.ScrollRectRight(c.r1, c.c1, c.r2, c.c2, m);
    // PrintLines draws at the cursor, so it is first set to the strip's left column. For columns 3
    // to 10 that is 10 - 1 + 1 = 10 after one column left, and 3 after a shift right. In the case
    // clipped at the right edge, 85 - 2 + 1 = 84 is pulled back to column 80 by Locate.
    two.con.Locate(c.r1, c.n > 0 ? c.c2 - m + 1 : c.c1);
    two.con.PrintLines(lines, c.first, c.r2 - c.r1 + 1, c.start, m, 255);
    two.con.Locate(20, 33);
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(ScreenText(one.screen, r), ScreenText(two.screen, r)) << c.what << " row " << r;
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(one.screen.Attr(r, col), two.screen.Attr(r, col)) << c.what << " " << r;
      EXPECT_EQ(one.screen.RowDirty(r), two.screen.RowDirty(r)) << c.what << " row " << r;
    }
    // The sizes must agree before the loop below uses one index for both lists. The moves are
    // compared in order, so the same moves in another order would fail.
    ASSERT_EQ(one.screen.Moves().size(), two.screen.Moves().size()) << c.what;
    for (size_t i = 0; i < one.screen.Moves().size(); ++i) {
      const Screen::Move &a = one.screen.Moves()[i], &b = two.screen.Moves()[i];
      EXPECT_TRUE(a.r1 == b.r1 && a.c1 == b.c1 && a.r2 == b.r2 && a.c2 == b.c2 &&
                  a.rows == b.rows && a.cols == b.cols)
          << c.what;
    }
    // Nothing has moved this console's cursor since the setup, so ScrollLinesSideways itself must
    // leave its place and its hidden state alone.
    EXPECT_EQ(one.con.CursorRow(), 20) << c.what;
    EXPECT_EQ(one.con.CursorCol(), 33) << c.what;
    EXPECT_FALSE(one.con.CursorVisible()) << c.what;
  }
}

}  // namespace
}  // namespace tessaly
