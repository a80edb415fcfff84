// End-to-end: the real binary in a real terminal (a tmux pane on a server of its own). Alt+S
// writes a SHOW @ line through the file picker, Pixel Locate and the fade-effect list; F10
// saves the script and starts a test player; the saved file holds the line.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/need.h"
#include "support/processes.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaly::testing;  // the tmux session and its helpers
using Tmux = TmuxSession;

// A temporary tree with a SHOWS directory to start the program in.
struct ShowsTree : TempTree {
  ShowsTree() : TempTree("e2e") { fs::create_directories(root() / "SHOWS"); }
};

TEST(CommandsInTmux, ShowAtThroughPickerPixelLocateAndEffectThenF10) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const tessaly::testing::TempTree tree("e2e");
  const fs::path& root = tree.root();
  const fs::path shows = root / "SHOWS";
  fs::create_directories(shows);
  std::ofstream(shows / "PIC1.PCX") << "picture";
  // The player records that it ran, and in which directory, then ends.
  const fs::path player = root / "player.sh";
  std::ofstream(player) << "#!/bin/sh\npwd > \"" << (root / "played").string() << "\"\n";
  fs::permissions(player, fs::perms::owner_all);

  Tmux t("tmux-256color", "cmd-show");
  t.Start("cd " + Quote(shows.string()) + " && exec " + Quote(TESSALY_BINARY) + " --player " +
          Quote(player.string()));
  ASSERT_TRUE(t.WaitFor("Tessaly IV")) << t.Capture();

  t.Keys("M-s");  // Alt+S: SHOW @
  ASSERT_TRUE(t.WaitFor("File To Show")) << t.Capture();
  t.Literal("PIC1.PCX");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Pixel Locate")) << t.Capture();
  t.Keys("M-c");  // clear the Column field
  t.Literal("100");
  t.Keys("Tab");
  t.Keys("M-c");
  t.Literal("50");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Choose Fade Effect")) << t.Capture();
  for (int i = 0; i < 14; ++i) t.Keys("Down");
  ASSERT_TRUE(t.WaitFor("14 - Explode")) << t.Capture();
  t.Keys("Enter");
  // The editor shows the new line.
  ASSERT_TRUE(t.WaitFor("SHOW @ 100,50 PIC1.PCX 14")) << t.Capture();

  t.Keys("F10");
  const bool played = Eventually([&] { return fs::exists(root / "played"); });
  ASSERT_TRUE(played) << t.Capture();
  const std::string saved = ReadFile(shows / "WORKING.SPT");
  EXPECT_EQ(saved.substr(0, saved.find("\r\n") + 2), "SHOW @ 100,50 PIC1.PCX 14\r\n") << saved;
  EXPECT_TRUE(fs::exists(shows / "A_TEMP.$$$"));
}

TEST(CommandsInTmux, DosShellRunsTheUsersShellAndGivesTheScreenBack) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const ShowsTree tree;
  const fs::path& root = tree.root();

  Tmux t("tmux-256color", "cmd-dos");
  t.Start("cd " + Quote((root / "SHOWS").string()) + " && SHELL=/bin/sh PS1='$ ' exec " +
          Quote(TESSALY_BINARY) + " X");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("DOS Shell")) << t.Capture();
  t.Keys("Up");  // from New Script round to Quit
  t.Keys("Up");  // DOS Shell
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Type EXIT to return to Tessaly")) << t.Capture();
  t.Literal("echo from-the-shell");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("from-the-shell")) << t.Capture();
  t.Literal("exit");
  t.Keys("Enter");
  // The program's screen is back: rows 1 and 25 and the editor window.
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  const std::string screen = t.Capture();
  EXPECT_NE(screen.find("Tessaly IV"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("from-the-shell"), std::string::npos) << screen;
}

