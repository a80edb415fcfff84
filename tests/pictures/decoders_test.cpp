// The PCX and GIF decoders on files the tests make: every depth and plane layout, runs across
// line ends, both palettes, interlaced and offset frames, and files that are cut short or lie.
#include <gtest/gtest.h>

#include <fstream>

#include "pictures/picture.h"
#include "support/picture_files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using testing::GifSpec;
using testing::MakeGif;
using testing::MakePcx;
using testing::PcxSpec;

// A palette whose entry i is (i, 255 - i, i * 7 mod 256): every index gives its own colour.
std::vector<uint8_t> Palette(int n) {
  std::vector<uint8_t> p;
  for (int i = 0; i < n; ++i) {
    p.push_back(static_cast<uint8_t>(i));
    p.push_back(static_cast<uint8_t>(255 - i));
    p.push_back(static_cast<uint8_t>(i * 7));
  }
  return p;
}

// Indices that use every value up to max and change from pixel to pixel, with long runs too.
std::vector<uint8_t> Pattern(int w, int h, int max) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(static_cast<uint8_t>(x < w / 2 ? (x * 3 + y) % (max + 1) : y % (max + 1)));
  return px;
}

void ExpectPixels(const Picture& pic, const std::vector<uint8_t>& indices,
                  const std::vector<uint8_t>& palette) {
  ASSERT_EQ(pic.rgb.size(), indices.size() * 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(pic.rgb[i * 3 + c], palette[indices[i] * 3 + c])
          << "pixel " << i % pic.width << "," << i / pic.width << " channel " << c;
    }
  }
}

struct LayoutCase {
  int bits, planes;
  bool acrossLines;
  bool compressed;
};

class PcxLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PcxLayout, DecodesEveryPixelThroughItsPalette) {
  const LayoutCase c = GetParam();
  PcxSpec s;
  s.bits = c.bits;
  s.planes = c.planes;
  s.width = 37;  // not a whole number of bytes at any depth
  s.height = 5;
  s.runsAcrossLines = c.acrossLines;
  s.compressed = c.compressed;
  const int total = c.bits * c.planes;
  std::vector<uint8_t> palette;
  if (total == 1) {
    palette = {0, 0, 0, 255, 255, 255};
  } else if (total <= 4) {
    palette = Palette(16);
    s.palette16 = palette;
  } else {
    palette = Palette(256);
    s.palette256 = palette;
  }
  s.pixels = Pattern(s.width, s.height, (1 << total) - 1);
  Picture pic;
  std::string why;
  ASSERT_TRUE(DecodePcx(MakePcx(s), pic, why)) << why;
  EXPECT_EQ(pic.width, 37);
  EXPECT_EQ(pic.height, 5);
  ExpectPixels(pic, s.pixels, palette);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PcxLayout,
    ::testing::Values(LayoutCase{1, 1, false, true}, LayoutCase{1, 2, false, true},
                      LayoutCase{1, 3, false, true}, LayoutCase{1, 4, false, true},
                      LayoutCase{1, 4, true, true}, LayoutCase{2, 1, false, true},
                      LayoutCase{2, 2, true, true}, LayoutCase{4, 1, false, true},
                      LayoutCase{4, 1, true, true}, LayoutCase{8, 1, false, true},
                      LayoutCase{8, 1, true, true}, LayoutCase{8, 1, false, false},
                      LayoutCase{2, 4, false, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& i) {
      return std::to_string(i.param.bits) + "Bits" + std::to_string(i.param.planes) + "Planes" +
             (i.param.acrossLines ? "RunsAcrossLines" : "") +
             (i.param.compressed ? "" : "Uncompressed");
    });

TEST(Pcx, TrueColourPlanesAreRedGreenBlue) {
  PcxSpec s;
  s.planes = 3;
  s.width = 5;
  s.height = 3;
  for (int i = 0; i < 15; ++i) {
    s.pixels.push_back(static_cast<uint8_t>(i * 10));
    s.pixels.push_back(static_cast<uint8_t>(200 - i));
    s.pixels.push_back(static_cast<uint8_t>(i * i));
  }
  s.runsAcrossLines = true;
  Picture pic;
  std::string why;
  ASSERT_TRUE(DecodePcx(MakePcx(s), pic, why)) << why;
  EXPECT_EQ(pic.rgb, s.pixels);
}

TEST(Pcx, AnEmptyHeaderPaletteMeansTheEgaColours) {
  PcxSpec s;
  s.bits = 4;
  s.width = 16;
  s.height = 1;
  for (int i = 0; i < 16; ++i) s.pixels.push_back(static_cast<uint8_t>(i));
  Picture pic;
  std::string why;
  ASSERT_TRUE(DecodePcx(MakePcx(s), pic, why)) << why;
  // Blue, then bright yellow and white at the end.
  EXPECT_EQ(std::vector<uint8_t>(pic.rgb.begin() + 3, pic.rgb.begin() + 6),
            (std::vector<uint8_t>{0, 0, 170}));
  EXPECT_EQ(std::vector<uint8_t>(pic.rgb.begin() + 14 * 3, pic.rgb.end()),
            (std::vector<uint8_t>{255, 255, 85, 255, 255, 255}));
}

struct BadCase {
  const char* name;
  std::string bytes;
  const char* message;  // a part of the reason
};

std::vector<BadCase> BadPcxCases() {
  PcxSpec good;
  good.width = 20;
  good.height = 6;
  good.pixels = Pattern(20, 6, 255);
  good.palette256 = Palette(256);
  const std::string file = MakePcx(good);
  std::vector<BadCase> cases;
  cases.push_back({"Empty", "", "not a PCX"});
  cases.push_back({"NotPcx", "GIF89a" + std::string(200, 'x'), "not a PCX"});
  cases.push_back({"HeaderOnly", file.substr(0, 100), "not a PCX"});
  // The lines stop half-way: the palette is still at the end.
  {
    PcxSpec s = good;
    s.palette256.clear();
    std::string cut = MakePcx(s);
    cut.resize(128 + (cut.size() - 128) / 2);
    cut += '\x0C';
    cut.append(reinterpret_cast<const char*>(good.palette256.data()), 768);
    cases.push_back({"CutShort", cut, "cut short at line"});
  }
  cases.push_back({"NoEndPalette", file.substr(0, file.size() - 769), "256-colour palette"});
  {
    std::string b = file;
    b[3] = 3;
    cases.push_back({"ThreeBits", b, "3 bits in 1 planes"});
  }
  {
    std::string b = file;
    b[65] = 5;
    cases.push_back({"FivePlanes", b, "8 bits in 5 planes"});
  }
  {
    std::string b = file;
    b[65] = 2;  // 16 bits a pixel
    cases.push_back({"EightBitsTwoPlanes", b, "8 bits in 2 planes"});
  }
  {
    std::string b = file;
    b[8] = '\xFF';
    b[9] = '\x7F';  // 32768 pixels wide
    cases.push_back({"HugeWidth", b, "larger than a picture"});
  }
  {
    std::string b = file;
    b[10] = '\xFF';
    b[11] = '\x0F';  // 4096 lines of a file that holds 6
    cases.push_back({"LyingHeight", b, "cannot hold the 4096 lines"});
  }
  {
    std::string b = file;
    b[66] = 4;
    b[67] = 0;
    cases.push_back({"FewLineBytes", b, "4 bytes a line, too few for 20"});
  }
  {
    std::string b = file;
    b[8] = 0;
    b[9] = 0;
    b[4] = 5;  // xmax 0 < xmin 5
    cases.push_back({"Empty", b, "empty picture"});
  }
  {
    std::string b = file;
    b[2] = 7;
    cases.push_back({"UnknownCompression", b, "unknown compression"});
  }
  return cases;
}

TEST(Pcx, BadFilesGiveAReasonAndNoPicture) {
  for (const BadCase& c : BadPcxCases()) {
    SCOPED_TRACE(c.name);
    Picture pic;
    std::string why;
    EXPECT_FALSE(DecodePcx(c.bytes, pic, why));
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
  }
}

GifSpec SmallGif() {
  GifSpec s;
  s.width = s.canvasWidth = 11;
  s.height = s.canvasHeight = 13;  // not a multiple of the interlace passes
  s.pixels = Pattern(11, 13, 15);
  s.palette = Palette(16);
  return s;
}

TEST(Gif, EightySevenAndEightyNineAndInterlacedGiveTheSamePixels) {
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    GifSpec s = SmallGif();
    s.version89 = variant & 1;
    s.interlaced = variant & 2;
    s.localMap = variant == 3;
    const std::string file = MakeGif(s);
    ASSERT_EQ(file.substr(0, 6), s.version89 ? "GIF89a" : "GIF87a");
    Picture pic;
    std::string why;
    ASSERT_TRUE(DecodeGif(file, pic, why)) << why;
    EXPECT_EQ(pic.width, 11);
    EXPECT_EQ(pic.height, 13);
    ExpectPixels(pic, s.pixels, s.palette);
  }
}

