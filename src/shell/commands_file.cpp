// The File menu: New, Load, Save and Merge Script, Save/Run, DOS Shell and Quit (Print, Search
// and Search/Replace are in commands_search.cpp).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/keys.h"
#include "script/command_lists.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace tessaly {

namespace {
constexpr int kProgressRow = 12;
constexpr char kScriptMask[] = "*.SPT";
// The width of Save Script's name field ("{35}").
constexpr size_t kNameFieldWidth = 35;
}  // namespace

void Commands::NewScript(const CommandRow&) {
  ctx_.newScript();
}

void Commands::SaveAndRun(const CommandRow&) {
  // The main loop runs the F10 handler at once.
  state().ExitKey = ExtKey(scan::F10);
  state().RedoKey = 1;
}

void Commands::Quit(const CommandRow&) {
  state().ExitKey = ExtKey(scan::AltF1);
  state().RedoKey = 1;
}

void Commands::LoadScriptCommand(const CommandRow&) {
  std::string mask = kScriptMask;
  // The script's path is used complete, never shortened.
  const std::string path = PickExistingFile("Load Script File", mask);
  // Unsaved changes to the script in memory are saved or given up on purpose first.
  if (path.empty() || !ctx_.confirmDropChanges()) {
    EndCommand();
    return;
  }
  con().Locate(kProgressRow, 1);
  ProgressBox("Loading file. . .", 17);
  auto& s = state();
  auto& st = editorState();
  const std::string oldPath = s.ScriptPath;
  const EditorState oldState = st;
  s.ScriptPath = path;
  st.cursorLine = st.cursorColumn = st.topLine = st.firstColumn = 1;
  if (!ctx_.loadScript()) {
    // Nothing was read: the script in memory is still the old one, so it keeps its name and
    // its cursor (row 25 says why the file was not loaded).
    s.ScriptPath = oldPath;
    st = oldState;
  }
  EndCommand();
}

void Commands::MergeScriptCommand(const CommandRow&) {
  std::string mask = kScriptMask;
  const std::string path = PickExistingFile("Merge Script File", mask);
  if (path.empty()) {
    EndCommand();
    return;
  }
  con().Locate(kProgressRow, 1);
  ProgressBox("Merging file. . .", 17);
  ctx_.mergeScript(path);
  EndCommand();
}

void Commands::SaveScriptAs(const CommandRow&) {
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
    ctx_.showStatusMessage("Not saved: no file name given");
    EndCommand();
    return;
  }
  // A wildcard names no one file: DOS refused such a name, and a file called "A*.SPT" would
  // be one no picker mask or player command line could single out.
  if (name.find_first_of("*?") != std::string::npos) {
    ctx_.showStatusMessage("Not saved (Bad filename): " + name);
    EndCommand();
    return;
  }
  // The name is taken as typed: no extension and no directory are added.
  const std::string oldPath = s.ScriptPath;
  s.ScriptPath = name;
  if (!ctx_.saveScript()) {
    // The script was not written under the new name, so it keeps the name of the file that
    // does hold it; row 25 says why the save failed.
    s.ScriptPath = oldPath;
  }
  EndCommand();
}

void Commands::DosShell(const CommandRow&) {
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
  const ProgramResult r = ctx_.runners.interactive({program}, {}, {}, -1);
  c.Resume();
  c.ClearScreen();
  ctx_.drawTitleLines();
  if (!r.Started()) {
    ctx_.showStatusMessage("DOS Shell: cannot start " + program + ": " +
                           std::strerror(r.startError));
  }
  EndCommand();
}

std::string CommandShellProgram(const char* shellVariable) {
  return shellVariable != nullptr && *shellVariable != '\0' ? shellVariable : "/bin/sh";
}

}  // namespace tessaly
