// Pasted text (bracketed paste): inserted as text at the cursor, never performed as keys.
#include <gtest/gtest.h>

#include "editor/editor_rig.h"

namespace tessaly {
namespace {

// Pastes text at (line, col) of the script `before` and performs it as the main loop would.
struct PasteRun {
  explicit PasteRun(const std::vector<std::string>& before, int line, int col,
                    bool insert = false) {
    // The text is loaded before Start and the cursor placed after it. The rig starts in overwrite
    // mode, so a single Ins turns insert mode on.
    r.Load(before);
    r.Start();
    r.GoTo(line, col);
    if (insert) r.Ext(scan::Ins);
  }
  // Two calls are needed: the first hands back the paste key, kept in `returned`, and the second
  // puts the text in or refuses it. The note is taken after that, since only then is the outcome
  // known.
  void Paste(const std::string& text, int replaced = 0, bool tooLong = false) {
    r.h.io.Paste(text, replaced, tooLong);
    r.Call();
    returned = r.key;
    r.Call();
    note = r.ed.TakeNote();
  }
  // Script lines count from 1, so element 0 is skipped; n may be at most the number of script
  // lines.
  std::vector<std::string> Lines(int n) const {
    return std::vector<std::string>(r.lines.begin() + 1, r.lines.begin() + 1 + n);
  }
  EditorRig r;
  std::string returned, note;
};

TEST(Paste, TheTextGoesInAtTheCursorAsText) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    int line, col;
    bool insert;
    std::string text;
    std::vector<std::string> after;
    int cursorLine, cursorCol, lastLine;
  };
  const Case cases[] = {
      {"one line at the cursor",
       {"SHOW @ 1,1 A.PCX"},
       1,
       8,
       true,
       "XY",
       {"SHOW @ XY1,1 A.PCX"},
       1,
       10,
       1},
      {"overwrite mode inserts too", {"abcdef"}, 1, 2, false, "XY", {"aXYbcdef"}, 1, 4, 1},
      {"CR LF, LF and CR end lines; the rest follows the last",
       {"abcdef", "next"},
       1,
       4,
       false,
       "1\r\n2\n3\r4",
       {"abc1", "2", "3", "4def", "next"},
       4,
       2,
       5},
      {"no indentation is added",
       {"    indented"},
       1,
       13,
       true,
       "\n  x\ny",
       {"    indented", "  x", "y"},
       3,
       2,
       3},
      {"a cursor past the end of the line", {"ab"}, 1, 6, false, "X", {"ab   X"}, 1, 7, 1},
      {"a line end last: the rest goes on a line of its own",
       {"abcd", "z"},
       1,
       3,
       false,
       "12\n",
       {"ab12", "cd", "z"},
       2,
       1,
       3},
      {"lines below move down",
       {"1", "2", "3"},
       2,
       1,
       false,
       "a\nb\n",
       {"1", "a", "b", "2", "3"},
       4,
       1,
       5},
      {"past the last line", {"1"}, 3, 1, false, "a\nb", {"1", "", "a", "b"}, 4, 2, 4},
      {"blanks and tabs stay as they came",
       {""},
       1,
       1,
       false,
       "\tx  \n  ",
       {"\tx  ", "  "},
       2,
       3,
       2},
  };
  for (const Case& c : cases) {
    PasteRun p(c.before, c.line, c.col, c.insert);
    p.Paste(c.text);
    // One line more than the case lists is compared, and it must be empty, so a line too many at
    // the end shows up as well.
    EXPECT_EQ(p.Lines(static_cast<int>(c.after.size()) + 1), [&] {
      auto v = c.after;
      v.push_back("");
      return v;
    }()) << c.what;
    EXPECT_EQ(p.r.st.cursorLine, c.cursorLine) << c.what;
    EXPECT_EQ(p.r.st.cursorColumn, c.cursorCol) << c.what;
    EXPECT_EQ(p.r.st.lastLine, c.lastLine) << c.what;
    EXPECT_EQ(p.note, "") << c.what;
    EXPECT_EQ(p.r.h.io.bells(), 0) << c.what;
  }
}

