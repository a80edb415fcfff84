#include "shell/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "console/console.h"
#include "console/keys.h"
#include "dialogs/dialog.h"
#include "dos/dos.h"
#include "picker/picker.h"
#include "pictures/picture.h"
#include "shell/progress_box.h"
#include "shell/shell_state.h"

namespace tessaly {

namespace {
// Every dialog of the commands: centred, a shadowed double frame, black on light grey.
constexpr int kDialogPlacement = 0, kDialogFrame = 12, kDialogColour = 112;
}  // namespace

Commands::Commands(CommandContext context) : ctx_(std::move(context)) {}

Commands::~Commands() = default;

ShellState& Commands::state() {
  return ctx_.state;
}
EditorState& Commands::editorState() {
  return ctx_.state.EditorState;
}
Console& Commands::con() {
  return ctx_.con;
}

bool Commands::HasCommand(int menu, int item) {
  const CommandRow* row = FindCommand(menu, item);
  return row != nullptr && row->run != nullptr && row->choosable;
}

void Commands::Run(int menu, int item) {
  if (!HasCommand(menu, item)) return;
  const CommandRow& row = *FindCommand(menu, item);
  (this->*row.run)(row);
}

// ---- The builders of one line from one step ----

void Commands::WriteFileLine(const std::string& keyword, const std::string& title,
                             std::string& mask) {
  if (!ChooseFile(title, mask)) return;
  PlaceLine(keyword + memory.pickedFile);
  NextLine();
  EndCommand();
}

void Commands::WriteFileLine(const std::string& keyword, const std::string& title,
                             const char* fixedMask) {
  std::string mask = fixedMask;  // a fresh copy: these pickers always open in the current directory
  WriteFileLine(keyword, title, mask);
}

void Commands::WriteEntryLine(const std::string& keyword, const std::string& title,
                              const std::string& caption, const std::vector<std::string>& entries,
                              int listUpperBound) {
  std::string entry;
  if (!ChooseFromList(title, caption, entries, listUpperBound, entry)) return;
  PlaceLine(keyword + entry);
  NextLine();
  EndCommand();
}

// ---- Rows whose line is their menu text ----

void Commands::WriteKeyword(const CommandRow& row) {
  PlaceLine(std::string(row.text) + " ");
  StayAfterLine();
  EndCommand();
}

void Commands::WriteKeywordAsShown(const CommandRow& row) {
  PlaceLine(row.text);
  StayAfterLine();
  EndCommand();
}

void Commands::WriteKeywordLine(const CommandRow& row) {
  PlaceLine(row.text);
  NextLine();
  EndCommand();
}

void Commands::WriteKeywordAndBlankLine(const CommandRow& row) {
  PlaceLine(std::string(row.text) + " ");
  NextLine();
  EndCommand();
}

void Commands::ProgressBox(const std::string& text, int width) {
  DrawProgressBox(con(), text, width, state().MenuColours[menu_word::kFrame],
                  state().MenuColours[menu_word::kText]);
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
    // The power of ten read back by strtod: correctly rounded, and no maths library to load.
    // Zero stays zero: times the infinite 1e400 it would be no number at all.
    if (expDigits && value != 0)
      value *=
          std::strtod(("1e" + std::to_string(expNegative ? -exponent : exponent)).c_str(), nullptr);
  }
  if (negative) value = -value;
  // The numbers are 16-bit everywhere they go; a larger one is kept at the nearest bound.
  value = std::clamp(value, -32768.0, 32767.0);
  // The nearest whole number, a half to even.
  int whole = static_cast<int>(value);  // toward zero
  const double rest = value - whole;    // exact: value is within 16 bits
  if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) {
    ++whole;
  } else if (rest < -0.5 || (rest == -0.5 && (whole & 1) != 0)) {
    --whole;
  }
  return whole;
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
    ctx_.dialogs.RunDialog(choice, DialogText, DialogResult, DialogList, kDialogPlacement, frame,
                           kDialogColour, action);
    if (action == 4 && (choice == 1 || choice == 101 || choice == 2 || choice == -1)) {
      action = 5;
      ctx_.dialogs.RunDialog(choice, DialogText, DialogResult, DialogList, kDialogPlacement, frame,
                             kDialogColour, action);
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

bool Commands::AskNumbers(const std::string& title, std::initializer_list<NumberField> fields) {
  const int bound = 3 + 2 * static_cast<int>(fields.size());
  NewDialog(bound, bound, 13);
  DialogText[0] = title;
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = std::string(14, ' ');
  int i = 4;
  for (const NumberField& f : fields) {
    DialogText[i] = std::string("{4} ") + f.label;
    DialogText[i + 1] = " ";
    DialogResult[i] = std::to_string(*f.value);
    i += 2;
  }
  if (!RunDialogArrays()) {
    EndCommand();
    return false;
  }
  TrimResults();
  i = 4;
  for (const NumberField& f : fields) {
    *f.value = NumberValue(DialogResult[i]);
    i += 2;
  }
  state().ActionCode = 2;
  return true;
}

bool Commands::AskPixelPosition() {
  // F3 in either field shows the last picture picked with a cross at the fields' place.
  struct Hook {
    DialogEngine& dialogs;
    ~Hook() { dialogs.SetKeyHook({}); }
  } hook{ctx_.dialogs};
  ctx_.dialogs.SetKeyHook([this](int key, StringArray& results) {
    if (key != -scan::F3 || !ctx_.locatePixel) return false;
    int x = NumberValue(results[4]), y = NumberValue(results[6]);
    if (!ctx_.locatePixel(memory.lastPicture, x, y)) return false;
    results[4] = std::to_string(x);
    results[6] = std::to_string(y);
    return true;
  });
  return AskNumbers(" Pixel Locate ", {{"Column:", &memory.PixelX}, {"Row:", &memory.PixelY}});
}

std::string Commands::Position() const {
  return std::to_string(memory.PixelX) + "," + std::to_string(memory.PixelY);
}

bool Commands::AskNumber() {
  return AskNumbers(" Number Entry ", {{"Number:", &memory.EntryNumber}});
}

std::string Commands::PickExistingFile(const std::string& title, std::string& mask) {
  memory.pickerTitle = title;
  std::string result;
  ctx_.picker.PickFile(mask, result, memory.pickerTitle);
  // A name that names no existing file (the empty name of a cancel included) is no choice.
  if (result.empty() || ctx_.dos.FileExists(result) == 0) return "";
  return result;
}

bool Commands::ChooseFile(const std::string& title, std::string& mask) {
  const std::string path = PickExistingFile(title, mask);
  if (path.empty()) {
    EndCommand();
    return false;
  }
  memory.pickedFile = ShortenPath(path, state().StartDir);
  if (IsPictureName(path)) memory.lastPicture = path;
  return true;
}

bool Commands::ChooseFile(const std::string& title, const char* fixedMask) {
  std::string mask = fixedMask;  // a fresh copy: these pickers always open in the current directory
  return ChooseFile(title, mask);
}

}  // namespace tessaly
