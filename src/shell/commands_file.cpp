// The File menu commands that are not the shell's own: Load, Save and Merge Script, Print,
// Search, Search/Replace and DOS Shell.
#include "console/console.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunFile(int item) {
  switch (item) {
    case 2:
      LoadScriptCommand();
      break;
    case 3:
      SaveScriptAs();
      break;
    case 4:
      MergeScriptCommand();
      break;
    case 6:
      PrintScript();
      break;
    case 7:
      SearchScript();
      break;
    case 8:
      SearchReplace();
      break;
    case 11:
      DosShell();
      break;
    default:
      break;
  }
}

void Commands::LoadScriptCommand() {
  EndCommand();
}

void Commands::MergeScriptCommand() {
  EndCommand();
}

void Commands::SaveScriptAs() {
  EndCommand();
}

void Commands::DosShell() {
  EndCommand();
}

std::string RunCommandShell(const std::string& note) {
  (void)note;
  return "not available yet";
}

}  // namespace tessaly
