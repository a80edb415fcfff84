// The menu commands: the function of every row of the command table (shell/command_table.h).
//
// Most commands build one line of script text from the user's answers to a few shared steps
// (a file from the picker, an entry of a list dialog, a screen position, a number), write it
// over the text of the cursor line and move the cursor. The answers of those steps are kept
// in CommandMemory for the whole run, so each Pixel Locate, Number Entry or picker starts from
// the values of the one before.
//
// Every command that builds a line ends with the mouse pointer hidden and ActionCode 2 (the
// editor sets up again and redraws), also when the user cancels one of its steps.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/strings.h"
#include "host/programs.h"
#include "shell/command_table.h"

namespace tessaly {

class Console;
class DialogEngine;
class Dos;
class FilePicker;
struct ShellState;
struct EditorState;

// The command shell DOS Shell runs, from the value of $SHELL (nullptr when it is not set): that
// program, else /bin/sh.
std::string CommandShellProgram(const char* shellVariable);

// What the commands work on, and the shell's own services they call back into.
struct CommandContext {
  ShellState& state;  // the script, the editor state, the picture mask, row 25's message ...
  Console& con;
  Dos& dos;
  DialogEngine& dialogs;
  FilePicker& picker;
  ProgramRunners& runners;
  // The shell's script files (see Shell::LoadScript, SaveScript, MergeScript), its own files
  // and rows 1 and 25, and New Script.
  std::function<bool()> loadScript, saveScript;
  std::function<bool(const std::string& file)> mergeScript;
  std::function<bool()> writeConfig;
  std::function<void()> drawTitleLines;
  std::function<void(const std::string& message)> showStatusMessage;
  std::function<void()> newScript;
  // Asks before unsaved changes are dropped (see Shell::ConfirmDropChanges); true: go on.
  std::function<bool()> confirmDropChanges;
  // Pixel Locate's F3: the picture of DOS path `picture` ("" for none) with a cross at x, y to
  // move; true with the place chosen in x and y, false when left with x and y as they were.
  std::function<bool(const std::string& picture, int& x, int& y)> locatePixel;
};

// What the builders remember from one command to the next, for the whole run.
struct CommandMemory {
  int PixelX = 0, PixelY = 0;  // the last column and row given in Pixel Locate
  int EntryNumber = 0;         // the last number given in Number Entry
  std::string pickedFile;      // the last file chosen with the picker, after shortening
  std::string lastPicture;     // the last picture chosen with the picker, its full path
  std::string pickerTitle;     // the title handed to the picker; keeps its last value
  std::string SearchText;      // the last search text, in upper case
  std::string ReplaceText;     // the last replacement text
};

struct CommandRows;

class Commands {
 public:
  explicit Commands(CommandContext context);
  ~Commands();
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // Performs command (menu, item) through its row of the command table. Titles, separators,
  // empty places and the rows that cannot be chosen change nothing.
  void Run(int menu, int item);
  // True when (menu, item) names a command that can be chosen.
  static bool HasCommand(int menu, int item);

  CommandMemory memory;
  // The three arrays of the dialog being run: definitions, results, list entries.
  StringArray DialogText, DialogResult, DialogList;

  // The path with StartDir taken off when its drive and first directory are StartDir (only
  // those are compared, so a root or a deeper StartDir never shortens).
  static std::string ShortenPath(const std::string& path, const std::string& startDir);
  // The value of the leading number of text (0 when there is none), rounded to the nearest
  // integer with a half going to the even neighbour, kept within 16 bits.
  static int NumberValue(const std::string& text);
  // The number (1-based) of the first of the first `count` entries whose text without
  // trailing blanks equals entry; 0 when none does.
  static int EntryIndex(const std::vector<std::string>& entries, const std::string& entry,
                        int count);
  // Replaces every match of find in line ("?" matches any character, letters compared without
  // regard to case) by replacement, in place. The text just put in is not searched again, so
  // a replacement that holds the search text does not loop. An empty find changes nothing.
  // Returns how many matches were replaced.
  static int ReplaceInLine(std::string& line, const std::string& find,
                           const std::string& replacement);
  // Runs the printer command (a program name or path and its arguments, split at blanks, no
  // shell) with printout on its standard input and waits for it through run, which calls check
  // while it waits. "" when it took the whole printout and exited with status 0, else why not
  // (not started, exit status, signal, stopped), with the first line of what it said on its
  // standard error; result, when given, gets how it ended.
  static std::string SendToPrinter(const std::string& command, const std::string& printout,
                                   const WaitCheck& check = {},
                                   const InputRunner& run = RunWithInput,
                                   ProgramResult* result = nullptr);

 private:
  // The table takes the addresses of the command functions below.
  friend struct CommandRows;

  // ---- Shared steps ----
  // Each returns false when the user cancelled (or the step otherwise ended the command); the
  // command then ends at once, script unchanged. EndCommand has already been done then.

