// Journey: a show written from nothing with the menus and hot keys, saved, handed to the player
// with F10, resumed at the next start, searched, replaced in, a column block copied and pasted,
// printed and saved again; the files compared byte for byte with the expected ones.
#include <gtest/gtest.h>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

class WriteShowJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

// Row 24 shows the cursor's line and column in the frame ("   6: 11").
std::string Position(int line, int column) {
  char text[32];
  snprintf(text, sizeof text, "%4d:%3d", line, column);
  return text;
}

std::string HandOver(const std::string& path, int top, int cursor, const std::string& mask) {
  // Numbers with their sign position and a trailing blank; the four carried integers in print
  // zones of 14 columns.
  auto number = [](int n) { return (n < 0 ? "" : " ") + std::to_string(n) + " "; };
  std::string zones;
  for (int i = 0; i < 4; ++i) {
    zones += number(0);
    if (i < 3) zones += std::string(14 - number(0).size(), ' ');
  }
  return path + "\r\n" + number(top) + "\r\n" + number(cursor) + "\r\n" + mask + "\r\n" + zones +
         "\r\n";
}

TEST_P(WriteShowJourney, WriteSaveRunResumeEditPrintQuit) {
  Tree tree;
  Tmux t(GetParam());
  const fs::path script = tree.shows() / "SHOW1.SPT";

  // A fresh start (an option counts as an argument: no title screen): an empty WORKING.SPT.
  t.Start(tree, tree.Program());
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("C:\\SHOWS\\WORKING.SPT")) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on} #{mouse_button_flag}#{mouse_sgr_flag}"), "1 11");
  EXPECT_TRUE(t.WaitCursor(2, 4)) << t.Cursor();

  // Alt+S, SHOW @: PIC2.PCX picked in the list (the selection starts on ".."), column 100 and
  // row 50, effect 16 from the second column of the list.
  t.Keys("M-s");
  ASSERT_TRUE(t.WaitFor("File To Show")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("pic2.pcx")) << t.Capture();
  t.Keys("Tab");
  t.Keys("Down Down");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Pixel Locate")) << t.Capture();
  // Each field opens with the old value and the cursor on its first column: clear it first.
  t.Keys("M-c");
  t.Literal("100");
  t.Keys("Tab");
  t.Keys("M-c");
  t.Literal("50");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Choose Fade Effect")) << t.Capture();
  t.Keys("Right Down Down");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(4, "SHOW @ 100,50 PIC2.PCX 16")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(2, 5)) << t.Cursor();  // the next line

  // Alt+C, CLR: blue, then clear effect 10.
  t.Keys("M-c");
  ASSERT_TRUE(t.WaitFor("Korvala Color Chart")) << t.Capture();
  t.Keys("Down");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Choose Clear Effect")) << t.Capture();
  t.Repeat("Down", 9);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(5, "CLR 1,10,0,0,639,479")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(2, 6)) << t.Cursor();

  // Alt+Q, Textfade: effect 7 (the line keeps the blank after a one-digit number).
  t.Keys("M-q");
  ASSERT_TRUE(t.WaitFor("Choose Text Fade Effect")) << t.Capture();
  t.Repeat("Down", 6);
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(6, "Textfade 7")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(2, 7)) << t.Cursor();

  // Delay from the Effects menu (found by its first letter): the cursor stays after the blank.
  t.Keys("F5");
  ASSERT_TRUE(t.WaitFor("Special FX     Alt+X")) << t.Capture();
  t.Keys("d");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(7, "Delay")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(8, 7)) << t.Cursor();
  t.Literal("36");
  t.Keys("Down Home");

  // :LABEL from the Screen menu: a colon, the cursor just after it.
  t.Keys("F6");
  ASSERT_TRUE(t.WaitFor("Count Commands")) << t.Capture();
  t.Keys(":");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(8, ":")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(3, 8)) << t.Cursor();
  t.Literal("LOOP");
  t.Keys("Down Home");

  // GOTO : from the Screen menu, one up from its last item.
  t.Keys("F6");
  ASSERT_TRUE(t.WaitFor("Count Commands")) << t.Capture();
  t.Keys("End Up");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(9, "GOTO :")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(8, 9)) << t.Cursor();
  t.Literal("LOOP");
  ASSERT_TRUE(t.WaitWindow(9, "GOTO :LOOP")) << t.Capture();

  // Scroll the window down three lines and come back up: line 6, line 4 on top.
  t.Repeat("Down", 17);
  ASSERT_TRUE(t.WaitFor(Position(23, 11))) << t.Capture();
  t.Repeat("Up", 17);
  ASSERT_TRUE(t.WaitFor(Position(6, 11))) << t.Capture();
  EXPECT_EQ(WindowText(t.Capture(), 4), "Delay 36");
  EXPECT_TRUE(t.WaitCursor(12, 6)) << t.Cursor();

  // Alt+F, Save Script under a new name.
  t.Keys("M-f");
  ASSERT_TRUE(t.WaitFor("Save Script File")) << t.Capture();
  ASSERT_TRUE(
      t.WaitFor("\xE2\x94\x82"
                "C:\\SHOWS\\WORKING.SPT"))
      << t.Capture();
  t.Keys("M-c");
  t.Literal("C:\\SHOWS\\SHOW1.SPT");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitGone("Save Script File")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("C:\\SHOWS\\SHOW1.SPT ")) << t.Capture();
  EXPECT_EQ(ReadFile(script), Fixture("show_written.spt"));

  // F10: saved, handed over, the player started in the program's place.
  t.Keys("F10");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();  // the player's status
  EXPECT_EQ(ReadFile(tree.root() / "played" / "cwd.txt"), tree.shows().string() + "\n");
  EXPECT_EQ(ReadFile(tree.root() / "played" / "args.txt"), "0\n");
  EXPECT_EQ(ReadFile(tree.root() / "played" / "A_TEMP.txt"),
            HandOver("C:\\SHOWS\\SHOW1.SPT", 4, 6, "C:\\SHOWS\\*.PCX"));
  EXPECT_EQ(ReadFile(tree.root() / "played" / "script.spt"), Fixture("show_written.spt"));
  EXPECT_EQ(ReadFile(script), Fixture("show_written.spt"));
  EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
  EXPECT_EQ(t.Modes(), kModesOff);
  EXPECT_TRUE(fs::exists(tree.shows() / "A_TEMP.$$$"));

  // Start again: the same script, line 4 on top, the cursor on line 6, the hand-over gone.
  t.Start(tree, tree.Program());
  ASSERT_TRUE(t.WaitFor("C:\\SHOWS\\SHOW1.SPT ")) << t.Capture();
  ASSERT_TRUE(t.WaitWindow(4, "Delay 36")) << t.Capture();
  EXPECT_EQ(WindowText(t.Capture(), 5), ":LOOP");
  EXPECT_EQ(WindowText(t.Capture(), 6), "GOTO :LOOP");
  EXPECT_TRUE(t.WaitCursor(2, 6)) << t.Cursor();
  EXPECT_TRUE(t.WaitFor(Position(6, 1))) << t.Capture();
  EXPECT_FALSE(fs::exists(tree.shows() / "A_TEMP.$$$"));

  // To the top, then Alt+F2: "loop" found on line 5, column 2, shown as the window's top line.
  t.Keys("C-PPage");
  ASSERT_TRUE(t.WaitWindow(4, "SHOW @ 100,50 PIC2.PCX 16")) << t.Capture();
  t.Keys("M-F2");
  ASSERT_TRUE(t.WaitFor("Search Script File")) << t.Capture();
  t.Literal("loop");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(4, ":LOOP")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(3, 4)) << t.Cursor();
  EXPECT_TRUE(t.WaitFor(Position(5, 2))) << t.Capture();

  // Alt+F3: the find field opens with LOOP; pic replaced by IMG; the cursor on the change.
  t.Keys("M-F3");
  ASSERT_TRUE(t.WaitFor("Search & Replace Script File")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("\xE2\x94\x82LOOP ")) << t.Capture();
  t.Keys("M-c");
  t.Literal("pic");
  t.Keys("Tab");
  t.Literal("IMG");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitWindow(4, "SHOW @ 100,50 IMG2.PCX 16")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(16, 4)) << t.Cursor();

  // A column block, columns 1 to 4 of lines 1 and 2, pasted at column 11 of line 4: both rows
  // go after the ends of lines 4 and 5, padded with blanks.
  t.Keys("Home");
  t.Repeat("S-Right", 4);
  t.Keys("S-Down");
  ASSERT_TRUE(t.WaitFor(Position(2, 5))) << t.Capture();
  t.Keys("Down Down End Right");
  ASSERT_TRUE(t.WaitFor(Position(4, 11))) << t.Capture();
  t.Keys("S-IC");
  ASSERT_TRUE(t.WaitWindow(7, "Delay 36  SHOW")) << t.Capture();
  EXPECT_TRUE(t.WaitWindow(8, ":LOOP     CLR")) << t.Capture();
  EXPECT_TRUE(t.WaitCursor(12, 7)) << t.Cursor();  // the cursor does not move

  // Print Script from the File menu: every line and the empty one after, then a form feed.
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("Print Script")) << t.Capture();
  t.Keys("p");
  t.Keys("Enter");
  const fs::path printout = tree.root() / "printout.prn";
  EXPECT_TRUE(Eventually([&] { return ReadFile(printout) == Fixture("show_edited.prn"); }))
      << ReadFile(printout);
  ASSERT_TRUE(t.WaitGone("Print Script")) << t.Capture();
  ASSERT_TRUE(t.WaitWindow(4, "SHOW @ 100,50 IMG2.PCX 16")) << t.Capture();

  // Save under the name it has, then Alt+F1.
  t.Keys("M-f");
  ASSERT_TRUE(
      t.WaitFor("\xE2\x94\x82"
                "C:\\SHOWS\\SHOW1.SPT"))
      << t.Capture();
  t.Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return ReadFile(script) == Fixture("show_edited.spt"); }))
      << ReadFile(script);
  ASSERT_TRUE(t.WaitGone("Save Script File")) << t.Capture();
  t.Keys("M-F1");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
  EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
  EXPECT_EQ(ReadFile(script), Fixture("show_edited.spt"));
  EXPECT_FALSE(fs::exists(tree.shows() / "A_TEMP.$$$"));
  EXPECT_FALSE(fs::exists(tree.shows() / "SHOW1.SPT.SAV"));  // nothing was left unsaved
  EXPECT_TRUE(fs::is_empty(tree.root() / "ZDRIVE"));
}

