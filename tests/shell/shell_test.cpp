// Headless runs of the shell's start-up and main loop on temporary directory trees.
#include "shell/shell.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "shell/shell_files.h"
#include "support/files.h"
#include "support/need.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

// Thrown by the test launcher in place of replacing the process.
struct PlayerStarted {
  std::vector<std::string> argv;
};

using testing::ReadFile;
using testing::WriteFile;

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// A temporary tree <tmp>/tessaly-shell-XXXXXX/<name> made the current directory for the test,
// so that the start directory is C:\<name>\.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    root_ = tree_.root().string();
    UseStartDir("SHOWS");
  }
  void TearDown() override {
    run_.reset();
    if (chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd_;
    for (const std::string& m : mounts_) umount(m.c_str());
  }

  void UseStartDir(const std::string& name) {
    dir_ = root_ + "/" + name;
    mkdir(dir_.c_str(), 0755);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // One run of the program: its console, drives and shell.
  struct Run {
    HeadlessConsole h;
    Dos dos;
    Shell shell;
    Run(const std::string& dir, ShellOptions options)
        : dos(dir), shell(h.con, dos, std::move(options)) {}
  };

  Run& Start(std::vector<std::string> args = {}, bool anyArgument = false, std::string player = "",
             const std::function<void(ShellOptions&)>& more = {}) {
    ShellOptions o;
    o.anyArgument = anyArgument || !args.empty();
    o.arguments = std::move(args);
    o.player = std::move(player);
    if (more) more(o);
    run_.emplace(dir_, std::move(o));
    run_->shell.SetPlayerLauncher(
        [](const std::vector<std::string>& argv) { throw PlayerStarted{argv}; });
    return *run_;
  }

  // StartUp and the main loop until the input is used up (or the loop ends).
  void StartAndLoop(Run& r) {
    try {
      r.shell.StartUp();
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
  }

  ShellState& S() { return run_->shell.state(); }
  std::string Row(int row, int c1 = 1, int c2 = 80) {
    return ScreenText(run_->h.screen, row, c1, c2);
  }

  testing::TempTree tree_{"shell"};
  std::string oldCwd_, root_, dir_;
  std::vector<std::string> mounts_;
  std::optional<Run> run_;
};

std::string Lines(int n, const std::string& prefix = "LINE ") {
  std::string s;
  for (int i = 1; i <= n; ++i) s += prefix + std::to_string(i) + "\r\n";
  return s;
}

// ---------------------------------------------------------------- start-up

TEST_F(ShellTest, FreshStartShowsTheTitleScreen) {
  Run& r = Start();
  try {
    r.shell.StartUp();  // no input at all: the title screen waits
    FAIL() << "start-up did not wait on the title screen";
  } catch (const InputExhausted&) {
  }
  const Screen& s = r.h.screen;
  EXPECT_EQ(Row(11, 30, 45), "*  Tessaly IV  *");
  EXPECT_EQ(s.Attr(11, 30), 79);
  EXPECT_EQ(s.Attr(13, 30), 71);  // notice lines: grey on red
  EXPECT_EQ(s.Char(9, 20), 218);  // single frame
  EXPECT_EQ(s.Char(16, 60), 217);
  EXPECT_EQ(s.Attr(7, 64), 40);
  EXPECT_EQ(s.Attr(15, 62), 30);
  EXPECT_EQ(s.Attr(16, 21), 79);
  EXPECT_FALSE(s.cursorVisible);
}

TEST_F(ShellTest, TitleScreenEndsAfterTwentyTicksOrAKey) {
  {
    Run& r = Start();
    r.h.io.Wait(40);
    const int32_t t0 = r.h.con.TickCount();
    StartAndLoop(r);
    EXPECT_GE(r.h.con.TickCount() - t0, 20);
    EXPECT_EQ(Row(25, 1, 20), "C:\\SHOWS\\WORKING.SPT");
    EXPECT_EQ(Row(11, 30, 45).find("Tessaly"), std::string::npos);
  }
  {
    Run& r = Start();
    r.h.io.Key("x");
    const int32_t t0 = r.h.con.TickCount();
    StartAndLoop(r);
    EXPECT_LT(r.h.con.TickCount() - t0, 20);
    EXPECT_EQ(S().ScriptLines[1], "");  // the key ended the title; it is not typed
  }
}

TEST_F(ShellTest, TitleWaitEndsWhenTheClockPassesMidnight) {
  // 0.3 s before midnight the deadline lies past the largest tick count of the day; the count
  // starting again from 0 ends the wait instead of leaving it to a key.
  struct DayClock : HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    int64_t NowMs() override { return HeadlessBackend::NowMs() % (24LL * 3600 * 1000); }
  } io(24LL * 3600 * 1000 - 300);
  Screen screen;
  Console con(screen, io, io);
  Dos dos(dir_);
  Shell shell(con, dos, ShellOptions{});
  io.Wait(40);
  shell.StartUp();  // no key at all: returns instead of waiting for input
  EXPECT_EQ(shell.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(ScreenText(screen, 11, 30, 45).find("Tessaly"), std::string::npos);
}

TEST_F(ShellTest, AnyArgumentSkipsTheTitleScreen) {
  for (auto args : {std::vector<std::string>{"NOSUCH"}, std::vector<std::string>{}}) {
    Run& r = Start(args, true);  // a name, or an option alone
    r.shell.StartUp();           // returns without waiting for anything
    EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
    EXPECT_EQ(S().ActionCode, 1);
    EXPECT_EQ(r.h.screen.cursorRow, 3);
    EXPECT_EQ(r.h.screen.cursorCol, 1);
  }
}

TEST_F(ShellTest, CommandTailRules) {
  WriteFile(Path("SHOW1.SPT"), "FROM SPT\r\n");
  WriteFile(Path("SHOW1.TXT"), "FROM TXT\r\n");
  WriteFile(Path("show2.spt"), "LOWER\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string path, line1, row25;
  } cases[] = {
      {{"SHOW1"}, "C:\\SHOWS\\SHOW1.SPT", "FROM SPT", "C:\\SHOWS\\SHOW1.SPT"},
      {{"show1"}, "C:\\SHOWS\\SHOW1.SPT", "FROM SPT", "C:\\SHOWS\\SHOW1.SPT"},
      {{"SHOW1.TXT"}, "C:\\SHOWS\\SHOW1.TXT", "FROM TXT", "C:\\SHOWS\\SHOW1.TXT"},
      // Names are matched case-blind.
      {{"SHOW2"}, "C:\\SHOWS\\SHOW2.SPT", "LOWER", "C:\\SHOWS\\SHOW2.SPT"},
      // Still prefixed: no such file.
      {{"C:\\SHOWS\\SHOW1"},
       "C:\\SHOWS\\WORKING.SPT",
       "",
       "SHOW1.SPT not found: editing WORKING.SPT"},
      {{"NOSUCH"}, "C:\\SHOWS\\WORKING.SPT", "", "NOSUCH.SPT not found: editing WORKING.SPT"},
  };
  for (const auto& c : cases) {
    Start(c.args);
    run_->shell.StartUp();
    EXPECT_EQ(S().ScriptPath, c.path) << c.args[0];
    EXPECT_EQ(S().ScriptLines[1], c.line1) << c.args[0];
    EXPECT_EQ(Row(25, 1, static_cast<int>(c.row25.size())), c.row25);
  }
}

// A named script that cannot be reached is said to be so on row 25; one that is simply not
// there starts a new script, and row 25 says that too.
TEST_F(ShellTest, AScriptBehindALinkLoopIsReportedNotTakenForMissing) {
  ASSERT_EQ(symlink("LOOP.SPT", Path("LOOP.SPT").c_str()), 0);
  ASSERT_EQ(symlink("LOOPDIR", Path("LOOPDIR").c_str()), 0);
  struct Case {
    const char* argument;
    const char* row25;
  } cases[] = {
      {"LOOP", "Not loaded (Access denied): C:\\SHOWS\\LOOP.SPT"},
      {"LOOPDIR\\X.SPT", "Not loaded (Access denied): C:\\SHOWS\\LOOPDIR\\X.SPT"},
      {"NOPE", "NOPE.SPT not found: editing WORKING.SPT"},
  };
  for (const Case& c : cases) {
    Run& r = Start({c.argument});
    r.shell.StartUp();
    EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT") << c.argument;
    EXPECT_EQ(Row(25).substr(0, std::string(c.row25).size()), c.row25) << c.argument;
  }
}

TEST_F(ShellTest, StartDirWithADotGetsNoExtensionAdded) {
  UseStartDir("SHOWS.V2");
  WriteFile(Path("SHOW1.SPT"), "SPT\r\n");
  Start({"SHOW1"});
  run_->shell.StartUp();
  EXPECT_EQ(S().StartDir, "C:\\SHOWS.V2\\");
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS.V2\\WORKING.SPT");  // C:\SHOWS.V2\SHOW1 does not exist
  WriteFile(Path("SHOW1"), "BARE\r\n");
  Start({"SHOW1"});
  run_->shell.StartUp();
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS.V2\\SHOW1");
  EXPECT_EQ(S().ScriptLines[1], "BARE");
}

TEST_F(ShellTest, RootStartDirEndsInOneBackslash) {
  HeadlessConsole h;
  Dos dos(dir_, {DriveMount{'D', dir_}});
  dos.ChangeDrive("D");
  ASSERT_EQ(dos.CurrentDir(""), "\\");
  Shell shell(h.con, dos, ShellOptions{{}, true, ""});
  shell.StartUp();
  EXPECT_EQ(shell.state().StartDir, "D:\\");
  EXPECT_EQ(shell.state().ScriptPath, "D:\\WORKING.SPT");
}

TEST_F(ShellTest, RowsOneAndTwentyFive) {
  WriteFile(Path("WORKING.SPT"), "");
  Run& r = Start({"WORKING"});
  r.shell.StartUp();
  const Screen& s = r.h.screen;
  EXPECT_EQ(s.Char(1, 1), 4);
  EXPECT_EQ(s.Char(1, 80), 4);
  EXPECT_EQ(s.Attr(1, 1), 15);
  EXPECT_EQ(Row(1, 2, 15), " Tessaly IV - ");
  EXPECT_EQ(s.Attr(1, 2), 14);
  EXPECT_EQ(Row(1, 16, 35), "[PCX type active.]  ");
  EXPECT_EQ(s.Attr(1, 16), 12);
  EXPECT_EQ(Row(1, 64, 78), "F1= Editor Help");
  EXPECT_EQ(s.Attr(1, 64), 7);
  EXPECT_EQ(Row(25, 1, 40), "C:\\SHOWS\\WORKING.SPT                    ");
  EXPECT_EQ(s.Attr(25, 1), 10);
  EXPECT_EQ(s.Attr(25, 40), 10);
  EXPECT_EQ(Row(25, 41, 78), "F2=Colors  F10=Run Script  Alt+F1=Quit");
  EXPECT_EQ(s.Attr(25, 41), 15);
}

// ---------------------------------------------------------------- configuration

TEST_F(ShellTest, ConfigFileIsReadAtStartUp) {
  WriteFile(Path("TS.CFG"), " 30 \r\n 79 \r\n*.GIF\r\n");
  Start({"X"});
  run_->shell.StartUp();
  EXPECT_EQ(S().EditorState.textColour, 30);
  EXPECT_EQ(S().ChartColour, 79);
  EXPECT_EQ(S().PictureMask, "*.GIF");
  EXPECT_EQ(Row(1, 16, 33), "[GIF type active.]");
}

TEST_F(ShellTest, MalformedConfigFileKeepsTheDefaults) {
  WriteFile(Path("TS.CFG"), "purple\r\n 300 \r\n");
  Start({"X"});
  run_->shell.StartUp();
  EXPECT_EQ(S().EditorState.textColour, 11);
  EXPECT_EQ(S().ChartColour, 11);
  EXPECT_EQ(S().PictureMask, "*.PCX");
}

TEST_F(ShellTest, F2WritesTheConfigFile) {
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F2).Ext(scan::Right).Key(CharKey(kEnter));
  StartAndLoop(r);
  EXPECT_EQ(S().ChartColour, 27);
  EXPECT_EQ(S().EditorState.textColour, 27);
  EXPECT_EQ(ReadFile(Path("TS.CFG")), " 27 \r\n 27 \r\n*.PCX\r\n");
}

TEST_F(ShellTest, F2WritesTheConfigFileAlsoAfterEscape) {
  WriteFile(Path("TS.CFG"), " 30 \r\n 40 \r\n*.GIF\r\n");
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F2).Ext(scan::Down).Key(CharKey(kEscape));
  StartAndLoop(r);
  EXPECT_EQ(S().EditorState.textColour, 30);
  EXPECT_EQ(ReadFile(Path("TS.CFG")), " 30 \r\n 40 \r\n*.GIF\r\n");
  // The file is rewritten: remove it and press F2, Escape again.
  unlink(Path("TS.CFG").c_str());
  Run& r2 = Start({"X"});
  r2.h.io.Ext(scan::F2).Key(CharKey(kEscape));
  StartAndLoop(r2);
  EXPECT_EQ(ReadFile(Path("TS.CFG")), " 11 \r\n 11 \r\n*.PCX\r\n");
}

