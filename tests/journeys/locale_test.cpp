// The screen in a locale that is not UTF-8: frames through the terminal's line-drawing set,
// letters as ASCII stand-ins, no byte of UTF-8 on the terminal; and outside the 80 x 25 screen
// the terminal's own colours.
#include <gtest/gtest.h>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

class LocaleJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

TEST_P(LocaleJourney, FramesGoThroughTheLineDrawingSetInTheCLocale) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT",
            "REM caf\x82 \x9A"
            "ber\r\nSHOW @ 1,1 PIC1.PCX 1\r\n");
  Tmux t(GetParam());
  t.Start(tree, "env LANG=C LC_ALL=C " + tree.Program("SHOW1"));
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("REM cafe Uber")) << t.Capture();
  const std::string screen = t.Capture(true);
  // tmux keeps the cells drawn in the line-drawing set with the shift characters around them:
  // the window's left frame is the set's vertical line (beside the line the checker does not
  // mark; the first, an unknown command, has its mark there).
  EXPECT_NE(screen.find("\x0Ex\x0FSHOW @ 1,1 PIC1.PCX 1"), std::string::npos) << screen;
  for (unsigned char c : screen) ASSERT_LT(c, 0x80) << "a byte above ASCII on the screen";
}

TEST_P(LocaleJourney, OutsideTheScreenTheTerminalKeepsItsOwnColours) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", "REM wide\r\n");
  Tmux t(GetParam());
  t.Start(tree, tree.Program("SHOW1"), 100, 30);
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  const std::string screen = t.Capture(true);
  // Each row ends with the colours reset before column 81, and the rows below 25 are empty.
  size_t rowStart = 0;
  for (int row = 1; row <= 30; ++row) {
    const size_t end = screen.find('\n', rowStart);
    const std::string line = screen.substr(rowStart, end - rowStart);
    rowStart = end + 1;
    if (row > 25) {
      EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << "row " << row << ": " << line;
      EXPECT_EQ(line.find("\x1B["), std::string::npos) << "row " << row << ": " << line;
    }
  }
  t.Resize(70, 20);
  ASSERT_TRUE(t.WaitFor("needs a terminal of 80 x 25")) << t.Capture();
  const std::string notice = t.Capture(true);
  EXPECT_EQ(notice.find("\x1B[4"), std::string::npos) << "a background colour: " << notice;
}

std::string TermName(const ::testing::TestParamInfo<const char*>& info) {
  std::string s = info.param;
  for (char& c : s)
    if (c == '-') c = '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Terms, LocaleJourney, ::testing::Values("tmux-256color", "xterm-256color"),
                         TermName);

}  // namespace
}  // namespace journeys
