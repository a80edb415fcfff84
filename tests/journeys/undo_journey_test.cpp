// Journey: a line typed, a menu command and a block paste, each undone with Ctrl-Z and redone
// with Ctrl-R in a real terminal; then Alt+F1 with the changes unsaved, answered with Cancel
// (the editor goes on) and then with Save (the file holds the changes, the program ends).
#include <gtest/gtest.h>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

class UndoJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

TEST_P(UndoJourney, TypedMenuAndPastedLinesUndoneAndRedoneThenQuitAsksFirst) {
  Tree tree;
  const fs::path script = tree.shows() / "SHOW1.SPT";
  WriteFile(script, "CLR 1,10,0,0,639,479\r\n");
  Tmux t(GetParam());
  t.Start(tree, tree.Program("SHOW1"));
  ASSERT_TRUE(t.WaitWindow(4, "CLR 1,10,0,0,639,479")) << t.Capture();

  // A word typed on line 2.
  t.Keys("Down");
  t.Literal("Delay");
  ASSERT_TRUE(t.WaitWindow(5, "Delay")) << t.Capture();
  t.Keys("C-z");
  ASSERT_TRUE(t.WaitWindow(5, "")) << t.Capture();
  t.Keys("C-r");
  ASSERT_TRUE(t.WaitWindow(5, "Delay")) << t.Capture();

  // A menu command on line 3: KillXB from the Sound menu.
  t.Keys("Down");
  t.Keys("F8");
  ASSERT_TRUE(t.WaitFor("KillXB")) << t.Capture();
  t.Keys("Down Down Down Enter");
  ASSERT_TRUE(t.WaitWindow(6, "KillXB")) << t.Capture();
  t.Keys("C-z");
  ASSERT_TRUE(t.WaitWindow(6, "")) << t.Capture();
  t.Keys("C-r");
  ASSERT_TRUE(t.WaitWindow(6, "KillXB")) << t.Capture();

  // "CLR" marked as a column block on line 1, pasted with Shift-Ins on line 4.
  t.Keys("C-PageUp");
  t.Repeat("S-Right", 3);
  t.Keys("Down Down Down Home");
  t.Keys("S-IC");
  ASSERT_TRUE(t.WaitWindow(7, "CLR")) << t.Capture();
  t.Keys("M-BSpace");  // Alt+Backspace undoes as well
  ASSERT_TRUE(t.WaitWindow(7, "")) << t.Capture();
  EXPECT_TRUE(t.WaitWindow(6, "KillXB")) << t.Capture();
  t.Keys("C-r");
  ASSERT_TRUE(t.WaitWindow(7, "CLR")) << t.Capture();

  // Alt+F1 with all this unsaved: Cancel goes back to the editor, which goes on.
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Save the changes to SHOW1.SPT?")) << t.Capture();
  t.Literal("c");
  ASSERT_TRUE(t.WaitGone("Save the changes")) << t.Capture();
  EXPECT_TRUE(t.WaitWindow(7, "CLR")) << t.Capture();
  EXPECT_EQ(ReadFile(script), "CLR 1,10,0,0,639,479\r\n");
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Save the changes to SHOW1.SPT?")) << t.Capture();
  t.Literal("s");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
  EXPECT_EQ(ReadFile(script), "CLR 1,10,0,0,639,479\r\nDelay\r\nKillXB\r\nCLR\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terms, UndoJourney, ::testing::Values("tmux-256color", "xterm-256color"),
                         TermName);

}  // namespace
}  // namespace journeys
