// The File menu commands that are not the shell's own: Load, Save and Merge Script, Print,
// Search, Search/Replace and DOS Shell.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "shell/command_lists.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

namespace {
constexpr int kProgressRow = 12;
constexpr char kScriptMask[] = "*.SPT";
// The width of Save Script's name field ("{35}").
constexpr size_t kNameFieldWidth = 35;
}  // namespace

void Commands::RunFile(int item) {
  switch (item) {
    case 2: LoadScriptCommand(); break;
    case 3: SaveScriptAs(); break;
    case 4: MergeScriptCommand(); break;
    case 6: PrintScript(); break;
    case 7: SearchScript(); break;
    case 8: SearchReplace(); break;
    case 11: DosShell(); break;
    default: break;
  }
}

void Commands::LoadScriptCommand() {
  std::string mask = kScriptMask;
  // The script's path is used complete, never shortened.
  const std::string path = PickExistingFile("Load Script File", mask);
  // Unsaved changes to the script in memory are saved or given up on purpose first.
  if (path.empty() || !shell_.ConfirmDropChanges()) {
    EndCommand();
    return;
  }
  con().Locate(kProgressRow, 1);
  shell_.ProgressBox("Loading file. . .", 17);
  auto& s = state();
  auto& st = editorState();
  const std::string oldPath = s.ScriptPath;
  const EditorState oldState = st;
  s.ScriptPath = path;
  st.cursorLine = st.cursorColumn = st.topLine = st.firstColumn = 1;
  if (!shell_.LoadScript()) {
    // Nothing was read: the script in memory is still the old one, so it keeps its name and
    // its cursor (row 25 says why the file was not loaded).
    s.ScriptPath = oldPath;
    st = oldState;
  }
  EndCommand();
}

void Commands::MergeScriptCommand() {
  std::string mask = kScriptMask;
  const std::string path = PickExistingFile("Merge Script File", mask);
  if (path.empty()) {
    EndCommand();
    return;
  }
  con().Locate(kProgressRow, 1);
  shell_.ProgressBox("Merging file. . .", 17);
  shell_.MergeScript(path);
  EndCommand();
}

void Commands::SaveScriptAs() {
  auto& s = state();
  NewDialog(5, 5, 13);
  DialogText[0] = " Save Script File ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "{35} Script File Name";
  DialogText[5] = " ";
  DialogResult[4] = s.ScriptPath;
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  TrimResults();
  std::string name = DialogResult[4];
  // The field opens with the name cut to its width; confirmed as it opened, it still means the
  // whole name, which must not be saved under its first 35 characters instead.
  if (s.ScriptPath.size() > kNameFieldWidth &&
      name == TrimRight(s.ScriptPath.substr(0, kNameFieldWidth))) {
    name = s.ScriptPath;
  }
  if (name.empty()) {
    // No name, no file: the script keeps its old name and nothing is written.
    shell_.ShowStatusMessage("Not saved: no file name given");
    EndCommand();
    return;
  }
  // A wildcard names no one file: DOS refused such a name, and a file called "A*.SPT" would
  // be one no picker mask or player command line could single out.
  if (name.find_first_of("*?") != std::string::npos) {
    shell_.ShowStatusMessage("Not saved (Bad filename): " + name);
    EndCommand();
    return;
  }
  // The name is taken as typed: no extension and no directory are added.
  const std::string oldPath = s.ScriptPath;
  s.ScriptPath = name;
  if (!shell_.SaveScript()) {
    // The script was not written under the new name, so it keeps the name of the file that
    // does hold it; row 25 says why the save failed.
    s.ScriptPath = oldPath;
  }
  EndCommand();
}

void Commands::DosShell() {
  static const char kNote[] = "Type EXIT to return to Tessaly";
  Console& c = con();
  c.SetColour(10, 0);
  c.ClearScreen();
  c.PrintAt(kNote, 1, 1, Console::MakeAttr(10, 0));
  c.SetColour(7, 0);
  c.Flush();
  c.Suspend();
  // The screen above is the PC's; the terminal given back shows the note the same way.
  c.NoteOnTerminal(kNote, Console::MakeAttr(10, 0));
  const std::string program = CommandShellProgram(std::getenv("SHELL"));
  const ProgramResult r = shell_.runners().interactive({program}, {}, {});
  c.Resume();
  c.ClearScreen();
  shell_.DrawTitleLines();
  if (!r.Started()) {
    shell_.ShowStatusMessage("DOS Shell: cannot start " + program + ": " +
                             std::strerror(r.startError));
  }
  EndCommand();
}

std::string CommandShellProgram(const char* shellVariable) {
  return shellVariable != nullptr && *shellVariable != '\0' ? shellVariable : "/bin/sh";
}

}  // namespace tessaly