TEST_F(ShellTest, F2CutsTheMaskToItsName) {
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().PictureMask = "C:\\PICS\\*.GIF";
  r.h.io.Ext(scan::F2).Key(CharKey(kEnter));
  try {
    r.shell.MainLoop();
  } catch (const InputExhausted&) {
  }
  EXPECT_EQ(S().PictureMask, "*.GIF");
  EXPECT_EQ(ReadFile(Path("TS.CFG")), " 11 \r\n 11 \r\n*.GIF\r\n");
}

TEST_F(ShellTest, UnwritableConfigFileIsReported) {
  mkdir(Path("TS.CFG").c_str(), 0755);  // a directory stands in the way
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F2).Key(CharKey(kEnter));
  StartAndLoop(r);
  EXPECT_NE(Row(25).find("TS.CFG"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
}

// ---------------------------------------------------------------- the main loop

TEST_F(ShellTest, AltF1EndsTheLoopWithTheScreenCleared) {
  Run& r = Start({"X"});
  r.h.io.Type("abc").Ext(scan::AltF1).Wait(1).Key("d");  // unsaved "abc" discarded
  r.shell.StartUp();
  r.shell.MainLoop();  // returns
  EXPECT_TRUE(S().quit);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(r.h.screen.Attr(10, 10), 7);
  EXPECT_FALSE(Exists(Path("WORKING.SPT")));  // nothing saved
}

TEST_F(ShellTest, QuitAndSaveRunAsMenuCommands) {
  Run& r = Start({"X"});
  r.shell.StartUp();
  r.shell.RunMenuCommand(1, 12);
  EXPECT_EQ(S().ExitKey, ExtKey(scan::AltF1));
  EXPECT_EQ(S().RedoKey, 1);
  S().RedoKey = 0;
  S().ActionCode = 0;
  r.shell.RunMenuCommand(1, 9);
  EXPECT_EQ(S().ExitKey, ExtKey(scan::F10));
  EXPECT_EQ(S().RedoKey, 1);
  EXPECT_EQ(S().ActionCode, 0);
}

TEST_F(ShellTest, NewScriptEmptiesTheScript) {
  WriteFile(Path("SHOW1.SPT"), Lines(30));
  Run& r = Start({"SHOW1"});
  r.shell.StartUp();
  S().EditorState.cursorLine = 12;
  S().EditorState.topLine = 5;
  r.shell.RunMenuCommand(1, 1);
  EXPECT_EQ(S().ScriptLines[1], "");
  EXPECT_EQ(S().ScriptLines.size(), 2001u);
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(S().EditorState.cursorLine, 1);
  EXPECT_EQ(S().EditorState.topLine, 1);
  EXPECT_EQ(S().ActionCode, 2);
  EXPECT_EQ(ReadFile(Path("SHOW1.SPT")), Lines(30));  // nothing saved or asked
}

TEST_F(ShellTest, ExtendedKeysRedrawTheRowsAndShowTheHint) {
  WriteFile(Path("X.SPT"), "");  // a script that is there: no note on row 25 at start
  Run& r = Start({"X"});
  r.shell.StartUp();
  // Spoil rows 1 and 25; a one-character key does not redraw them.
  r.h.con.PrintAt("zz", 1, 64, 7);
  r.h.con.PrintAt("zz", 25, 1, 7);
  r.h.io.Key(CharKey(kEscape));
  try {
    r.shell.MainLoop();
  } catch (const InputExhausted&) {
  }
  EXPECT_EQ(Row(1, 64, 65), "zz");
  EXPECT_EQ(Row(25, 1, 2), "zz");
  // Alt+V is bound to nothing: the rows come back, the hint went away with the redraw.
  r.h.io.Ext(scan::AltV);
  try {
    r.shell.MainLoop();
  } catch (const InputExhausted&) {
  }
  EXPECT_EQ(Row(1, 64, 78), "F1= Editor Help");
  EXPECT_EQ(Row(25, 1, 2), "C:");
}

// Rows 1, 2 and 25 are left alone by a key when they already show what they would be drawn
// with; whatever changed what they show, or drew over them, must still reach them with the
// next key.
TEST_F(ShellTest, WhatRowsOneTwoAndTwentyFiveShowReachesThemWithTheNextKey) {
  struct Case {
    const char* what;
    std::function<void(Run&)> change;
    int row, c1, c2;
    const char* shown;
    int attr;  // of the first cell shown
  } cases[] = {
      {"the script's path", [this](Run&) { S().ScriptPath = "C:\\SHOWS\\OTHER.SPT"; }, 25, 1, 19,
       "C:\\SHOWS\\OTHER.SPT ", 10},
      {"the picture mask", [this](Run&) { S().PictureMask = "*.GIF"; }, 1, 16, 33,
       "[GIF type active.]", 12},
      {"a menu title", [this](Run&) { S().MenuTable(0, 1) = "F3-Files"; }, 2, 5, 13, "F3-Files ",
       112},
      {"the bar's colour", [this](Run&) { S().MenuColours[menu_word::kBar] = 31; }, 2, 5, 11,
       "F3-File", 31},
      {"a cleared screen", [](Run& r) { r.h.con.ClearScreen(); }, 2, 5, 11, "F3-File", 112},
      {"a cleared screen", [](Run& r) { r.h.con.ClearScreen(); }, 1, 64, 78, "F1= Editor Help", 7},
      {"a cleared screen", [](Run& r) { r.h.con.ClearScreen(); }, 25, 41, 50, "F2=Colors ", 15},
      {"another text mode", [](Run& r) { r.h.con.SetTextMode(80, 50); }, 25, 41, 50, "F2=Colors ",
       15},
      {"another text mode", [](Run& r) { r.h.con.SetTextMode(80, 50); }, 2, 5, 11, "F3-File", 112},
      {"a menu opened and closed", [](Run& r) { r.h.io.Ext(scan::F3).Key(CharKey(kEscape)); }, 2, 5,
       11, "F3-File", 112},
      {"a menu opened and closed", [](Run& r) { r.h.io.Ext(scan::F3).Key(CharKey(kEscape)); }, 1,
       64, 78, "F1= Editor Help", 7},
      {"a save under another name",
       [](Run& r) { r.h.io.Ext(scan::AltF).Ext(scan::AltC).Type("NEW.SPT").Key("\r"); }, 25, 1, 8,
       "NEW.SPT ", 10},
  };
  for (const Case& c : cases) {
    Run& r = Start({"X"});
    r.h.io.Ext(scan::Right);
    StartAndLoop(r);
    c.change(r);
    r.h.io.Ext(scan::Right);
    try {
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(Row(c.row, c.c1, c.c2), c.shown) << c.what;
    EXPECT_EQ(r.h.screen.Attr(c.row, c.c1), c.attr) << c.what;
  }
}

TEST_F(ShellTest, AMessageOnRowTwentyFiveGivesWayToThePathWithTheKeyAfter) {
  WriteFile(Path("X.SPT"), "");
  Run& r = Start({"X"});
  r.h.io.Ext(scan::Right);
  StartAndLoop(r);
  const std::string path = Row(25, 1, 40);
  S().statusMessage = "Saved elsewhere";
  for (int key = 1; key <= 2; ++key) {
    r.h.io.Ext(scan::Right);
    try {
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
    if (key == 1) {
      EXPECT_EQ(Row(25, 1, 15), "Saved elsewhere");
    }
  }
  EXPECT_EQ(Row(25, 1, 40), path);
}

// A message paints all 80 columns of row 25 red; the repaint after it puts every one back.
TEST_F(ShellTest, RowTwentyFiveAfterAMessageIsAsBeforeToColumn80) {
  WriteFile(Path("X.SPT"), "");
  Run& r = Start({"X"});
  r.h.io.Ext(scan::Right);
  StartAndLoop(r);
  const Screen& screen = r.h.screen;
  std::vector<uint16_t> before(screen.CellsAt(25, 1), screen.CellsAt(25, 1) + 80);
  r.shell.ShowStatusMessage("Not saved (Disk is full): C:\\SHOWS\\WORKING.SPT");
  ASSERT_EQ(screen.Attr(25, 80), 79);
  for (int key = 1; key <= 2; ++key) {
    r.h.io.Ext(scan::Right);
    try {
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
  }
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(screen.Char(25, c), before[c - 1] & 0xFF) << "column " << c;
    EXPECT_EQ(screen.Attr(25, c), before[c - 1] >> 8) << "column " << c;
  }
}

// A path longer than its 40 columns keeps the file's name whole beside the key hints.
TEST_F(ShellTest, ALongPathOnRowTwentyFiveKeepsTheNameAndTheHints) {
  const std::string deep = "A_LONG_DIRECTORY/ANOTHER_LONG_ONE/TESTING";
  ASSERT_EQ(system(("mkdir -p " + Path(deep)).c_str()), 0);
  WriteFile(Path(deep + "/SHOW1.SPT"), "Delay 1\r\n");  // no finding: row 25 shows the path
  Run& r = Start({Path(deep + "/SHOW1.SPT")});
  r.h.io.Ext(scan::Right);
  StartAndLoop(r);
  ASSERT_EQ(S().ScriptPath, "C:\\SHOWS\\A_LONG_DIRECTORY\\ANOTHER_LONG_ONE\\TESTING\\SHOW1.SPT");
  EXPECT_EQ(Row(25),
            "C:\\...\\TESTING\\SHOW1.SPT                "
            "F2=Colors  F10=Run Script  Alt+F1=Quit  ");
  EXPECT_EQ(r.h.screen.Attr(25, 1), 10);
  EXPECT_EQ(r.h.screen.Attr(25, 41), 15);
}

// The menu-help hint shows while a menu is open (see FunctionKeysOpenTheirMenusWithTheHintShown)
// and while Alt+X's command runs; the other hot keys run their commands before it is drawn.
TEST_F(ShellTest, TheMenuHelpHintShowsDuringAltXAlone) {
  struct Case {
    int scanCode;
    const char* shown;
  } cases[] = {{scan::AltX, "F1= Menu Help  "}, {scan::AltL, "F1= Editor Help"}};
  for (const Case& c : cases) {
    Run& r = Start({"X"});
    r.h.io.Ext(c.scanCode);
    StartAndLoop(r);  // ends inside the command's dialog
    EXPECT_EQ(Row(1, 64, 78), c.shown) << "scan " << c.scanCode;
  }
}

TEST_F(ShellTest, AltKeysRunTheirMenuCommands) {
  struct Case {
    int scanCode, menu, item;
  } cases[] = {{scan::AltN, 1, 1},  {scan::AltL, 1, 2},  {scan::AltF, 1, 3},  {scan::AltM, 1, 4},
               {scan::AltF2, 1, 7}, {scan::AltF3, 1, 8}, {scan::AltF9, 3, 4}, {scan::AltS, 3, 1},
               {scan::AltC, 3, 2},  {scan::AltA, 3, 3},  {scan::AltZ, 5, 1},  {scan::AltQ, 5, 6},
               {scan::AltX, 3, 8}};
  for (const auto& c : cases) {
    Run& r = Start({"X"});
    r.shell.StartUp();
    S().currentMenu = S().currentItem = 0;
    r.h.io.Ext(c.scanCode);
    try {
      r.shell.MainLoop();  // the command may wait in its dialog: the input ends there
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(S().currentMenu, c.menu) << "scan " << c.scanCode;
    EXPECT_EQ(S().currentItem, c.item) << "scan " << c.scanCode;
  }
}

TEST_F(ShellTest, AltNStartsANewScript) {
  WriteFile(Path("SHOW1.SPT"), "OLD\r\n");
  Run& r = Start({"SHOW1"});
  r.h.io.Ext(scan::AltN).Type("Stop");  // a command the checker knows: row 25 keeps the path
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(S().ScriptLines[1], "Stop");
  EXPECT_EQ(Row(25, 1, 20), "C:\\SHOWS\\WORKING.SPT");
}

// ---------------------------------------------------------------- the menus

TEST_F(ShellTest, StartUpDrawsTheMenuBar) {
  Run& r = Start({"X"});
  r.shell.StartUp();
  EXPECT_EQ(r.h.screen.Char(2, 2), 240);
  EXPECT_EQ(Row(2, 5, 11), "F3-File");
  EXPECT_EQ(r.h.screen.Attr(2, 1), 112);
  EXPECT_EQ(r.h.screen.Attr(2, 80), 112);
  EXPECT_EQ(S().MenuTable(9, 1), "Save/Run Script    F10");
  EXPECT_EQ(S().MenuTable(11, 2), " 16 Color Palette");
  EXPECT_EQ(S().MenuStatus(0, 2), 1);
  EXPECT_EQ(S().MenuStatus(17, 2), 1);
  EXPECT_EQ(S().MenuStatus(11, 5), 1);
  EXPECT_EQ(S().MenuStatus(10, 5), 0);
  EXPECT_EQ(S().MenuStatus(1, 1), 0);
  EXPECT_EQ(S().MenuColours[menu_word::kInactive], 120);
  EXPECT_EQ(S().MenuColours[menu_word::kHighlight], 14);
  EXPECT_EQ(S().MenuColours[menu_word::kMouse], -1);
  EXPECT_EQ(S().MenuColours[menu_word::kMonitor], 7);
}

TEST_F(ShellTest, FunctionKeysOpenTheirMenusWithTheHintShown) {
  struct Case {
    int scanCode, menu;
    const char* firstItem;
  } cases[] = {{scan::F3, 1, "New Script"}, {scan::F9, 7, "Mouse On"}, {scan::F5, 3, "SHOW @"}};
  for (const auto& c : cases) {
    Run& r = Start({"X"});
    r.h.io.Ext(c.scanCode);
    StartAndLoop(r);  // ends inside the open menu
    EXPECT_EQ(S().currentMenu, c.menu);
    EXPECT_EQ(Row(1, 64, 78), "F1= Menu Help  ");
    EXPECT_EQ(r.h.screen.Attr(1, 64), 10);
    EXPECT_NE(Row(4).find(c.firstItem), std::string::npos) << Row(4);
  }
}

TEST_F(ShellTest, EscapeInAMenuRunsNothing) {
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F3).Key(CharKey(kEscape)).Type("Stop");  // a known command: no mark
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[1], "Stop");
  EXPECT_EQ(Row(1, 64, 78), "F1= Editor Help");  // redrawn after the menu
  EXPECT_EQ(Row(4, 1, 1), "│");                  // the editor's window is back
}

TEST_F(ShellTest, QuitInTheFileMenuEndsTheProgram) {
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F3).Ext(scan::End).Key(CharKey(kEnter));
  r.shell.StartUp();
  r.shell.MainLoop();  // returns
  EXPECT_TRUE(S().quit);
}

TEST_F(ShellTest, SaveRunInTheFileMenuActsAsF10) {
  Run& r = Start({"X"}, true, "/bin/true");
  r.h.io.Type("Z").Ext(scan::F3).Ext(scan::End).Ext(scan::Up).Ext(scan::Up).Key(CharKey(kEnter));
  std::vector<std::string> argv;
  r.shell.SetPlayerLauncher([&](const std::vector<std::string>& a) {
    argv = a;
    throw PlayerStarted{a};
  });
  EXPECT_THROW(StartAndLoop(r), PlayerStarted);
  EXPECT_EQ(argv, std::vector<std::string>{"/bin/true"});
  EXPECT_EQ(ReadFile(Path("WORKING.SPT")), "Z\r\n\r\n");
  EXPECT_TRUE(Exists(Path("A_TEMP.$$$")));
}

TEST_F(ShellTest, InactiveMenuGivesTheEditorAKnownCode) {
  Run& r = Start({"X"});
  r.h.io.Ext(scan::F4).Key(CharKey(kEnter)).Type("B");
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[1], "B");
  EXPECT_EQ(S().ActionCode, 3);
}