TEST(Gif, AFrameLiesOnTheCanvasWithItsTransparentColourBlack) {
  GifSpec s;
  s.canvasWidth = 6;
  s.canvasHeight = 4;
  s.left = 2;
  s.top = 1;
  s.width = 3;
  s.height = 2;
  s.version89 = true;
  s.transparent = 1;
  s.pixels = {2, 1, 3, 3, 2, 1};
  s.palette = Palette(4);
  s.frames = 2;  // the second frame (all index 0) is not shown
  Picture pic;
  std::string why;
  ASSERT_TRUE(DecodeGif(MakeGif(s), pic, why)) << why;
  ASSERT_EQ(pic.width, 6);
  ASSERT_EQ(pic.height, 4);
  std::vector<uint8_t> canvas(6 * 4, 255);  // 255: black
  canvas[1 * 6 + 2] = 2;
  canvas[1 * 6 + 4] = 3;
  canvas[2 * 6 + 2] = 3;
  canvas[2 * 6 + 3] = 2;
  std::vector<uint8_t> palette = Palette(256);
  palette[255 * 3] = palette[255 * 3 + 1] = palette[255 * 3 + 2] = 0;
  ExpectPixels(pic, canvas, palette);
}

TEST(Gif, BadFilesGiveAReasonAndNoPicture) {
  const std::string good = MakeGif(SmallGif());
  std::string huge = good;
  huge[6] = '\xFF';
  huge[7] = '\x7F';  // a canvas 32767 wide
  std::string noFrame = good.substr(0, 13 + 48) + ";";
  const BadCase cases[] = {
      {"Empty", "", "not a GIF"},
      {"NotGif", "GIF90a" + good.substr(6), "not a GIF"},
      {"CutInHeader", good.substr(0, 9), "header is broken"},
      {"CutInPixels", good.substr(0, good.size() - 20), "cut short"},
      {"HugeCanvas", huge, "larger than a picture"},
      {"NoFrame", noFrame, "no picture"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture pic;
    std::string why;
    EXPECT_FALSE(DecodeGif(c.bytes, pic, why));
    EXPECT_NE(why.find(c.message), std::string::npos) << why;
  }
}

TEST(LoadPicture, ChoosesTheDecoderByTheFileAndNamesWhatIsWrong) {
  testing::TempTree tree("pictures");
  PcxSpec pcx;
  pcx.bits = 4;
  pcx.pixels = Pattern(8, 4, 15);
  const std::string gifBytes = MakeGif(SmallGif());
  {
    // A GIF named .PCX is still read as what it is.
    std::ofstream(tree.Path("A.PCX"), std::ios::binary) << gifBytes;
    std::ofstream(tree.Path("b.gif"), std::ios::binary) << MakePcx(pcx);
    std::ofstream(tree.Path("TEXT.PCX"), std::ios::binary) << "SHOW @ 1,2 X.PCX\r\n";
  }
  Picture pic;
  std::string why;
  ASSERT_TRUE(LoadPicture(tree.Path("A.PCX"), pic, why)) << why;
  EXPECT_EQ(pic.width, 11);
  ASSERT_TRUE(LoadPicture(tree.Path("b.gif"), pic, why)) << why;
  EXPECT_EQ(pic.width, 8);
  EXPECT_FALSE(LoadPicture(tree.Path("TEXT.PCX"), pic, why));
  EXPECT_EQ(why, "it is neither a PCX nor a GIF picture");
  EXPECT_FALSE(LoadPicture(tree.Path("MISSING.PCX"), pic, why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(LoadPicture(tree.root().string(), pic, why));
  EXPECT_EQ(why, "it is not a file");
}

TEST(IsPictureName, TakesPcxAndGifInAnyCase) {
  EXPECT_TRUE(IsPictureName("PIC1.PCX"));
  EXPECT_TRUE(IsPictureName("c:\\shows\\logo.gif"));
  EXPECT_TRUE(IsPictureName("a.Gif"));
  EXPECT_FALSE(IsPictureName("SONG.VOC"));
  EXPECT_FALSE(IsPictureName("PCX"));
  EXPECT_FALSE(IsPictureName("A.PCXX"));
}

}  // namespace
}  // namespace tessaly
