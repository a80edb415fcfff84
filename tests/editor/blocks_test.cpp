#include <gtest/gtest.h>

#include "editor_rig.h"

namespace tessaly {
namespace {

const std::string kNeutral = std::string(1, '\0') + '\x01';

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) {
    std::string s;
    for (int c = 0; c < 30; ++c) s += static_cast<char>('A' + (i + c) % 26);
    v.push_back(s);
  }
  return v;
}

struct Mark {
  int scanCode;
  int times;
};

// Starts at (line, col), marks with the Shift keys, then ends the marking with `end`.
void MarkAndEnd(EditorRig& r, int line, int col, const std::vector<Mark>& marks,
                const std::string& end, bool endShift = false) {
  r.st.cursorLine = static_cast<int16_t>(line);
  r.st.cursorColumn = static_cast<int16_t>(col);
  r.code = kEditorSetup;
  r.Call();
  for (const Mark& m : marks)
    for (int i = 0; i < m.times; ++i) r.Ext(m.scanCode, true);
  if (!end.empty()) r.Press(end, endShift);
}

struct RegionCase {
  const char* name;
  int line, col;
  std::vector<Mark> marks;
  int firstLine, firstCol, lastLine, lastCol;
  bool column;
};

TEST(EditorBlocks, MarkedRegions) {
  const RegionCase cases[] = {
      {"right then down: column", 10, 5, {{scan::Right, 3}, {scan::Down, 2}}, 10, 5, 12, 7, true},
      {"down then right: stream", 10, 5, {{scan::Down, 1}, {scan::Right, 2}}, 10, 5, 11, 6, false},
      {"up: stream, cursor char included", 10, 5, {{scan::Up, 2}}, 8, 5, 10, 5, false},
      {"left: column, anchor kept", 10, 5, {{scan::Left, 2}}, 10, 3, 10, 5, true},
      {"end: column to the end", 4, 3, {{scan::End, 1}}, 4, 3, 4, 31, true},
      {"pgdn: stream", 2, 4, {{scan::PgDn, 1}}, 2, 4, 22, 3, false},
      {"ctrl-right over the line end turns column into stream",
       3,
       25,
       {{scan::Right, 1}, {scan::CtrlRight, 1}},
       3,
       25,
       4,
       0,
       false},
  };
  for (const RegionCase& c : cases) {
    EditorRig r;
    r.Load(Numbered(40));
    r.Start();
    MarkAndEnd(r, c.line, c.col, c.marks, "\x1B");  // nothing captured yet
    EXPECT_EQ(r.returned, kNeutral) << c.name;
    EXPECT_EQ(r.st.blockFirstLine, 0) << c.name;
    MarkAndEnd(r, c.line, c.col, c.marks, ExtKey(scan::Left));
    EXPECT_EQ(r.st.blockFirstLine, c.firstLine) << c.name;
    EXPECT_EQ(r.st.blockFirstColumn, c.firstCol) << c.name;
    EXPECT_EQ(r.st.blockLastLine, c.lastLine) << c.name;
    EXPECT_EQ(r.st.blockLastColumn, c.lastCol) << c.name;
    EXPECT_EQ(r.st.blockIsColumn, c.column ? -1 : 0) << c.name;
    EXPECT_FALSE(r.ed.Marking()) << c.name;
  }
}

