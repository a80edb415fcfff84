// The Sound and Mouse menus: sound and music files, the sound card, the show's mouse pointer.
#include "console/console.h"
#include "shell/command_lists.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

namespace {

// A number with its sign position: a blank before a value of 0 or more, "-" before the others.
std::string WithSignPosition(int n) {
  return (n >= 0 ? " " : "") + std::to_string(n);
}

}  // namespace

void Commands::RunSound(int item) {
  switch (item) {
    case 1:  // SBPlay, XBPlay
    case 2:
      if (!ChooseFile("Choose Sound File", "*.VOC")) return;
      PlaceLine(MenuText(6, item) + " " + pickedFile);
      NextLine();
      break;
    case 3:  // LBPlay
      if (!ChooseFile("Choose VOC File To Loop", "*.VOC")) return;
      // The line is written whether or not the count was confirmed: a cancelled Number Entry
      // leaves the previous count.
      AskNumber();
      PlaceLine("LBPlay " + pickedFile + " " + WithSignPosition(EntryNumber));
      NextLine();
      break;
    case 7:  // XPlay
      if (!ChooseFile("Choose Sound File", "*.MUS")) return;
      PlaceLine("XPlay " + pickedFile);
      NextLine();
      break;
    case 12:  // CMFPlay
      if (!ChooseFile("Choose Sound File", "*.CMF")) return;
      PlaceLine("CMFPlay " + pickedFile);
      NextLine();
      break;
    case 4:  // KillXB, KillXP, CMFKill, Blaster On, Blaster Off: as the menu shows them
    case 8:
    case 13:
    case 15:
    case 16:
      PlaceLine(MenuText(6, item));
      NextLine();
      break;
    case 6:  // Play, Sound: the user goes on typing the parameter
    case 10:
      PlaceLine(MenuText(6, item) + " ");
      StayAfterLine();
      break;
    default: return;
  }
  EndCommand();
}

void Commands::RunMouse(int item) {
  switch (item) {
    case 1:  // Mouse On, Mouse Off
    case 2:
      PlaceLine(MenuText(7, item));
      NextLine();
      break;
    case 3:  // Mouse At
      PlaceLine("Mouse At ");
      StayAfterLine();
      break;
    case 4:  // MouseIn: the cursor on the first blank after the keyword
      PlaceLine("MouseIn  100,100,110,110");
      StayAt(8);
      break;
    case 5: {  // Mouse Cursor: the cursor on the 1 of 15
      std::string entry;
      if (!ChooseFromList(" Mouse Cursor Styles ",
                          "|303| Choose Cursor Style:", MouseCursorStyles(), 9, entry)) {
        return;
      }
      PlaceLine("Mouse Set " + entry + ",15");
      StayAt(static_cast<int>(state().ScriptLines[editorState().cursorLine].size()) - 1);
      break;
    }
    default: return;
  }
  EndCommand();
}

}  // namespace tessaly
