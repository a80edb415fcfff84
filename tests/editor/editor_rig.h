// Drives the editor the way the shell's main loop does, on the headless console.
#pragma once
#include <string>
#include <vector>

#include "console/headless.h"
#include "console/keys.h"
#include "editor/editor.h"

namespace tessaly {

struct EditorRig {
  explicit EditorRig(EditorSettings settings = {}, int rows = 25) : h(rows), ed(h.con, settings) {}

  // Fills the script from line 1 on.
  void Load(const std::vector<std::string>& text) {
    for (size_t i = 0; i < text.size(); ++i) lines[i + 1] = text[i];
  }

  // The shell's first call: cursor at row 3, column 1, action code 1.
  void Start() {
    h.con.Locate(3, 1);
    code = kEditorFirstCall;
    key.clear();
    ed.RunEditor(lines, key, code, st);
  }

  void Call() { ed.RunEditor(lines, key, code, st); }

  // One key, performed completely: the call that reads it (and runs the block logic on it)
  // and the call that performs it.
  void Press(const std::string& k, bool shift = false) {
    h.io.Key(k, shift);
    Call();
    returned = key;
    Call();
  }
  void Ext(int scanCode, bool shift = false) { Press(ExtKey(scanCode), shift); }
  void Type(const std::string& text) {
    for (char c : text) Press(std::string(1, c));
  }

  // The main loop over whatever is scripted in h.io, until the script is used up.
  void Run() {
    try {
      for (;;) Call();
    } catch (const InputExhausted&) {
    }
  }

  // Moves the cursor by the editor's own keys from line 1, column 1.
  void GoTo(int line, int col) {
    Ext(scan::CtrlPgUp);
    for (int i = 1; i < line; ++i) Ext(scan::Down);
    for (int i = 1; i < col; ++i) Ext(scan::Right);
  }

  std::string Row(int row, int c1 = 2, int c2 = 79) const {
    return ScreenBytes(h.screen, row, c1, c2);
  }

  HeadlessConsole h;
  ScriptLines lines = MakeScriptLines();
  EditorState st;
  Editor ed;
  std::string key;
  std::string returned;  // the key the last Press handed back to the "shell"
  int code = kEditorFirstCall;
};

}  // namespace tessaly
