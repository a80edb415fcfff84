// The Screen menu: screen mode, colours and palettes, drawing, tiling, labels and jumps, counters.
#include "console/console.h"
#include "controls/colour_chart.h"
#include "shell/command_lists.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunScreen(int item) {
  std::string entry;
  switch (item) {
    case 1:  // Screen Mode
      if (!ChooseFromList(" Choose Screen Mode ", "|404| Set Screen Mode To:", ScreenModes(), 13,
                          entry)) {
        return;
      }
      PlaceLine(entry);
      NextLine();
      break;
    case 2: Colour(); return;
    case 3:  // PAL
      if (!ChooseFile("File Palette", state().PictureMask)) return;
      PlaceLine("PAL " + pickedFile);
      NextLine();
      break;
    case 4:   // EPAL
    case 5:   // VPAL
    case 7:   // Box
    case 8:   // Circle
    case 13:  // INPUT
      PlaceLine(MenuText(4, item) + " ");
      StayAfterLine();
      break;
    case 9:  // Fill
      if (!ChooseFromList(" Choose Fill Style ", "|402| Set Fill Style To:", FillStyles(), 7,
                          entry)) {
        return;
      }
      PlaceLine("Fill " + entry);
      NextLine();
      break;
    case 10:  // Tile: the cursor stays where it was
      if (!ChooseFile("File To Tile", state().PictureMask)) return;
      PlaceLine("Tile 0,0,639,479," + pickedFile);
      break;
    case 12:  // :LABEL, the cursor ready for the label's name
      PlaceLine(":");
      StayAt(2);
      break;
    case 14:  // IF   GOTO :, the cursor on the middle blank, ready for the condition
      PlaceLine("IF   GOTO :");
      StayAt(4);
      break;
    case 15:  // RETURN :
    case 16:  // GOTO :
      PlaceLine(MenuText(4, item));
      StayAfterLine();
      break;
    case 17: CountCommands(); return;
    default: return;
  }
  EndCommand();
}

void Commands::Colour() {
  auto& s = state();
  con().Locate(5, 18);
  int status = kChartConfirmed;
  ColourChartMouse(con(), s.ChartColour, 15, status);
  if (status != kChartCancelled) PlaceLine("COLOR " + std::to_string(s.ChartColour));
  // Also after Escape: the cursor goes on to the next line.
  NextLine();
  EndCommand();
}

void Commands::CountCommands() {
  std::string entry;
  if (!ChooseFromList(" Count Script Commands ",
                      "|302| Choose Count Command:", CountCommandEntries(), 6, entry)) {
    return;
  }
  if (entry.size() < 7) {
    PlaceLine(entry);
  } else {
    if (!AskPixelPosition()) return;
    PlaceLine(entry.substr(0, 7) + "@ " + std::to_string(PixelX) + "," + std::to_string(PixelY) +
              " " + TrimRight(entry.substr(7)));
  }
  NextLine();
  EndCommand();
}

}  // namespace tessaly
