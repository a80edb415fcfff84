// The Effects menu: pictures shown with transition effects, screen clearing, animation, the
// picture file type, timing and special effects.
#include "script/command_lists.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

namespace tessaly {

namespace {
constexpr char kQuote = '"';
// Where the two floats start and how they move (the user edits the numbers afterwards).
constexpr char kFloatPath[] = "0,100,600,100,6,0,";
}  // namespace

void Commands::ShowAt(const CommandRow&) {
  if (!ChooseFile("File To Show", state().PictureMask)) return;
  if (!AskPixelPosition()) return;
  std::string effect;
  if (!ChooseFromList(" Choose Fade Effect ", "|314| Korvala Fade Effects", FadeEffects(), 40,
                      effect)) {
    return;
  }
  PlaceLine("SHOW @ " + Position() + " " + memory.pickedFile + " " + EntryDigits(effect));
  NextLine();
  EndCommand();
}

void Commands::Clear(const CommandRow&) {
  std::string colour, effect;
  if (!ChooseFromList(" Korvala Color Chart ", "|208| Chose Color For Screen Clearing Effect",
                      ColourEntries(), 30, colour)) {
    return;
  }
  if (!ChooseFromList(" Choose Clear Effect ", "|310| Korvala Screen Clear Fade Effects",
                      ClearEffects(), 30, effect)) {
    return;
  }
  PlaceLine("CLR " + TrimRight(EntryDigits(colour)) + "," + TrimRight(EntryDigits(effect)) +
            ",0,0,639,479");
  NextLine();
  EndCommand();
}

void Commands::Animation(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Choose Animation Effect ", "|403| Korvala Animation Effects",
                      AnimationEffects(), 12, entry)) {
    return;
  }
  switch (EntryIndex(AnimationEffects(), entry, 12)) {
    case 1:  // Set Animate1
    case 2:  // Set Animate2
      AnimationFileList(entry);
      return;
    case 3:   // End Set
    case 9:   // Kill Animate
    case 11:  // Do Loop
      PlaceLine(entry);
      NextLine();
      break;
    case 10:  // KeyColor
    case 12:  // Loop
      PlaceLine(entry + " ");
      StayAfterLine();
      break;
    case 4:  // Put @
      if (!ChooseFile("File To Put", state().PictureMask)) return;
      if (!AskPixelPosition()) return;
      PlaceLine("Put @ " + Position() + " " + memory.pickedFile);
      NextLine();
      break;
    case 5:  // Animate1
    case 6:  // Animate2
      PlaceLine(entry + " 0,100,600,100,6,0");
      NextLine();
      break;
    case 7:  // PFloat: the cursor moves on by the length of the keyword and its blank
      if (!ChooseFile("File To Float", state().PictureMask)) return;
      PlaceLine(std::string("PFloat ") + kFloatPath + memory.pickedFile);
      StayAt(editorState().cursorColumn + 8);
      break;
    case 8:  // TFloat
      PlaceLine(std::string("TFloat ") + kFloatPath + kQuote);
      StayAfterLine();
      break;
    default: break;  // no entry of the list: nothing is written
  }
  EndCommand();
}

void Commands::AnimationFileList(const std::string& entry) {
  const int last = static_cast<int>(state().ScriptLines.size()) - 1;
  // The list needs its opening and its closing line; on the last line only one fits, and the
  // line the cursor is on keeps its text.
  if (editorState().cursorLine >= last) {
    con().Bell();
    ctx_.showStatusMessage("Line " + std::to_string(last) +
                           " reached: no room for an animation file list");
    EndCommand();
    return;
  }
  PlaceLine(entry);
  NextLine();
  // Cancelling the picker is the normal way to end the list: it writes the closing line.
  std::string title = "File To Animate";
  for (;;) {
    // A file on the last line would leave no line for "End Set": the list is full.
    if (editorState().cursorLine >= last) {
      con().Bell();
      ctx_.showStatusMessage("Line " + std::to_string(last) +
                             " reached: the animation file list ends here");
      break;
    }
    const std::string path = PickExistingFile(title, state().PictureMask);
    if (path.empty()) break;
    memory.pickedFile = ShortenPath(path, state().StartDir);
    PlaceLine(memory.pickedFile);
    NextLine();
    title = "Next File To Animate";
  }
  PlaceLine("End Set");
  NextLine();
  EndCommand();
}

void Commands::SetFileType(const CommandRow&) {
  NewDialog(6, 6, 5);
  DialogText[0] = "Select File Type";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "( ) GIF";
  DialogText[5] = "( ) PCX";
  DialogText[6] = " ";
  DialogResult[4] = std::string(1, '\x07');  // the dialog always opens on GIF
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  // The group's results hold the selected option's number, " 1" for GIF.
  state().PictureMask = NumberValue(DialogResult[4].substr(0, 2)) == 1 ? "*.GIF" : "*.PCX";
  // Row 1 first: a TS.CFG that cannot be written leaves its reason pending for row 25, which
  // the main loop's redraw after the command then shows instead of drawing over it.
  ctx_.drawTitleLines();
  ctx_.writeConfig();
  EndCommand();
}

void Commands::SpecialFx(const CommandRow&) {
  std::string entry;
  if (!ChooseFromList(" Choose Special Effect ", "|307| Korvala Special Effects", SpecialEffects(),
                      21, entry)) {
    return;
  }
  int n = EntryIndex(SpecialEffects(), entry, 20);
  if (n == 0) n = 21;
  switch (n) {
    case 1:  // EscKey On
    case 2:  // EscKey Off
      PlaceLine(entry);
      NextLine();
      break;
    case 3:  // Shake
    case 4:  // Flash
    case 5:  // Paint
    case 6:  // Kalid
    case 7:  // Pattern
    case 8:  // Crwlat
      PlaceLine(entry + " ");
      StayAfterLine();
      break;
    case 9:  // Crawl
      PlaceLine(entry + " " + kQuote);
      StayAfterLine();
      break;
    case 10:  // Type @
    case 11:  // SType @
      if (!AskPixelPosition()) return;
      PlaceLine(entry + " " + Position() + " " + kQuote);
      StayAfterLine();
      break;
    case 12:  // $Type @
      if (!AskPixelPosition()) return;
      PlaceLine(entry + " " + Position() + " $");
      StayAfterLine();
      break;
    case 13:  // Logo At
    case 19:  // Date @
      if (!AskPixelPosition()) return;
      PlaceLine(entry + " " + Position());
      NextLine();
      break;
    case 14:  // Logo ,
    case 15:  // Logo1 ,
    case 16:  // Logo2 ,
      PlaceLine(entry + kQuote);
      StayAfterLine();
      break;
    case 17:  // Explode @
    case 18:  // Scale @
      if (!ChooseFile(n == 17 ? "File To Explode" : "File To Scale", state().PictureMask)) {
        return;
      }
      if (!AskPixelPosition()) return;
      if (!AskNumber()) return;
      PlaceLine(std::string(n == 17 ? "Explode @ " : "Scale @ ") + Position() + " " +
                memory.pickedFile + " " + std::to_string(memory.EntryNumber));
      NextLine();
      break;
    default:  // 20 Time1 @, 21 Time2 @ and anything unknown
      if (!AskPixelPosition()) return;
      if (!AskNumber()) return;
      PlaceLine(entry + " " + Position() + " " + std::to_string(memory.EntryNumber));
      NextLine();
      break;
  }
  EndCommand();
}

}  // namespace tessaly
