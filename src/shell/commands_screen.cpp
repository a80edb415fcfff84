// The Screen menu: screen mode, colours and palettes, drawing, tiling, labels and jumps, counters.
#include "console/console.h"
#include "controls/colour_chart.h"
#include "script/command_lists.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace tessaly {

void Commands::ScreenMode(const CommandRow&) {
  WriteEntryLine("", " Choose Screen Mode ", "|404| Set Screen Mode To:", ScreenModes(), 13);
}

void Commands::Palette(const CommandRow&) {
  WriteFileLine("PAL ", "File Palette", state().PictureMask);
}

void Commands::FillStyle(const CommandRow&) {
  WriteEntryLine("Fill ", " Choose Fill Style ", "|402| Set Fill Style To:", FillStyles(), 7);
}

// The cursor stays where it was.
void Commands::Tile(const CommandRow&) {
  if (!ChooseFile("File To Tile", state().PictureMask)) return;
  PlaceLine("Tile 0,0,639,479," + memory.pickedFile);
  EndCommand();
}

// The cursor ready for the label's name.
void Commands::Label(const CommandRow&) {
  PlaceLine(":");
  StayAt(2);
  EndCommand();
}

// The cursor on the middle blank, ready for the condition.
void Commands::IfGoto(const CommandRow&) {
  PlaceLine("IF   GOTO :");
  StayAt(4);
  EndCommand();
}

void Commands::Colour(const CommandRow&) {
  auto& s = state();
  con().Locate(5, 18);
  int status = kChartConfirmed;
  ColourChartMouse(con(), s.ChartColour, 15, status);
  if (status != kChartCancelled) PlaceLine("COLOR " + std::to_string(s.ChartColour));
  // Also after Escape: the cursor goes on to the next line.
  NextLine();
  EndCommand();
}

void Commands::CountCommands(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Count Script Commands ",
                      "|302| Choose Count Command:", CountCommandEntries(), 6, entry)) {
    return;
  }
  if (entry.size() < 7) {
    PlaceLine(entry);
  } else {
    if (!AskPixelPosition()) return;
    PlaceLine(entry.substr(0, 7) + "@ " + std::to_string(memory.PixelX) + "," +
              std::to_string(memory.PixelY) + " " + TrimRight(entry.substr(7)));
  }
  NextLine();
  EndCommand();
}

}  // namespace tessaly
