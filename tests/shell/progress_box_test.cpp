/*
 * Draws message boxes on a headless console and checks frame, colours and shadow cell by cell. The
 * cursor row set by Locate becomes the top row, while the columns follow from the text width. Line
 * breaking is also tested alone, since the number of lines sets the height.
 */
#include "shell/progress_box.h"

#include <gtest/gtest.h>

#include "console/headless.h"

namespace tessaly {
namespace {

TEST(ProgressBoxTest, SavingBoxGeometry) {
  HeadlessConsole h;
  h.con.Locate(12, 1);
  // Width 11 plus a border and a blank on each side gives 15 columns, 33 to 47.
  DrawProgressBox(h.con, "Saving. . .", 11, 112, 113);
  const Screen& s = h.screen;
  EXPECT_EQ(ScreenText(s, 12, 33, 47), "╔═════════════╗");
  EXPECT_EQ(ScreenText(s, 13, 33, 47), "║ Saving. . . ║");
  EXPECT_EQ(ScreenText(s, 14, 33, 47), "╚═════════════╝");
  EXPECT_EQ(s.Char(12, 32), ' ');
  EXPECT_EQ(s.Attr(12, 33), 112);
  EXPECT_EQ(s.Attr(13, 34), 112);
  EXPECT_EQ(s.Attr(13, 35), 113);  // the text from column 35 in the text colour
  EXPECT_EQ(s.Attr(13, 45), 113);
  EXPECT_EQ(s.Attr(13, 46), 112);
  // The shadow lies two columns right and one row down, so the top row has none.
  for (int r : {13, 14})
    for (int c : {48, 49}) EXPECT_EQ(s.Attr(r, c), 8) << r << "," << c;
  EXPECT_NE(s.Attr(12, 48), 8);
  for (int c = 35; c <= 49; ++c) EXPECT_EQ(s.Attr(15, c), 8) << c;
  EXPECT_NE(s.Attr(15, 34), 8);
  EXPECT_NE(s.Attr(15, 50), 8);
}

TEST(ProgressBoxTest, LoadingBoxSpansColumns30To50) {
  HeadlessConsole h;
  h.con.Locate(12, 1);
  DrawProgressBox(h.con, "Loading file. . .", 17, 112, 112);
  // Char gives the code page 437 code, here the upper corners; ScreenText gives UTF-8.
  EXPECT_EQ(h.screen.Char(12, 30), 201);
  EXPECT_EQ(h.screen.Char(12, 50), 187);
  EXPECT_EQ(h.screen.Char(12, 29), ' ');
  EXPECT_EQ(ScreenText(h.screen, 13, 32, 48), "Loading file. . .");
}

TEST(ProgressBoxTest, LineBreaking) {
  using L = std::vector<std::string>;
  EXPECT_EQ(ProgressBoxLines("Saving. . .", 11), L{"Saving. . ."});
  // "one two" fills width 7 exactly and still fits.
  EXPECT_EQ(ProgressBoxLines("one two three", 7), (L{"one two", "three"}));
  EXPECT_EQ(ProgressBoxLines("one two three", 5), (L{"one", "two", "three"}));
  // A word longer than the width is cut, nothing is lost.
  EXPECT_EQ(ProgressBoxLines("abcdefgh", 3), (L{"abc", "def", "gh"}));
  EXPECT_EQ(ProgressBoxLines("", 5), L{""});
}

TEST(ProgressBoxTest, SeveralLinesGrowTheBox) {
  HeadlessConsole h;
  h.con.Locate(5, 1);
  DrawProgressBox(h.con, "one two three", 5, 112, 112);  // 3 lines
  EXPECT_EQ(h.screen.Char(5, 36), 201);                  // w = 9, left = 36
  // Text takes rows 6 to 8, the bottom border row 9 and the shadow row 10.
  EXPECT_EQ(ScreenText(h.screen, 8, 38, 42), "three");
  EXPECT_EQ(h.screen.Char(9, 36), 200);
  EXPECT_EQ(h.screen.Attr(10, 38), 8);
  EXPECT_EQ(h.screen.Attr(9, 46), 8);
}

}  // namespace
}  // namespace tessaly
