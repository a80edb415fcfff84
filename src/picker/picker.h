// The file picker: the one modal dialog through which every command asks for a file. It shows a
// file-name field, a list of the drives, subdirectories and matching files of one directory, and
// the buttons Open and Cancel, and leaves the caller's drive and directory as it found them.
#pragma once
#include <string>
#include <vector>

#include "picker/controls.h"

namespace tessaly {

class Console;
class Dos;

// Plain string operations on DOS paths.
// The spec up to and including its last backslash, or up to the colon when it has none.
std::string DirPart(const std::string& spec);
// What follows the last backslash, or the colon when there is no backslash.
std::string NamePart(const std::string& spec);

class FilePicker {
 public:
  // Both are borrowed for the picker's lifetime.
  FilePicker(Console& con, Dos& dos);

  // spec (in/out): the starting drive, directory and mask (such as C:\SHOWS\*.PCX); on return the
  // directory of the last listing followed by the mask, whether a file was chosen or not.
  // result (out): the full path of the chosen file, or "" when the user cancelled.
  // title: shown in the dialog's top border.
  void PickFile(std::string& spec, std::string& result, const std::string& title);

  // The name with the current directory of its drive and the drive letter filled in.
  std::string FullPath(const std::string& name);

  PickerControls& controls() { return controls_; }

 private:
  Console& con_;
  Dos& dos_;
  PickerControls controls_;
};

}  // namespace tessaly
