// Journey: pictures through the real binary. In tmux (which answers DA1 without sixel) Ctrl-O
// shows the line's picture as coloured half blocks and a key puts the screen back exactly; F3
// in the picker does the same and the picker goes on. Under Xvfb, xterm -ti vt340 answers with
// sixel: the picture is painted in pixels and taken off again.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "journeys/journey_rig.h"
#include "support/need.h"
#include "support/picture_files.h"

extern char** environ;

namespace journeys {
namespace {

using tessaly::testing::MakePcx;
using tessaly::testing::PcxSpec;
using tessaly::testing::Sh;

// 640 x 480, a colour of its own in each quarter: red, green, blue, white.
std::string QuartersPcx() {
  PcxSpec s;
  s.width = 640;
  s.height = 480;
  s.bits = 8;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      s.pixels.push_back(static_cast<uint8_t>((y >= 240) * 2 + (x >= 320) + 1));
  s.palette256.assign(768, 0);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 4; ++i) std::memcpy(&s.palette256[(i + 1) * 3], colours[i], 3);
  return MakePcx(s);
}

const std::string kHalfBlock = "\xE2\x96\x84";  // ▄

// The glyphs of a captured row, as UTF-8 characters.
std::vector<std::string> Glyphs(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    const auto c = static_cast<unsigned char>(row[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

// What the pane shows: every glyph, and the colours of rows 1 to 24. What cannot be seen is
// left out, since the writer leaves it as it finds it: the foreground of a blank (tmux's
// ESC [ 39 m) and the attributes of row 25's blanks.
std::string Seen(const Tmux& t) {
  std::vector<std::string> rows = tessaly::testing::Lines(t.Capture(true));
  if (rows.size() >= 25) rows[24] = Row(t.Capture(), 25);
  std::string s;
  for (const std::string& r : rows) s += r + "\n";
  for (size_t at; (at = s.find("\033[39m")) != std::string::npos;) s.erase(at, 5);
  return s;
}

class PicturesInTmux : public ::testing::Test {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

TEST_F(PicturesInTmux, CtrlOShowsHalfBlocksAndAKeyPutsTheScreenBack) {
  Tree tree;
  WriteFile(tree.shows() / "QUART.PCX", QuartersPcx());
  WriteFile(tree.shows() / "P.SPT", "SHOW @ 0,0 QUART.PCX 14\r\n");
  Tmux t("tmux-256color");
  t.Start(tree, tree.Program("P.SPT"));
  ASSERT_TRUE(t.WaitFor("SHOW @ 0,0 QUART.PCX 14")) << t.Capture();
  // Settled: the cursor is in the window.
  ASSERT_TRUE(t.WaitCursor(2, 4)) << t.Cursor();
  const std::string before = Seen(t);

  t.Keys("C-o");
  ASSERT_TRUE(t.WaitFor("640 x 480")) << t.Capture();
  const std::string shown = t.Capture();
  // Every row of the picture is half blocks from column 1 to its right edge; beside it the
  // name, nothing of the editor.
  int width = 0;
  for (int r = 1; r <= 25; ++r) {
    const std::vector<std::string> g = Glyphs(Row(shown, r));
    int n = 0;
    while (n < static_cast<int>(g.size()) && g[n] == kHalfBlock) ++n;
    if (r == 1) width = n;
    EXPECT_EQ(n, width) << "row " << r << ": " << Row(shown, r);
  }
  EXPECT_GE(width, 60);
  EXPECT_LE(width, 70);
  EXPECT_EQ(shown.find("F2=Colors"), std::string::npos);
  // The colours: the top-left quarter red, the bottom-right white (tmux shows 256 colours).
  const std::string colours = t.Capture(true);
  const std::string top = Row(colours, 2), bottom = Row(colours, 24);
  EXPECT_NE(top.find("196m"), std::string::npos) << top;        // red
  EXPECT_NE(bottom.find("231m"), std::string::npos) << bottom;  // white

  t.Keys("x");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  EXPECT_TRUE(Eventually([&] { return Seen(t) == before; })) << t.Capture(true);
  // The key that closed the picture was not typed.
  EXPECT_EQ(WindowText(t.Capture(), 4), "SHOW @ 0,0 QUART.PCX 14");
  t.Keys("M-F1");
}

TEST_F(PicturesInTmux, F3InThePickerShowsThePictureAndThePickerGoesOn) {
  Tree tree;
  WriteFile(tree.shows() / "PIC2.PCX", QuartersPcx());
  Tmux t("tmux-256color");
  t.Start(tree, tree.Program());
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Keys("M-s");
  ASSERT_TRUE(t.WaitFor("pic2.pcx")) << t.Capture();
  t.Keys("Tab");
  t.Keys("Down Down");  // pic2.pcx, as the SHOW journey picks it
  ASSERT_TRUE(Eventually([&] { return t.Cursor() != ""; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string picker = t.Capture();
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("640 x 480")) << t.Capture();
  t.Keys("Space");
  ASSERT_TRUE(t.WaitFor("File To Show")) << t.Capture();
  EXPECT_TRUE(Eventually([&] { return t.Capture() == picker; })) << t.Capture();
  // The picker goes on: Enter picks the file and Pixel Locate opens.
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Pixel Locate")) << t.Capture();
  t.Keys("Escape");
  t.Keys("M-F1");
}

// ---------------------------------------------------------------- xterm -ti vt340

bool Have(const char* program) {
  return system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A process the test starts and ends (by its pid).
struct Child {
  pid_t pid = -1;
  explicit Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> e;
    for (std::string& s : envStrings) e.push_back(s.data());
    e.push_back(nullptr);
    if (posix_spawnp(&pid, a[0], nullptr, nullptr, a.data(), e.data()) != 0) pid = -1;
  }
  ~Child() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
};

// A screenshot of an X display read from xwd's file: 32-bit pixels of a TrueColor visual.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool operator==(const Shot&) const = default;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
  // How many pixels are near this colour (each channel within 40).
  int Count(uint32_t colour) const {
    int n = 0;
    for (uint32_t p : rgb) n += Near(p, colour);
    return n;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 40)
        return false;
    return true;
  }
};

bool TakeShot(const std::string& display, Shot& shot) {
  const std::string xwd = Sh("xwd -root -silent -display " + display);
  auto card = [&](size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + i * 4;
    return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (xwd.size() < 100) return false;
  const uint32_t headerSize = card(0), width = card(4), height = card(5), byteOrder = card(7),
                 bitsPerPixel = card(11), bytesPerLine = card(12), redMask = card(14),
                 greenMask = card(15), blueMask = card(16), colours = card(19);
  if (bitsPerPixel != 32) return false;
  const size_t data = headerSize + colours * 12;
  if (xwd.size() < data + static_cast<size_t>(bytesPerLine) * height) return false;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  shot.rgb.resize(static_cast<size_t>(width) * height);
  auto channel = [](uint32_t v, uint32_t mask) {
    while (mask && !(mask & 1)) v >>= 1, mask >>= 1;
    return v & mask;
  };
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(xwd.data()) + data +
                      static_cast<size_t>(y) * bytesPerLine + x * 4;
      const uint32_t v = byteOrder == 0
                             ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                             : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      shot.rgb[static_cast<size_t>(y) * width + x] = channel(v & redMask, redMask) << 16 |
                                                     channel(v & greenMask, greenMask) << 8 |
                                                     channel(v & blueMask, blueMask);
    }
  }
  return true;
}

TEST(PicturesInXterm, Vt340ShowsTheSixelPictureAndTakesItOffAgain) {
  TESSALY_NEED(Have("Xvfb") && Have("xterm") && Have("xdotool") && Have("xwd"),
               "Xvfb, xterm, xdotool or xwd is not installed");
  Tree tree;
  WriteFile(tree.shows() / "QUART.PCX", QuartersPcx());
  WriteFile(tree.shows() / "P.SPT", "SHOW @ 0,0 QUART.PCX 14\r\n");
  // A display number no other server has.
  int n = 90 + getpid() % 400;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
  const std::string display = ":" + std::to_string(n);
  Child server({"Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
  ASSERT_GT(server.pid, 0);
  ASSERT_TRUE(
      Eventually([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)); }));
  Child term(
      {"xterm", "-display", display, "-ti", "vt340", "-geometry", "80x25", "-e", "/bin/sh", "-c",
       "cd " + Quote(tree.shows().string()) + " && exec " + Quote(TESSALY_BINARY) + " P.SPT"});
  ASSERT_GT(term.pid, 0);
  const std::string window = [&] {
    std::string w;
    Eventually([&] {
      w = Sh("DISPLAY=" + display + " xdotool search --class xterm | head -n 1");
      return !w.empty();
    });
    return w.substr(0, w.find('\n'));
  }();
  ASSERT_FALSE(window.empty());
  const uint32_t red = 0xFF0000, white = 0xFFFFFF;
  Shot before, shot;
  // The editor is drawn once the screen stops changing.
  ASSERT_TRUE(Eventually([&] {
    Shot a, b;
    if (!TakeShot(display, a)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!TakeShot(display, b) || !(a == b) || a.Count(0) == static_cast<int>(a.rgb.size()))
      return false;
    before = b;
    return true;
  }));
  // The editor's own red and white are a few letters; a quarter of the picture is thousands.
  const int redBefore = before.Count(red), whiteBefore = before.Count(white);
  Sh("DISPLAY=" + display + " xdotool windowfocus " + window + " key ctrl+o");
  // Pixels: a quarter of the picture red, one white, many pixels each.
  ASSERT_TRUE(
      Eventually([&] { return TakeShot(display, shot) && shot.Count(red) > redBefore + 10000; }));
  EXPECT_GT(shot.Count(white), whiteBefore + 10000);
  // Red is above and left of white.
  int redX = -1, redY = -1, whiteX = -1, whiteY = -1;
  for (int y = 0; y < shot.height && redX < 0; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (Shot::Near(shot.At(x, y), red)) {
        redX = x, redY = y;
        break;
      }
  for (int y = shot.height - 1; y >= 0 && whiteX < 0; --y)
    for (int x = shot.width - 1; x >= 0; --x)
      if (Shot::Near(shot.At(x, y), white)) {
        whiteX = x, whiteY = y;
        break;
      }
  EXPECT_LT(redX, whiteX);
  EXPECT_LT(redY, whiteY);

  Sh("DISPLAY=" + display + " xdotool windowfocus " + window + " key x");
  // The picture is gone and the screen is the editor's again, pixel for pixel.
  EXPECT_TRUE(Eventually([&] { return TakeShot(display, shot) && shot == before; }));
  Sh("DISPLAY=" + display + " xdotool windowfocus " + window + " key alt+F1");
}

}  // namespace
}  // namespace journeys