// F10 with a player that cannot be started: the script is saved, the terminal comes back, row 25
// says why, no hand-over file is left behind and the editing goes on.
TEST_P(WriteShowJourney, F10WithAMissingPlayerSavesAndGoesOn) {
  Tree tree;
  const fs::path script = tree.shows() / "SHOW1.SPT";
  WriteFile(script, "CLR 1,10,0,0,639,479\r\n\r\n");
  Tmux t(GetParam());
  t.Start(tree, Quote(TESSALY_BINARY) + " --player " + Quote((tree.root() / "nothere").string()) +
                    " SHOW1");
  ASSERT_TRUE(t.WaitWindow(4, "CLR 1,10,0,0,639,479")) << t.Capture();
  t.Keys("Down");
  t.Literal("Pause 5");
  ASSERT_TRUE(t.WaitWindow(5, "Pause 5")) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("Player not started")) << t.Capture();
  EXPECT_NE(Row(t.Capture(), 25).find("nothere"), std::string::npos) << t.Capture();
  EXPECT_EQ(ReadFile(script), "CLR 1,10,0,0,639,479\r\nPause 5\r\n\r\n");
  EXPECT_FALSE(fs::exists(tree.shows() / "A_TEMP.$$$"));
  EXPECT_EQ(t.Format("#{alternate_on} #{mouse_button_flag}#{mouse_sgr_flag}"), "1 11");
  EXPECT_TRUE(fs::is_empty(tree.root() / "played"));

  t.Literal("0");
  ASSERT_TRUE(t.WaitWindow(5, "Pause 50")) << t.Capture();
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Discard")) << t.Capture();  // the 0 is unsaved
  t.Literal("d");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
  EXPECT_EQ(ReadFile(script), "CLR 1,10,0,0,639,479\r\nPause 5\r\n\r\n");  // Alt+F1 saves nothing
}

INSTANTIATE_TEST_SUITE_P(Terms, WriteShowJourney,
                         ::testing::Values("tmux-256color", "xterm-256color"), TermName);

}  // namespace
}  // namespace journeys
