#include "shell/progress_box.h"

namespace tessaly {

namespace {
constexpr int kMaxLines = 23;
constexpr int kShadowAttr = 8;
}  // namespace

std::vector<std::string> ProgressBoxLines(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width < 1) width = 1;
  const int len = static_cast<int>(text.size());
  // 1-based positions as the rule is stated: a line runs from s to e - 1, e at a blank.
  auto at = [&](int p) { return text[p - 1]; };
  int s = 1, e = 0;
  do {
    while (s <= len && at(s) == ' ') ++s;
    e = s + width;
    while (e > s && e <= len && at(e) != ' ') --e;
    if (e == s) e = s + width;  // one word longer than the width: cut it there
    if (s <= len) lines.push_back(text.substr(s - 1, std::min(e, len + 1) - s));
    s = e + (e <= len && at(e) == ' ' ? 1 : 0);
  } while (len > e - 1 && s <= len && static_cast<int>(lines.size()) < kMaxLines);
  if (lines.empty()) lines.push_back("");
  return lines;
}

void DrawProgressBox(Console& con, const std::string& text, int width, int frameColour,
                     int textColour) {
  const std::vector<std::string> lines = ProgressBoxLines(text, width);
  const int count = static_cast<int>(lines.size());
  const int top = con.CursorRow();
  const int w = width + 4;
  const int left = 40 - w / 2;
  const std::string rule(width + 2, '\xcd');
  con.PrintAt("\xc9" + rule + "\xbb", top, left, frameColour);
  for (int i = 1; i <= count; ++i) {
    con.PrintAt("\xba" + std::string(width + 2, ' ') + "\xba", top + i, left, frameColour);
    con.PrintAt(lines[i - 1], top + i, left + 2, textColour);
  }
  con.PrintAt("\xc8" + rule + "\xbc", top + count + 1, left, frameColour);
  con.PaintRect(top + 1, left + w, top + count + 1, left + w + 1, kShadowAttr);
  con.PaintRect(top + count + 2, left + 2, top + count + 2, left + w + 1, kShadowAttr);
  // The box announces work that may take a while (a file on a slow disk): it must be seen now,
  // not at the next wait for input, when the work is done.
  con.Flush();
}

}  // namespace tessaly