  // The file picker under title on mask. The mask is updated to where the picker ended: pass
  // PictureMask itself for pictures and palettes, a fresh copy of a fixed mask otherwise (see
  // the overload). On success memory.pickedFile holds the chosen path, shortened against
  // StartDir.
  bool ChooseFile(const std::string& title, std::string& mask);
  bool ChooseFile(const std::string& title, const char* fixedMask);
  // The picker without the existence test's command ending and without shortening: the full
  // path of an existing chosen file, or "" (Load and Merge Script, the Animation file list).
  std::string PickExistingFile(const std::string& title, std::string& mask);
  // A list dialog: title, list caption such as "|314| Korvala Fade Effects", the entries
  // (list elements 1..n) and the upper bound of the list array. entry = the chosen entry's
  // text, trimmed.
  bool ChooseFromList(const std::string& title, const std::string& caption,
                      const std::vector<std::string>& entries, int listUpperBound,
                      std::string& entry);
  // A dialog of number fields under title, each opening with its value and setting it when
  // confirmed (kept as they were when cancelled).
  struct NumberField {
    const char* label;
    int* value;
  };
  bool AskNumbers(const std::string& title, std::initializer_list<NumberField> fields);
  // Pixel Locate: sets PixelX and PixelY (kept as they were when cancelled).
  // Its answer as a line writes it: column,row.
  std::string Position() const;
  bool AskPixelPosition();
  // Number Entry: sets EntryNumber (kept when cancelled).
  bool AskNumber();
  // Fresh dialog arrays (all elements empty) with the given upper bounds.
  void NewDialog(int textBound, int resultBound, int listBound);
  // Runs the dialog engine on the three arrays until it has closed; false when cancelled.
  bool RunDialogArrays();
  // Trims leading and trailing blanks (the padding of a text field) off every result element.
  void TrimResults();
  // A list entry's number: the first two characters of the trimmed entry ("5 " or "14").
  static std::string EntryDigits(const std::string& entry);
  // A short note in a double frame, centred, at the cursor's row (Loading, Merging).
  void ProgressBox(const std::string& text, int width);

  // ---- Placing a command line ----
  // Replaces the whole text of the cursor line (nothing is inserted, no other line moves).
  void PlaceLine(const std::string& text);
  // The cursor to the next line (the column stays); never past the script's last line.
  void NextLine();
  // The cursor stays on the line, at column.
  void StayAt(int column);
  // The cursor stays on the line, just after its last character.
  void StayAfterLine();
  // The end of every command: the mouse pointer hidden, ActionCode 2.
  void EndCommand();

  // ---- The builders of one line from one step ----
  // keyword and the file chosen under title on mask, the cursor to the next line.
  void WriteFileLine(const std::string& keyword, const std::string& title, std::string& mask);
  void WriteFileLine(const std::string& keyword, const std::string& title, const char* fixedMask);
  // keyword and the entry chosen from a list dialog (see ChooseFromList), the cursor to the next
  // line.
  void WriteEntryLine(const std::string& keyword, const std::string& title,
                      const std::string& caption, const std::vector<std::string>& entries,
                      int listUpperBound);

  // ---- Rows whose line is their menu text ----
  // The keyword and a blank; the user goes on typing after it.
  void WriteKeyword(const CommandRow& row);
  // The text exactly as the menu shows it, the cursor after it.
  void WriteKeywordAsShown(const CommandRow& row);
  // The text as the menu shows it, a whole line: the cursor to the next line.
  void WriteKeywordLine(const CommandRow& row);
  // The keyword and a blank, a whole line: the cursor to the next line.
  void WriteKeywordAndBlankLine(const CommandRow& row);

  // ---- File menu ----
  void NewScript(const CommandRow& row);
  void LoadScriptCommand(const CommandRow& row);
  void SaveScriptAs(const CommandRow& row);
  void MergeScriptCommand(const CommandRow& row);
  void PrintScript(const CommandRow& row);
  void SearchScript(const CommandRow& row);
  void SearchReplace(const CommandRow& row);
  void SaveAndRun(const CommandRow& row);
  void DosShell(const CommandRow& row);
  void Quit(const CommandRow& row);
  // The message box of a print that failed: the reason, then a key returns to the editor.
  void ReportPrintFailure(const std::string& why);
  // The frame of the printer messages: text broken over two rows, then the line of keys.
  void PrinterMessage(const std::string& text, const std::string& keys);

  // ---- Effects menu ----
  void ShowAt(const CommandRow& row);
  void Clear(const CommandRow& row);
  void Animation(const CommandRow& row);
  void AnimationFileList(const std::string& entry);
  void SetFileType(const CommandRow& row);
  void SpecialFx(const CommandRow& row);

  // ---- Screen menu ----
  void ScreenMode(const CommandRow& row);
  void Colour(const CommandRow& row);
  void Palette(const CommandRow& row);
  void FillStyle(const CommandRow& row);
  void Tile(const CommandRow& row);
  void Label(const CommandRow& row);
  void IfGoto(const CommandRow& row);
  void CountCommands(const CommandRow& row);

  // ---- Fonts menu ----
  void FontDirectory(const CommandRow& row);
  void Textfade(const CommandRow& row);
  void PrintAt(const CommandRow& row);
  void Style(const CommandRow& row);
  void Scroll(const CommandRow& row);
  // User Input Commands: the list, then the steps of the chosen command.
  void UserInputCommand(const CommandRow& row);

  // ---- Sound and Mouse menus ----
  void PlayVoc(const CommandRow& row);
  void LoopVoc(const CommandRow& row);
  void PlayMusic(const CommandRow& row);
  void PlayCmf(const CommandRow& row);
  void MouseIn(const CommandRow& row);
  void MouseCursor(const CommandRow& row);

  ShellState& state();
  EditorState& editorState();
  Console& con();

  CommandContext ctx_;
};

}  // namespace tessaly
