// A host path on the command line (it holds "/") is found on the host and shown as its DOS path
// through the mounted drives, so a script can be opened from any directory.
#include <gtest/gtest.h>

#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

// Each script's first line tells it apart; each is a command the checker knows, so that row 25
// shows the path (with the cursor on a line with a finding, row 25 would name that instead).
TEST(HostPathArgument, IsResolvedOnTheHostAndNamedThroughTheDrives) {
  // A tree outside the first one: reached through Z:, the host's root.
  TempTree elsewhere;
  elsewhere.Write("far/FAR.SPT", "Delay 3\r\n");
  const std::string far = (elsewhere.root() / "far").string();
  std::string farDos = "Z:" + far;
  for (char& c : farDos)
    if (c == '/') c = '\\';
  struct Case {
    std::string argument;  // relative to C:\SHOWS\, the start directory
    std::string path, firstLine;
    std::string row25 = path;
  };
  const Case cases[] = {
      {"../OTHER/S.SPT", "C:\\OTHER\\S.SPT", "Delay 1"},
      {"../OTHER/S", "C:\\OTHER\\S.SPT", "Delay 1"},  // no dot in the name: .SPT added
      {"./SUB/../SUB/low.spt", "C:\\SHOWS\\SUB\\low.spt", "Delay 2"},
      {"SUB/low.spt", "C:\\SHOWS\\SUB\\low.spt", "Delay 2"},  // host spelling kept
      {far + "/FAR.SPT", farDos + "\\FAR.SPT", "Delay 3"},
      // A host path that names no file keeps the rule of any such argument.
      {"../OTHER/NONE.SPT", "C:\\SHOWS\\WORKING.SPT", "",
       "NONE.SPT not found: editing WORKING.SPT"},
      {"/nonexistent-dir/X.SPT", "C:\\SHOWS\\WORKING.SPT", "",
       "X.SPT not found: editing WORKING.SPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    LoopRun r;
    r.tree.Write("OTHER/S.SPT", "Delay 1\r\n");
    r.tree.Write("SHOWS/SUB/low.spt", "Delay 2\r\n");
    r.Start(c.argument);
    EXPECT_EQ(r.S().ScriptPath, c.path);
    EXPECT_EQ(r.Lines()[1], c.firstLine);
    EXPECT_EQ(ScreenText(r.h.screen, 25, 1, static_cast<int>(c.row25.size())), c.row25);
  }
  // An absolute path inside C:'s directory comes out on C:, the most specific drive.
  LoopRun r;
  r.tree.Write("OTHER/S.SPT", "Delay 1\r\n");
  r.Start((r.tree.root() / "OTHER" / "S.SPT").string());
  EXPECT_EQ(r.S().ScriptPath, "C:\\OTHER\\S.SPT");
}

}  // namespace
}  // namespace tessaly::testing
