// The menu commands: every (menu, item) of the menu table that the shell does not handle
// itself (New Script, Save/Run Script and Quit stay with Shell::RunMenuCommand).
//
// Most commands build one line of script text from the user's answers to a few shared steps
// (a file from the picker, an entry of a list dialog, a screen position, a number), write it
// over the text of the cursor line and move the cursor. The answers of those steps are kept
// here for the whole run, so each Pixel Locate, Number Entry or picker starts from the values
// of the one before.
//
// Every command ends with the mouse pointer hidden and ActionCode 2 (the editor sets up again
// and redraws), also when the user cancels one of its steps.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/strings.h"
#include "host/programs.h"

namespace tessaly {

class Shell;
class Console;
struct ShellState;
struct EditorState;

// The command shell DOS Shell runs, from the value of $SHELL (nullptr when it is not set): that
// program, else /bin/sh.
std::string CommandShellProgram(const char* shellVariable);

class Commands {
 public:
  explicit Commands(Shell& shell);
  ~Commands();
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // Performs command (menu, item). Separators, empty items, the Tools menu and "Glyphex
  // Commands" have no command and change nothing.
  void Run(int menu, int item);

  // True when (menu, item) names a command: an item with a text that is neither a separator
  // nor inactive, and not one of the shell's own (New Script, Save/Run Script, Quit).
  static bool HasCommand(int menu, int item);

  // ---- Shared state of the builders (kept for the whole run) ----
  int PixelX = 0, PixelY = 0;  // the last column and row given in Pixel Locate
  int EntryNumber = 0;         // the last number given in Number Entry
  std::string pickedFile;      // the last file chosen with the picker, after shortening
  std::string pickerTitle;     // the title handed to the picker; keeps its last value
  std::string SearchText;      // the last search text, in upper case
  std::string ReplaceText;     // the last replacement text
  // The three arrays of the dialog being run: definitions, results, list entries.
  StringArray DialogText, DialogResult, DialogList;

  // ---- Shared steps ----
  // Each returns false when the user cancelled (or the step otherwise ended the command); the
  // command then ends at once, script unchanged. EndCommand has already been done then.

  // The file picker under title on mask. The mask is updated to where the picker ended: pass
  // PictureMask itself for pictures and palettes, a fresh copy of a fixed mask otherwise (see
  // the overload). On success pickedFile holds the chosen path, shortened against StartDir.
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
  // Pixel Locate: sets PixelX and PixelY (kept as they were when cancelled).
  bool AskPixelPosition();
  // Number Entry: sets EntryNumber (kept when cancelled).
  bool AskNumber();

  // Fresh dialog arrays (all elements empty) with the given upper bounds.
  void NewDialog(int textBound, int resultBound, int listBound);
  // Runs the dialog engine on the three arrays until it has closed; false when cancelled.
  bool RunDialogArrays();
  // Trims leading and trailing blanks (the padding of a text field) off every result element.
  void TrimResults();

  // The path with StartDir taken off when its drive and first directory are StartDir (only
  // those are compared, so a root or a deeper StartDir never shortens).
  static std::string ShortenPath(const std::string& path, const std::string& startDir);
  // The value of the leading number of text (0 when there is none), rounded to the nearest
  // integer with a half going to the even neighbour, kept within 16 bits.
  static int NumberValue(const std::string& text);
  // A list entry's number: the first two characters of the trimmed entry ("5 " or "14").
  static std::string EntryDigits(const std::string& entry);
  // The number (1-based) of the first of the first `count` entries whose text without
  // trailing blanks equals entry; 0 when none does.
  static int EntryIndex(const std::vector<std::string>& entries, const std::string& entry,
                        int count);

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

  // The text of (menu, item) in the menu table.
  static std::string MenuText(int menu, int item);

  // ---- Fonts, sound, mouse, search and print ----
  void RunFonts(int item);
  void RunSound(int item);
  void RunMouse(int item);
  void SearchScript();
  void SearchReplace();
  void PrintScript();
  // User Input Commands of the Fonts menu: the list, then the steps of the chosen command.
  void UserInputCommand();
  // Replaces every match of find in line ("?" matches any character, letters compared without
  // regard to case) by replacement, in place. The text just put in is not searched again, so
  // a replacement that holds the search text does not loop. An empty find changes nothing.
  static void ReplaceInLine(std::string& line, const std::string& find,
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
  // The message box of a print that failed: the reason, then a key returns to the editor.
  void ReportPrintFailure(const std::string& why);
  // The frame of the printer messages: text broken over two rows, then the line of keys.
  void PrinterMessage(const std::string& text, const std::string& keys);
  // ---- end of the fonts, sound, mouse, search and print section ----

 private:
  // File menu.
  void RunFile(int item);
  void LoadScriptCommand();
  void MergeScriptCommand();
  void SaveScriptAs();
  void DosShell();

  // Effects menu.
  void RunEffects(int item);
  void ShowAt();
  void Clear();
  void Animation();
  void AnimationFileList(const std::string& entry);
  void SetFileType();
  void SpecialFx();

  // Screen menu.
  void RunScreen(int item);
  void Colour();
  void CountCommands();

  ShellState& state();
  EditorState& editorState();
  Console& con();

  Shell& shell_;
};

}  // namespace tessaly
