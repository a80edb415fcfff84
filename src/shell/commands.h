// The menu commands: every (menu, item) of the menu table that the shell does not handle
// itself (New Script, Save/Run Script and Quit stay with Shell::RunMenuCommand).
#pragma once

namespace tessaly {

class Shell;

class Commands {
 public:
  explicit Commands(Shell& shell) : shell_(shell) {}

  // Performs command (menu, item). Commands without an action do nothing.
  void Run(int menu, int item);

 private:
  Shell& shell_;
};

}  // namespace tessaly