TEST(EditorBlocks, HighlightWhileMarkingAndGoneAfter) {
  EditorRig r;
  r.Load(Numbered(40));
  r.Start();
  MarkAndEnd(r, 10, 5, {{scan::Right, 3}, {scan::Down, 2}}, "");
  EXPECT_TRUE(r.ed.Marking());
  EXPECT_EQ(r.st.highlightShown, -1);
  // Lines 10..12, columns 5..7 are rows 13..15, screen columns 6..8.
  for (int row = 12; row <= 16; ++row)
    for (int col = 5; col <= 9; ++col) {
      const bool in = row >= 13 && row <= 15 && col >= 6 && col <= 8;
      EXPECT_EQ(r.h.screen.Attr(row, col), in ? 112 : 11) << row << "," << col;
    }
  r.Ext(scan::Up, true);  // shrinking gives the cells back
  EXPECT_EQ(r.h.screen.Attr(15, 6), 11);
  EXPECT_EQ(r.h.screen.Attr(14, 6), 112);
  // A stream block: first line to the right edge, lines between whole, last line to the cursor.
  r.Press("\x1B");
  EXPECT_EQ(r.h.screen.Attr(14, 6), 11);
  MarkAndEnd(r, 10, 5, {{scan::Down, 2}, {scan::Right, 1}}, "");
  EXPECT_EQ(r.h.screen.Attr(13, 5), 11);
  EXPECT_EQ(r.h.screen.Attr(13, 6), 112);
  EXPECT_EQ(r.h.screen.Attr(13, 79), 112);
  EXPECT_EQ(r.h.screen.Attr(14, 2), 112);
  EXPECT_EQ(r.h.screen.Attr(14, 79), 112);
  EXPECT_EQ(r.h.screen.Attr(15, 2), 112);
  EXPECT_EQ(r.h.screen.Attr(15, 6), 112);
  EXPECT_EQ(r.h.screen.Attr(15, 7), 11);
  // Capture with a letter: the highlight goes and the letter is typed in the next call.
  r.Press("x");
  EXPECT_FALSE(r.ed.Marking());
  EXPECT_EQ(r.h.screen.Attr(13, 6), 11);
  EXPECT_EQ(r.lines[12][5], 'x');
  EXPECT_EQ(r.st.highlightShown, 0);
}

TEST(EditorBlocks, Ctrl2AndEmptyPollsKeepMarking) {
  EditorRig r;
  r.Load(Numbered(10));
  r.Start();
  MarkAndEnd(r, 2, 2, {{scan::Right, 2}}, ExtKey(scan::CtrlTwo));
  EXPECT_TRUE(r.ed.Marking());
  r.Call();  // nothing waiting
  EXPECT_TRUE(r.ed.Marking());
  r.Ext(scan::Right, true);
  r.Press(ExtKey(scan::Down));  // an unshifted movement captures and then moves
  EXPECT_FALSE(r.ed.Marking());
  EXPECT_EQ(r.st.blockLastColumn, 4);
  EXPECT_EQ(r.st.cursorLine, 3);
}

TEST(EditorBlocks, KeypadDigitsWithShift) {
  EditorRig r;
  r.Load(Numbered(10));
  r.Start();
  r.st.cursorLine = 2;
  r.st.cursorColumn = 3;
  r.code = kEditorSetup;
  r.Call();
  r.Press("6", true);
  EXPECT_EQ(r.returned, ExtKey(scan::Right));
  r.Press("6", true);
  EXPECT_EQ(r.st.cursorColumn, 5);
  EXPECT_EQ(r.lines[2], Numbered(10)[1]);  // no digits typed
  r.Press(".", true);                      // keypad Delete: cut
  EXPECT_EQ(r.returned, kNeutral);
  EXPECT_EQ(r.lines[2], Numbered(10)[1].substr(0, 2) + Numbered(10)[1].substr(4));
  EXPECT_EQ(r.st.cursorColumn, 3);
  r.Press("0", true);  // keypad Ins: paste back
  EXPECT_EQ(r.returned, kNeutral);
  EXPECT_EQ(r.lines[2], Numbered(10)[1]);
  r.Press("6");  // without Shift a digit is typed
  EXPECT_EQ(r.lines[2][2], '6');
}

struct CutCase {
  const char* name;
  std::vector<std::string> text;
  int line, col;
  std::vector<Mark> marks;
  std::vector<std::string> want;
  int wantLine, wantCol, wantLast;
};

