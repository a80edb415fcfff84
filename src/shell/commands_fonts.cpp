// The Fonts menu: fonts, text fades, placed and styled text, scrolling, user input commands.
#include "console/console.h"
#include "script/command_lists.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace tessaly {

void Commands::FontDirectory(const CommandRow&) {
  WriteFileLine("FONT ", "Choose Font File", "*.FNT");
}

void Commands::Textfade(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Choose Text Fade Effect ", "|310| Korvala Custom Font Fade Effects",
                      ClearEffects(), 30, entry)) {
    return;
  }
  // The number is not trimmed: a one-digit effect leaves its blank at the end of the line.
  PlaceLine("Textfade " + EntryDigits(entry));
  NextLine();
  EndCommand();
}

void Commands::PrintAt(const CommandRow&) {
  if (!AskPixelPosition()) return;
  PlaceLine("Print @ " + Position() + " \"");
  StayAfterLine();
  EndCommand();
}

void Commands::Style(const CommandRow&) {
  WriteEntryLine("Style ", " Style Script Commands ", "|202| Font Style:", FontStyles(), 4);
}

void Commands::Scroll(const CommandRow&) {
  WriteFileLine("SCROLL 10,10,300,200,", "Choose File To Scroll", "*.TXT");
}

void Commands::UserInputCommand(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Choose Input Command ", "|204| User Input Commands", UserInputCommands(), 7,
                      entry)) {
    return;
  }
  int which = EntryIndex(UserInputCommands(), entry, 6);
  if (which == 0) which = 7;
  switch (which) {
    case 1:  // Get @ $: the keyword without the entry's $, which goes before the number
      if (!AskPixelPosition() || !AskNumber()) return;
      PlaceLine("Get @ " + Position() + " $" + std::to_string(memory.EntryNumber));
      NextLine();
      break;
    case 2:  // $Print @, $SPrint @
    case 3:
      if (!AskPixelPosition() || !AskNumber()) return;
      PlaceLine(entry + " " + Position() + " $" + std::to_string(memory.EntryNumber));
      NextLine();
      break;
    case 4:  // $Size
      if (!AskNumber()) return;
      PlaceLine(entry + " " + std::to_string(memory.EntryNumber));
      NextLine();
      break;
    case 5:  // Read
      if (!ChooseFile("Choose Text File", "*.*")) return;
      PlaceLine("READ " + memory.pickedFile);
      NextLine();
      break;
    case 6:  // Save $: the number follows the $ directly
      if (!AskNumber()) return;
      PlaceLine(entry + std::to_string(memory.EntryNumber));
      NextLine();
      break;
    default:  // $ =
      PlaceLine(entry + " \"");
      StayAfterLine();
      break;
  }
  EndCommand();
}

}  // namespace tessaly
