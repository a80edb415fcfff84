#include "shell/commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "console/console.h"
#include "dialogs/dialog.h"
#include "dos/dos.h"
#include "shell/menu_table.h"
#include "shell/shell.h"

namespace tessaly {

namespace {
// Every dialog of the commands: centred, a shadowed double frame, black on light grey.
constexpr int kDialogPlacement = 0, kDialogFrame = 12, kDialogColour = 112;
}  // namespace

Commands::Commands(Shell& shell) : shell_(shell) {}

Commands::~Commands() = default;

ShellState& Commands::state() {
  return shell_.state();
}
EditorState& Commands::editorState() {
  return shell_.state().EditorState;
}
Console& Commands::con() {
  return shell_.console();
}

std::string Commands::MenuText(int menu, int item) {
  if (menu < 1 || menu > kMenuCount || item < 0 || item > kMenuLastItem) return "";
  return kMenuTexts[item][menu - 1];
}

bool Commands::HasCommand(int menu, int item) {
  if (menu < 1 || menu > kMenuCount || item < 1 || item > kMenuLastItem) return false;
  if (MenuItemInactive(item, menu)) return false;
  const std::string text = MenuText(menu, item);
  if (text.empty() || text == "-") return false;
  // New Script, Save/Run Script and Quit belong to the shell itself.
  if (menu == 1 && (item == 1 || item == 9 || item == 12)) return false;
  return true;
}

void Commands::Run(int menu, int item) {
  if (!HasCommand(menu, item)) return;
  switch (menu) {
    case 1: RunFile(item); break;
    case 3: RunEffects(item); break;
    case 4: RunScreen(item); break;
    case 5: RunFonts(item); break;
    case 6: RunSound(item); break;
    case 7: RunMouse(item); break;
    default: break;
  }
}

// ---- Placing a command line ----

void Commands::PlaceLine(const std::string& text) {
  auto& st = editorState();
  auto& lines = state().ScriptLines;
  const int n = st.cursorLine;
  if (n < 1 || n >= static_cast<int>(lines.size())) return;
  lines[n] = text;
  // Keep the count of lines in step at once: a save before the editor's next setup must not
  // drop a line written after the old last one.
  if (!text.empty() && n > st.lastLine) st.lastLine = static_cast<int16_t>(n);
}

void Commands::NextLine() {
  auto& st = editorState();
  const int last = static_cast<int>(state().ScriptLines.size()) - 1;
  if (st.cursorLine < last) ++st.cursorLine;
}

void Commands::StayAt(int column) {
  editorState().cursorColumn = static_cast<int16_t>(std::clamp(column, 1, 32767));
}

void Commands::StayAfterLine() {
  const auto& st = editorState();
  StayAt(static_cast<int>(state().ScriptLines[st.cursorLine].size()) + 1);
}

void Commands::EndCommand() {
  con().HideMouse();
  state().ActionCode = 2;
}

// ---- Numbers and paths ----

int Commands::NumberValue(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i++] - '0');
    digits = true;
    if (value > 1e9) value = 1e9;  // far outside 16 bits already; clamped below
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      value += (text[i++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) expNegative = text[j++] == '-';
    int exponent = 0;
    bool expDigits = false;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exponent = std::min(exponent * 10 + (text[j++] - '0'), 400);
      expDigits = true;
    }
    if (expDigits) value *= std::pow(10.0, expNegative ? -exponent : exponent);
  }
  if (negative) value = -value;
  // The numbers are 16-bit everywhere they go; a larger one is kept at the nearest bound.
  value = std::clamp(value, -32768.0, 32767.0);
  return static_cast<int>(std::nearbyint(value));  // the default rounding: a half to even
}

std::string Commands::EntryDigits(const std::string& entry) {
  return entry.substr(0, 2);
}

int Commands::EntryIndex(const std::vector<std::string>& entries, const std::string& entry,
                         int count) {
  const int n = std::min(count, static_cast<int>(entries.size()));
  for (int i = 0; i < n; ++i) {
    if (TrimRight(entries[i]) == entry) return i + 1;
  }
  return 0;
}

