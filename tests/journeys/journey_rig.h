// The rig of the user journeys: the real binary in a real terminal (a tmux pane on a server of
// its own), in a temporary tree of its own, with a test player and a test printer.
//
// The tree is <tmp>/SHOWS (the start directory, C:\SHOWS\) with pictures, a font and a text
// file, <tmp>/ZDRIVE (drive Z:, so that no drive entry of the picker leads out of the tree),
// <tmp>/played (what the test player found) and the player, printer and launcher scripts. The
// launcher notes the program's process id, its exit status and the terminal's line settings
// before and after it, in the tree, and keeps the pane open afterwards so that the modes the
// program left behind can be read.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "support/temp_tree.h"
#include "support/tmux_session.h"

namespace journeys {

namespace fs = std::filesystem;

using tessaly::testing::Eventually;
using tessaly::testing::HaveTmux;
using tessaly::testing::kModesOff;
using tessaly::testing::Quote;
using tessaly::testing::ReadFile;
using tessaly::testing::Row;
using tessaly::testing::TermName;
using tessaly::testing::WriteFile;

// The text of an editor window row: the cells between the frame on the left and the scroll bar
// on the right, trailing blanks removed.
inline std::string WindowText(const std::string& screen, int r) {
  std::string row = Row(screen, r);
  const std::string frame = "\xE2\x94\x82";  // │
  const std::string mark = "\xE2\x96\xBA";   // ► in its place: the checker's mark of the line
  if (row.compare(0, frame.size(), frame) != 0 && row.compare(0, mark.size(), mark) != 0)
    return "<no window row: " + row + ">";
  row = row.substr(frame.size());
  // The scroll bar is the last glyph: drop it with its continuation bytes.
  size_t last = row.size();
  while (last > 0 && (static_cast<unsigned char>(row[last - 1]) & 0xC0) == 0x80) --last;
  if (last > 0) --last;
  row.erase(last);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The temporary tree of one journey, removed with everything in it at the end.
class Tree {
 public:
  Tree() {
    WriteFile(shows() / "PIC1.PCX", "picture one");
    WriteFile(shows() / "PIC2.PCX", "picture two");
    WriteFile(shows() / "PIC3.GIF", "picture three");
    WriteFile(shows() / "BIG.FNT", "font");
    WriteFile(shows() / "NOTES.TXT", "Notes for the show\r\n");
    fs::create_directories(root_ / "ZDRIVE");
    fs::create_directories(root_ / "played");
    // The player: notes where it ran, with which arguments, the hand-over file and the script
    // that file names, then ends.
    Script("player.sh",
           "#!/bin/sh\n"
           "out=" +
               Quote((root_ / "played").string()) +
               "\n"
               "pwd > \"$out/cwd.txt\"\n"
               "echo \"$#\" > \"$out/args.txt\"\n"
               "cp 'A_TEMP.$$$' \"$out/A_TEMP.txt\"\n"
               "name=$(head -n 1 'A_TEMP.$$$' | tr -d '\\r')\n"
               "cp \"${name##*\\\\}\" \"$out/script.spt\"\n");
    // The printer: keeps what it is fed.
    Script("printer.sh", "#!/bin/sh\ncat > " + Quote((root_ / "printout.prn").string()) + "\n");
    // The launcher: the program's pid (the inner shell execs it), its exit status and the
    // terminal's line settings before and after.
    Script("launch.sh",
           "#!/bin/sh\n"
           "d=" +
               Quote(root_.string()) +
               "\n"
               "stty -g > \"$d/stty.before\"\n"
               "sh -c 'echo $$ > \"$0\"; exec \"$@\"' \"$d/pid.txt\" \"$@\"\n"
               "st=$?\n"
               "stty -g > \"$d/stty.after\"\n"
               "echo $st > \"$d/status.txt\"\n"
               // The pane stays open (a dead pane reports no modes) until the test lets it go.
               "while [ ! -e \"$d/release\" ]; do sleep 0.1; done\n");
  }
  const fs::path& root() const { return root_; }
  fs::path shows() const { return root_ / "SHOWS"; }
  fs::path player() const { return root_ / "player.sh"; }
  fs::path printer() const { return root_ / "printer.sh"; }
  fs::path launcher() const { return root_ / "launch.sh"; }

  // The program's command line with the test player, printer and drives, then extra.
  std::string Program(const std::string& extra = "") const {
    std::string cmd = Quote(TESSALY_BINARY) + " --player " + Quote(player().string()) +
                      " --printer " + Quote(printer().string()) + " --drive " +
                      Quote("Z=" + (root_ / "ZDRIVE").string());
    return extra.empty() ? cmd : cmd + " " + extra;
  }

 private:
  void Script(const std::string& name, const std::string& text) const {
    WriteFile(root_ / name, text);
    fs::permissions(root_ / name, fs::perms::owner_all);
  }
  tessaly::testing::TempTree tree_{"journey"};
  const fs::path& root_ = tree_.root();
};

// A tmux server of its own for each start of the program, killed at the end.
class Tmux : public tessaly::testing::TmuxSession {
 public:
  explicit Tmux(std::string term) : TmuxSession(std::move(term), "journey") {}

  // Starts program (a command line) through the tree's launcher in the start directory, in a
  // fresh server with an 80 x 25 pane (or the size given).
  void Start(const Tree& tree, const std::string& program, int width = 80, int height = 25) {
    Stop();
    for (const char* f : {"pid.txt", "status.txt", "stty.before", "stty.after", "release"})
      fs::remove(tree.root() / f);
    TmuxSession::Start(Quote(tree.launcher().string()) + " " + program,
                       {.width = width, .height = height, .dir = tree.shows().string()});
  }

  // Waits until row r (1-based) of the editor window holds exactly text.
  bool WaitWindow(int r, const std::string& text) const {
    return Eventually([&] { return WindowText(Capture(), r) == text; });
  }
};

inline bool WaitExists(const fs::path& p) {
  return Eventually([&] { return fs::exists(p); });
}

// Waits until the launcher has written the exit status; returns it ("" if it never came).
inline std::string WaitStatus(const Tree& tree) {
  return tessaly::testing::WaitForLine(tree.root() / "status.txt");
}

inline std::string Fixture(const std::string& name) {
  return ReadFile(fs::path(TESSALY_SOURCE_DIR) / "tests" / "journeys" / "fixtures" / name);
}

}  // namespace journeys
