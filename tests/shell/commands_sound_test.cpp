// The Sound and Mouse menus: each item's line over the cursor line and the cursor after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "console/dos.h"
#include "console/headless.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

// A shell on a headless console, started in a fresh temporary directory.
struct Rig {
  static std::string MakeDir() {
    char name[] = "/tmp/tessaly_sound_XXXXXX";
    return mkdtemp(name);
  }
  Rig() : dir(MakeDir()), dos(dir), shell(h.con, dos, ShellOptions{}) {
    shell.state().StartDir = "C:\\" + std::filesystem::path(dir).filename().string() + "\\";
    auto& st = shell.state().EditorState;
    lines()[4] = "line four";
    lines()[5] = "old text of the cursor line";
    lines()[6] = "line six";
    st.lastLine = 6;
    st.cursorLine = 5;
    st.cursorColumn = 3;
  }
  ~Rig() { std::filesystem::remove_all(dir); }
  ScriptLines& lines() { return shell.state().ScriptLines; }
  EditorState& st() { return shell.state().EditorState; }
  // Runs the command; a dialog left waiting for keys the script does not hold ends the run.
  bool Run(int menu, int item) {
    try {
      shell.RunMenuCommand(menu, item);
      return true;
    } catch (const InputExhausted&) {
      return false;
    }
  }

  HeadlessConsole h;
  std::string dir;
  Dos dos;
  Shell shell;
};

struct DirectCase {
  int menu, item;
  const char* line;
  int cursorLine, cursorColumn;  // after the command (it starts on line 5, column 3)
};

TEST(SoundAndMouseCommands, ItemsWithoutStepsWriteTheirLineAndPlaceTheCursor) {
  const DirectCase cases[] = {
      {6, 4, "KillXB", 6, 3},
      {6, 8, "KillXP", 6, 3},
      {6, 13, "CMFKill", 6, 3},
      {6, 15, "Blaster On", 6, 3},
      {6, 16, "Blaster Off", 6, 3},
      {6, 6, "Play ", 5, 6},
      {6, 10, "Sound ", 5, 7},
      {7, 1, "Mouse On", 6, 3},
      {7, 2, "Mouse Off", 6, 3},
      {7, 3, "Mouse At ", 5, 10},
      // Two blanks after the keyword, the cursor on the first of them.
      {7, 4, "MouseIn  100,100,110,110", 5, 8},
  };
  for (const auto& c : cases) {
    Rig r;
    ASSERT_TRUE(r.Run(c.menu, c.item)) << c.line;
    EXPECT_EQ(r.lines()[5], c.line);
    EXPECT_EQ(r.st().cursorLine, c.cursorLine) << c.line;
    EXPECT_EQ(r.st().cursorColumn, c.cursorColumn) << c.line;
    EXPECT_EQ(r.shell.state().ActionCode, 2) << c.line;
    // Only the cursor line changes: nothing is inserted, no other line moves.
    EXPECT_EQ(r.lines()[4], "line four");
    EXPECT_EQ(r.lines()[6], "line six");
  }
}

TEST(SoundAndMouseCommands, SeparatorsAndEmptyItemsDoNothing) {
  for (auto [menu, item] : {std::pair{6, 5}, {6, 9}, {6, 11}, {6, 14}, {6, 17}, {7, 6}, {7, 17}}) {
    Rig r;
    r.shell.state().ActionCode = 3;
    ASSERT_TRUE(r.Run(menu, item));
    EXPECT_EQ(r.lines()[5], "old text of the cursor line") << menu << "," << item;
    EXPECT_EQ(r.st().cursorLine, 5);
    EXPECT_EQ(r.shell.state().ActionCode, 3);
  }
}

}  // namespace
}  // namespace tessaly
