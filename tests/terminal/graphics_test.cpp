// What the terminal answers it can show pictures with, and the bytes that show them: the
// answers as terminals give them (split anywhere among keys), the blocks cell by cell on the
// emulated terminal, the sixel stream decoded back to pixels.
#include "terminal/graphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "pictures/render.h"
#include "support/vterm_check.h"

namespace tessaly {
namespace {

constexpr char kKittyQuery[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";

struct ProbeCase {
  const char* terminal;
  std::vector<std::string> answers;  // as the reads bring them
  bool asksKitty;
  bool open;  // still waiting after these
  GraphicsKind kind;
  int cellWidth = 0, cellHeight = 0;
};

TEST(GraphicsProbe, TellsTheKindFromTheTerminalsAnswers) {
  const ProbeCase cases[] = {
      {"xterm -ti vt340", {"\033[?63;1;2;4;6;9;15;16;22;28c"}, true, true, GraphicsKind::kSixel},
      {"xterm vt340 then the fence",
       {"\033[?63;1;2;4;6c", "\033[?63;1;2;4;6c"},
       true,
       false,
       GraphicsKind::kSixel},
      {"xterm without sixel",
       {"\033[?64;1;2;6;9;15;18;21;22c", "\033[?64;1;2c"},
       true,
       false,
       GraphicsKind::kBlocks},
      {"kitty", {"\033[?62;c", "\033_Gi=31;OK\033\\\033[?62;c"}, true, false, GraphicsKind::kKitty},
      {"kitty answer split",
       {"\033[?62;c\033_Gi=3", "1;OK\033", "\\\033[?62;", "c"},
       true,
       false,
       GraphicsKind::kKitty},
      {"kitty error answer",
       {"\033[?62;c", "\033_Gi=31;ENOTSUPPORTED:x\033\\\033[?62;c"},
       true,
       false,
       GraphicsKind::kBlocks},
      {"foot: sixel and the cell size",
       {"\033[6;20;10t\033[?62;4;22c", "\033[?62;4;22c"},
       true,
       false,
       GraphicsKind::kSixel,
       10,
       20},
      {"keys around the answer",
       {"ab\033[?62;4c", "x\033[Ay", "\033[?62;4c"},
       true,
       false,
       GraphicsKind::kSixel},
      {"tmux 3.3", {"\033[?1;2c"}, false, false, GraphicsKind::kBlocks},
      {"the Linux console", {"\033[?6c"}, false, false, GraphicsKind::kBlocks},
      {"silence", {}, false, true, GraphicsKind::kBlocks},
      {"only keys", {"hello", "\033[A"}, false, true, GraphicsKind::kBlocks},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    GraphicsProbe p;
    std::string written;
    for (const std::string& a : c.answers) written += p.Note(a);
    EXPECT_EQ(written, c.asksKitty ? kKittyQuery : "");
    EXPECT_EQ(p.Open(), c.open);
    p.GiveUp();
    EXPECT_FALSE(p.Open());
    EXPECT_EQ(p.Kind(), c.kind);
    EXPECT_EQ(p.CellWidth(), c.cellWidth);
    EXPECT_EQ(p.CellHeight(), c.cellHeight);
  }
}

TEST(GraphicsProbe, AsksForTheCellSizeAndTheAttributesFirst) {
  EXPECT_EQ(GraphicsProbe::FirstQuestion(), "\033[16t\033[c");
}

// A picture with a colour of its own in each quarter, the player's screen size.
Picture Quarters() {
  Picture p;
  p.width = kPlayerWidth;
  p.height = kPlayerHeight;
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      std::memcpy(&p.rgb[(static_cast<size_t>(y) * p.width + x) * 3],
                  colours[(y >= p.height / 2) * 2 + (x >= p.width / 2)], 3);
  return p;
}

uint32_t Rgb(const VTermColor& c) {
  return static_cast<uint32_t>(c.rgb.red) << 16 | c.rgb.green << 8 | c.rgb.blue;
}

TEST(Overlay, BlocksShowEveryCellsGlyphAndColoursOnTheTerminal) {
  GraphicsAbility a;
  a.colours = 1 << 24;
  const PicturePlace place = PlacePicture(a, 25, 80);
  const GraphicsOverlay o = RenderPicture(Quarters(), a, place);
  Emulator emu(25, 80);
  emu.Feed("\033[5;7H\033[31m");  // where the screen writer left the cursor and its pen
  emu.Feed(OverlayBytes(o, a));
  int row = 0, col = 0;
  emu.Cursor(row, col);
  EXPECT_EQ(row, 5);  // the cursor and pen are brought back
  EXPECT_EQ(col, 7);
  for (int r = 1; r <= o.rows; ++r) {
    for (int c = 1; c <= o.cols; ++c) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      const GraphicsOverlay::Cell& want = o.cells[(r - 1) * o.cols + c - 1];
      const VTermScreenCell got = emu.Cell(r, c);
      ASSERT_EQ(got.chars[0], want.glyph == U' ' ? 0u : static_cast<uint32_t>(want.glyph))
          << std::hex << static_cast<uint32_t>(want.glyph);
      ASSERT_TRUE(VTERM_COLOR_IS_RGB(&got.bg));
      EXPECT_EQ(Rgb(got.bg), want.bg);
      if (want.glyph != U' ') {
        EXPECT_EQ(Rgb(got.fg), want.fg);
      }
    }
  }
  // And the picture it shows: each quarter in its colour (the middle row and column aside).
  auto colourAt = [&](int r, int c, bool lower) {
    const GraphicsOverlay::Cell& k = o.cells[(r - 1) * o.cols + c - 1];
    const bool fgHalf = (k.glyph == U'\u2584') == lower || k.glyph == U'\u2588';
    return k.glyph != U' ' && fgHalf ? k.fg : k.bg;
  };
  EXPECT_EQ(colourAt(1, 1, false), 0xFF0000u);
  EXPECT_EQ(colourAt(1, o.cols, true), 0x00FF00u);
  EXPECT_EQ(colourAt(o.rows, 1, false), 0x0000FFu);
  EXPECT_EQ(colourAt(o.rows, o.cols, true), 0xFFFFFFu);
}

TEST(Overlay, BlocksIn256AndSixteenColoursUseThosePalettes) {
  for (int colours : {256, 16}) {
    SCOPED_TRACE(colours);
    GraphicsAbility a;
    a.colours = colours;
    const PicturePlace place = PlacePicture(a, 25, 80);
    const GraphicsOverlay o = RenderPicture(Quarters(), a, place);
    Emulator emu(25, 80);
    emu.Feed(OverlayBytes(o, a));
    for (int r = 1; r <= o.rows; ++r) {
      for (int c = 1; c <= o.cols; ++c) {
        const GraphicsOverlay::Cell& want = o.cells[(r - 1) * o.cols + c - 1];
        const VTermScreenCell got = emu.Cell(r, c);
        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&got.bg));
        ASSERT_EQ(got.bg.indexed.idx, want.bg) << r << "," << c;
        ASSERT_LT(want.bg, static_cast<uint32_t>(colours));
      }
    }
  }
}

