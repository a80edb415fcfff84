// The Fonts menu: each item's line over the cursor line and the cursor after it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "console/dos.h"
#include "console/headless.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

struct Rig {
  static std::string MakeDir() {
    char name[] = "/tmp/tessaly_fonts_XXXXXX";
    return mkdtemp(name);
  }
  Rig() : dir(MakeDir()), dos(dir), shell(h.con, dos, ShellOptions{}) {
    shell.state().StartDir = "C:\\" + std::filesystem::path(dir).filename().string() + "\\";
    auto& st = shell.state().EditorState;
    lines()[5] = "old text of the cursor line";
    st.lastLine = 5;
    st.cursorLine = 5;
    st.cursorColumn = 3;
  }
  ~Rig() { std::filesystem::remove_all(dir); }
  ScriptLines& lines() { return shell.state().ScriptLines; }
  EditorState& st() { return shell.state().EditorState; }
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

TEST(FontCommands, ItemsWithoutStepsWriteTheirLineAndPlaceTheCursor) {
  const struct {
    int item;
    const char* line;
    int cursorLine, cursorColumn;
  } cases[] = {
      {2, "FONT ROM8", 6, 3},
      {3, "FONT ROM14", 6, 3},
      {4, "FONT ROM16", 6, 3},
      {9, "Rotate ", 5, 8},
  };
  for (const auto& c : cases) {
    Rig r;
    ASSERT_TRUE(r.Run(5, c.item)) << c.line;
    EXPECT_EQ(r.lines()[5], c.line);
    EXPECT_EQ(r.st().cursorLine, c.cursorLine) << c.line;
    EXPECT_EQ(r.st().cursorColumn, c.cursorColumn) << c.line;
    EXPECT_EQ(r.shell.state().ActionCode, 2) << c.line;
  }
}

TEST(FontCommands, GlyphexAndSeparatorsDoNothing) {
  for (int item : {5, 10, 11, 12, 14, 16, 17}) {
    Rig r;
    r.shell.state().ActionCode = 3;
    ASSERT_TRUE(r.Run(5, item));
    EXPECT_EQ(r.lines()[5], "old text of the cursor line") << item;
    EXPECT_EQ(r.shell.state().ActionCode, 3) << item;
  }
}

}  // namespace
}  // namespace tessaly
