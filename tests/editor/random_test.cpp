// Long runs of random keys over a script close to the 2000-line limit, checking after every key
// that no line is lost or made up and that the window shows what is stored.
#include <gtest/gtest.h>

#include <random>

#include "editor_rig.h"

namespace tessaly {
namespace {

// Element 0 is not part of the script and is not counted. A line of blanks counts as non-empty.
int NonEmpty(const ScriptLines& lines) {
  int n = 0;
  for (size_t i = 1; i < lines.size(); ++i) n += !lines[i].empty();
  return n;
}

// Gives 0 for a script without text, the same value the editor's lastLine is compared with after
// each key.
int LastNonEmptyLine(const ScriptLines& lines) {
  for (int i = static_cast<int>(lines.size()) - 1; i >= 1; --i)
    if (!lines[i].empty()) return i;
  return 0;
}

struct RandomKey {
  std::string key;
  bool shift = false;
  int lo = 0, hi = 0;  // how the number of non-empty lines may change, trimming aside
  // Used in failure messages, but "paste" is also compared in RunRandom to widen the limit, so
  // that name must match there.
  const char* name = "";
};

// The limits on roll are cumulative percentages: below 25 a character, 25 to 49 a move, 50 to 63 a
// marking move, and so on up to 99, which is Ctrl-P. A new kind of key has to take its share from
// a neighbour.
RandomKey Pick(std::mt19937& rng) {
  static const int kMoves[] = {scan::Up,       scan::Down,    scan::Left,     scan::Right,
                               scan::Home,     scan::End,     scan::PgUp,     scan::PgDn,
                               scan::CtrlHome, scan::CtrlEnd, scan::CtrlLeft, scan::CtrlRight,
                               scan::CtrlPgUp, scan::CtrlPgDn};
  static const int kShiftMoves[] = {scan::Up,       scan::Down,      scan::Left,
                                    scan::Right,    scan::End,       scan::Home,
                                    scan::CtrlLeft, scan::CtrlRight, scan::PgDn};
  static const char kChars[] = "abcdefgh xyz.,()  ";
  const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
  auto any = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // The 1 taken off sizeof keeps the string's closing zero from being picked.
  if (roll < 25) return {std::string(1, kChars[any(sizeof kChars - 1)]), false, 0, 1, "char"};
  if (roll < 50) return {ExtKey(kMoves[any(std::size(kMoves))]), false, 0, 0, "move"};
  if (roll < 64) return {ExtKey(kShiftMoves[any(std::size(kShiftMoves))]), true, 0, 0, "mark"};
  if (roll < 70) return {"\r", false, -1, 1, "enter"};
  if (roll < 75) return {"\x08", false, -1, 0, "backspace"};
  if (roll < 80) return {ExtKey(scan::Del), false, -1, 1, "delete"};
  if (roll < 82) return {"\t", false, 0, 0, "tab"};
  if (roll < 84) return {ExtKey(scan::ShiftTab), false, 0, 0, "shift-tab"};
  if (roll < 87) return {"\x19", false, -1, 0, "ctrl-y"};
  if (roll < 91) return {"\x0E", false, 0, 0, "ctrl-n"};
  if (roll < 96) return {ExtKey(scan::Ins), true, 0, 0, "paste"};
  if (roll < 97) return {ExtKey(scan::Ins), false, 0, 0, "ins"};
  if (roll < 99) return {"\x1B", false, 0, 0, "escape"};
  return {"\x10", false, 0, 0, "ctrl-p"};
}

void RunRandom(unsigned seed, int startLines, int steps) {
  // With the same standard library a seed gives the same script and keys again, so a reported step
  // can be repeated.
  std::mt19937 rng(seed);
  EditorRig r;
  r.lines[0] = "ELEMENT ZERO";
  for (int i = 1; i <= startLines; ++i) {
    const int len = std::uniform_int_distribution<int>(0, 70)(rng);
    std::string s;
    for (int c = 0; c < len; ++c) s += static_cast<char>('A' + (i * 7 + c) % 26);
    if (i % 9 == 0) s.clear();
    if (i % 13 == 0) s = "   " + s;
    r.lines[i] = s;
  }
  // The random length may be 0, so the final line is given text to make sure the script really
  // reaches startLines.
  r.lines[startLines] = "LAST";
  r.st.cursorLine = static_cast<int16_t>(startLines - 5);
  r.Start();
  bool literal = false;  // after Ctrl-P the next one-character key is typed, whatever it is
  for (int step = 0; step < steps; ++step) {
    const RandomKey k = Pick(rng);
    const bool wasMarking = r.ed.Marking();
    const int before = NonEmpty(r.lines);
    const int blockRows = r.st.blockFirstLine ? r.st.blockLastLine - r.st.blockFirstLine + 1 : 0;
    // A marked block: cut by Delete; any other key captures first and is performed after.
    int lo = k.lo - 1, hi = k.hi;
    // How much a cut removes depends on the block, so the limit is loose here and is tightened
    // after the key.
    if (wasMarking && k.key == ExtKey(scan::Del)) lo = -2000, hi = 0;
    if (!wasMarking && k.name == std::string("paste")) hi = blockRows;
    if (literal && k.key.size() == 1) lo = -1, hi = 1;
    // Updated only after the old value was used for this key. A second Ctrl-P in a row is itself
    // the typed character and does not arm another; longer key strings leave the state as it was.
    if (k.key.size() == 1) literal = k.key == "\x10" && !literal;
    r.Press(k.key, k.shift);
    const int after = NonEmpty(r.lines);
    const std::string where =
        "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ", key " + k.name;
    if (wasMarking && k.key == ExtKey(scan::Del)) {
      const int cutRows = r.st.blockFirstLine ? r.st.blockLastLine - r.st.blockFirstLine + 1 : 0;
      // Each row of the block can lose its text, and one more line is allowed for trimming: a cut
      // of 3 rows from 1800 must leave at least 1796.
      ASSERT_GE(after, before - cutRows - 1) << where;
    }
    ASSERT_GE(after - before, lo) << where;
    ASSERT_LE(after - before, hi) << where;
    ASSERT_EQ(r.lines.size(), 2001u) << where;
    ASSERT_EQ(r.lines[0], "ELEMENT ZERO") << where;
    ASSERT_EQ(r.st.lastLine, LastNonEmptyLine(r.lines)) << where;
    ASSERT_GE(r.st.cursorLine, r.st.topLine) << where;
    ASSERT_LE(r.st.cursorLine, r.st.topLine + r.st.height - 1) << where;
    ASSERT_GE(r.st.cursorColumn, r.st.firstColumn) << where;
    ASSERT_LE(r.st.cursorColumn, r.st.firstColumn + r.st.width - 1) << where;
    ASSERT_GE(r.st.topLine, 1) << where;
    ASSERT_LE(r.st.topLine + r.st.height - 1, 2000) << where;
    ASSERT_EQ(r.h.screen.cursorRow, 4 + r.st.cursorLine - r.st.topLine) << where;
    ASSERT_EQ(r.h.screen.cursorCol, 2 + r.st.cursorColumn - r.st.firstColumn) << where;
    for (int i = 0; i < r.st.height; ++i) {
      const std::string& line = r.lines[r.st.topLine + i];
      // A line that ends before the window's first column shows as blanks; the size test also
      // keeps substr from starting past the end. With firstColumn 44, a line of 50 characters
      // shows its last 7, then padding.
      std::string want = line.size() >= static_cast<size_t>(r.st.firstColumn)
                             ? line.substr(r.st.firstColumn - 1, r.st.width)
                             : "";
      want.resize(r.st.width, ' ');
      ASSERT_EQ(r.Row(4 + i), want) << where << ", row " << 4 + i;
    }
  }
}

TEST(EditorRandom, NearTheLineLimit) {
  // Ten lines are free at the start, so the script can grow into the limit during the run.
  RunRandom(20240611u, 1990, 4000);
}

TEST(EditorRandom, AtTheLineLimit) {
  RunRandom(77u, 2000, 3000);
}

}  // namespace
}  // namespace tessaly