TEST(Overlay, WithoutUtf8TheBlocksAreWholeCells) {
  GraphicsAbility a;
  a.colours = 16;
  a.halfBlocks = false;
  const PicturePlace place = PlacePicture(a, 25, 80);
  const GraphicsOverlay o = RenderPicture(Quarters(), a, place);
  const std::string bytes = OverlayBytes(o, a);
  for (unsigned char ch : bytes) ASSERT_LT(ch, 0x80);  // nothing outside ASCII
  for (const GraphicsOverlay::Cell& c : o.cells) ASSERT_EQ(c.glyph, U' ');
}

// The pixels a sixel stream paints: a small decoder of DCS q (colour registers in RGB
// percent, repeats, carriage returns and new lines).
struct SixelImage {
  int width = 0, height = 0;
  std::map<std::pair<int, int>, uint32_t> px;
};

SixelImage DecodeSixel(const std::string& s) {
  SixelImage img;
  size_t i = s.find("\033P");
  EXPECT_NE(i, std::string::npos);
  i = s.find('q', i);
  std::map<int, uint32_t> reg;
  int colour = 0, x = 0, band = 0;
  auto number = [&](size_t& j) {
    int v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') v = v * 10 + (s[j++] - '0');
    return v;
  };
  for (size_t j = i + 1; j < s.size();) {
    const char c = s[j];
    if (c == '\033') break;
    if (c == '"') {  // raster attributes
      ++j;
      number(j), ++j, number(j), ++j;
      img.width = number(j);
      ++j;
      img.height = number(j);
    } else if (c == '#') {
      ++j;
      const int n = number(j);
      if (j < s.size() && s[j] == ';') {
        ++j;
        const int kind = number(j);
        int v[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) ++j, v[k] = number(j);
        EXPECT_EQ(kind, 2);
        reg[n] = static_cast<uint32_t>((v[0] * 255 + 50) / 100) << 16 |
                 static_cast<uint32_t>((v[1] * 255 + 50) / 100) << 8 |
                 static_cast<uint32_t>((v[2] * 255 + 50) / 100);
      }
      colour = n;
    } else if (c == '$') {
      x = 0, ++j;
    } else if (c == '-') {
      x = 0, ++band, ++j;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      if (c == '!') {
        ++j;
        repeat = number(j);
      }
      const int bits = s[j++] - '?';
      for (int k = 0; k < repeat; ++k, ++x)
        for (int b = 0; b < 6; ++b)
          if (bits & (1 << b)) img.px[{x, band * 6 + b}] = reg[colour];
    } else {
      ++j;
    }
  }
  return img;
}

