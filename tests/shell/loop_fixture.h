// The program's start-up and main loop on the headless console, in a temporary tree whose
// start directory is C:\SHOWS\ (it holds B.SPT, two lines). Keys go into h.io; Loop runs the
// main loop until they are used up, and can be called again with more keys.
#pragma once
#include <optional>

#include "shell/command_fixture.h"

namespace tessaly::testing {

struct LoopRun {
  TempTree tree;
  StartDirectory cwd{Seed(tree)};
  HeadlessConsole h;
  Dos dos{(tree.root() / "SHOWS").string()};
  std::optional<Shell> shell;
  ShellOptions options;  // what Start gives the shell besides the script

  // Starts the program on SHOWS/<script> (written first when text is given).
  void Start(const std::string& script, const std::string& text = "") {
    if (!text.empty()) tree.Write("SHOWS/" + script, text);
    ShellOptions o = options;
    o.arguments = {script};
    o.anyArgument = true;
    shell.emplace(h.con, dos, o);
    shell->StartUp();
    Loop();
  }
  // The main loop over what is scripted in h.io; the loop can be entered again afterwards.
  void Loop() {
    try {
      shell->MainLoop();
    } catch (const InputExhausted&) {
      S().ExitKey.clear();
    }
  }
  void Keys(const std::string& keys) {
    h.io.Key(keys);
    Loop();
  }
  ShellState& S() { return shell->state(); }
  ScriptLines& Lines() { return S().ScriptLines; }
  std::pair<int, int> Cursor() {
    return {S().EditorState.cursorLine, S().EditorState.cursorColumn};
  }

 private:
  static std::filesystem::path Seed(const TempTree& t) {
    t.Write("SHOWS/B.SPT", "MERGED 1\r\nMERGED 2\r\n");
    return t.root() / "SHOWS";
  }
};

}  // namespace tessaly::testing