TEST(EditorBlocks, Cuts) {
  const CutCase cases[] = {
      {"column block from every line",
       {"abcdefgh", "ABCDEFGH", "12345678", "rest"},
       1,
       3,
       {{scan::Right, 3}, {scan::Down, 2}},
       {"abfgh", "ABFGH", "12678", "rest"},
       1,
       3,
       4},
      {"column cut trims", {"abc  def", "xyz"}, 1, 6, {{scan::Right, 3}}, {"abc", "xyz"}, 1, 6, 2},
      {"column block over short lines",
       {"abcdefgh", "ab", "abcdefgh"},
       1,
       4,
       {{scan::Right, 2}, {scan::Down, 2}},
       {"abcfgh", "ab", "abcfgh"},
       1,
       4,
       3},
      {"stream from 3,4 to 5,2",
       {"l1", "l2", "abcdefg", "middle", "ABCDEFG", "after"},
       3,
       4,
       {{scan::Down, 2}, {scan::Left, 1}},
       {"l1", "l2", "abcCDEFG", "after", "", ""},
       3,
       4,
       4},
      {"stream upwards",
       {"abcdefg", "middle", "ABCDEFG"},
       3,
       3,
       {{scan::Up, 2}, {scan::Right, 2}},
       {"abcdDEFG", "", ""},
       1,
       5,
       1},
      {"one-line stream takes the highlighted characters",
       {"abcdefgh", "next"},
       1,
       3,
       {{scan::Down, 1}, {scan::Up, 1}, {scan::Right, 3}},
       {"abfgh", "next"},
       1,
       3,
       2},
      {"one-line stream left of the anchor",
       {"abcdefgh", "next"},
       1,
       6,
       {{scan::Down, 1}, {scan::Up, 1}, {scan::Left, 3}},
       {"abgh", "next"},
       1,
       3,
       2},
      {"stream cut of everything",
       {"abc", "def"},
       1,
       1,
       {{scan::Down, 1}, {scan::End, 1}},
       {"", ""},
       1,
       1,
       0},
  };
  for (const CutCase& c : cases) {
    EditorRig r;
    r.Load(c.text);
    r.Start();
    MarkAndEnd(r, c.line, c.col, c.marks, ExtKey(scan::Del));
    EXPECT_EQ(r.returned, kNeutral) << c.name;
    for (size_t i = 0; i < c.want.size(); ++i)
      EXPECT_EQ(r.lines[i + 1], c.want[i]) << c.name << ", line " << i + 1;
    EXPECT_EQ(r.st.cursorLine, c.wantLine) << c.name;
    EXPECT_EQ(r.st.cursorColumn, c.wantCol) << c.name;
    EXPECT_EQ(r.st.lastLine, c.wantLast) << c.name;
    EXPECT_EQ(r.Row(4, 2, 10), (c.want[0] + std::string(9, ' ')).substr(0, 9)) << c.name;
  }
}

TEST(EditorBlocks, CutAndPasteRestoreTheText) {
  // Every kind of block, cut and pasted back at the same place, gives the text back.
  const std::vector<std::string> text = {"SHOW @ 100,50 PIC1.PCX 14", "CLR 1,10,0,0,639,479",
                                         "WAIT 10", "FADE 3 PIC2.PCX"};
  struct Case {
    int line, col;
    std::vector<Mark> marks;
  } cases[] = {
      {1, 5, {{scan::Right, 4}}},                                  // one row of a column block
      {1, 3, {{scan::Down, 1}, {scan::Up, 1}, {scan::Right, 2}}},  // one-line stream
      {2, 9, {{scan::Down, 1}, {scan::Up, 1}, {scan::Left, 5}}},   // one-line stream, leftwards
  };
  for (const Case& c : cases) {
    EditorRig r;
    r.Load(text);
    r.st.insertMode = -1;
    r.Start();
    MarkAndEnd(r, c.line, c.col, c.marks, ExtKey(scan::Del));
    EXPECT_EQ(r.st.blockIsColumn, -1);
    r.Ext(scan::Ins, true);
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(r.lines[i + 1], text[i]) << c.line;
    EXPECT_EQ(r.st.lastLine, 4);
  }
}

