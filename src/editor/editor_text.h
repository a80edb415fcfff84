// Small text rules of the editor, shared by its keys.
#pragma once
#include <cstring>
#include <string>

#include "console/strings.h"

namespace tessaly {

// Blanks to put between a line and text joined to it: two after a sentence end, none after a
// blank or on an empty line, one otherwise.
inline int SentenceGap(const std::string& text) {
  if (text.empty() || text.back() == ' ') return 0;
  const char c = text.back();
  return (c == '.' || c == '!' || c == '?') ? 2 : 1;
}

// Word moves stop at these; a column past the end of the line counts as one too.
inline bool IsDelimiterAt(const std::string& s, int col) {
  if (col < 1 || col > static_cast<int>(s.size())) return true;
  const char c = s[col - 1];
  return c != '\0' && std::strchr(" ^*()[]-=+,.<>/\\", c) != nullptr;
}

inline int LeadingSpaces(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return static_cast<int>(i == std::string::npos ? s.size() : i);
}

// Characters start..start+width-1 (1-based) of s, padded with blanks to width.
inline std::string WindowOf(const std::string& s, int start, int width) {
  std::string out;
  if (width <= 0) return out;
  if (start >= 1 && static_cast<size_t>(start) <= s.size()) out = s.substr(start - 1, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace tessaly
