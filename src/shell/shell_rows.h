// What the shell's files share: its screen rows, its colours and a few text helpers.
#pragma once

#include <string>

#include "shell/script_file.h"

namespace tessaly::shell_rows {

// Screen rows of the shell.
constexpr int kTitleRow = 1, kStatusRow = 25;
constexpr int kMenuBarRow = 2;
// The columns of row 25 that show the script's path; the key hints follow.
constexpr size_t kPathColumns = 40;
constexpr int kCtrlZ = 26, kCtrlR = 18;
// Shows the picture (or plays the sound) the cursor line names.
constexpr int kCtrlO = 15;

// The program's own files are never written through a link that stands in their place.
constexpr WriteOptions kOwnFile = {.followLinks = false};

// Colours of rows 1 and 25.
constexpr int kWhite = 15, kYellow = 14, kLightRed = 12, kLightGreen = 10, kGrey = 7;
constexpr int kMessageAttr = 79;   // bright white on red: a failure, never mistaken for "saved"
constexpr int kLoadingAttr = 143;  // blinking bright white on black

inline std::string LastChars(const std::string& s, size_t n) {
  return s.size() <= n ? s : s.substr(s.size() - n);
}

inline std::string Fit(const std::string& s, size_t width) {
  return s.size() > width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
}

// Row 25 holds the script's path in columns 1 to 40, beside the key hints.
constexpr size_t kPathRoom = 40;

// The script's path as row 25 has room for it: whole when it fits; else the drive, "...", as
// many of the last directories as fit and the file's name whole ("C:\...\TESTING\SHOW1.SPT"),
// a blank left before the hints. A name too long even alone keeps its end, with its extension.
inline std::string PathForRow(const std::string& path) {
  if (path.size() <= kPathRoom) return path;
  constexpr size_t kShown = kPathRoom - 1;
  const size_t lastSlash = path.find_last_of('\\');
  const size_t nameAt = lastSlash == std::string::npos ? 0 : lastSlash + 1;
  const std::string name = path.substr(nameAt);
  const std::string head =
      path.size() > 2 && path[1] == ':' && path[2] == '\\' ? path.substr(0, 3) : "";
  if (head.size() + 4 + name.size() > kShown) {
    if (4 + name.size() <= kShown) return "...\\" + name;
    return "..." + name.substr(name.size() - (kShown - 3));
  }
  // The directories between the head and the name, the last first, while they fit.
  std::string dirs;
  size_t end = nameAt;  // just past the backslash that ends the next directory to take
  while (end > head.size() + 1) {
    const size_t from = path.rfind('\\', end - 2);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    if (start < head.size()) break;
    const std::string dir = path.substr(start, end - start);
    if (head.size() + 4 + dir.size() + dirs.size() + name.size() > kShown) break;
    dirs.insert(0, dir);
    end = start;
  }
  return head + "...\\" + dirs + name;
}

}  // namespace tessaly::shell_rows
