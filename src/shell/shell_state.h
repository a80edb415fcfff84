// The shell's state: everything the shell owns for the whole run, which the editor, the menus
// and the commands work on.
#pragma once
#include <array>
#include <string>

#include "dialogs/pulldown.h"
#include "editor/editor.h"

namespace tessaly {

// Everything the shell owns for the whole run. Flags stored as values are -1 true, 0 false.
struct ShellState {
  tessaly::ScriptLines ScriptLines = MakeScriptLines();  // elements 1..2000, 0 never used
  tessaly::EditorState EditorState;
  int ActionCode = 1;   // shared with the editor, the menu and the dialog engine
  std::string ExitKey;  // the key string handed to and returned by the editor
  int RedoKey = 0;      // 1: a command replaced ExitKey with a key the loop handles at once
  std::string MenuKey;  // the key the pull-down menu returned with; 27: nothing chosen
  int currentMenu = 1, currentItem = 1;  // menu 1..7, item 1..17

  std::string ScriptPath;  // full DOS path of the script being edited
  std::string StartDir;    // drive, colon, current directory, trailing backslash: C:\SHOWS\ .
  std::string PictureMask = "*.PCX";  // "*.PCX" or "*.GIF", perhaps after a directory
  int ChartColour = 11;  // where a colour chart starts and the last colour chosen in one
  std::array<int, 4> carried = {0, 0, 0, 0};  // hand-over integers, written back unchanged
  std::string commandTail;  // non-option arguments: joined, leading blanks off, a..z upper case

  tessaly::MenuTable MenuTable;    // (item 0..17, menu 0..7); element (0, 0) is character 240
  tessaly::MenuStatus MenuStatus;  // nonzero: inactive (the Tools menu, "Glyphex Commands")
  tessaly::MenuColours MenuColours = {};  // the menu's colour record, also the progress box's

  bool quit = false;  // Alt+F1 (or Quit) was handled: MainLoop returns

  // A message for row 25 (a failed save or load, a player that did not start): shown in place
  // of the script path by DrawTitleLines until the next redraw after it, so the reason stays
  // in view while the user goes on.
  std::string statusMessage;
};

}  // namespace tessaly
