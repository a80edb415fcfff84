// Pictures shown where the user is: Ctrl-O on a script line, F3 in the file picker. Each shows
// the picture over the screen until a key, then the screen is exactly as before; a file that
// cannot be shown says why and changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "pictures/render.h"
#include "shell/loop_fixture.h"
#include "support/picture_files.h"

namespace tessaly::testing {
namespace {

constexpr char kCtrlO[] = "\x0F";

// A PCX picture of one colour (index 1 of a palette whose 1 is rgb).
std::string SolidPcx(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  PcxSpec s;
  s.width = w;
  s.height = h;
  s.pixels.assign(static_cast<size_t>(w) * h, 1);
  s.palette256.assign(768, 0);
  s.palette256[3] = r;
  s.palette256[4] = g;
  s.palette256[5] = b;
  return MakePcx(s);
}

std::vector<uint16_t> Grid(const Screen& screen) {
  std::vector<uint16_t> cells;
  for (int r = 1; r <= screen.rows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c) cells.push_back(screen.Cell(r, c));
  return cells;
}

// The colours of a block cell's top and bottom halves.
void Halves(const GraphicsOverlay::Cell& cell, uint32_t& top, uint32_t& bottom) {
  top = bottom = cell.bg;
  if (cell.glyph == U'\u2580') top = cell.fg;
  if (cell.glyph == U'\u2584') bottom = cell.fg;
  if (cell.glyph == U'\u2588') top = bottom = cell.fg;
}

GraphicsAbility DirectColourBlocks() {
  GraphicsAbility a;
  a.colours = 1 << 24;
  a.cellWidth = 10;
  a.cellHeight = 20;
  return a;
}

struct PreviewLoop : LoopRun {
  void StartOn(const std::string& line) {
    h.io.SetGraphics(DirectColourBlocks());
    Start("P.SPT", line + "\r\n");
  }
};

TEST(CtrlO, ShowsTheLinesPictureAtItsPlaceWithAMarkAndPutsTheScreenBack) {
  PreviewLoop t;
  // A white picture of 64 x 48 at 320,240: the lower right quarter of the player's screen
  // holds it at its top-left corner; the rest is black.
  t.tree.Write("SHOWS/PIC1.PCX", SolidPcx(64, 48, 255, 255, 255));
  t.StartOn("SHOW @ 320,240 PIC1.PCX 14");
  const std::vector<uint16_t> before = Grid(t.h.screen);
  const std::string lineBefore = t.Lines()[1];
  bool nameBeside = false;
  t.h.io.OnPresent([&](const Screen& s) {
    if (t.h.io.overlayShown()) nameBeside = nameBeside || ScreenHolds(s, "PIC1.PCX  ");
  });
  t.h.io.Key(kCtrlO).Key("x");
  t.Loop();  // shown until a key, which is not typed
  ASSERT_EQ(t.h.io.overlays().size(), 1u);
  const GraphicsOverlay& o = t.h.io.overlays()[0];
  const PicturePlace place = PlacePicture(DirectColourBlocks(), 25, 80);
  EXPECT_EQ(o.top, 1);
  EXPECT_EQ(o.left, 1);
  EXPECT_EQ(o.rows, place.rows);
  EXPECT_EQ(o.cols, place.cols);
  ASSERT_EQ(o.cells.size(), static_cast<size_t>(o.rows * o.cols));
  EXPECT_TRUE(nameBeside);

  // The mark: a cross through 320,240 in the opposite of black, white along one row and one
  // column of half blocks; the picture itself (white) starts there too.
  int markRow = 0, markCol = 0;
  CellOfPixel(place, 320, 240, markRow, markCol);
  int pictureRow = 0, pictureCol = 0;
  CellOfPixel(place, 320 + 63, 240 + 47, pictureRow, pictureCol);
  for (int c = 1; c <= o.cols; ++c) {
    uint32_t top = 0, bottom = 0;
    Halves(o.cells[(markRow - 1) * o.cols + c - 1], top, bottom);
    if (c >= markCol && c <= pictureCol) continue;  // over the white picture the cross is dark
    EXPECT_TRUE(top == 0xFFFFFF || bottom == 0xFFFFFF) << "column " << c;
  }
  for (int r = 1; r <= o.rows; ++r) {
    if (r >= markRow && r <= pictureRow) continue;
    uint32_t top = 0, bottom = 0;
    Halves(o.cells[(r - 1) * o.cols + markCol - 1], top, bottom);
    EXPECT_EQ(top, 0xFFFFFFu) << "row " << r;
  }
  // Far from the cross: black outside the picture, white inside.
  uint32_t top = 0, bottom = 0;
  Halves(o.cells[0], top, bottom);
  EXPECT_EQ(top, 0u);
  Halves(o.cells[(pictureRow - 1) * o.cols + pictureCol - 2], top, bottom);
  EXPECT_EQ(top, 0xFFFFFFu);

  EXPECT_FALSE(t.h.io.overlayShown());
  EXPECT_EQ(t.h.io.hides(), 1);
  EXPECT_EQ(t.Lines()[1], lineBefore);
  EXPECT_EQ(Grid(t.h.screen), before);
}

TEST(CtrlO, AClickClosesThePictureToo) {
  PreviewLoop t;
  t.tree.Write("SHOWS/LOGO.GIF", MakeGif(GifSpec{.pixels = std::vector<uint8_t>(32, 1),
                                                 .palette = {0, 0, 0, 200, 10, 10}}));
  t.StartOn("Tile 0,0,639,479,LOGO.GIF");
  const std::vector<uint16_t> before = Grid(t.h.screen);
  t.h.io.Key(kCtrlO).Wait(1).Click(10, 10);
  t.Loop();
  ASSERT_EQ(t.h.io.overlays().size(), 1u);
  EXPECT_FALSE(t.h.io.overlayShown());
  EXPECT_EQ(Grid(t.h.screen), before);
}

// A click that closes the picture with its release lost (outside the window), then more keys
// than the input is read ahead: the wait for the release ends at the first key, which is
// typed into the script as the next step (the wait used to spin: InputSpinning).
TEST(CtrlO, AClickHeldWhileKeysComeClosesThePictureAndKeepsTheKeys) {
  PreviewLoop t;
  t.tree.Write("SHOWS/LOGO.GIF", MakeGif(GifSpec{.pixels = std::vector<uint8_t>(32, 1),
                                                 .palette = {0, 0, 0, 200, 10, 10}}));
  t.StartOn("Tile 0,0,639,479,LOGO.GIF");
  t.h.io.Key(kCtrlO).Wait(1).Press(10, 10).Wait(2);
  for (int i = 0; i < 3 * static_cast<int>(Console::kReadAhead); ++i) t.h.io.Key("!");
  ASSERT_NO_THROW(t.Loop());
  EXPECT_FALSE(t.h.io.overlayShown());
  EXPECT_EQ(t.Lines()[1].substr(0, 3), "!!!");
}

struct RefusedCase {
  const char* name;
  const char* line;
  const char* file;  // written as PIC1.PCX; nullptr: none
  const char* message;
};

TEST(CtrlO, ALineWithNothingToShowSaysWhyAndChangesNothing) {
  const RefusedCase cases[] = {
      {"NoFile", "COLOR 14", nullptr,
       "Ctrl-O: this line names no picture to show or sound to play"},
      {"Missing", "SHOW @ 1,2 GONE.PCX 3", nullptr, "GONE.PCX: No such file or directory"},
      {"NotAPicture", "SHOW @ 1,2 PIC1.PCX 3", "SHOW @ 1,2\r\n",
       "PIC1.PCX: it is neither a PCX nor a GIF picture"},
      {"Broken", "SHOW @ 1,2 PIC1.PCX 3", "\x0A\x05\x01\x08", "PIC1.PCX: it is not a PCX picture"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewLoop t;
    if (c.file) t.tree.Write("SHOWS/PIC1.PCX", c.file);
    t.StartOn(c.line);
    t.Keys(kCtrlO);
    EXPECT_TRUE(t.h.io.overlays().empty());
    EXPECT_EQ(ScreenText(t.h.screen, 25).substr(0, std::strlen(c.message)), c.message);
    EXPECT_EQ(t.Lines()[1], c.line);
  }
}

TEST(PickerF3, ShowsTheHighlightedPictureAndThePickerGoesOn) {
  CommandFixture f;
  f.h.io.SetGraphics(DirectColourBlocks());
  f.tree.Write("SHOWS/PIC2.PCX", SolidPcx(640, 480, 0, 0, 255));
  // SHOW @: the picker, Tab to the list, p p p to pic2.pcx, F3, a key to close, Enter to pick;
  // then Pixel Locate is cancelled.
  f.h.io.Key("\t").Type("ppp");
  f.h.io.Wait(1).Ext(scan::F3).Key("x").Key("\r");  // the wait shows the picker before F3
  f.CancelDialog();
  std::vector<uint16_t> beforeF3, afterF3;
  int presents = 0;
  f.h.io.OnPresent([&](const Screen& s) {
    ++presents;
    if (f.h.io.overlays().empty() && !f.h.io.overlayShown()) beforeF3 = Grid(s);
    if (!f.h.io.overlays().empty() && !f.h.io.overlayShown() && afterF3.empty()) afterF3 = Grid(s);
  });
  EXPECT_TRUE(f.Run(3, 1));
  ASSERT_EQ(f.h.io.overlays().size(), 1u);
  // A blue screen, every cell.
  for (const GraphicsOverlay::Cell& cell : f.h.io.overlays()[0].cells) {
    uint32_t top = 0, bottom = 0;
    Halves(cell, top, bottom);
    ASSERT_EQ(top, 0x0000FFu);
    ASSERT_EQ(bottom, 0x0000FFu);
  }
  // The picker as it was, but for the highlighted entry, which the list draws in its
  // inactive look when it hands F3 over.
  ASSERT_EQ(afterF3.size(), beforeF3.size());
  for (size_t i = 0; i < afterF3.size(); ++i) {
    const int row = static_cast<int>(i / 80) + 1;
    if (row == 14) {
      EXPECT_EQ(afterF3[i] & 0xFF, beforeF3[i] & 0xFF) << i;
    } else {
      EXPECT_EQ(afterF3[i], beforeF3[i]) << i;
    }
  }
  // The picker went on: Enter picked the file, and Pixel Locate was asked for (and cancelled).
  EXPECT_EQ(f.cmds.memory.pickedFile, "PIC2.PCX");
}

TEST(PickerF3, AFileThatCannotBeShownSaysWhyInAMessageBox) {
  CommandFixture f;
  f.h.io.SetGraphics(DirectColourBlocks());
  // pal1.pcx holds one byte: F3 on it, and the box waits for its Ok.
  f.h.io.Key("\t").Type("p");
  f.h.io.Ext(scan::F3);
  EXPECT_FALSE(f.Run(3, 1));
  EXPECT_TRUE(ScreenHolds(f.h.screen, "PAL1.PCX: it is neither a PCX nor a GIF picture"));
  EXPECT_TRUE(ScreenHolds(f.h.screen, "Ok"));
  EXPECT_TRUE(f.h.io.overlays().empty());
}

// Pixel Locate's F3: SHOW @ picks PIC2.PCX, then the keys given run in Pixel Locate, then OK
// and the first fade.
struct LocateCase {
  const char* name;
  std::function<void(HeadlessBackend&)> keys;
  int x, y;  // the line's place
};

TEST(PixelLocateF3, MovesTheCrossAndFillsTheFieldsOrLeavesThem) {
  GraphicsAbility a = DirectColourBlocks();
  const PicturePlace place = PlacePicture(a, 25, 80);
  int clickX = 0, clickY = 0;
  PixelOfCell(place, 13, 34, clickX, clickY);
  const LocateCase cases[] = {
      {"ArrowsAndShiftArrows",
       [](HeadlessBackend& io) {
         io.Ext(scan::Right).Ext(scan::Right).Ext(scan::Right).Ext(scan::Down, true);
         io.Ext(scan::Up).Ext(scan::Left, true).Key("\r");
       },
       93, 59},
      {"EscapeLeavesTheFields",
       [](HeadlessBackend& io) { io.Ext(scan::Right).Ext(scan::Down).Key("\x1b"); }, 100, 50},
      {"AClickPutsItUnderThePointer",
       [](HeadlessBackend& io) { io.Wait(1).Click(13, 34).Wait(1).Key("\r"); }, clickX, clickY},
      {"NeverPastTheScreen",
       [](HeadlessBackend& io) {
         for (int i = 0; i < 12; ++i) io.Ext(scan::Left, true).Ext(scan::Up, true);
         io.Key("\r");
       },
       0, 0},
  };
  for (const LocateCase& c : cases) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    int mouse = 0;
    f.h.con.InitMouse(mouse);
    f.h.io.SetGraphics(a);
    f.tree.Write("SHOWS/PIC2.PCX", SolidPcx(640, 480, 0, 0, 255));
    f.cmds.memory.PixelX = 100;
    f.cmds.memory.PixelY = 50;
    f.h.io.Key("\t").Type("ppp").Key("\r");  // the picker: pic2.pcx
    f.h.io.Ext(scan::F3);
    c.keys(f.h.io);
    f.h.io.Key("\r");  // OK
    f.PickEntry(1);
    ASSERT_TRUE(f.Run(3, 1));
    EXPECT_FALSE(f.h.io.overlayShown());
    EXPECT_GE(f.h.io.overlays().size(), 1u);
    const std::string want =
        "SHOW @ " + std::to_string(c.x) + "," + std::to_string(c.y) + " PIC2.PCX";
    EXPECT_EQ(f.Line(kStartLine).substr(0, want.size()), want);
    EXPECT_EQ(f.cmds.memory.PixelX, c.x);
    EXPECT_EQ(f.cmds.memory.PixelY, c.y);
  }
}

TEST(PixelLocateF3, WithNoPicturePickedShowsThePlayersEmptyScreen) {
  CommandFixture f;
  f.h.io.SetGraphics(DirectColourBlocks());
  bool said = false;
  f.h.io.OnPresent([&](const Screen& s) {
    said = said || (f.h.io.overlayShown() && ScreenHolds(s, "(no picture)"));
  });
  // Print @ asks only Pixel Locate.
  f.h.io.Ext(scan::F3).Ext(scan::Right, true).Key("\r").Key("\r");
  ASSERT_TRUE(f.Run(5, 7));
  EXPECT_TRUE(said);
  ASSERT_EQ(f.h.io.overlays().size(), 2u);  // shown, and again with the cross moved
  EXPECT_EQ(f.cmds.memory.PixelX, 10);
  EXPECT_EQ(f.cmds.memory.PixelY, 0);
}

}  // namespace
}  // namespace tessaly::testing