// A paste that cannot go in whole changes nothing, rings and says why.
TEST(Paste, WhatWouldPassTheLimitsChangesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    int line, col;
    std::string text;
    bool tooLong;
    const char* note;  // "" when the paste goes in
  };
  std::vector<std::string> full(1999, "x");
  std::vector<std::string> long250 = {std::string(250, 'a')};
  // Column 251 is just past the 250 characters, so five more fit exactly and six do not. At column
  // 2 the second piece of 7 meets the remaining 249 characters and makes 256, although the first
  // line stays short. With 1999 lines one line end still fits, two do not. The last case is
  // refused for its flag alone, its text being short.
  const Case cases[] = {
      {"a line of 256", long250, 1, 251, "123456", false,
       "Not pasted: a line would pass 255 characters"},
      {"a line of 255", long250, 1, 251, "12345", false, ""},
      {"the rest of the line pushed past 255", long250, 1, 2, "12345\n1234567", false,
       "Not pasted: a line would pass 255 characters"},
      {"a middle line of 256",
       {""},
       1,
       1,
       "a\n" + std::string(256, 'm') + "\nb",
       false,
       "Not pasted: a line would pass 255 characters"},
      {"line 2001", full, 1, 1, "a\nb\n", false, "Not pasted: the script would pass 2000 lines"},
      {"line 2000", full, 1, 1, "a\n", false, ""},
      {"more than is kept",
       {"q"},
       1,
       1,
       "abc",
       true,
       "Not pasted: the text is too long for a script"},
  };
  for (const Case& c : cases) {
    PasteRun p(c.before, c.line, c.col);
    // Taken after the cursor was placed, so that any difference found later comes from the paste.
    const ScriptLines before = p.r.lines;
    const int lastLine = p.r.st.lastLine;
    p.Paste(c.text, 0, c.tooLong);
    EXPECT_EQ(p.note, c.note) << c.what;
    if (std::string(c.note).empty()) {
      EXPECT_NE(p.r.lines, before) << c.what;
      EXPECT_EQ(p.r.h.io.bells(), 0) << c.what;
    } else {
      EXPECT_EQ(p.r.lines, before) << c.what;
      EXPECT_EQ(p.r.st.lastLine, lastLine) << c.what;
      EXPECT_EQ(p.r.st.cursorLine, c.line) << c.what;
      EXPECT_EQ(p.r.h.io.bells(), 1) << c.what;
    }
  }
}

TEST(Paste, CharactersWithoutAPcFormAreCounted) {
  PasteRun p({""}, 1, 1);
  // The text arrives with the question marks already in it, and the number is passed beside it.
  // The paste still goes in; the note just tells how many were replaced.
  p.Paste("a?b?", 2);
  EXPECT_EQ(p.r.lines[1], "a?b?");
  EXPECT_EQ(p.note, "Pasted; 2 characters without a PC form became ?");
}

// The paste is no key: the shell is handed the paste key only, which no part acts on, and a
// paste while marking ends the marking as any key does, the block taken first.
TEST(Paste, IsNeverPerformedAsKeys) {
  PasteRun p({"abc"}, 1, 1);
  // Shift+Right twice from column 1 marks columns 1 and 2 and leaves the cursor on the c, at
  // column 3.
  p.r.Ext(scan::Right, true);
  p.r.Ext(scan::Right, true);
  p.Paste("q\r");  // as keys in overwrite mode: q over the c, then Enter only moves down
  EXPECT_EQ(p.returned, ExtKey(scan::Paste));
  EXPECT_EQ(p.r.lines[1], "abq");
  EXPECT_EQ(p.r.lines[2], "c");
  EXPECT_FALSE(p.r.ed.Marking());
  EXPECT_EQ(p.r.st.blockFirstLine, 1);
  EXPECT_EQ(p.r.st.blockLastColumn, 2);
}

}  // namespace
}  // namespace tessaly
