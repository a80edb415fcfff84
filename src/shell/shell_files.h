// The two files the shell keeps in the current directory besides the script: the configuration
// "TS.CFG" (editor colour, last chart colour, picture mask) and the hand-over file "A_TEMP.$$$"
// written before the player starts and read back by the next start. Both are CR LF text with
// numbers in the form " 11 " (sign position, digits, one trailing blank).
//
// Reading never fails: a missing line, text where a number belongs or a value out of range
// gives the default (or the value clamped into range), as noted with each field.
#pragma once
#include <array>
#include <optional>
#include <string>

namespace tessaly {

inline constexpr char kConfigFileName[] = "TS.CFG";
inline constexpr char kHandOverFileName[] = "A_TEMP.$$$";
inline constexpr char kDefaultPictureMask[] = "*.PCX";
constexpr int kDefaultTextColour = 11;

// A number as the files hold it: " 11 ", "-5 ".
std::string NumberText(int value);

// The number a file item holds: optional blanks, an optional sign, digits, optional blanks.
// Nothing else may stand on the item (so "12x" and "" are not numbers).
std::optional<long> ParseNumberItem(const std::string& text);

// True for a picture mask the picture pickers can use: one that ends in *.PCX or *.GIF (any
// case), possibly after a directory.
bool IsPictureMask(const std::string& mask);

struct ConfigFile {
  int textColour = kDefaultTextColour;            // 0..127, else the default
  int chartColour = kDefaultTextColour;           // 0..127, else the default
  std::string pictureMask = kDefaultPictureMask;  // a picture mask, else the default
};
std::string FormatConfig(const ConfigFile& cfg);
// Fields that are missing or unusable keep the values of defaults.
ConfigFile ParseConfig(const std::string& bytes, const ConfigFile& defaults = {});

struct HandOverFile {
  std::string scriptPath;           // empty when missing
  int topLine = 0, cursorLine = 0;  // clamped to 1..2000; 0 when missing or not a number
  std::string pictureMask = kDefaultPictureMask;  // a picture mask, else the default
  std::array<int, 4> carried = {0, 0, 0, 0};      // clamped to 16 bits; 0 when not a number
};
// Line 5 lays the four carried numbers out in print zones of 14 columns.
std::string FormatHandOver(const HandOverFile& h);
HandOverFile ParseHandOver(const std::string& bytes);

}  // namespace tessaly
