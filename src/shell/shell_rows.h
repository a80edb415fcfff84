// What the shell's files share: its screen rows, its colours and a few text helpers.
#pragma once

#include <string>

#include "shell/script_file.h"

namespace tessaly::shell_rows {

// Screen rows of the shell.
constexpr int kTitleRow = 1, kStatusRow = 25;
constexpr int kMenuBarRow = 2;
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

}  // namespace tessaly::shell_rows
