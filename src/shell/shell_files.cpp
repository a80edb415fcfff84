/*
 * Converts between the bytes of two small line-based text files and their structs. Each parser
 * splits the bytes into lines and reads every item by its line index, through helpers that answer
 * a missing or unusable line with an empty optional or 0. The writers put the items out in the
 * order the parsers index them, so a change of order must be made on both sides.
 */
#include "shell/shell_files.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "console/strings.h"
#include "shell/script_file.h"

namespace tessaly {

namespace {

bool IsBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\0';
}

// A text item runs from its first non-blank character to the end of the line.
std::string TextItem(const std::string& s) {
  size_t a = 0;
  while (a < s.size() && IsBlankChar(s[a])) ++a;
  // On an all-blank line a equals s.size(), which substr accepts, giving an empty string.
  return s.substr(a);
}

int Clamp16(long v) {
  return static_cast<int>(std::clamp<long>(v, -32768, 32767));
}

std::optional<int> Colour(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) return std::nullopt;
  auto v = ParseNumberItem(lines[i]);
  // Checked while still a long, before the cast; 128 is rejected here, not clamped to 127.
  if (!v || *v < 0 || *v > 127) return std::nullopt;
  return static_cast<int>(*v);
}

std::optional<std::string> Mask(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) return std::nullopt;
  std::string m = Trim(TextItem(lines[i]), kBlanksAndTabs);
  if (!IsPictureMask(m)) return std::nullopt;
  return m;
}

// 0 stays distinct from any number read: the text "0" or "-5" gives 1, while "abc" gives 0.
int LineNumber(const std::vector<std::string>& lines, size_t i) {
  if (i >= lines.size()) return 0;
  auto v = ParseNumberItem(lines[i]);
  if (!v) return 0;
  return static_cast<int>(std::clamp<long>(*v, 1, kScriptMaxLines));
}

}  // namespace

std::string NumberText(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -static_cast<long>(value) : value) +
         " ";
}

std::optional<long> ParseNumberItem(const std::string& text) {
  std::string t = Trim(text, kBlanksAndTabs);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  // A lone sign or a blank item has no digits left here.
  if (i >= t.size()) return std::nullopt;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    // v stops at nine digits, which fit a 32-bit long: "12345678901" gives 123456789. Later
    // characters must still be digits.
    if (v < 100000000L) v = v * 10 + (t[i] - '0');  // saturates far beyond every range used
  }
  return negative ? -v : v;
}

bool IsPictureMask(const std::string& mask) {
  if (mask.size() < 5) return false;
  std::string tail = mask.substr(mask.size() - 5);
  tail = UpperAscii(tail);
  if (tail != "*.PCX" && tail != "*.GIF") return false;
  // Before the name only a directory may stand: it ends in a backslash (or a drive's colon).
  if (mask.size() == 5) return true;
  // The mask has at least six characters here, so the index cannot wrap; "ART\*.gif" passes and
  // "A*.PCX" does not.
  char before = mask[mask.size() - 6];
  return before == '\\' || before == '/' || before == ':';
}

std::string FormatConfig(const ConfigFile& cfg) {
  return NumberText(cfg.textColour) + "\r\n" + NumberText(cfg.chartColour) + "\r\n" +
         cfg.pictureMask + "\r\n";
}

ConfigFile ParseConfig(const std::string& bytes, const ConfigFile& defaults) {
  auto lines = SplitScriptText(bytes, 16);
  ConfigFile cfg = defaults;
  cfg.textColour = Colour(lines, 0).value_or(defaults.textColour);
  cfg.chartColour = Colour(lines, 1).value_or(defaults.chartColour);
  cfg.pictureMask = Mask(lines, 2).value_or(defaults.pictureMask);
  return cfg;
}

std::string FormatHandOver(const HandOverFile& h) {
  std::string zones;
  for (size_t i = 0; i < h.carried.size(); ++i) {
    zones += NumberText(h.carried[i]);
    // Pads to the next multiple of 14: " 11 " has length 4, and 4 / 14 + 1 = 1 zone, so the next
    // number starts at offset 14. The last number gets no padding.
    if (i + 1 < h.carried.size()) zones.resize((zones.size() / 14 + 1) * 14, ' ');
  }
  return h.scriptPath + "\r\n" + NumberText(h.topLine) + "\r\n" + NumberText(h.cursorLine) +
         "\r\n" + h.pictureMask + "\r\n" + zones + "\r\n";
}

HandOverFile ParseHandOver(const std::string& bytes) {
  auto lines = SplitScriptText(bytes, 16);
  HandOverFile h;
  if (!lines.empty()) h.scriptPath = TextItem(lines[0]);
  h.topLine = LineNumber(lines, 1);
  h.cursorLine = LineNumber(lines, 2);
  h.pictureMask = Mask(lines, 3).value_or(kDefaultPictureMask);
  if (lines.size() > 4) {
    const std::string& s = lines[4];
    size_t pos = 0;
    // Splits on blanks, not on columns. A bad word still uses up its slot, so "5 x 7" gives 5, 0,
    // 7, 0.
    for (size_t n = 0; n < h.carried.size(); ++n) {
      while (pos < s.size() && IsBlankChar(s[pos])) ++pos;
      size_t end = pos;
      while (end < s.size() && !IsBlankChar(s[end])) ++end;
      // Blanks were just skipped, so an empty word means the end of the line; the remaining slots
      // keep 0.
      if (end == pos) break;
      auto v = ParseNumberItem(s.substr(pos, end - pos));
      h.carried[n] = v ? Clamp16(*v) : 0;
      pos = end;
    }
  }
  return h;
}

}  // namespace tessaly
