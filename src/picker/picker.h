// The file picker: the one modal dialog through which every command asks for a file. It shows a
// file-name field, a list of the drives, subdirectories and matching files of one directory, and
// the buttons Open and Cancel, and leaves the caller's drives and directories as it found them.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/strings.h"
#include "picker/controls.h"

namespace tessaly {

class Console;
class Dos;

// Plain string operations on DOS paths.
// The file spec up to and including its last backslash, or up to the colon when it has none.
std::string DirPart(const std::string& spec);
// What follows the last backslash, or the colon when there is no backslash.
std::string NamePart(const std::string& spec);
// A host name as it shows in a list cell of `width` characters: blank-padded when it fits,
// else cut with a "~" before its extension, which stays visible.
std::string ShortName(const std::string& name, int width = 12);

// One directory's entries as the list shows them.
struct FileListing {
  StringArray entries;             // 1-based cells of 12 characters; element 0 unused
  std::vector<std::string> names;  // 1-based: the real name behind each entry (drive: "X:")
  int driveCount = 0;              // entries 1..driveCount are drives
  int dirCount = 0;                // entries 1..dirCount are drives, ".." and subdirectories
  std::string dirPart;             // "C:\SHOWS\" ("C:\" in a root), as the user sees it
  std::string mask;                // "*.SPT"
  FirstLetterIndex index;

  int Count() const { return static_cast<int>(entries.size()) - 1; }
  // Fills the entries in their order: drives, "..", subdirectories (upper case), files (lower
  // case), each group sorted once.
  void Fill(const std::vector<char>& drives, bool root, std::vector<std::string> dirs,
            std::vector<std::string> files);
};

// Shows or plays a file the picker highlights (F3), given its full DOS path; false with the
// reason in why when it cannot, which the picker shows in a message box.
using PreviewCallback = std::function<bool(const std::string& path, std::string& why)>;

class FilePicker {
 public:
  // Both are borrowed for the picker's lifetime.
  FilePicker(Console& con, Dos& dos);

  // What F3 does on a highlighted file; without one F3 does nothing.
  void SetPreview(PreviewCallback preview) { preview_ = std::move(preview); }

  // spec (in/out): the starting drive, directory and mask (such as C:\SHOWS\*.PCX); on return the
  // directory of the last listing followed by the mask, whether a file was chosen or not.
  // result (out): the full path of the chosen file, or "" when the user cancelled.
  // title: shown in the dialog's top border.
  void PickFile(std::string& spec, std::string& result, const std::string& title);

  // The name with its drive letter and, when relative, the current directory of its drive put
  // in front; "." and ".." are resolved. A:X.SPT -> A:\DIR\X.SPT, SUB\X.SPT -> C:\DIR\SUB\X.SPT.
  std::string FullPath(const std::string& name);

  PickerControls& controls() { return controls_; }
  const FileListing& listing() const { return list_; }

 private:
  enum Focus { kField = 1, kList = 2, kOpen = 3, kCancel = 4 };
  enum class Outcome { kStay, kChosen, kCancelled };

  // 0 when the file spec was listed; else the error number, with the previous listing's drive and
  // directory current again.
  int BuildFileList(const std::string& spec);
  bool BuildWithRetry(const std::string& spec);
  void DrawFrame(const std::string& title);
  void DrawButtons(bool cancelFocused);
  void DrawField();
  void DrawList();
  Outcome Activate(bool throughList);
  Outcome TypedName();
  void ClickRule(int row, int col, int& focus, bool& clickMoved);
  // One turn of the control that has the focus: it takes keys until it hands one back, which
  // moves the focus or ends the dialog.
  Outcome FieldStep();
  Outcome ListStep();
  Outcome OpenStep();
  Outcome CancelStep();
  std::string ExactDir(char letter);
  std::string FullPathExact(const std::string& name);
  void Choose(const std::string& shown, const std::string& exact);
  int ErrorBox(int code);
  // F3: the highlighted entry shown or played when it is a file.
  void PreviewSelected();

  Console& con_;
  Dos& dos_;
  PickerControls controls_;
  PreviewCallback preview_;

  // Working state of one dialog.
  int top_ = 3, bottom_ = 22;
  FileListing list_;
  std::string field_;  // the name field's text
  int listTop_ = 1, selection_ = 1;
  std::string result_, chosenDir_;
  int focus_ = kField;
  bool clickMoved_ = false;  // a click moved the focus onto a button, which it also presses
};

}  // namespace tessaly