// ---------------------------------------------------------------- where commands leave the cursor

// The window follows the cursor a command moved, so the next command writes on the line after
// the one just written instead of over it.
void FontRom14(HeadlessBackend& io) {
  io.Ext(scan::F7).Ext(scan::Down).Ext(scan::Down).Key(CharKey(kEnter));
}

TEST_F(ShellTest, CommandsOnTheWindowsLastRowKeepEachLine) {
  Run& r = Start({"X"});
  for (int i = 0; i < 19; ++i) r.h.io.Ext(scan::Down);
  FontRom14(r.h.io);
  FontRom14(r.h.io);
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[20], "FONT ROM14");
  EXPECT_EQ(S().ScriptLines[21], "FONT ROM14");
  EXPECT_EQ(S().EditorState.cursorLine, 22);
  EXPECT_EQ(S().EditorState.topLine, 3);
  EXPECT_EQ(r.h.screen.cursorRow, 23);  // the window's last row
}

// A click that a dialog, the colour chart or a menu took is theirs: the editor does not see it
// again and move the cursor to where it was made.
TEST_F(ShellTest, AClickTakenByACommandDoesNotMoveTheCursorAfterwards) {
  struct Case {
    const char* name;
    void (*steps)(HeadlessBackend&);
    const char* line1;
  } cases[] = {
      {"CLR, OK of the second list clicked",
       [](HeadlessBackend& io) { io.Ext(scan::AltC).Key(CharKey(kEnter)).Wait(2).Click(20, 25); },
       "CLR 0,1,0,0,639,479"},
      {"Color, a colour of the chart clicked",
       [](HeadlessBackend& io) {
         io.Ext(scan::F6).Ext(scan::Down).Key(CharKey(kEnter)).Wait(2).Click(7, 33);
       },
       nullptr},
      {"an item of a pull-down menu clicked",
       [](HeadlessBackend& io) { io.Ext(scan::F8).Wait(2).Click(18, 60); }, nullptr},
  };
  for (const Case& c : cases) {
    Run& r = Start({"X"});
    int mouse = 0;
    r.h.con.InitMouse(mouse);
    c.steps(r.h.io);
    r.h.io.Wait(2).Type("Z");
    StartAndLoop(r);
    if (c.line1) {
      EXPECT_EQ(S().ScriptLines[1], c.line1) << c.name;
    }
    EXPECT_FALSE(S().ScriptLines[1].empty()) << c.name;
    EXPECT_EQ(S().ScriptLines[2], "Z") << c.name << ": cursor at " << S().EditorState.cursorLine
                                       << ":" << S().EditorState.cursorColumn;
  }
}