TEST(EditorBlocks, ColumnPastes) {
  EditorRig r;
  r.Load({"0123456789", "abcdefghij", "ABCDEFGHIJ", "text from column 1", "second", "third", "", "",
          "          ", "          "});
  r.Start();
  MarkAndEnd(r, 1, 3, {{scan::Right, 2}, {scan::Down, 2}}, ExtKey(scan::Left));
  ASSERT_EQ(r.st.blockIsColumn, -1);
  // Into lines with text from column 1: three new lines, each with its row at column 10.
  r.st.cursorLine = 4;
  r.st.cursorColumn = 10;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.returned, kNeutral);
  EXPECT_EQ(r.lines[4], "         23");
  EXPECT_EQ(r.lines[5], "         cd");
  EXPECT_EQ(r.lines[6], "         CD");
  EXPECT_EQ(r.lines[7], "text from column 1");
  EXPECT_EQ(r.lines[9], "third");
  EXPECT_EQ(r.st.cursorLine, 4);
  EXPECT_EQ(r.st.cursorColumn, 10);
  // Into empty lines and into leading blanks: written in place.
  r.st.cursorLine = 10;
  r.st.cursorColumn = 3;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[10], "  23");
  EXPECT_EQ(r.lines[11], "  cd");
  EXPECT_EQ(r.lines[12], "  CD      ");
  EXPECT_EQ(r.lines[13], "          ");
  EXPECT_EQ(r.st.lastLine, 13);
}

TEST(EditorBlocks, StreamPasteInsertsLinesAboveTheCursorLine) {
  EditorRig r;
  r.Load({"one two", "three", "four", "five six", "seven"});
  r.Start();
  MarkAndEnd(r, 1, 5, {{scan::Down, 3}, {scan::Right, 2}}, ExtKey(scan::Up));
  ASSERT_EQ(r.st.blockIsColumn, 0);
  r.st.cursorLine = 5;
  r.st.cursorColumn = 3;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[5], "    two");
  EXPECT_EQ(r.lines[6], "three");
  EXPECT_EQ(r.lines[7], "four");
  EXPECT_EQ(r.lines[8], "five s");
  EXPECT_EQ(r.lines[9], "seven");
  EXPECT_EQ(r.st.lastLine, 9);
  EXPECT_EQ(r.st.cursorLine, 5);
  r.Ext(scan::Ins, true);  // the buffer stays: pasted again
  EXPECT_EQ(r.lines[5], "    two");
  EXPECT_EQ(r.lines[9], "    two");
  EXPECT_EQ(r.lines[13], "seven");
  EXPECT_EQ(r.st.lastLine, 13);
}

TEST(EditorBlocks, CtrlYFillsThePasteBuffer) {
  EditorRig r;
  r.Load({"LOAD PAL1.PCX", "WAIT 10"});
  r.Start();
  r.Press("\x19");
  EXPECT_EQ(r.lines[1], "WAIT 10");
  EXPECT_EQ(r.st.blockIsColumn, -1);
  r.st.cursorColumn = 6;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[1], "WAIT LOAD PAL1.PCX10");
}

TEST(EditorBlocks, ALiteralCtrlYKeepsThePasteBuffer) {
  // After Ctrl-P the Ctrl-Y is typed, not a line deletion: the block just cut (held nowhere
  // else) must stay in the paste buffer.
  EditorRig r;
  r.Load({"abcdef", "WAIT 10"});
  r.Start();
  MarkAndEnd(r, 1, 1, {{scan::Right, 3}}, ExtKey(scan::Del));
  ASSERT_EQ(r.lines[1], "def");
  r.Press("\x10");
  r.Press("\x19");
  EXPECT_EQ(r.lines[1],
            "\x19"
            "ef");
  EXPECT_EQ(r.lines[2], "WAIT 10");
  EXPECT_EQ(r.st.blockFirstLine, 1);
  EXPECT_EQ(r.st.blockLastColumn, 3);
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[1],
            "\x19"
            "abcef");
}

