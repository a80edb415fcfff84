// The Fonts menu: fonts, text fades, placed and styled text, scrolling, user input commands.
#include "console/console.h"
#include "shell/command_lists.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunFonts(int item) {
  switch (item) {
    case 1:  // FONT Directory
      if (!ChooseFile("Choose Font File", "*.FNT")) return;
      PlaceLine("FONT " + pickedFile);
      NextLine();
      break;
    case 2:  // FONT ROM8, ROM14, ROM16: written as the menu shows them
    case 3:
    case 4:
      PlaceLine(MenuText(5, item));
      NextLine();
      break;
    case 6: {  // Textfade
      std::string entry;
      if (!ChooseFromList(" Choose Text Fade Effect ", "|310| Korvala Custom Font Fade Effects",
                          ClearEffects(), 30, entry)) {
        return;
      }
      // The number is not trimmed: a one-digit effect leaves its blank at the end of the line.
      PlaceLine("Textfade " + EntryDigits(entry));
      NextLine();
      break;
    }
    case 7:  // Print @
      if (!AskPixelPosition()) return;
      PlaceLine("Print @ " + std::to_string(PixelX) + "," + std::to_string(PixelY) + " \"");
      StayAfterLine();
      break;
    case 8: {  // Style
      std::string entry;
      if (!ChooseFromList(" Style Script Commands ", "|202| Font Style:", FontStyles(), 4, entry)) {
        return;
      }
      PlaceLine("Style " + entry);
      NextLine();
      break;
    }
    case 9:  // Rotate
      PlaceLine("Rotate ");
      StayAfterLine();
      break;
    case 13:  // Scroll
      if (!ChooseFile("Choose File To Scroll", "*.TXT")) return;
      PlaceLine("SCROLL 10,10,300,200," + pickedFile);
      NextLine();
      break;
    case 15: UserInputCommand(); return;  // ends the command itself
    default: return;
  }
  EndCommand();
}

void Commands::UserInputCommand() {
  std::string entry;
  if (!ChooseFromList(" Choose Input Command ", "|204| User Input Commands", UserInputCommands(), 7,
                      entry)) {
    return;
  }
  int which = EntryIndex(UserInputCommands(), entry, 6);
  if (which == 0) which = 7;
  const auto position = [this] { return std::to_string(PixelX) + "," + std::to_string(PixelY); };
  switch (which) {
    case 1:  // Get @ $: the keyword without the entry's $, which goes before the number
      if (!AskPixelPosition() || !AskNumber()) return;
      PlaceLine("Get @ " + position() + " $" + std::to_string(EntryNumber));
      NextLine();
      break;
    case 2:  // $Print @, $SPrint @
    case 3:
      if (!AskPixelPosition() || !AskNumber()) return;
      PlaceLine(entry + " " + position() + " $" + std::to_string(EntryNumber));
      NextLine();
      break;
    case 4:  // $Size
      if (!AskNumber()) return;
      PlaceLine(entry + " " + std::to_string(EntryNumber));
      NextLine();
      break;
    case 5:  // Read
      if (!ChooseFile("Choose Text File", "*.*")) return;
      PlaceLine("READ " + pickedFile);
      NextLine();
      break;
    case 6:  // Save $: the number follows the $ directly
      if (!AskNumber()) return;
      PlaceLine(entry + std::to_string(EntryNumber));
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
