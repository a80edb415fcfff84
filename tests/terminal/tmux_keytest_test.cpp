// End-to-end: the real binary's key test in a real terminal (a tmux pane of its own server),
// keys and a mouse click sent through tmux, the screen read back with capture-pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/need.h"
#include "support/tmux_session.h"

namespace {

using tessaly::testing::HaveTmux;
using tessaly::testing::Lines;
using tessaly::testing::Sh;
using Tmux = tessaly::testing::TmuxSession;

// The log's lines (columns 53..79 of rows 13..23), blank ones left out.
std::vector<std::string> LogLines(const std::string& screen) {
  std::vector<std::string> out;
  std::vector<std::string> rows = Lines(screen);
  for (int r = 13; r <= 23 && r - 1 < static_cast<int>(rows.size()); ++r) {
    // Column 53 is past 52 cells, each of one or more bytes: walk the UTF-8.
    const std::string& row = rows[r - 1];
    size_t i = 0;
    for (int col = 1; col < 53 && i < row.size(); ++col) {
      ++i;
      while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
    }
    std::string text = row.substr(i);
    size_t bar = text.find("\xE2\x94\x82");  // the frame on the right
    if (bar != std::string::npos) text = text.substr(0, bar);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

const std::string kBinary = TESSALY_BINARY;

class TmuxKeyTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

TEST_P(TmuxKeyTest, KeysMouseAndColoursComeThrough) {
  Tmux t(GetParam(), "keytest");
  // tmux does not always keep a dead pane's exit status: the wrapper shell notes it.
  t.Start(kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test.")) << t.Capture();
  EXPECT_EQ(t.Format("#{pane_height}x#{pane_width}"), "25x80");
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  EXPECT_EQ(t.Format("#{mouse_button_flag}#{mouse_sgr_flag}"), "11");
  t.Keys("F3");
  t.Keys("M-s");
  t.Keys("S-Right");
  t.Keys("C-Left");
  t.Keys("BTab");
  t.Keys("S-IC");
  // A left click at row 5, column 10, as the terminal reports it.
  t.Literal("\x1B[<0;10;5M\x1B[<0;10;5m");
  ASSERT_TRUE(t.WaitFor("MOUSE 5,10 0")) << t.Capture();
  EXPECT_EQ(LogLines(t.Capture()),
            (std::vector<std::string>{"KEY 0,61", "KEY 0,31 ALT", "KEY 0,77 SHIFT", "KEY 0,115",
                                      "KEY 0,15 SHIFT", "KEY 0,82 SHIFT", "MOUSE 5,10 1",
                                      "MOUSE 5,10 0"}))
      << t.Capture();

  // The colour chart's frame corner: a box-drawing glyph in yellow on blue.
  std::vector<std::string> coloured = Lines(t.Capture(true));
  ASSERT_GE(coloured.size(), 12u);
  const std::string& row12 = coloured[11];
  const size_t corner = row12.find("\xE2\x94\x8C");  // ┌
  ASSERT_NE(corner, std::string::npos) << row12;
  const std::string before = row12.substr(0, corner);
  EXPECT_NE(before.find("44"), std::string::npos) << before;  // blue background
  EXPECT_TRUE(before.find("93") != std::string::npos || before.find("38;5;11") != std::string::npos)
      << before;  // bright yellow

  // Glyphs of the low codes are glyphs, not control codes.
  EXPECT_NE(
      t.Capture().find("  0   ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼ "),
      std::string::npos)
      << t.Capture();
  EXPECT_NE(t.Capture().find("224 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■"),
            std::string::npos);

  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.ExitStatus(), "0\n");
  // The terminal is given back: main screen, no mouse reports.
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, EscapeAloneIsEscape) {
  Tmux t(GetParam(), "keytest");
  t.Start("exec " + kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("KEY 27")) << t.Capture();
  t.Keys("Home End PPage NPage Up DC F10");
  ASSERT_TRUE(t.WaitFor("KEY 0,68")) << t.Capture();
  EXPECT_EQ(LogLines(t.Capture()),
            (std::vector<std::string>{"KEY 27", "KEY 0,71", "KEY 0,79", "KEY 0,73", "KEY 0,81",
                                      "KEY 0,72", "KEY 0,83", "KEY 0,68"}));
}

TEST_P(TmuxKeyTest, FatalSignalGivesTheTerminalBack) {
  Tmux t(GetParam(), "keytest");
  t.Start("exec " + kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  const std::string pid = t.Format("#{pane_pid}");
  ASSERT_FALSE(pid.empty());
  Sh("kill -SEGV " + pid);
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, TerminationEndsCleanly) {
  Tmux t(GetParam(), "keytest");
  t.Start("exec " + kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  Sh("kill -TERM " + t.Format("#{pane_pid}"));
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, SmallTerminalShowsANoticeUntilLargeEnough) {
  Tmux t(GetParam(), "keytest");
  t.Start("exec " + kBinary + " --keytest", {.width = 70, .height = 20});
  ASSERT_TRUE(t.WaitFor("needs a terminal of 80 x 25")) << t.Capture();
  EXPECT_EQ(t.Capture().find("Code page 437"), std::string::npos);
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test.")) << t.Capture();
  EXPECT_EQ(t.Capture().find("needs a terminal"), std::string::npos);
  t.Keys("F3");
  EXPECT_TRUE(t.WaitFor("KEY 0,61")) << t.Capture();
}

INSTANTIATE_TEST_SUITE_P(Terms, TmuxKeyTest,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color"),
                         tessaly::testing::TermName);

}  // namespace