TEST(EditorBlocks, EveryPasteKeyPastesTheBuffer) {
  // Terminals keep Shift-Ins for their own paste, so Ctrl-V does the same with or without Shift.
  struct PasteKey {
    const char* name;
    std::string key;
    bool shift;
  };
  const PasteKey keys[] = {{"Shift-Ins", ExtKey(scan::Ins), true},
                           {"Shift with keypad 0", "0", true},
                           {"Ctrl-V", "\x16", false},
                           {"Shift with Ctrl-V", "\x16", true}};
  for (const PasteKey& k : keys) {
    EditorRig r;
    r.Load({"LOAD PAL1.PCX", "WAIT 10"});
    r.Start();
    r.Press("\x19");
    r.st.cursorColumn = 6;
    r.code = kEditorSetup;
    r.Call();
    r.Press(k.key, k.shift);
    EXPECT_EQ(r.lines[1], "WAIT LOAD PAL1.PCX10") << k.name;
    EXPECT_EQ(r.returned, kNeutral) << k.name;
    EXPECT_EQ(r.st.cursorColumn, 6) << k.name;
  }
}

TEST(EditorBlocks, CtrlVAfterCtrlPIsTypedNotPasted) {
  EditorRig r;
  r.Load({"LOAD PAL1.PCX", "WAIT 10"});
  r.Start();
  r.Press("\x19");
  r.Press("\x10");
  r.Press("\x16");
  EXPECT_EQ(r.lines[1],
            "\x16"
            "AIT 10");
  EXPECT_EQ(r.lines[2], "");
  r.Press("\x16");  // the literal is used up: this one pastes
  EXPECT_EQ(r.lines[1],
            "\x16"
            "LOAD PAL1.PCXAIT 10");
}

TEST(EditorBlocks, CtrlVWhileMarkingCapturesTheBlockFirst) {
  // As any other key, Ctrl-V ends the marking and takes the block; it pastes when next pressed.
  EditorRig r;
  r.Load({"abcdef"});
  r.Start();
  MarkAndEnd(r, 1, 1, {{scan::Right, 3}}, "\x16");
  EXPECT_EQ(r.lines[1], "abcdef");
  EXPECT_EQ(r.st.blockFirstLine, 1);
  EXPECT_EQ(r.st.blockLastColumn, 3);
  r.st.cursorColumn = 7;
  r.code = kEditorSetup;
  r.Call();
  r.Press("\x16");
  EXPECT_EQ(r.lines[1], "abcdefabc");
}

TEST(EditorBlocks, PasteBeforeAnyCaptureDoesNothing) {
  EditorRig r;
  r.Load({"abc"});
  r.Start();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.returned, kNeutral);
  EXPECT_EQ(r.lines[1], "abc");
  EXPECT_EQ(r.st.insertMode, 1);  // the Ins was consumed, not performed
  EXPECT_EQ(r.h.io.bells(), 0);
}

TEST(EditorBlocks, CaptureMemoryChecks) {
  {  // column block without 50000 bytes to spare: silently nothing, key dropped
    EditorSettings s;
    s.bufferMemory = 50005;
    EditorRig r(s);
    r.Load(Numbered(10));
    r.Start();
    MarkAndEnd(r, 1, 1, {{scan::Right, 3}, {scan::Down, 1}}, "x");
    EXPECT_EQ(r.st.blockFirstLine, 0);
    EXPECT_EQ(r.returned, "");
    EXPECT_EQ(r.lines[2], Numbered(10)[1]);  // the x was dropped
    EXPECT_EQ(r.h.io.bells(), 0);
    EXPECT_FALSE(r.ed.Marking());
    r.Call();
    EXPECT_EQ(r.h.screen.Attr(4, 2), 11);  // highlight gone
  }
  {  // stream block: bell, key dropped, buffer empty
    EditorSettings s;
    s.bufferMemory = 40010;
    EditorRig r(s);
    r.Load(Numbered(10));
    r.Start();
    MarkAndEnd(r, 1, 1, {{scan::Down, 1}}, "x");
    EXPECT_EQ(r.st.blockFirstLine, 1);  // two lines: no middle, fits
    MarkAndEnd(r, 1, 1, {{scan::Down, 3}}, "x");
    EXPECT_EQ(r.st.blockFirstLine, 0);
    EXPECT_EQ(r.h.io.bells(), 1);
    EXPECT_EQ(r.returned, "");
  }
  {  // a column block over 65536 bytes
    EditorRig r;
    for (int i = 1; i <= 400; ++i) r.lines[i] = std::string(250, 'a');
    r.Start();
    MarkAndEnd(r, 1, 1, {{scan::End, 1}, {scan::PgDn, 14}}, ExtKey(scan::Del));
    EXPECT_EQ(r.st.blockFirstLine, 0);
    EXPECT_EQ(r.lines[1].size(), 250u);  // nothing cut
  }
}