TEST_F(ShellTest, AnAnimationListFromLine18LeavesTheCursorAfterItsEnd) {
  WriteFile(Path("PIC1.PCX"), "x");
  WriteFile(Path("PIC2.PCX"), "x");
  Run& r = Start({"X"});
  for (int i = 0; i < 17; ++i) r.h.io.Ext(scan::Down);
  r.h.io.Ext(scan::AltA).Key(CharKey(kEnter));  // Set Animate1
  r.h.io.Type("PIC1.PCX").Key(CharKey(kEnter)).Type("PIC2.PCX").Key(CharKey(kEnter));
  r.h.io.Key(CharKey(kEscape));
  FontRom14(r.h.io);
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[18], "Set Animate1");
  EXPECT_EQ(S().ScriptLines[19], "PIC1.PCX");
  EXPECT_EQ(S().ScriptLines[20], "PIC2.PCX");
  EXPECT_EQ(S().ScriptLines[21], "End Set");
  EXPECT_EQ(S().ScriptLines[22], "FONT ROM14");
  EXPECT_EQ(S().EditorState.cursorLine, 23);
}

TEST_F(ShellTest, ASearchOrReplaceHitPastTheWindowsWidthScrollsSideways) {
  struct Case {
    const char* name;
    void (*keys)(HeadlessBackend&);
    const char* typedOver;  // the hit's line after a Z typed at the cursor
  } cases[] = {
      {"Search Script",
       [](HeadlessBackend& io) {
         io.Ext(scan::AltF2).Ext(scan::AltC).Type("hit").Key(CharKey(kEnter));
       },
       "ZIT"},
      {"Search/Replace",
       [](HeadlessBackend& io) {
         io.Ext(scan::AltF3).Ext(scan::AltC).Type("hit").Key(CharKey(kTab));
         io.Ext(scan::AltC).Type("HOT").Key(CharKey(kEnter));
       },
       "ZOT"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("WIDE.SPT"), "A\r\nB\r\n" + std::string(85, '.') + "HIT\r\n");
    Run& r = Start({"WIDE"});
    c.keys(r.h.io);
    StartAndLoop(r);
    EXPECT_EQ(S().EditorState.cursorLine, 3) << c.name;
    EXPECT_EQ(S().EditorState.cursorColumn, 86) << c.name;
    EXPECT_EQ(S().EditorState.firstColumn, 9) << c.name;
    // The hit stands on the window's rightmost column, and so does the cursor.
    EXPECT_EQ(Row(4, 79, 79), "H") << c.name;
    EXPECT_EQ(r.h.screen.cursorRow, 4) << c.name;
    EXPECT_EQ(r.h.screen.cursorCol, 79) << c.name;
    r.h.io.Type("Z");
    try {
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(S().ScriptLines[3], std::string(85, '.') + c.typedOver) << c.name;
  }
}

// ---------------------------------------------------------------- script files

TEST_F(ShellTest, ScriptFileFormat) {
  struct Case {
    std::string bytes, saved;
    int lines;
  } cases[] = {
      {"A\r\nB\r\nC\r\n", "A\r\nB\r\nC\r\n\r\n", 3},
      {"", "\r\n", 0},
      {"A\nB\n\nC", "A\r\nB\r\n\r\nC\r\n\r\n", 4},  // LF alone
      {"A\rB\r", "A\r\nB\r\n\r\n", 2},              // CR alone
      {"A\r\nB\r\n\x1a", "A\r\nB\r\n\r\n", 2},      // the DOS end mark is not text
      {Lines(2100), Lines(2000), 2000},
  };
  for (const auto& c : cases) {
    WriteFile(Path("IN.SPT"), c.bytes);
    unlink(Path("OUT.SPT").c_str());  // a new file each time: no question to replace it
    Run& r = Start({"IN"});
    r.shell.StartUp();
    S().ScriptPath = "C:\\SHOWS\\OUT.SPT";
    ASSERT_TRUE(r.shell.SaveScript());
    EXPECT_EQ(ReadFile(Path("OUT.SPT")), c.saved) << c.bytes.substr(0, 20);
    EXPECT_EQ(r.h.screen.Attr(25, 1), 14);  // the path in yellow: saved
    EXPECT_EQ(Row(25, 1, 17), "C:\\SHOWS\\OUT.SPT ");
  }
}

TEST_F(ShellTest, SaveWritesLinesUpToTheLastWithText) {
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().ScriptLines[2] = "B";
  S().ScriptLines[5] = "E";
  S().EditorState.lastLine = 2;  // even when the record lags behind, no line is lost
  ASSERT_TRUE(r.shell.SaveScript());
  EXPECT_EQ(ReadFile(Path("WORKING.SPT")), "\r\nB\r\n\r\n\r\nE\r\n\r\n");
}

TEST_F(ShellTest, LoadResetsTheCursorAndShowsThePath) {
  WriteFile(Path("A.SPT"), "ONE\r\nTWO\r\n");
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().ScriptLines[7] = "OLD";
  S().ScriptPath = "C:\\SHOWS\\A.SPT";
  S().EditorState.topLine = 1;
  S().EditorState.cursorColumn = 9;
  ASSERT_TRUE(r.shell.LoadScript());
  EXPECT_EQ(S().ScriptLines[1], "ONE");
  EXPECT_EQ(S().ScriptLines[7], "");
  EXPECT_EQ(S().EditorState.cursorColumn, 1);
  EXPECT_EQ(S().ActionCode, 2);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 14);
}