// The note stands alone on a cleared terminal, in light green on black, whatever the terminal
// showed before the program started.
TEST(CommandsInTmux, DosShellNoteOnRowOneOfAClearedScreenInLightGreen) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const ShowsTree tree;
  const fs::path& root = tree.root();

  Tmux t("tmux-256color", "cmd-note");
  // The shell prints nothing of its own until a key comes.
  t.Start("cd " + Quote((root / "SHOWS").string()) +
          " && for i in 1 2 3 4 5; do echo left-before-$i; done && SHELL=/bin/sh PS1= exec " +
          Quote(TESSALY_BINARY) + " X");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("DOS Shell")) << t.Capture();
  t.Keys("Up");
  t.Keys("Up");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Type EXIT to return to Tessaly")) << t.Capture();
  const std::string plain = t.Capture();
  EXPECT_EQ(tessaly::testing::Row(plain, 1), "Type EXIT to return to Tessaly") << plain;
  EXPECT_EQ(plain.find("left-before"), std::string::npos) << plain;
  // Light green (bright 2, on a 16-colour terminal 92) on black (40), then the normal colours.
  const std::string coloured = tessaly::testing::Row(t.Capture(true), 1);
  const size_t text = coloured.find("Type EXIT");
  ASSERT_NE(text, std::string::npos) << coloured;
  const std::string before = coloured.substr(0, text);
  EXPECT_NE(before.find("92"), std::string::npos) << coloured;
  EXPECT_NE(before.find("40"), std::string::npos) << coloured;
  t.Literal("exit");
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
}

// A printer that never ends, on a real terminal: Escape gives up on it, and SIGTERM while it
// runs ends it too and keeps the edit in a recovery file.
TEST(CommandsInTmux, APrinterThatHangsIsGivenUpWithEscapeAndEndsOnSigterm) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const ShowsTree tree;
  const fs::path& root = tree.root();
  // Each start notes its pid and its parent's (the program), then sleeps for good.
  const fs::path pids = root / "pids";
  const fs::path printer = root / "printer.sh";
  std::ofstream(printer) << "#!/bin/sh\necho $$ $PPID >> \"" << pids.string()
                         << "\"\nexec sleep 1000\n";
  fs::permissions(printer, fs::perms::owner_all);
  auto started = [&](size_t n, pid_t& printerPid, pid_t& programPid) {
    const bool ok = Eventually([&] {
      return tessaly::testing::Lines(ReadFile(pids)).size() >= n && ReadFile(pids).back() == '\n';
    });
    if (!ok) return false;
    std::istringstream last(tessaly::testing::Lines(ReadFile(pids))[n - 1]);
    last >> printerPid >> programPid;
    return true;
  };
  auto gone = [](pid_t pid) {
    return Eventually([&] { return tessaly::testing::ProcessGone(pid); });
  };
  Tmux t("tmux-256color", "cmd-print");
  t.Start("cd " + Quote((root / "SHOWS").string()) + " && " + Quote(TESSALY_BINARY) +
          " --printer " + Quote(printer.string()) + " X");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Literal("KEEP ME");
  auto choosePrint = [&] {
    t.Keys("F3");
    ASSERT_TRUE(t.WaitFor("Print Script")) << t.Capture();
    t.Repeat("Down", 4);  // New, Load, Save, Merge, Print
    t.Keys("Enter");
    ASSERT_TRUE(t.WaitFor("Esc: stop waiting")) << t.Capture();
  };
  pid_t printerPid = -1, programPid = -1;

  choosePrint();
  ASSERT_TRUE(started(1, printerPid, programPid));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("Printing stopped")) << t.Capture();
  EXPECT_TRUE(gone(printerPid));

  choosePrint();
  ASSERT_TRUE(started(2, printerPid, programPid));
  kill(programPid, SIGTERM);
  EXPECT_EQ(t.ExitStatus(), "1\n") << t.Capture();
  EXPECT_TRUE(gone(printerPid));
  const std::string kept = ReadFile(root / "SHOWS" / "WORKING.SPT.SAV");
  EXPECT_EQ(kept.substr(0, 9), "KEEP ME\r\n") << kept;
}

}  // namespace
