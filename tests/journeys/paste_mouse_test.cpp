// End-to-end in tmux: a paste from the terminal goes in as text (bracketed paste) and is saved
// byte for byte; the wheel scrolls, a click places the cursor, a click on a menu title opens it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/need.h"
#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaly::testing;  // the tmux session and its helpers
using Tmux = TmuxSession;

// A temporary tree with SHOWS in it.
struct Dir {
  tessaly::testing::TempTree tree{"paste"};
  const fs::path& root = tree.root();
  Dir() { fs::create_directories(root / "SHOWS"); }
};

// 20 indented lines pasted in overwrite mode between two lines: nothing re-indented, nothing
// written over, saved as they were pasted.
TEST(PasteInTmux, TwentyIndentedLinesAreSavedByteForByte) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  Dir d;
  const fs::path shows = d.root / "SHOWS";
  std::ofstream(shows / "P.SPT", std::ios::binary) << "FIRST\r\nLAST\r\n";
  const fs::path player = d.root / "player.sh";
  std::ofstream(player) << "#!/bin/sh\ntouch \"" << (d.root / "played").string() << "\"\n";
  fs::permissions(player, fs::perms::owner_all);

  std::string pasted, expected = "FIRST\r\n";
  for (int i = 1; i <= 20; ++i) {
    const std::string line = std::string((i % 4) * 2, ' ') + "TEXT " + std::to_string(i) +
                             (i % 3 == 0 ? ",1,1 PIC.PCX" : "");
    pasted += line + "\n";
    expected += line + "\r\n";
  }
  expected += "LAST\r\n";

  Tmux t("tmux-256color", "paste-lines");
  t.Start("cd " + Quote(shows.string()) + " && exec " + Quote(TESSALY_BINARY) + " --player " +
          Quote(player.string()) + " P");
  ASSERT_TRUE(t.WaitFor("LAST")) << t.Capture();
  t.Keys("Down");
  t.Paste(pasted);
  ASSERT_TRUE(t.WaitFor("TEXT 20")) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(Eventually([&] { return fs::exists(d.root / "played"); })) << t.Capture();
  // The save's own ending (an empty line after the last) is the same with or without a paste.
  const std::string saved = ReadFile(shows / "P.SPT");
  EXPECT_EQ(saved.substr(0, expected.size()), expected);
  EXPECT_EQ(saved.find_first_not_of("\r\n", expected.size()), std::string::npos) << saved;
}

// Ctrl-V reaches the program through the terminal (no literal-next of the tty eats it) and
// pastes the editor's own paste buffer.
TEST(PasteInTmux, CtrlVPastesTheLineCtrlYTook) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  Dir d;
  const fs::path shows = d.root / "SHOWS";
  std::ofstream(shows / "V.SPT", std::ios::binary) << "WAIT 10\r\nLOAD PAL1.PCX\r\nLAST\r\n";
  Tmux t("xterm-256color", "paste-ctrl-v");
  t.Start("cd " + Quote(shows.string()) + " && exec " + Quote(TESSALY_BINARY) + " V");
  ASSERT_TRUE(t.WaitFor("LAST")) << t.Capture();
  t.Keys("Down C-y End");  // End: where the next word would go, column 6
  ASSERT_TRUE(t.WaitGone("PAL1")) << t.Capture();
  t.Keys("C-v");
  ASSERT_TRUE(t.WaitFor("LAST LOAD PAL1.PCX")) << t.Capture();
}

// A window row that begins with text: after the frame, or after the checker's mark in its place.
bool StartsWindowRow(const std::string& row, const std::string& text) {
  return row.rfind("\u2502" + text, 0) == 0 || row.rfind("\u25BA" + text, 0) == 0;
}

TEST(MouseInTmux, WheelClicksAndAMenuTitle) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  Dir d;
  const fs::path shows = d.root / "SHOWS";
  {
    std::ofstream f(shows / "M.SPT", std::ios::binary);
    for (int i = 1; i <= 60; ++i) f << "LINE " << i << "\r\n";
  }
  Tmux t("xterm-256color", "mouse-editor");
  t.Start("cd " + Quote(shows.string()) + " && exec " + Quote(TESSALY_BINARY) + " M");
  ASSERT_TRUE(t.WaitFor("LINE 20")) << t.Capture();
  // Two steps of the wheel down: six lines.
  t.Literal("\x1B[<65;40;10M\x1B[<65;40;10M");
  ASSERT_TRUE(Eventually([&] { return StartsWindowRow(Row(t.Capture(), 4), "LINE 7 "); }))
      << t.Capture();
  // A click on row 10, column 9: line 13, column 8; what is typed goes there.
  t.Literal("\x1B[<0;9;10M\x1B[<0;9;10m");
  t.Literal("X");
  ASSERT_TRUE(t.WaitFor("LINE 13X")) << t.Capture();
  // The down arrow of the scroll bar: one line more.
  t.Literal("\x1B[<0;80;23M\x1B[<0;80;23m");
  ASSERT_TRUE(Eventually([&] { return StartsWindowRow(Row(t.Capture(), 4), "LINE 8 "); }))
      << t.Capture();
  // A click on "F3-File" opens the File menu.
  const std::string bar = Row(t.Capture(), 2);
  const size_t at = bar.find("F3-File");
  ASSERT_NE(at, std::string::npos) << bar;
  const int col = static_cast<int>(at) - 1;  // the bar's "≡" takes three bytes for one cell
  t.Literal("\x1B[<0;" + std::to_string(col) + ";2M\x1B[<0;" + std::to_string(col) + ";2m");
  ASSERT_TRUE(t.WaitFor("New Script")) << t.Capture();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitGone("New Script")) << t.Capture();
}

}  // namespace
