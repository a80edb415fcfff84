// Journey: the checker in a real terminal. The marks in the frame, row 25 naming the finding
// under the cursor, F11, Shift+F11 and F12 as the terminal sends them (CSI 23~, 23;2~, 24~),
// F10's question answered with Cancel, and a script that stays as it was.
#include <gtest/gtest.h>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

class CheckJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

TEST_P(CheckJourney, MarksRow25TheFindingKeysAndF10sQuestion) {
  Tree tree;  // it holds PIC1.PCX
  const fs::path script = tree.shows() / "SHOW1.SPT";
  const std::string text =
      "SHOW @ 1,1 PIC1.PCX 1\r\n"  // 1
      "SHOW @ 1,1 PIC9.PCX 1\r\n"  // 2: no such file, an error
      ":TOP\r\n"                   // 3
      "GOTO :TOP\r\n"              // 4
      "Sparkle\r\n";               // 5: an unknown command, a warning
  WriteFile(script, text);
  Tmux t(GetParam());
  t.Start(tree, tree.Program("SHOW1"));
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  const auto startsWith = [&](int row, const char* glyph) {
    return Eventually([&] { return Row(t.Capture(), row).rfind(glyph, 0) == 0; });
  };
  const char* frame = "\xE2\x94\x82";  // │
  const char* mark = "\xE2\x96\xBA";   // ►
  EXPECT_TRUE(startsWith(4, frame)) << t.Capture();
  EXPECT_TRUE(startsWith(5, mark)) << t.Capture();
  EXPECT_TRUE(startsWith(6, frame)) << t.Capture();
  EXPECT_TRUE(startsWith(8, mark)) << t.Capture();

  // F11: to line 2, on the file's name (column 12, screen column 13), named on row 25.
  t.Keys("F11");
  ASSERT_TRUE(t.WaitCursor(13, 5)) << t.Cursor();
  EXPECT_TRUE(t.WaitFor("picture file \"PIC9.PCX\" not found")) << t.Capture();
  t.Keys("F11");
  ASSERT_TRUE(t.WaitCursor(2, 8)) << t.Cursor();
  EXPECT_TRUE(t.WaitFor("unknown command \"Sparkle\"")) << t.Capture();
  t.Keys("S-F11");
  ASSERT_TRUE(t.WaitCursor(13, 5)) << t.Cursor();
  // F12 on line 4's GOTO: to its label on line 3; the path is back on row 25.
  t.Keys("Down Down F12");
  ASSERT_TRUE(t.WaitCursor(2, 6)) << t.Cursor();
  EXPECT_TRUE(t.WaitFor("C:\\SHOWS\\SHOW1.SPT")) << t.Capture();

  // F10: the question, Cancel, back on the error's line; no player ran.
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("1 error, line 2: picture file")) << t.Capture();
  t.Literal("c");
  ASSERT_TRUE(t.WaitGone("1 error, line 2")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(13, 5)) << t.Cursor();
  EXPECT_FALSE(fs::exists(tree.root() / "played" / "args.txt"));
  t.Keys("M-F1");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(ReadFile(script), text);
}

INSTANTIATE_TEST_SUITE_P(Terms, CheckJourney, ::testing::Values("tmux-256color", "xterm-256color"),
                         TermName);

}  // namespace
}  // namespace journeys
