// The player's screen a picture is shown on, and where it goes on the text screen: pictures
// placed and cut at the edges, larger ones made smaller to fit, the 4:3 place for each cell
// shape, and pixels and cells mapped both ways.
#include "pictures/render.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

Picture Solid(int w, int h, uint8_t v) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgb.assign(static_cast<size_t>(w) * h * 3, v);
  return p;
}

uint8_t At(const Picture& p, int x, int y) {
  return p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
}

struct ScreenCase {
  const char* name;
  int w, h, x, y;
  // The lit rectangle expected on the player's screen (x1, y1 inclusive, x2, y2 exclusive).
  int x1, y1, x2, y2;
};

TEST(PlayerScreen, PlacesThePictureAndCutsItAtTheEdges) {
  const ScreenCase cases[] = {
      {"AtTheTopLeft", 100, 50, 0, 0, 0, 0, 100, 50},
      {"AtItsPlace", 100, 50, 300, 200, 300, 200, 400, 250},
      {"CutRightAndBottom", 100, 50, 600, 450, 600, 450, 640, 480},
      {"CutLeftAndTop", 100, 50, -30, -20, 0, 0, 70, 30},
      {"WhollyOutside", 100, 50, 700, 10, 0, 0, 0, 0},
      {"LargerIsMadeSmaller", 1280, 960, 50, 50, 0, 0, 640, 480},
      {"WiderKeepsItsShape", 1280, 480, 0, 0, 0, 0, 640, 240},
      {"TallerKeepsItsShape", 640, 960, 0, 0, 0, 0, 320, 480},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture s = PlayerScreen(Solid(c.w, c.h, 200), c.x, c.y);
    ASSERT_EQ(s.width, kPlayerWidth);
    ASSERT_EQ(s.height, kPlayerHeight);
    int wrong = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const bool lit = x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2;
        wrong += At(s, x, y) != (lit ? 200 : 0);
      }
    EXPECT_EQ(wrong, 0);
  }
}

struct PlaceCase {
  const char* name;
  GraphicsKind kind;
  int cellWidth, cellHeight, textRows;
  int rows, cols;
};

TEST(PlacePicture, AsLargeAsTheTextScreenAllowsAtFourByThree) {
  const PlaceCase cases[] = {
      // 25 rows of 20 pixels: 500 high, 667 wide, 67 cells of 10.
      {"BlocksUsualCells", GraphicsKind::kBlocks, 10, 20, 25, 25, 67},
      // Graphics leave the last row: 480 high, 640 wide.
      {"SixelUsualCells", GraphicsKind::kSixel, 10, 20, 25, 24, 64},
      {"KittyUnknownCells", GraphicsKind::kKitty, 0, 0, 25, 24, 64},
      // xterm's 6 x 13 font: 312 high, 416 wide, 69 cells.
      {"SixelSmallFont", GraphicsKind::kSixel, 6, 13, 25, 24, 69},
      // Square cells: 80 wide at most, and the height follows.
      {"SquareCells", GraphicsKind::kBlocks, 10, 10, 25, 25, 33},
      {"TallScreen", GraphicsKind::kBlocks, 10, 20, 50, 30, 80},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicsAbility a;
    a.kind = c.kind;
    a.cellWidth = c.cellWidth;
    a.cellHeight = c.cellHeight;
    const PicturePlace p = PlacePicture(a, c.textRows, 80);
    EXPECT_EQ(p.top, 1);
    EXPECT_EQ(p.left, 1);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.cols, c.cols);
  }
}

TEST(PlacePicture, PixelsAndCellsMapBothWays) {
  PicturePlace p;
  p.rows = 25;
  p.cols = 67;
  int row = 0, col = 0;
  CellOfPixel(p, 0, 0, row, col);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  CellOfPixel(p, 639, 479, row, col);
  EXPECT_EQ(row, 25);
  EXPECT_EQ(col, 67);
  CellOfPixel(p, 5000, -3, row, col);  // outside: the nearest edge
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 67);
  // The pixel at a cell's middle lies in that cell.
  for (int r = 1; r <= p.rows; ++r) {
    for (int c = 1; c <= p.cols; ++c) {
      int x = 0, y = 0;
      PixelOfCell(p, r, c, x, y);
      ASSERT_GE(x, 0);
      ASSERT_LT(x, kPlayerWidth);
      ASSERT_GE(y, 0);
      ASSERT_LT(y, kPlayerHeight);
      CellOfPixel(p, x, y, row, col);
      ASSERT_EQ(row, r);
      ASSERT_EQ(col, c);
    }
  }
}

TEST(ScalePicture, AveragesWhatEachPixelCoversAndDrawsTheCrossOnePixelWide) {
  // Stripes one pixel wide, black and white: halved, every pixel is their mean.
  Picture stripes = Solid(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 1; x < 640; x += 2)
      for (int c = 0; c < 3; ++c) stripes.rgb[(static_cast<size_t>(y) * 640 + x) * 3 + c] = 255;
  const Picture half = ScalePicture(stripes, 320, 240);
  for (size_t i = 0; i < half.rgb.size(); ++i) ASSERT_EQ(half.rgb[i], 128);
  // The cross over a black screen: white along one row and one column, black elsewhere.
  Cross cross{true, 320, 240};
  const Picture crossed = ScalePicture(Solid(640, 480, 0), 64, 48, cross);
  int white = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool onCross = x == 32 || y == 24;
      EXPECT_EQ(At(crossed, x, y), onCross ? 255 : 0) << x << "," << y;
      white += At(crossed, x, y) == 255;
    }
  EXPECT_EQ(white, 64 + 48 - 1);
  // Over white it is black.
  EXPECT_EQ(At(ScalePicture(Solid(640, 480, 255), 64, 48, cross), 32, 10), 0);
}

}  // namespace
}  // namespace tessaly