TEST(Overlay, TheSixelStreamPaintsThePictureItWasMadeFrom) {
  GraphicsAbility a;
  a.kind = GraphicsKind::kSixel;
  a.cellWidth = 10;
  a.cellHeight = 20;
  const PicturePlace place = PlacePicture(a, 25, 80);
  EXPECT_EQ(place.rows, 24);  // the last row stays free: no terminal scrolls under it
  Cross cross{true, 100, 400};
  const GraphicsOverlay o = RenderPicture(Quarters(), a, place, cross);
  const std::string bytes = OverlayBytes(o, a);
  // From the top-left cell, the cursor brought back afterwards.
  EXPECT_EQ(bytes.substr(0, 8), "\0337\033[1;1H");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\0338");
  const SixelImage img = DecodeSixel(o.image);
  const Picture want = ScalePicture(Quarters(), place.cols * 10, place.rows * 20, cross);
  ASSERT_EQ(img.width, want.width);
  ASSERT_EQ(img.height, want.height);
  int wrong = 0;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      const uint8_t* w = &want.rgb[(static_cast<size_t>(y) * want.width + x) * 3];
      auto it = img.px.find({x, y});
      const uint32_t got = it == img.px.end() ? 0 : it->second;
      const int d = std::abs(static_cast<int>(got >> 16) - w[0]) +
                    std::abs(static_cast<int>((got >> 8) & 0xFF) - w[1]) +
                    std::abs(static_cast<int>(got & 0xFF) - w[2]);
      wrong += d > 24;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Overlay, KittyPicturesAreTakenOffBeforeTheScreenIsDrawnAgain) {
  GraphicsAbility a;
  a.kind = GraphicsKind::kKitty;
  const PicturePlace place = PlacePicture(a, 25, 80);
  const GraphicsOverlay o = RenderPicture(Quarters(), a, place);
  EXPECT_EQ(o.image.substr(0, 6), "\033_Ga=T");
  EXPECT_NE(o.image.find(",c=" + std::to_string(place.cols) + ",r=" + std::to_string(place.rows)),
            std::string::npos);
  EXPECT_EQ(ClearGraphicsBytes(GraphicsKind::kKitty), "\033_Ga=d,d=A\033\\");
  EXPECT_EQ(ClearGraphicsBytes(GraphicsKind::kSixel), "");
}

}  // namespace
}  // namespace tessaly