TEST(EditorBlocks, PasteMemoryChecks) {
  EditorSettings s;
  s.stringStoreSize = 1370;
  EditorRig r(s);
  r.Load({"abcdefghij", "abcdefghij", "abcdefghij"});
  r.Start();
  MarkAndEnd(r, 1, 1, {{scan::End, 1}, {scan::Down, 2}}, ExtKey(scan::Left));
  // 1340 free, 60 above the reserve, more than the block's 30: the paste starts. Each row
  // at column 50 costs 59 bytes: the third row finds less than 1280 left and stops, with a bell.
  r.st.cursorLine = 5;
  r.st.cursorColumn = 50;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[5], std::string(49, ' ') + "abcdefghij");
  EXPECT_EQ(r.lines[6], std::string(49, ' ') + "abcdefghij");
  EXPECT_EQ(r.lines[7], "");
  EXPECT_EQ(r.st.lastLine, 6);
  EXPECT_EQ(r.h.io.bells(), 1);
  // 1222 free now: not more than the block above the reserve: bell, nothing pasted.
  r.st.cursorLine = 10;
  r.st.cursorColumn = 1;
  r.code = kEditorSetup;
  r.Call();
  r.Ext(scan::Ins, true);
  EXPECT_EQ(r.lines[10], "");
  EXPECT_EQ(r.h.io.bells(), 2);
}

TEST(EditorBlocks, PasteNeverPushesLine2000Out) {
  {  // stream paste: refused whole
    EditorRig r;
    for (int i = 1; i <= 2000; ++i) r.lines[i] = "L" + std::to_string(i);
    r.Start();
    MarkAndEnd(r, 3, 1, {{scan::Down, 2}}, "\x19");  // capture ends with Ctrl-Y: column line
    r.lines = MakeScriptLines();
    for (int i = 1; i <= 2000; ++i) r.lines[i] = "L" + std::to_string(i);
    r.code = kEditorSetup;
    r.Call();
    MarkAndEnd(r, 3, 1, {{scan::Down, 2}}, ExtKey(scan::Left));
    ASSERT_EQ(r.st.blockIsColumn, 0);
    r.Ext(scan::Ins, true);
    EXPECT_EQ(r.h.io.bells(), 1);
    EXPECT_EQ(r.lines[2000], "L2000");
    EXPECT_EQ(r.lines[3], "L3");
    EXPECT_EQ(r.lines.size(), 2001u);
  }
  {  // multi-row column paste: stops at the row that would need a new line
    EditorRig r;
    for (int i = 1; i <= 2000; ++i) r.lines[i] = "L" + std::to_string(i);
    r.Start();
    MarkAndEnd(r, 3, 1, {{scan::Right, 2}, {scan::Down, 2}}, ExtKey(scan::Left));
    ASSERT_EQ(r.st.blockIsColumn, -1);
    r.Ext(scan::Ins, true);
    EXPECT_EQ(r.h.io.bells(), 1);
    for (int i = 1; i <= 2000; ++i) ASSERT_EQ(r.lines[i], "L" + std::to_string(i)) << i;
  }
  {  // near the end of an emptier script the rows past the limit are skipped
    EditorRig r;
    r.Load({"abc", "def", "ghi"});
    r.Start();
    MarkAndEnd(r, 1, 1, {{scan::Down, 2}, {scan::Right, 1}}, ExtKey(scan::Left));
    r.st.cursorLine = 1999;
    r.st.topLine = 1981;
    r.code = kEditorSetup;
    r.Call();
    r.Ext(scan::Ins, true);
    EXPECT_EQ(r.lines[1999], "abc");
    EXPECT_EQ(r.lines[2000], "def");
    EXPECT_EQ(r.st.lastLine, 2000);
    EXPECT_EQ(r.lines.size(), 2001u);
  }
}

}  // namespace
}  // namespace tessaly
