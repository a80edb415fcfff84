// A shell on the headless console, in a temporary directory tree, for driving menu commands
// through their real pickers and dialogs.
//
// The tree is <tmp>/SHOWS with a few picture, palette, font, text and sound files and a
// subdirectory SUB; <tmp> is drive C:, so the start directory is C:\SHOWS\ and files picked in
// it come out as short relative names. Keys for the pickers and dialogs go into h.io before a
// command runs; a command that waits for more input than was scripted ends with InputExhausted.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "support/temp_tree.h"

namespace tessaly::testing {

// Where a fixture's cursor starts.
constexpr int kStartLine = 5, kStartColumn = 3;

// Makes <tmp>/SHOWS the start directory for the fixture's lifetime (the process's current
// directory is put back afterwards).
class StartDirectory {
 public:
  explicit StartDirectory(const std::filesystem::path& dir)
      : old_(std::filesystem::current_path()) {
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~StartDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }

 private:
  std::filesystem::path old_;
};

struct CommandFixture {
  TempTree tree;
  StartDirectory cwd{SeedTree(tree)};
  HeadlessConsole h;
  Dos dos{(tree.root() / "SHOWS").string()};
  Shell shell{h.con, dos, ShellOptions{}};
  Commands cmds{shell.commandContext()};

  CommandFixture() {
    auto& s = shell.state();
    s.StartDir = "C:\\SHOWS\\";
    s.ScriptPath = "C:\\SHOWS\\WORKING.SPT";
    s.PictureMask = "*.PCX";
    s.ActionCode = 3;
    auto& st = s.EditorState;
    st.cursorLine = kStartLine;
    st.cursorColumn = kStartColumn;
    st.topLine = 1;
    st.firstColumn = 1;
  }

  ShellState& state() { return shell.state(); }
  EditorState& st() { return shell.state().EditorState; }
  std::string& Line(int n) { return shell.state().ScriptLines[n]; }

  // Runs a command; false when it asked for more input than was scripted.
  bool Run(int menu, int item) {
    try {
      cmds.Run(menu, item);
      return true;
    } catch (const InputExhausted&) {
      return false;
    }
  }

  // ---- Keys for the steps, in the form the real controls take them ----
  // The file picker: a name typed into its name field, then Enter.
  void PickName(const std::string& name) {
    h.io.Type(name);
    h.io.Key("\r");
  }
  void CancelPicker() { h.io.Key("\x1b"); }
  // A list dialog: the entry with this 1-based number, then Enter.
  void PickEntry(int number) {
    for (int i = 1; i < number; ++i) h.io.Ext(scan::Down);
    h.io.Key("\r");
  }
  void CancelDialog() { h.io.Key("\x1b"); }
  // Pixel Locate: both fields cleared and typed, then Enter.
  void PixelLocate(const std::string& column, const std::string& row) {
    h.io.Ext(scan::AltC);
    h.io.Type(column);
    h.io.Key("\t");
    h.io.Ext(scan::AltC);
    h.io.Type(row);
    h.io.Key("\r");
  }
  // Number Entry: the field cleared and typed, then Enter.
  void NumberEntry(const std::string& number) {
    h.io.Ext(scan::AltC);
    h.io.Type(number);
    h.io.Key("\r");
  }

 private:
  static std::filesystem::path SeedTree(const TempTree& t) {
    for (const char* f : {"SHOWS/PIC1.PCX", "SHOWS/PIC2.PCX", "SHOWS/LOGO.GIF", "SHOWS/SUB/A.PCX",
                          "SHOWS/PAL1.PCX", "SHOWS/BIG.FNT", "SHOWS/NOTES.TXT", "SHOWS/LOOP.VOC",
                          "SHOWS/TUNE.MUS", "SHOWS/SONG.CMF", "OTHER/B.PCX"}) {
      t.Write(f);
    }
    return t.root() / "SHOWS";
  }
};

// True when some row of the screen shows text.
inline bool ScreenHolds(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (ScreenText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tessaly::testing
