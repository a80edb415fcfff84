// Load and Merge Script through their picker, and DOS Shell.
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "shell/command_fixture.h"

namespace tessaly {
namespace {

using testing::CommandFixture;

std::string ScreenDump(const Screen& s) {
  std::string out;
  for (int row = 1; row <= s.rows(); ++row) out += ScreenText(s, row) + "\n";
  return out;
}

TEST(LoadScript, PickedFileReplacesTheScriptAndTheCursorGoesHome) {
  CommandFixture f;
  f.tree.Write("SHOWS/THREE.SPT", "one\r\ntwo\r\nthree\r\n");
  f.Line(7) = "old";
  f.st().topLine = 4;
  f.PickName("THREE");      // the mask's extension is added
  f.h.io.Wait(1).Key("d");  // the unsaved "old" is given up
  ASSERT_TRUE(f.Run(1, 2));
  EXPECT_EQ(f.Line(1), "one");
  EXPECT_EQ(f.Line(3), "three");
  EXPECT_EQ(f.Line(4), "");
  EXPECT_EQ(f.Line(7), "");
  // The path is used complete, not shortened.
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\THREE.SPT");
  EXPECT_EQ(f.st().cursorLine, 1);
  EXPECT_EQ(f.st().cursorColumn, 1);
  EXPECT_EQ(f.st().topLine, 1);
  EXPECT_EQ(f.st().firstColumn, 1);
  EXPECT_EQ(f.state().ActionCode, 2);
  EXPECT_EQ(ScreenText(f.h.screen, 25, 1, 18), "C:\\SHOWS\\THREE.SPT");
  EXPECT_EQ(f.h.screen.Attr(25, 1), 14);
  // The progress box stays until the editor's redraw covers it.
  EXPECT_EQ(ScreenText(f.h.screen, 13, 32, 48), "Loading file. . .") << ScreenDump(f.h.screen);
}

TEST(LoadScript, CancelledPickerChangesNothing) {
  CommandFixture f;
  f.Line(5) = "kept";
  f.CancelPicker();
  ASSERT_TRUE(f.Run(1, 2));
  EXPECT_EQ(f.Line(5), "kept");
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(f.st().cursorLine, 5);
  EXPECT_EQ(f.state().ActionCode, 2);
}

// A slow load, merge or save must not leave the closed picker or dialog in view: its progress
// box (and the loading note on row 25) is on the terminal before the file is touched.
TEST(FileCommands, TheProgressBoxReachesTheTerminalBeforeTheFileWork) {
  struct Case {
    const char* name;
    int item;
    std::function<void(CommandFixture&)> keys;
    const char* closed;  // the title of the picker or dialog that came before
    const char* box;
    bool loadingNote;
    std::function<bool(CommandFixture&)> done;  // the file work has happened
  } cases[] = {
      {"Load Script", 2,
       [](CommandFixture& f) {
         f.PickName("THREE");
         f.h.io.Wait(50).Key("d");  // the unsaved "old" is given up
       },
       "Load Script File", "Loading file. . .", true,
       [](CommandFixture& f) { return f.Line(1) == "one"; }},
      {"Merge Script", 4, [](CommandFixture& f) { f.PickName("THREE"); }, "Merge Script File",
       "Merging file. . .", false, [](CommandFixture& f) { return f.Line(2) == "one"; }},
      {"Save Script", 3,
       [](CommandFixture& f) { f.h.io.Ext(scan::AltC).Type("OUT.SPT").Key("\r"); },
       "Save Script File", "Saving. . .", false,
       [](CommandFixture& f) { return f.tree.Exists("SHOWS/OUT.SPT"); }},
  };
  for (const Case& c : cases) {
    CommandFixture f;
    f.tree.Write("SHOWS/THREE.SPT", "one\r\ntwo\r\n");
    f.Line(1) = "old";
    c.keys(f);
    bool boxShown = false, noteShown = false;
    f.h.io.OnPresent([&](const Screen& screen) {
      if (c.done(f) || testing::ScreenHolds(screen, c.closed)) return;
      boxShown = boxShown || testing::ScreenHolds(screen, c.box);
      noteShown = noteShown || ScreenText(screen, 25, 1, 15) == " Loading . . . ";
    });
    ASSERT_TRUE(f.Run(1, c.item)) << c.name;
    EXPECT_TRUE(c.done(f)) << c.name;
    EXPECT_TRUE(boxShown) << c.name;
    EXPECT_EQ(noteShown, c.loadingNote) << c.name;
  }
}

TEST(MergeScript, LinesGoAfterTheLastNonEmptyLineWhateverTheCursor) {
  CommandFixture f;
  for (int i = 1; i <= 10; ++i) f.Line(i) = i == 4 ? "" : "line " + std::to_string(i);
  f.st().lastLine = 10;
  f.st().cursorLine = 2;
  f.tree.Write("SHOWS/MORE.SPT", "m1\r\nm2\r\n");
  f.PickName("MORE.SPT");
  ASSERT_TRUE(f.Run(1, 4));
  EXPECT_EQ(f.Line(4), "");  // an empty line inside the old script stays
  EXPECT_EQ(f.Line(10), "line 10");
  EXPECT_EQ(f.Line(11), "m1");
  EXPECT_EQ(f.Line(12), "m2");
  EXPECT_EQ(f.Line(13), "");
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(f.st().cursorLine, 2);
  EXPECT_EQ(f.state().ActionCode, 2);
  EXPECT_EQ(ScreenText(f.h.screen, 13, 32, 48), "Merging file. . .") << ScreenDump(f.h.screen);
}

TEST(MergeScript, CancelledPickerChangesNothing) {
  CommandFixture f;
  f.Line(1) = "only";
  f.st().lastLine = 1;
  f.CancelPicker();
  ASSERT_TRUE(f.Run(1, 4));
  EXPECT_EQ(f.Line(2), "");
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(DosShell, MessageThenTheShellWithTheTerminalGivenBackThenTheScreen) {
  CommandFixture f;
  std::string seenRow1;
  int seenAttr = -1, suspendsDuring = -1;
  std::vector<std::string> seenArgv;
  std::vector<HeadlessBackend::Note> notesBefore;
  f.shell.runners().interactive = [&](const std::vector<std::string>& argv, const EnvAdditions&,
                                      const WaitCheck&, int) {
    notesBefore = f.h.io.notes();
    seenRow1 = ScreenText(f.h.screen, 1);
    seenAttr = f.h.screen.Attr(1, 1);
    suspendsDuring = f.h.io.suspends();
    seenArgv = argv;
    return ProgramResult{};
  };
  ASSERT_TRUE(f.Run(1, 11));
  // The user's shell with no arguments: an interactive one.
  ASSERT_EQ(seenArgv.size(), 1u);
  EXPECT_EQ(seenArgv[0], CommandShellProgram(getenv("SHELL")));
  EXPECT_EQ(seenRow1.substr(0, 30), "Type EXIT to return to Tessaly");
  EXPECT_EQ(seenAttr, 10);
  EXPECT_EQ(suspendsDuring, 1);
  // The terminal given back shows the note too, in the same colours, before the shell starts.
  ASSERT_EQ(notesBefore.size(), 1u);
  EXPECT_EQ(notesBefore[0].text, "Type EXIT to return to Tessaly");
  EXPECT_EQ(notesBefore[0].attr, 10);
  EXPECT_TRUE(notesBefore[0].suspended);
  // The screen back: cleared, rows 1 and 25 drawn again, the editor redraws the rest.
  EXPECT_NE(ScreenText(f.h.screen, 1).find("Tessaly IV"), std::string::npos);
  EXPECT_NE(ScreenText(f.h.screen, 25).find("F10=Run Script"), std::string::npos);
  EXPECT_EQ(ScreenText(f.h.screen, 10), std::string(80, ' '));
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(DosShell, AShellThatCannotStartIsReported) {
  CommandFixture f;
  f.shell.runners().interactive = [](const std::vector<std::string>&, const EnvAdditions&,
                                     const WaitCheck&, int) {
    ProgramResult r;
    r.startError = ENOENT;
    return r;
  };
  ASSERT_TRUE(f.Run(1, 11));
  const std::string row25 = ScreenText(f.h.screen, 25);
  EXPECT_NE(row25.find("cannot start " + CommandShellProgram(getenv("SHELL"))), std::string::npos)
      << row25;
  EXPECT_NE(row25.find(strerror(ENOENT)), std::string::npos) << row25;
}

TEST(CommandShellProgram, TheUsersShellElseBinSh) {
  EXPECT_EQ(CommandShellProgram("/usr/bin/zsh"), "/usr/bin/zsh");
  EXPECT_EQ(CommandShellProgram("fish"), "fish");
  EXPECT_EQ(CommandShellProgram(""), "/bin/sh");
  EXPECT_EQ(CommandShellProgram(nullptr), "/bin/sh");
}

}  // namespace
}  // namespace tessaly