std::string Commands::ShortenPath(const std::string& path, const std::string& startDir) {
  // The backslash that ends the first directory: the first one at or after the fourth
  // character, so the root's own backslash (C:\) is never it.
  if (path.size() < 4) return path;
  const size_t slash = path.find('\\', 3);
  if (slash == std::string::npos) return path;
  // DOS names are case-blind: a name typed in lower case in the start directory is still in it.
  if (UpperAscii(path.substr(0, slash + 1)) != UpperAscii(startDir)) return path;
  return path.substr(slash + 1);
}

// ---- The steps that ask the user ----

void Commands::NewDialog(int textBound, int resultBound, int listBound) {
  DialogText.assign(textBound + 1, "");
  DialogResult.assign(resultBound + 1, "");
  DialogList.assign(listBound + 1, "");
}

void Commands::TrimResults() {
  // Every element, also one holding a "<": no result of these dialogs is a button's text, and a
  // typed "<" left untrimmed would carry the field's padding into a search or a replacement.
  for (auto& r : DialogResult) r = Trim(std::move(r));
}

bool Commands::RunDialogArrays() {
  int& action = state().ActionCode;
  action = 1;
  int choice = 1;
  int frame = kDialogFrame;
  bool cancelled = false;
  do {
    shell_.dialogs().RunDialog(choice, DialogText, DialogResult, DialogList, kDialogPlacement,
                               frame, kDialogColour, action);
    if (action == 4 && (choice == 1 || choice == 101 || choice == 2 || choice == -1)) {
      action = 5;
      shell_.dialogs().RunDialog(choice, DialogText, DialogResult, DialogList, kDialogPlacement,
                                 frame, kDialogColour, action);
      cancelled = choice == 2 || choice == -1;
    }
  } while (action != 0);
  return !cancelled;
}

bool Commands::ChooseFromList(const std::string& title, const std::string& caption,
                              const std::vector<std::string>& entries, int listUpperBound,
                              std::string& entry) {
  NewDialog(3, 3, listUpperBound);
  for (size_t i = 0; i < entries.size() && static_cast<int>(i) < listUpperBound; ++i) {
    DialogList[i + 1] = entries[i];
  }
  DialogText[0] = title;
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = caption;
  if (!RunDialogArrays()) {
    EndCommand();
    return false;
  }
  TrimResults();
  entry = DialogResult[3];
  if (entry.empty()) {
    // A blank row of the list (the colour list has room for more entries than it holds) is
    // no choice at all: writing it would leave a command without its value.
    EndCommand();
    return false;
  }
  return true;
}

bool Commands::AskPixelPosition() {
  NewDialog(7, 7, 13);
  DialogText[0] = " Pixel Locate ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = std::string(14, ' ');
  DialogText[4] = "{4} Column:";
  DialogText[5] = " ";
  DialogText[6] = "{4} Row:";
  DialogText[7] = " ";
  DialogResult[4] = std::to_string(PixelX);
  DialogResult[6] = std::to_string(PixelY);
  if (!RunDialogArrays()) {
    EndCommand();
    return false;
  }
  TrimResults();
  PixelX = NumberValue(DialogResult[4]);
  PixelY = NumberValue(DialogResult[6]);
  state().ActionCode = 2;
  return true;
}

bool Commands::AskNumber() {
  NewDialog(5, 5, 13);
  DialogText[0] = " Number Entry ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = std::string(14, ' ');
  DialogText[4] = "{4} Number:";
  DialogText[5] = " ";
  DialogResult[4] = std::to_string(EntryNumber);
  if (!RunDialogArrays()) {
    EndCommand();
    return false;
  }
  TrimResults();
  EntryNumber = NumberValue(DialogResult[4]);
  state().ActionCode = 2;
  return true;
}

std::string Commands::PickExistingFile(const std::string& title, std::string& mask) {
  pickerTitle = title;
  std::string result;
  shell_.PickFile(mask, result, pickerTitle);
  // A name that names no existing file (the empty name of a cancel included) is no choice.
  if (result.empty() || shell_.dos().FileExists(result) == 0) return "";
  return result;
}

bool Commands::ChooseFile(const std::string& title, std::string& mask) {
  const std::string path = PickExistingFile(title, mask);
  if (path.empty()) {
    EndCommand();
    return false;
  }
  pickedFile = ShortenPath(path, state().StartDir);
  return true;
}

bool Commands::ChooseFile(const std::string& title, const char* fixedMask) {
  std::string mask = fixedMask;  // a fresh copy: these pickers always open in the current directory
  return ChooseFile(title, mask);
}

}  // namespace tessaly
