#include "shell/shell.h"

#include "console/keys.h"
#include "shell/commands.h"

namespace tessaly {

Shell::Shell(Console& con, Dos& dos, ShellOptions options)
    : con_(con),
      dos_(dos),
      options_(std::move(options)),
      editor_(std::make_unique<Editor>(con)),
      commands_(std::make_unique<Commands>(*this)),
      launcher_(ExecPlayer) {}

Shell::~Shell() = default;

void Shell::RunMenuCommand(int menu, int item) {
  if (menu == 1 && item == 1) {
    NewScript();
  } else if (menu == 1 && item == 9) {
    // Save/Run: the main loop runs the F10 handler at once.
    state_.ExitKey = ExtKey(scan::F10);
    state_.RedoKey = 1;
  } else if (menu == 1 && item == 12) {
    state_.ExitKey = ExtKey(scan::AltF1);
    state_.RedoKey = 1;
  } else {
    commands_->Run(menu, item);
  }
}

void Shell::NewScript() {
  state_.ScriptLines = MakeScriptLines();
  state_.ScriptPath = state_.StartDir + "WORKING.SPT";
  auto& st = state_.EditorState;
  st.cursorLine = st.cursorColumn = st.topLine = st.firstColumn = 1;
  con_.HideMouse();
  state_.ActionCode = 2;
}

void ExecPlayer(const std::vector<std::string>& argv) {
  (void)argv;
}

}  // namespace tessaly
