// End-to-end: the real program in a real terminal (a tmux pane of its own server). Type a line,
// F10 with a test player, start again: the line and the cursor are back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/need.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

using tessaly::testing::HaveTmux;
using tessaly::testing::ReadFile;

const std::string kBinary = TESSALY_BINARY;

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

TEST(TmuxProgramTest, F10HandsOverAndTheNextStartResumes) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const tessaly::testing::TempTree tree("tmux");
  const std::string root = tree.root().string(), dir = root + "/SHOWS";
  mkdir(dir.c_str(), 0755);
  // The test player notes what it was handed and ends.
  const std::string player = root + "/player.sh";
  { std::ofstream(player) << "#!/bin/sh\ncp 'A_TEMP.$$$' handed.txt\necho \"$#\" > args.txt\n"; }
  chmod(player.c_str(), 0755);
  { std::ofstream(dir + "/PIC1.PCX") << "x"; }  // the show's picture: F10 asks nothing first

  // A server of its own for each start of the program.
  tessaly::testing::TmuxSession t("tmux-256color", "program");
  t.Start(kBinary + " --player " + player + " show1", {.dir = dir});
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  // No SHOW1.SPT: row 25 says so, and which script is edited instead.
  EXPECT_NE(t.Capture().find("SHOW1.SPT not found: editing WORKING.SPT"), std::string::npos)
      << t.Capture();
  t.Literal("SHOW @ 100,50 PIC1.PCX 14");
  t.Keys("Enter");
  t.Literal("CLR 1,10,0,0,639,479");
  ASSERT_TRUE(t.WaitFor("CLR 1,10,0,0,639,479")) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.ExitStatus(), "0\n");             // the player's
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");  // the terminal was given back first
  EXPECT_EQ(ReadFile(dir + "/WORKING.SPT"),
            "SHOW @ 100,50 PIC1.PCX 14\r\nCLR 1,10,0,0,639,479\r\n\r\n");
  EXPECT_EQ(ReadFile(dir + "/args.txt"), "0\n");  // no arguments: not even the script path
  const std::string handed = ReadFile(dir + "/handed.txt");
  EXPECT_EQ(handed.substr(0, 25), "C:\\SHOWS\\WORKING.SPT\r\n 1 ") << handed;
  EXPECT_NE(handed.find("\r\n 2 \r\n*.PCX\r\n"), std::string::npos) << handed;
  ASSERT_TRUE(Exists(dir + "/A_TEMP.$$$"));

  // Start again with no argument: no title screen, the same script, the cursor on line 2.
  t.Start(kBinary, {.dir = dir});
  ASSERT_TRUE(t.WaitFor("CLR 1,10,0,0,639,479")) << t.Capture();
  EXPECT_NE(t.Capture().find("SHOW @ 100,50 PIC1.PCX 14"), std::string::npos);
  EXPECT_NE(t.Capture().find("C:\\SHOWS\\WORKING.SPT"), std::string::npos) << t.Capture();
  // Line 2 is screen row 5, text column 1 screen column 2.
  EXPECT_TRUE(t.WaitCursor(2, 5)) << t.Cursor();
  EXPECT_FALSE(Exists(dir + "/A_TEMP.$$$"));
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.ExitStatus(), "0\n");
  EXPECT_EQ(ReadFile(dir + "/WORKING.SPT"),
            "SHOW @ 100,50 PIC1.PCX 14\r\nCLR 1,10,0,0,639,479\r\n\r\n");
}

}  // namespace
