// A picture as the player shows it, made into what the terminal can show: the player's
// 640 x 480 screen with the picture on it, scaled to as large as the text screen allows at that
// screen's 4:3 shape, drawn through libchafa as sixels, the kitty protocol or coloured half
// blocks, with a cross over a pixel where one is asked for.
#pragma once
#include <string>

#include "console/backend.h"
#include "pictures/picture.h"

namespace tessaly {

// The player's black 640 x 480 screen with pic on it at (x, y), cut at the edges. A picture
// larger than the screen (one made for a larger mode) is made smaller to fit, keeping its
// shape, and shown from the top-left corner.
Picture PlayerScreen(const Picture& pic, int x = 0, int y = 0);

// Where the player's screen goes on a text screen of textRows x textCols cells, from the top
// left: as large as fits at 4:3 for cells of the ability's size. Terminal graphics leave the
// last row free, so that no terminal scrolls under a picture that reaches it.
struct PicturePlace {
  int top = 1, left = 1, rows = 0, cols = 0;
};
PicturePlace PlacePicture(const GraphicsAbility& ability, int textRows, int textCols);

// The cell a pixel of the player's screen lies in, and the pixel at the middle of a cell.
void CellOfPixel(const PicturePlace& place, int x, int y, int& row, int& col);
void PixelOfCell(const PicturePlace& place, int row, int col, int& x, int& y);

// A cross through one pixel of the player's screen, drawn over the picture in colours
// opposite to what lies under it.
struct Cross {
  bool shown = false;
  int x = 0, y = 0;
};

// Whether pictures can be made here: libchafa is loaded the first time it is needed; false with
// the reason in why when it cannot be.
bool PicturesAvailable(std::string& why);

// The overlay that shows screen (the player's, 640 x 480) at place, for what the terminal can
// do.
GraphicsOverlay RenderPicture(const Picture& screen, const GraphicsAbility& ability,
                              const PicturePlace& place, const Cross& cross = {});

// The pixels the overlay is drawn from: screen scaled to w x h by averaging, with the cross.
Picture ScalePicture(const Picture& screen, int w, int h, const Cross& cross = {});

}  // namespace tessaly
