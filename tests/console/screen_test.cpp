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
  h.con.PrintAt("yz", 25, 80, 7);  // the second character would fall off the grid
  EXPECT_EQ(ScreenText(h.screen, 25, 80, 80), "y");
}

TEST(ScreenOps, SaveRestoreAndScroll) {
  HeadlessConsole h;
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
  h.con.DrawBox(5, 1, 7, 3, 219, 7);
  EXPECT_EQ(ScreenText(h.screen, 5, 1, 3), "███");
}

TEST(ScreenOps, Attributes) {
  EXPECT_EQ(Console::MakeAttr(31, 1), 159);
  int fg, bg;
  Console::SplitAttr(159, fg, bg);
  EXPECT_EQ(fg, 31);
  EXPECT_EQ(bg, 1);
}

}  // namespace
}  // namespace tessaly