TEST_F(ShellTest, UnreadableScriptKeepsTheOneInMemory) {
  mkdir(Path("DIR.SPT").c_str(), 0755);
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().ScriptLines[1] = "KEEP";
  S().ScriptPath = "C:\\SHOWS\\DIR.SPT";
  EXPECT_FALSE(r.shell.LoadScript());
  EXPECT_EQ(S().ScriptLines[1], "KEEP");
  EXPECT_NE(Row(25).find("Not loaded"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
}

TEST_F(ShellTest, MergeAppendsAfterTheLastLineWithText) {
  WriteFile(Path("M.SPT"), "M1\nM2\n");
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().ScriptLines[3] = "A";
  S().ScriptLines[10] = "J";
  S().EditorState.cursorLine = 2;
  ASSERT_TRUE(r.shell.MergeScript("C:\\SHOWS\\M.SPT"));
  EXPECT_EQ(S().ScriptLines[3], "A");
  EXPECT_EQ(S().ScriptLines[11], "M1");
  EXPECT_EQ(S().ScriptLines[12], "M2");
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(S().EditorState.cursorLine, 2);
  // Merging stops at line 2000.
  WriteFile(Path("BIG.SPT"), Lines(1995, "B"));
  ASSERT_TRUE(r.shell.MergeScript("C:\\SHOWS\\BIG.SPT"));
  EXPECT_EQ(S().ScriptLines[2000], "B1988");
  EXPECT_EQ(S().ScriptLines.size(), 2001u);
}

// A file longer than the script's 2000 lines is cut on loading; a save would then drop the rest
// of the file, so row 25 says so (empty lines past the limit are no loss and go unmentioned).
TEST_F(ShellTest, LoadingAFileLongerThan2000LinesSaysTheRestIsLeftOut) {
  struct Case {
    std::string bytes;
    bool noted;
  } cases[] = {
      {Lines(2100), true},
      {Lines(2001), true},
      {Lines(2000), false},
      {Lines(2000) + "\r\n\r\n\r\n", false},
      {Lines(2000) + "\r\n\r\nX\r\n", true},
  };
  for (const auto& c : cases) {
    WriteFile(Path("LONG.SPT"), c.bytes);
    // At start-up ...
    Run& r = Start({"LONG"});
    r.shell.StartUp();
    EXPECT_EQ(S().ScriptLines[2000], "LINE 2000");
    const bool notedAtStart = Row(25).find("Cut after line 2000: ") != std::string::npos;
    EXPECT_EQ(notedAtStart, c.noted) << Row(25);
    if (c.noted) {
      EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
    }
    // ... and through Load Script.
    r.shell.RunMenuCommand(1, 1);
    S().ScriptPath = "C:\\SHOWS\\LONG.SPT";
    ASSERT_TRUE(r.shell.LoadScript());
    const bool notedOnLoad = Row(25).find("Cut after line 2000: ") != std::string::npos;
    EXPECT_EQ(notedOnLoad, c.noted) << Row(25);
  }
}

TEST_F(ShellTest, AMergeThatStopsAtLine2000SaysTheRestIsLeftOut) {
  WriteFile(Path("TEN.SPT"), Lines(10, "T"));
  Run& r = Start({"X"});
  r.shell.StartUp();
  for (int i = 1; i <= 1995; ++i) S().ScriptLines[i] = "S";
  ASSERT_TRUE(r.shell.MergeScript("C:\\SHOWS\\TEN.SPT"));
  EXPECT_EQ(S().ScriptLines[2000], "T5");
  EXPECT_NE(Row(25).find("Merged without lines 6 to 10 of the file: C:\\SHOWS\\TEN.SPT"),
            std::string::npos)
      << Row(25);
  // A merge that fits says nothing.
  Run& r2 = Start({"X"});
  r2.shell.StartUp();
  ASSERT_TRUE(r2.shell.MergeScript("C:\\SHOWS\\TEN.SPT"));
  EXPECT_EQ(Row(25).find("Merged without"), std::string::npos) << Row(25);
  // A file bigger than is read is named where it was cut: here inside its one line.
  WriteFile(Path("HUGE.SPT"), std::string(1 << 20, 'h') + "\r\n");
  ASSERT_TRUE(r2.shell.MergeScript("C:\\SHOWS\\HUGE.SPT"));
  EXPECT_EQ(S().ScriptLines[11].size(), kReadMaxBytes);  // after the ten merged before
  EXPECT_NE(Row(25).find("Merged without the rest from line 1, column " +
                         std::to_string(kReadMaxBytes + 1) + " of the file"),
            std::string::npos)
      << Row(25);
}

TEST_F(ShellTest, ScriptChangedFollowsLoadsSavesAndEdits) {
  WriteFile(Path("A.SPT"), "ONE\r\n");
  Run& r = Start({"A"});
  r.h.io.Type("X");
  StartAndLoop(r);
  EXPECT_TRUE(r.shell.ScriptChanged());
  ASSERT_TRUE(r.shell.SaveScript());
  EXPECT_FALSE(r.shell.ScriptChanged());
  ASSERT_TRUE(r.shell.MergeScript("C:\\SHOWS\\A.SPT"));
  EXPECT_TRUE(r.shell.ScriptChanged());
  ASSERT_TRUE(r.shell.LoadScript());
  EXPECT_FALSE(r.shell.ScriptChanged());
  r.shell.RunMenuCommand(1, 1);
  EXPECT_FALSE(r.shell.ScriptChanged());
  Run& r2 = Start({"A"});
  r2.shell.StartUp();
  EXPECT_FALSE(r2.shell.ScriptChanged());
}

TEST_F(ShellTest, SaveIntoAMissingDirectoryFails) {
  Run& r = Start({"X"});
  r.shell.StartUp();
  S().ScriptLines[1] = "TEXT";
  S().ScriptPath = "C:\\SHOWS\\NODIR\\X.SPT";
  EXPECT_FALSE(r.shell.SaveScript());
  EXPECT_EQ(S().ScriptLines[1], "TEXT");
  EXPECT_NE(Row(25).find("Not saved"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
  EXPECT_EQ(r.h.screen.Attr(25, 20), 79);
}

TEST_F(ShellTest, AWriteProtectedScriptIsNotOverwritten) {
  WriteFile(Path("SHOW1.SPT"), "OLD\r\n");
  chmod(Path("SHOW1.SPT").c_str(), 0444);
  Run& r = Start({"SHOW1"});
  r.shell.StartUp();
  S().ScriptLines[1] = "NEW";
  EXPECT_FALSE(r.shell.SaveScript());
  EXPECT_EQ(ReadFile(Path("SHOW1.SPT")), "OLD\r\n");
  EXPECT_NE(Row(25).find("Not saved (Access denied)"), std::string::npos) << Row(25);
  EXPECT_TRUE(r.shell.ScriptChanged());
}

// Failed saves on a real file system: a read-only one and a full one. They need root's mount.
class ShellMountTest : public ShellTest {
 protected:
  // Mounts a tmpfs of size bytes on dir_ (so the start directory is on it); false to skip.
  bool MountHere(const std::string& size, std::string& why) {
    if (geteuid() != 0) {
      why = "mounting needs root";
      return false;
    }
    std::string opts = "size=" + size;
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
      why = std::string("mount not allowed: ") + strerror(errno);
      return false;
    }
    mounts_.push_back(dir_);
    // Re-enter the directory so the process sees the mounted file system.
    return chdir("/") == 0 && chdir(dir_.c_str()) == 0;
  }
};

TEST_F(ShellMountTest, ReadOnlyFileSystemKeepsTheOldFile) {
  std::string why;
  if (!MountHere("64k", why)) GTEST_SKIP() << why;
  const std::string old = "OLD LINE 1\r\nOLD LINE 2\r\n";
  WriteFile(Path("S.SPT"), old);
  ASSERT_EQ(mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  Run& r = Start({"S"});
  r.h.io.Type("NEW ").Ext(scan::F10);
  StartAndLoop(r);  // F10 stops at the failed save: no player
  EXPECT_EQ(ReadFile(Path("S.SPT")), old);
  EXPECT_EQ(S().ScriptLines[1].substr(0, 4), "NEW ");
  EXPECT_NE(Row(25).find("Not saved"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
}

TEST_F(ShellMountTest, FullFileSystemKeepsTheOldFile) {
  std::string why;
  if (!MountHere("32k", why)) GTEST_SKIP() << why;
  const std::string old = Lines(20, "OLD ");
  WriteFile(Path("S.SPT"), old);
  // Fill what is left.
  WriteFile(Path("FILL"), std::string(64 * 1024, 'x'));
  Run& r = Start({"S"});
  r.shell.StartUp();
  for (int i = 1; i <= 2000; ++i) S().ScriptLines[i] = std::string(60, 'n');
  EXPECT_FALSE(r.shell.SaveScript());
  EXPECT_EQ(ReadFile(Path("S.SPT")), old);
  EXPECT_NE(Row(25).find("Not saved"), std::string::npos) << Row(25);
  EXPECT_EQ(S().ScriptLines[2000], std::string(60, 'n'));
  // Nothing but the two files: no temporary file left behind.
  std::string cmd = "test $(ls -A '" + dir_ + "' | wc -l) -eq 2";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// ---------------------------------------------------------------- F10 and the hand-over

TEST_F(ShellTest, F10SavesWritesTheHandOverAndStartsThePlayer) {
  WriteFile(Path("SHOW1.SPT"), Lines(40));
  // Tabs separate the words as blanks do, as the option's check splits them.
  Run& r = Start({"SHOW1"}, true, "/bin/echo  played\t twice\t");
  for (int i = 0; i < 30; ++i) r.h.io.Ext(scan::Down);
  r.h.io.Type("X").Ext(scan::F10);
  std::vector<std::string> argv;
  std::string handOver, script;
  r.shell.SetPlayerLauncher([&](const std::vector<std::string>& a) {
    argv = a;
    handOver = ReadFile(Path("A_TEMP.$$$"));
    script = ReadFile(Path("SHOW1.SPT"));
    throw PlayerStarted{a};
  });
  EXPECT_THROW(StartAndLoop(r), PlayerStarted);
  EXPECT_EQ(argv, (std::vector<std::string>{"/bin/echo", "played", "twice"}));
  const int top = S().EditorState.topLine, cur = S().EditorState.cursorLine;
  EXPECT_EQ(cur, 31);
  EXPECT_GT(top, 1);
  EXPECT_EQ(handOver, "C:\\SHOWS\\SHOW1.SPT\r\n" + NumberText(top) + "\r\n" + NumberText(cur) +
                          "\r\n*.PCX\r\n 0             0             0             0 \r\n");
  EXPECT_NE(script.find("\r\nXINE 31\r\n"), std::string::npos);
  EXPECT_EQ(r.h.io.suspends(), 1);  // the terminal was given back before the exec

  // The next start resumes there and deletes the hand-over file.
  Run& r2 = Start();
  r2.shell.StartUp();  // no title screen, although there is no argument
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\SHOW1.SPT");
  EXPECT_EQ(S().EditorState.topLine, top);
  EXPECT_EQ(S().EditorState.cursorLine, cur);
  EXPECT_EQ(S().ScriptLines[31], "XINE 31");
}

TEST_F(ShellTest, HandOverIgnoresTheArgumentAndKeepsTheCarriedNumbers) {
  WriteFile(Path("A.SPT"), "A\r\n");
  WriteFile(Path("B.SPT"), "B\r\n");
  WriteFile(Path("A_TEMP.$$$"),
            "C:\\SHOWS\\A.SPT\r\n 1 \r\n 1 \r\nC:\\PICS\\*.GIF\r\n 5             6             "
            "7            -8 \r\n");
  Run& r = Start({"B"}, true, "/bin/true");
  r.shell.StartUp();
  EXPECT_EQ(S().ScriptLines[1], "A");
  EXPECT_EQ(S().PictureMask, "*.GIF");  // the directory of the mask is dropped
  EXPECT_EQ(S().carried, (std::array<int, 4>{5, 6, 7, -8}));
  std::string handOver;
  r.shell.SetPlayerLauncher([&](const std::vector<std::string>& a) {
    handOver = ReadFile(Path("A_TEMP.$$$"));
    throw PlayerStarted{a};
  });
  r.h.io.Ext(scan::F10);
  EXPECT_THROW(r.shell.MainLoop(), PlayerStarted);
  EXPECT_NE(handOver.find("\r\n*.GIF\r\n 5             6             7            -8 \r\n"),
            std::string::npos)
      << handOver;
}

// Row 25 of the first screen says which script is edited when it is not the one the command
// line named: the hand-over file's (the argument set aside), or a new WORKING.SPT because the
// script named is missing or a directory. Where the argument and the hand-over file agree, or
// nothing is set aside, row 25 shows the path as ever.
TEST_F(ShellTest, RowTwentyFiveSaysWhichScriptIsEditedAtStart) {
  mkdir(Path("FOLDER.SPT").c_str(), 0755);
  const std::string toShow2 = "C:\\SHOWS\\SHOW2.SPT\r\n 1 \r\n 1 \r\n*.PCX\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string handOver;  // "" for none
    std::string path, row25;
  } cases[] = {
      {{"SHOW1"}, "", "C:\\SHOWS\\WORKING.SPT", "SHOW1.SPT not found: editing WORKING.SPT"},
      {{"FOLDER"}, "", "C:\\SHOWS\\WORKING.SPT", "FOLDER.SPT is a directory: editing WORKING.SPT"},
      {{"SHOW2"}, "", "C:\\SHOWS\\SHOW2.SPT", "C:\\SHOWS\\SHOW2.SPT"},
      {{"SHOW1"},
       toShow2,
       "C:\\SHOWS\\SHOW2.SPT",
       "Resumed SHOW2.SPT from A_TEMP.$$$; the argument SHOW1 was set aside"},
      {{"show2"}, toShow2, "C:\\SHOWS\\SHOW2.SPT", "C:\\SHOWS\\SHOW2.SPT"},
      {{}, toShow2, "C:\\SHOWS\\SHOW2.SPT", "C:\\SHOWS\\SHOW2.SPT"},
      {{"SHOW2"},
       "C:\\SHOWS\\GONE.SPT\r\n 1 \r\n 1 \r\n*.PCX\r\n",
       "C:\\SHOWS\\WORKING.SPT",
       "GONE.SPT (A_TEMP.$$$) not found: editing WORKING.SPT; the argument SHOW2 was set aside"},
  };
  WriteFile(Path("SHOW2.SPT"), "TWO\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row25);
    if (!c.handOver.empty()) WriteFile(Path("A_TEMP.$$$"), c.handOver);
    Run& r = Start(c.args, true);
    r.shell.StartUp();
    EXPECT_EQ(S().ScriptPath, c.path);
    EXPECT_EQ(TrimRight(Row(25)).substr(0, c.row25.size()), c.row25.substr(0, 80));
    const bool note = c.row25 != c.path;
    EXPECT_EQ(r.h.screen.Attr(25, 1), note ? 79 : 10);
    // A note that fits the path's 40 columns leaves the key hints in view.
    if (c.row25.size() <= 40) {
      EXPECT_EQ(Row(25, 41, 78), "F2=Colors  F10=Run Script  Alt+F1=Quit");
    }
    unlink(Path("A_TEMP.$$$").c_str());
  }
}

// Lines longer than the editor types into (255 characters) are kept whole; the load says how
// many there are, and a key refused in one says why on row 25 besides the bell.
TEST_F(ShellTest, LinesLongerThanTheEditorTypesIntoAreNamed) {
  const std::string wide(300, 'w');
  struct Case {
    std::string text;
    std::string note;  // "" for none
  } cases[] = {
      {wide + "\r\nshort\r\n",
       "1 line is longer than 255 characters: it is kept whole, but takes no typing"},
      {wide + "\r\n" + wide + "\r\nshort\r\n" + wide + "\r\n",
       "3 lines are longer than 255 characters: they are kept whole, but take no typing"},
      {std::string(255, 'f') + "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    WriteFile(Path("LONG.SPT"), c.text);
    Run& r = Start({"LONG"});
    r.shell.StartUp();
    EXPECT_EQ(TrimRight(Row(25)), c.note.empty() ? "C:\\SHOWS\\LONG.SPT" + std::string(23, ' ') +
                                                       "F2=Colors  F10=Run Script  Alt+F1=Quit"
                                                 : c.note);
    // Through Load Script as well.
    S().ScriptPath = "C:\\SHOWS\\LONG.SPT";
    ASSERT_TRUE(r.shell.LoadScript());
    if (!c.note.empty()) {
      EXPECT_EQ(TrimRight(Row(25)), c.note);
    }
  }
  // Typing in the long line: refused, with the bell and the reason.
  WriteFile(Path("LONG.SPT"), wide + "\r\nshort\r\n");
  Run& r = Start({"LONG"});
  r.h.io.Type("x");
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[1], wide);
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_EQ(TrimRight(Row(25)), "Line 1 is longer than 255 characters: it takes no typing");
  // A short line takes the key.
  r.h.io.Ext(scan::Down).Type("y");
  StartAndLoop(r);
  EXPECT_EQ(S().ScriptLines[2], "yhort");
  EXPECT_EQ(r.h.io.bells(), 1);
}

// Several notes at start take row 25 in turn, the next at each redraw: which script this is
// first, then what the load left out, then the lines too long to type into.
TEST_F(ShellTest, NotesAtStartTakeRowTwentyFiveInTurn) {
  std::string text = std::string(300, 'w') + "\r\n";
  for (int i = 2; i <= 2100; ++i) text += "L" + std::to_string(i) + "\r\n";
  WriteFile(Path("SHOW2.SPT"), text);
  WriteFile(Path("A_TEMP.$$$"), "C:\\SHOWS\\SHOW2.SPT\r\n 1 \r\n 1 \r\n*.PCX\r\n");
  Run& r = Start({"SHOW1"});
  r.shell.StartUp();
  std::vector<std::string> shown = {TrimRight(Row(25))};
  for (int i = 0; i < 4; ++i) {
    r.h.io.Ext(scan::AltV);  // bound to nothing: only redraws the rows
    try {
      r.shell.MainLoop();
    } catch (const InputExhausted&) {
    }
    shown.push_back(TrimRight(Row(25)));
  }
  const std::vector<std::string> want = {
      "Resumed SHOW2.SPT from A_TEMP.$$$; the argument SHOW1 was set aside",
      "Resumed SHOW2.SPT from A_TEMP.$$$; the argument SHOW1 was set aside",
      "Cut after line 2000: lines 2001 to 2100 are left out; a save asks first",
      "1 line is longer than 255 characters: it is kept whole, but takes no typing",
  };
  // Then the notes are done: row 25 goes back to what it shows while editing.
  const std::string after = shown.back();
  shown.pop_back();
  EXPECT_EQ(shown, want);
  EXPECT_EQ(std::find(want.begin(), want.end(), after), want.end()) << after;
}

TEST_F(ShellTest, ConfigMaskOverridesTheHandOverMask) {
  WriteFile(Path("TS.CFG"), " 11 \r\n 11 \r\n*.PCX\r\n");
  WriteFile(Path("A_TEMP.$$$"), "C:\\SHOWS\\A.SPT\r\n 3 \r\n 4 \r\nC:\\PICS\\*.GIF\r\n");
  Start();
  run_->shell.StartUp();
  EXPECT_EQ(S().PictureMask, "*.PCX");
  EXPECT_EQ(S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");  // A.SPT does not exist
  EXPECT_EQ(S().EditorState.topLine, 3);
}

TEST_F(ShellTest, PlayerDefaultsToKv4ExeFoundCaseBlind) {
  WriteFile(Path("kv4.exe"), "#!/bin/sh\n");
  chmod(Path("kv4.exe").c_str(), 0755);
  Run& r = Start({"X"});
  std::vector<std::string> argv;
  r.shell.SetPlayerLauncher([&](const std::vector<std::string>& a) {
    argv = a;
    throw PlayerStarted{a};
  });
  r.h.io.Ext(scan::F10);
  EXPECT_THROW(StartAndLoop(r), PlayerStarted);
  EXPECT_EQ(argv, std::vector<std::string>{Path("kv4.exe")});
}

TEST_F(ShellTest, MissingPlayerLeavesEditingGoingOn) {
  Run& r = Start({"X"});
  r.h.io.Type("KEPT").Ext(scan::F10).Type("!");
  StartAndLoop(r);
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
  EXPECT_EQ(ReadFile(Path("WORKING.SPT")), "KEPT\r\n\r\n");  // the script was saved
  EXPECT_NE(Row(25).find("KV4.EXE"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
  EXPECT_EQ(S().ScriptLines[1], "KEPT!");  // and editing went on
  EXPECT_EQ(r.h.io.suspends(), 0);
}

TEST_F(ShellTest, PlayerThatCannotStartGivesTheTerminalBack) {
  // Looks like a Linux program, but the exec refuses it.
  WriteFile(Path("player"), std::string("\x7f"
                                        "ELF") +
                                std::string(60, '\0'));
  chmod(Path("player").c_str(), 0755);
  Run& r = Start({"X"}, true, Path("player"));
  r.shell.SetPlayerLauncher(ExecProgram);  // the real exec, which fails here
  r.h.io.Type("A").Ext(scan::F10);
  StartAndLoop(r);
  EXPECT_EQ(r.h.io.suspends(), 1);
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
  EXPECT_NE(Row(25).find("Player not started"), std::string::npos) << Row(25);
  EXPECT_EQ(S().ScriptLines[1], "A");
}

TEST_F(ShellTest, UnwritableHandOverFileStopsF10) {
  mkdir(Path("A_TEMP.$$$").c_str(), 0755);  // a directory stands in the way
  Run& r = Start({"X"}, true, "/bin/true");
  r.h.io.Ext(scan::F10);
  StartAndLoop(r);
  EXPECT_TRUE(Exists(Path("WORKING.SPT")));
  EXPECT_NE(Row(25).find("A_TEMP"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.io.suspends(), 0);
}

TEST_F(ShellTest, RealPlayerRunsInAChildProcess) {
  // The player: a small script that records what it finds in the current directory.
  WriteFile(Path("SHOW.SPT"), "OLD\r\n");
  WriteFile(Path("player.sh"),
            "#!/bin/sh\ncat A_TEMP.\\$\\$\\$ > seen.txt\ncat SHOW.SPT >> seen.txt\necho \"$#\" "
            ">> seen.txt\n");
  chmod(Path("player.sh").c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HeadlessConsole h;
    Dos dos(dir_);
    Shell shell(h.con, dos, ShellOptions{{"SHOW"}, true, Path("player.sh")});
    h.io.Type("PLAYED").Ext(scan::F10);
    try {
      shell.StartUp();
      shell.MainLoop();
    } catch (...) {
    }
    _exit(99);  // only when the player did not replace this process
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(Path("seen.txt")),
            "C:\\SHOWS\\SHOW.SPT\r\n 1 \r\n 1 \r\n*.PCX\r\n 0             0             0      "
            "       0 \r\nPLAYED\r\n\r\n0\n");
}

// ---------------------------------------------------------------- a DOS player in DOSBox

// An MZ program, like a DOS player copied from a FAT stick with the execute bit set.
void WriteDosProgram(const std::string& p, mode_t mode = 0755) {
  WriteFile(p, "MZ" + std::string(62, '\0'));
  chmod(p.c_str(), mode);
}

// Thrown by the test restarter in place of starting the program again.
struct Restarted {
  std::vector<std::string> commandLine;
  std::string dir;
};

// What the test DOSBox was given and saw.
struct DosboxCall {
  int calls = 0;
  std::vector<std::string> argv;
  std::string dir, conf, handOver;
  int suspendsThen = 0, resumesThen = 0;
  size_t notes = 0;         // notes on the terminal by then
  bool toTerminal = false;  // its output went to the terminal
};

// A display (SDL's dummy driver) and a dosbox on PATH, for each test; the environment is put back
// afterwards.
class DosPlayerTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "PATH", "XDG_STATE_HOME"}) {
      const char* v = getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    mkdir((root_ + "/bin").c_str(), 0755);
    WriteFile(root_ + "/bin/dosbox", "#!/bin/sh\n");
    chmod((root_ + "/bin/dosbox").c_str(), 0755);
    setenv("PATH", (root_ + "/bin:/usr/bin:/bin").c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ + "/state").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    ShellTest::TearDown();
  }

  // A start with the script SHOW1 and the command line it came from; the test DOSBox notes what
  // it gets and ends with status, the restarter throws Restarted.
  Run& StartDos(const std::string& player, int status, const std::string& dosbox = "") {
    Run& r = Start({"SHOW1"}, true, player, [&](ShellOptions& o) {
      o.dosbox = dosbox;
      o.commandLine = {"tessaly", "--quiet", "SHOW1"};
      o.startDir = dir_;
    });
    r.shell.SetPlayerLauncher([](const std::vector<std::string>& argv) {
      ADD_FAILURE() << "exec of " << argv[0];
      errno = ENOEXEC;
    });
    r.shell.runners().interactive = [this, status](const std::vector<std::string>& argv,
                                                   const EnvAdditions&, const WaitCheck& check,
                                                   int output) {
      DosboxCall& c = dosbox_;
      ++c.calls;
      c.argv = argv;
      c.toTerminal = output < 0;
      if (output >= 0 && write(output, says_.data(), says_.size()) < 0) ADD_FAILURE() << "write";
      // As DOSBox does: the priority of its process group, which is ours, changed.
      if (niceBy_ != 0) setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + niceBy_);
      char cwd[4096];
      c.dir = getcwd(cwd, sizeof cwd) ? cwd : "?";
      c.conf = ReadFile(argv.back());
      c.handOver = ReadFile(Path("A_TEMP.$$$"));
      c.suspendsThen = run_->h.io.suspends();
      c.resumesThen = run_->h.io.resumes();
      c.notes = run_->h.io.notes().size();
      // As the real wait does: the check is looked at while the program runs (and, where the
      // test asks, after a while).
      if (hangUpWhileRunning_) run_->h.io.WaitForInput(100);
      if (check && check()) ADD_FAILURE() << "the check gave up";
      ProgramResult result;
      if (status < 0) {
        result.startError = ENOENT;
      } else {
        result.status = status;
      }
      return result;
    };
    r.shell.SetRestarter([](const std::vector<std::string>& commandLine, const std::string& dir) {
      throw Restarted{commandLine, dir};
    });
    return r;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  DosboxCall dosbox_;
  bool hangUpWhileRunning_ = false;
  std::string says_;  // what the test DOSBox writes on its output
  int niceBy_ = 0;    // how far the test DOSBox moves the priority
};

TEST_F(DosPlayerTest, MzPlayerWithTheExecuteBitRunsInDosboxAndTheProgramStartsAgain) {
  WriteFile(Path("SHOW1.SPT"), Lines(40));
  WriteDosProgram(Path("kv4.exe"));
  Run& r = StartDos("", 0);
  for (int i = 0; i < 30; ++i) r.h.io.Ext(scan::Down);
  r.h.io.Ext(scan::F10);
  try {
    StartAndLoop(r);
    FAIL() << "no restart";
  } catch (const Restarted& again) {
    EXPECT_EQ(again.commandLine, (std::vector<std::string>{"tessaly", "--quiet", "SHOW1"}));
    EXPECT_EQ(again.dir, dir_);
  }
  ASSERT_EQ(dosbox_.calls, 1);
  ASSERT_EQ(dosbox_.argv.size(), 4u);
  EXPECT_EQ(dosbox_.argv[0], "dosbox");
  EXPECT_EQ(dosbox_.argv[1], "-userconf");
  EXPECT_EQ(dosbox_.argv[2], "-conf");
  EXPECT_EQ(dosbox_.dir, dir_);
  EXPECT_EQ(dosbox_.conf, "[autoexec]\r\n@ECHO OFF\r\nMOUNT -u C > NUL\r\nMOUNT C \"" + root_ +
                              "\" > NUL\r\nC:\r\nCD \\SHOWS\r\nC:\\SHOWS\\KV4.EXE\r\nEXIT\r\n");
  EXPECT_FALSE(Exists(dosbox_.argv[3]));  // our configuration is gone afterwards
  EXPECT_EQ(dosbox_.handOver.substr(0, 20), "C:\\SHOWS\\SHOW1.SPT\r\n");
  EXPECT_EQ(dosbox_.suspendsThen, 1);  // the terminal was given back while DOSBox ran
  EXPECT_EQ(dosbox_.resumesThen, 0);
  ASSERT_EQ(dosbox_.notes, 1u);
  EXPECT_EQ(r.h.io.notes()[0].text, "Running the show in DOSBox: close its window to return");
  EXPECT_TRUE(r.h.io.notes()[0].suspended);
  // The next start reads the hand-over file as the player left it.
  EXPECT_TRUE(Exists(Path("A_TEMP.$$$")));
  EXPECT_EQ(ReadFile(Path("SHOW1.SPT")).substr(0, 8), "LINE 1\r\n");
}

TEST_F(DosPlayerTest, DosboxCommandPlayerWordsAndTheDirectorysOwnConfiguration) {
  // A .COM player without the execute bit, given with its command tail.
  WriteFile(Path("play.com"), "\xb4\x4c\xcd\x21");
  chmod(Path("play.com").c_str(), 0644);
  WriteFile(Path("dosbox.conf"), "[dosbox]\r\nmemsize=8\r\n");
  Run& r = StartDos(Path("play.com") + " /S  100%", 0, "nice -n\t5 /opt/dosbox");
  r.h.io.Ext(scan::F10);
  EXPECT_THROW(StartAndLoop(r), Restarted);
  ASSERT_EQ(dosbox_.calls, 1);
  const std::vector<std::string> want = {
      "nice", "-n", "5", "/opt/dosbox", "-conf", Path("dosbox.conf"), "-conf"};
  EXPECT_EQ(std::vector<std::string>(dosbox_.argv.begin(), dosbox_.argv.end() - 1), want);
  EXPECT_NE(dosbox_.conf.find("\r\nC:\\SHOWS\\PLAY.COM /S 100%%\r\nEXIT\r\n"), std::string::npos)
      << dosbox_.conf;
}

TEST_F(DosPlayerTest, FailuresLeaveTheScriptSavedAndEditingGoingOn) {
  struct Case {
    const char* what;
    int status;  // what the test DOSBox ends with (-1: it could not start)
    void (*prepare)(const std::string& root);
    const char* message;
    bool dosboxRuns;
  };
  const Case cases[] = {
      {"dosbox not installed", 0,
       [](const std::string& root) { setenv("PATH", (root + "/none").c_str(), 1); },
       "Script saved. KV4.EXE is for DOS: install dosbox or use --dosbox CMD or --player", false},
      {"no display", 0, [](const std::string&) { unsetenv("SDL_VIDEODRIVER"); },
       "Player not started: no display for DOSBox's window (DISPLAY is not set)", false},
      {"dosbox cannot start", -1, nullptr, "DOSBox not started (File not found): dosbox", true},
      {"dosbox fails", 3 << 8, nullptr, "DOSBox failed (exit status 3); its log is empty: ", true},
      {"dosbox killed", SIGKILL, nullptr, "DOSBox was ended by signal 9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("PATH", (root_ + "/bin:/usr/bin:/bin").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (c.prepare) c.prepare(root_);
    WriteDosProgram(Path("KV4.EXE"));
    dosbox_ = DosboxCall{};
    Run& r = StartDos("", c.status);
    // Keys typed while the terminal was away are dropped: these come after.
    r.h.io.Type("KEPT").Ext(scan::F10).Wait(1).Type("!");
    StartAndLoop(r);
    EXPECT_EQ(dosbox_.calls, c.dosboxRuns ? 1 : 0);
    EXPECT_EQ(Row(25).substr(0, strlen(c.message)), c.message) << Row(25);
    EXPECT_EQ(r.h.screen.Attr(25, 1), 79);
    EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
    EXPECT_EQ(ReadFile(Path("WORKING.SPT")), "KEPT\r\n\r\n");  // saved before
    EXPECT_EQ(S().ScriptLines[1], "KEPT!");                    // and editing went on
    EXPECT_EQ(r.h.io.suspends(), r.h.io.resumes());
    EXPECT_EQ(r.h.io.suspends(), c.dosboxRuns ? 1 : 0);
    unlink(Path("WORKING.SPT").c_str());
  }
}

// DOSBox's own output (its configuration notes, sound errors) goes to a log in the state
// directory, not over the terminal the editor takes back; a failure names its last lines.
TEST_F(DosPlayerTest, DosboxOutputGoesToTheLogAndAFailureNamesItsLastLines) {
  struct Case {
    const char* what;
    int status;
    const char* says;
    const char* row25;  // "" when the editor starts again
  };
  const Case cases[] = {
      {"ends well", 0, "CONFIG:Loading primary settings\nMIDI:Opened device:none\n", ""},
      {"the last line alone fits", 1 << 8,
       "CONFIG:Loading primary settings from config file /root/.dosbox/dosbox-0.74-3.conf\n"
       "ALSA:Can't subscribe to MIDI port (65:0) nor (17:0)\n\n",
       "DOSBox failed (exit status 1): ALSA:Can't subscribe to MIDI port (65:0) nor (17:"},
      {"two short lines", 2 << 8, "Exit to error: \x1B[1mSDL\x1B[0m\r\nno audio\n",
       "DOSBox failed (exit status 2): Exit to error: SDL / no audio"},
      {"a signal", SIGSEGV, "Segfault\n", "DOSBox was ended by signal 11: Segfault"},
  };
  const std::string log = root_ + "/state/tessaly/dosbox.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDosProgram(Path("KV4.EXE"));
    dosbox_ = DosboxCall{};
    says_ = c.says;
    Run& r = StartDos("", c.status);
    r.h.io.Type("A").Ext(scan::F10).Wait(1);
    if (*c.row25 == '\0') {
      EXPECT_THROW(StartAndLoop(r), Restarted);
    } else {
      StartAndLoop(r);
      // A message that fits the path's 40 columns leaves the key hints beside it.
      const size_t width = std::string(c.row25).size() <= 40 ? 40 : 80;
      EXPECT_EQ(Row(25, 1, static_cast<int>(width)),
                (c.row25 + std::string(80, ' ')).substr(0, width));
    }
    EXPECT_EQ(dosbox_.calls, 1);
    EXPECT_FALSE(dosbox_.toTerminal);
    EXPECT_EQ(ReadFile(log), c.says);
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    unlink(Path("A_TEMP.$$$").c_str());
    unlink(Path("WORKING.SPT").c_str());
  }
}

TEST_F(DosPlayerTest, AFailureWithNothingInTheLogNamesTheLog) {
  WriteDosProgram(Path("KV4.EXE"));
  // A log left from the last run is not this run's.
  mkdir((root_ + "/state").c_str(), 0700);
  mkdir((root_ + "/state/tessaly").c_str(), 0700);
  WriteFile(root_ + "/state/tessaly/dosbox.log", "old news\n");
  Run& r = StartDos("", 4 << 8);
  r.h.io.Ext(scan::F10).Wait(1);
  StartAndLoop(r);
  const std::string said =
      "DOSBox failed (exit status 4); its log is empty: " + root_ + "/state/tessaly/dosbox.log";
  EXPECT_EQ(Row(25), (said + std::string(80, ' ')).substr(0, 80));
  EXPECT_EQ(ReadFile(root_ + "/state/tessaly/dosbox.log"), "");
}

bool CanLowerNice() {
  const int now = getpriority(PRIO_PROCESS, 0);
  if (now <= -20 || setpriority(PRIO_PROCESS, 0, now - 1) != 0) return false;
  setpriority(PRIO_PROCESS, 0, now);
  return true;
}

// DOSBox sets the priority of its whole process group (higher by default), which is this
// program's: after it, the program runs at the priority it had, and so does the next start.
TEST_F(DosPlayerTest, ThePriorityIsAsBeforeAfterDosbox) {
  TESSALY_NEED(CanLowerNice(), "raising a priority needs CAP_SYS_NICE (as DOSBox's own does)");
  const int before = getpriority(PRIO_PROCESS, 0);
  niceBy_ = -4;
  WriteDosProgram(Path("KV4.EXE"));
  for (int status : {0, 1 << 8}) {
    SCOPED_TRACE(status);
    dosbox_ = DosboxCall{};
    Run& r = StartDos("", status);
    int atRestart = 99;
    r.shell.SetRestarter([&](const std::vector<std::string>&, const std::string&) {
      atRestart = getpriority(PRIO_PROCESS, 0);
      errno = ENOENT;
    });
    r.h.io.Ext(scan::F10).Wait(1);
    StartAndLoop(r);
    EXPECT_EQ(dosbox_.calls, 1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
    if (status == 0) {
      EXPECT_EQ(atRestart, before);
    }
    setpriority(PRIO_PROCESS, 0, before);
    unlink(Path("A_TEMP.$$$").c_str());
    unlink(Path("WORKING.SPT").c_str());
  }
}

TEST_F(DosPlayerTest, RestartThatFailsComesBackToTheEditor) {
  WriteDosProgram(Path("KV4.EXE"));
  Run& r = StartDos("", 0);
  r.shell.SetRestarter([](const std::vector<std::string>&, const std::string&) { errno = ENOENT; });
  r.h.io.Type("A").Ext(scan::F10).Wait(1).Type("B");
  StartAndLoop(r);
  EXPECT_EQ(dosbox_.calls, 1);
  EXPECT_NE(Row(25).find("could not start again"), std::string::npos) << Row(25);
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
  EXPECT_EQ(S().ScriptLines[1], "AB");
  EXPECT_EQ(r.h.io.resumes(), 1);
}

TEST_F(DosPlayerTest, ADirectoryThatIsNoShortNameIsNamedForRenaming) {
  UseStartDir("My Shows");
  WriteDosProgram(Path("KV4.EXE"));
  Run& r = StartDos("", 0);
  r.h.io.Ext(scan::F10);
  StartAndLoop(r);
  EXPECT_EQ(dosbox_.calls, 0);
  const std::string message =
      "Rename \"My Shows\" to an 8.3 name: DOSBox cannot enter C:\\My Shows";
  EXPECT_EQ(Row(25).substr(0, message.size()), message) << Row(25);
  EXPECT_FALSE(Exists(Path("A_TEMP.$$$")));
  EXPECT_TRUE(Exists(Path("WORKING.SPT")));
}

TEST_F(DosPlayerTest, AnExecutableThatIsNoProgramIsNeverHandedToAShell) {
  WriteFile(Path("KV4.EXE"), "echo replaced\n");
  chmod(Path("KV4.EXE").c_str(), 0755);
  Run& r = StartDos("", 0);
  r.h.io.Ext(scan::F10);
  StartAndLoop(r);  // the launcher fails the test if it is called
  EXPECT_EQ(dosbox_.calls, 0);
  EXPECT_NE(Row(25).find("KV4.EXE cannot be run"), std::string::npos) << Row(25);
  EXPECT_EQ(r.h.io.suspends(), 0);
}

TEST_F(ShellTest, PlayerNameNotOnPathIsNotFound) {
  Run& r = Start({"X"}, true, "no-such-player-here --x");
  r.shell.SetPlayerLauncher(
      [](const std::vector<std::string>& argv) { ADD_FAILURE() << "exec of " << argv[0]; });
  r.h.io.Ext(scan::F10);
  StartAndLoop(r);
  EXPECT_NE(Row(25).find("Player not started: no-such-player-here not found"), std::string::npos)
      << Row(25);
}

TEST_F(DosPlayerTest, AHangUpWhileDosboxRunsEndsTheProgramAndKeepsTheHandOverFile) {
  WriteDosProgram(Path("KV4.EXE"));
  Run& r = StartDos("", 0);
  r.h.io.Type("A").Ext(scan::F10).Wait(1).HangUp();
  hangUpWhileRunning_ = true;
  EXPECT_THROW(StartAndLoop(r), InputClosed);
  EXPECT_EQ(dosbox_.calls, 1);
  EXPECT_FALSE(Exists(dosbox_.argv.back()));  // our configuration is gone
  EXPECT_TRUE(Exists(Path("A_TEMP.$$$")));    // the next start resumes there
  EXPECT_EQ(ReadFile(Path("WORKING.SPT")), "A\r\n\r\n");
}

}  // namespace
}  // namespace tessaly
