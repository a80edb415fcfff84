// A copy of a script's lines kept only to tell later whether the script still reads the same:
// all lines in one string with their end offsets, a fraction of the memory of a vector of
// strings (one allocation instead of one per line, and no string headers).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "console/strings.h"

namespace tessaly {

class LinesSnapshot {
 public:
  LinesSnapshot() = default;
  explicit LinesSnapshot(const StringArray& lines) { *this = lines; }
  LinesSnapshot& operator=(const StringArray& lines) {
    size_t total = 0;
    for (const std::string& l : lines) total += l.size();
    std::string text;
    text.reserve(total);
    std::vector<size_t> ends;
    ends.reserve(lines.size());
    for (const std::string& l : lines) {
      text += l;
      ends.push_back(text.size());
    }
    text_ = std::move(text);
    ends_ = std::move(ends);
    return *this;
  }

  // The snapshot of count empty lines (a new script), without making the lines first.
  static LinesSnapshot Empty(size_t count) {
    LinesSnapshot s;
    s.ends_.assign(count, 0);
    return s;
  }

  // True when lines are exactly the lines the snapshot was taken of.
  bool Same(const StringArray& lines) const {
    if (lines.size() != ends_.size()) return false;
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t len = ends_[i] - start;
      if (lines[i].size() != len || std::memcmp(lines[i].data(), text_.data() + start, len) != 0)
        return false;
      start = ends_[i];
    }
    return true;
  }

 private:
  std::string text_;          // the lines one after another, no separators
  std::vector<size_t> ends_;  // where each line ends in text_
};

}  // namespace tessaly
