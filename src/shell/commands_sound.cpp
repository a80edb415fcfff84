// The Sound and Mouse menus: sound and music files, the sound card, the show's mouse pointer.
#include "console/console.h"
#include "script/command_lists.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace tessaly {

namespace {

// A number with its sign position: a blank before a value of 0 or more, "-" before the others.
std::string WithSignPosition(int n) {
  return (n >= 0 ? " " : "") + std::to_string(n);
}

}  // namespace

// SBPlay, XBPlay.
void Commands::PlayVoc(const CommandRow& row) {
  WriteFileLine(std::string(row.text) + " ", "Choose Sound File", "*.VOC");
}

void Commands::LoopVoc(const CommandRow&) {
  if (!ChooseFile("Choose VOC File To Loop", "*.VOC")) return;
  // The line is written whether or not the count was confirmed: a cancelled Number Entry
  // leaves the previous count.
  AskNumber();
  PlaceLine("LBPlay " + memory.pickedFile + " " + WithSignPosition(memory.EntryNumber));
  NextLine();
  EndCommand();
}

void Commands::PlayMusic(const CommandRow&) {
  WriteFileLine("XPlay ", "Choose Sound File", "*.MUS");
}

void Commands::PlayCmf(const CommandRow&) {
  WriteFileLine("CMFPlay ", "Choose Sound File", "*.CMF");
}

// The cursor on the first blank after the keyword.
void Commands::MouseIn(const CommandRow&) {
  PlaceLine("MouseIn  100,100,110,110");
  StayAt(8);
  EndCommand();
}

// The cursor on the 1 of 15.
void Commands::MouseCursor(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Mouse Cursor Styles ", "|303| Choose Cursor Style:", MouseCursorStyles(), 9,
                      entry)) {
    return;
  }
  PlaceLine("Mouse Set " + entry + ",15");
  StayAt(static_cast<int>(state().ScriptLines[editorState().cursorLine].size()) - 1);
  EndCommand();
}

}  // namespace tessaly
