// The terminal writer checked on an emulated terminal: every frame it writes is fed to libvterm
// and the emulated screen is compared cell by cell (glyph, colours, attributes) and by its cursor
// with the grid the frame was meant to show.
#include "terminal/writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "console/screen.h"
#include "support/vterm_check.h"

namespace tessaly {
namespace {

// Appends one frame to out and marks the grid as shown, as the terminal backend does.
void Present(TerminalWriter& writer, Screen& screen, std::string& out) {
  writer.Frame(screen, out);
  screen.ClearMoves();
  for (int r = 1; r <= screen.rows(); ++r) screen.ClearDirty(r);
}

// The editor's screen: title, menu bar, a ruler, the framed window with its scroll bars.
void EditorScreen(Console& con, int firstColumn, int topLine, int markerRow) {
  con.ClearRect(1, 1, 1, 80, 0x0F);
  con.PrintAt("\x04 Tessaly IV - [PCX type active.]", 1, 1, 0x0E);
  con.PrintAt("F1= Editor Help \x04", 1, 64, 0x07);
  con.ClearRect(2, 1, 2, 80, 0x70);
  con.PrintAt(" \xF0  F3-File  F4-Tools  F5-Effects  F6-Screen", 2, 1, 0x70);
  std::string ruler;
  for (int c = firstColumn; c < firstColumn + 78; ++c)
    ruler +=
        (c % 10 == 0) ? static_cast<char>('0' + (c / 10) % 10) : (c % 5 == 0 ? '\xC5' : '\xC2');
  con.PrintAt("\x04", 3, 1, 0x0B);
  con.PrintAt(ruler, 3, 2, 0x70);
  con.PrintAt("\x12", 3, 80, 0x70);
  for (int r = 4; r <= 23; ++r) {
    const int line = topLine + r - 4;
    std::string text = line % 7 == 0 ? std::string()
                                     : "TEXT " + std::to_string(line) +
                                           " The quick brown fox jumps over the lazy dog, " +
                                           "and then some more words to make it long.";
    text = firstColumn - 1 < static_cast<int>(text.size()) ? text.substr(firstColumn - 1) : "";
    con.PrintAt("\xB3", r, 1, 0x1B);
    con.ClearRect(r, 2, r, 79, 0x1E);
    con.PrintAt(text.substr(0, 78), r, 2, 0x1E);
    con.PrintAt(std::string(1, r == markerRow ? '\xFE' : '\xB0'), r, 80, 0x70);
  }
  con.ClearRect(24, 1, 24, 80, 0x70);
  con.PrintAt("\xC0   1:  1\x1B\x08", 24, 1, 0x1B);
  con.ClearRect(25, 1, 25, 80, 0x30);
  con.PrintAt("C:\\SHOWS\\SHOW1.SPT", 25, 1, 0x30);
  con.PrintAt("F2=Colors  F10=Run Script  Alt+F1=Quit", 25, 41, 0x30);
}

struct FramePair {
  const char* name;
  std::function<void(Console&)> first, second;
  long budget;             // bytes the second frame may take at most
  long marginBudget = -1;  // the same on a terminal with left/right margins; -1 as budget
};

const std::vector<FramePair>& Pairs() {
  static const std::vector<FramePair> pairs = {
      {"nothing changed", [](Console& c) { EditorScreen(c, 1, 1, 4); }, [](Console&) {}, 0},
      {"one cell", [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) { c.PrintAt("X", 12, 40, 0x4F); }, 30},
      {"window scrolled up a line",
       [](Console& c) {
         EditorScreen(c, 1, 1, 4);
         c.Locate(23, 2, 1);
       },
       [](Console& c) {
         c.ScrollRectUp(4, 2, 23, 79, 1);
         c.Locate(23, 2, 0);
         c.PrintAt("TEXT 21 The new line", 23, 2, 0x1E);
         c.PrintAt("\xB0", 4, 80, 0x70);
         c.PrintAt("\xFE", 5, 80, 0x70);
         c.Locate(23, 2, 1);
       },
       160},
      {"window scrolled down three lines", [](Console& c) { EditorScreen(c, 1, 10, 9); },
       [](Console& c) {
         c.ScrollRectDown(4, 2, 23, 79, 3);
         for (int r = 4; r <= 6; ++r) c.PrintAt("TEXT back " + std::to_string(r), r, 2, 0x1E);
         c.PrintAt("\xB0", 9, 80, 0x70);
         c.PrintAt("\xFE", 8, 80, 0x70);
       },
       260},
      {"window shifted left a column", [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) { EditorScreen(c, 2, 1, 4); }, 1000, 300},
      {"window shifted left a column by the console", [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) {
         c.ScrollRectLeft(4, 2, 23, 79, 1);
         EditorScreen(c, 2, 1, 4);
       },
       1000, 300},
      // A row the console shifted, shifted alike on the terminal, is compared only from where
      // the two shifts took in different cells or the console wrote since: cells of both kinds.
      {"window shifted left by the console, then written near the left edge",
       [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) {
         c.ScrollRectLeft(4, 2, 23, 79, 1);
         EditorScreen(c, 2, 1, 4);
         c.PrintAt("Q", 10, 3, 0x4F);
         c.PrintAt("R", 15, 2, 0x1F);
       },
       1000, 300},
      {"window shifted right two columns by the console, a line changed",
       [](Console& c) { EditorScreen(c, 9, 1, 4); },
       [](Console& c) {
         c.ScrollRectRight(4, 2, 23, 79, 2);
         EditorScreen(c, 7, 1, 4);
         c.PrintAt("changed", 12, 30, 0x1E);
       },
       1000, 230},
      {"the console shifted a row whose few letters lie beyond the terminal's block",
       [](Console& c) {
         c.ClearRect(1, 1, 25, 80, 0x1E);
         for (int r = 4; r <= 23; ++r)
           if (r != 15)
             c.PrintAt("Line " + std::to_string(r) + " of the quick brown fox", r, 2, 0x1E);
         c.PrintAt("ab", 15, 70, 0x1E);
       },
       [](Console& c) { c.ScrollRectLeft(4, 2, 23, 79, 1); }, 240, 60},
      {"window shifted right three columns", [](Console& c) { EditorScreen(c, 9, 1, 4); },
       [](Console& c) { EditorScreen(c, 6, 1, 4); }, 1100, 400},
      {"typing at the end of a line",
       [](Console& c) {
         EditorScreen(c, 1, 1, 4);
         c.Locate(6, 60, 1);
       },
       [](Console& c) {
         c.PrintAt("a", 6, 60, 0x1E);
         c.PrintAt("61", 24, 8, 0x1B);
         c.Locate(6, 61, 1);
       },
       36},
      {"a dialog over the window", [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) {
         c.ClearRect(8, 20, 16, 60, 0x70);
         c.DrawBox(8, 20, 16, 60, 2, 0x70);
         c.PrintAt(" Save Script File ", 8, 31, 0x70);
         c.PrintAt("Name:", 10, 22, 0x70);
         c.ClearRect(10, 28, 10, 58, 0x1F);
         c.PaintRect(9, 61, 17, 62, 0x08);
         c.PaintRect(17, 22, 17, 62, 0x08);
         c.Locate(10, 28, 1, 0, 7);
       },
       900},
      {"every glyph in every colour, then cleared",
       [](Console& c) {
         for (int r = 1; r <= 25; ++r)
           for (int col = 1; col <= 80; ++col)
             c.screen().SetCell(r, col,
                                static_cast<uint16_t>(((r * 80 + col) & 0xFF) |
                                                      ((((r - 1) * 11 + col) & 0xFF) << 8)));
         c.Locate(25, 80, 0);
       },
       [](Console& c) {
         c.ClearRect(1, 1, 25, 80, 0x17);
         c.PrintAt("\x01\x07\x08\x09\x0A\x0D\x1B\x7F\x9B", 1, 1, 0x17);
         c.Locate(1, 1, 1);
       },
       800},
      {"the last cell of the screen", [](Console& c) { c.ClearRect(1, 1, 25, 80, 0x07); },
       [](Console& c) {
         c.PrintAt("Z", 25, 80, 0x4E);
         c.PrintAt("Y", 24, 80, 0x4E);
         c.Locate(1, 1, 0);
       },
       45},
      {"blink, black on black and hidden cursor", [](Console& c) { EditorScreen(c, 1, 1, 4); },
       [](Console& c) {
         c.PrintAt("blinking", 12, 10, 0x9C);
         c.PrintAt("invisible", 13, 10, 0x00);
         c.PrintAt("dark grey", 14, 10, 0x08);
         c.PrintAt("underlined", 15, 10, 0x01);
         c.PrintAt("reversed", 16, 10, 0x70);
         c.Locate(1, 1, 0);
       },
       200},
  };
  return pairs;
}

struct TermCase {
  const char* term;
  bool margins;
  int rows, cols;
  bool askColumn = false;  // the terminal is asked whether its last column keeps the cursor
};

const TermCase kTerms[] = {
    {"xterm-256color", false, 25, 80},
    {"xterm-256color", true, 25, 80},
    {"xterm-256color", true, 30, 100},
    {"xterm-256color", false, 30, 100},
    {"tmux-256color", false, 25, 80},
    {"tmux-256color", false, 27, 90},
    {"screen-256color", false, 25, 80},
    {"linux", false, 25, 80},
    {"vt100", false, 25, 80},
    {"xterm", false, 25, 80},
    {"tmux-256color", false, 25, 80, true},
    {"linux", false, 25, 80, true},
    {"xterm-256color", true, 30, 100, true},
};

// Asks the emulator what the writer asks a terminal at the start, and tells the writer its
// answer.
void AskLastColumn(TerminalWriter& writer, Emulator& vt) {
  vt.Feed(writer.LastColumnProbe());
  int row = 0, col = 0;
  vt.Cursor(row, col);
  writer.NoteCursorReport(row, col);
  ASSERT_TRUE(writer.LastColumnKept()) << row << ";" << col;
}

TEST(TerminalWriterOnEmulator, EveryPairOfFramesShowsTheGridOnEveryTerminal) {
  for (const TermCase& t : kTerms) {
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(t.term, -1, caps, error)) << error;
    const int colours = caps.colors;
    for (const FramePair& pair : Pairs()) {
      SCOPED_TRACE(std::string(t.term) + (t.margins ? " with margins " : " ") +
                   (t.askColumn ? "asked " : "") + std::to_string(t.cols) + "x" +
                   std::to_string(t.rows) + ": " + pair.name);
      TerminalWriter writer(caps, WriterOptions{});
      writer.SetSize(t.rows, t.cols);
      writer.SetHasMargins(t.margins);
      Emulator vt(t.rows, t.cols);
      if (t.askColumn) AskLastColumn(writer, vt);
      Screen screen(25);
      HeadlessBackend io;
      Console con(screen, io, io);
      pair.first(con);
      std::string out;
      Present(writer, screen, out);
      vt.Feed(out);
      ASSERT_EQ(Differences(screen, vt, colours, false, !caps.civis.empty()), "") << Printable(out);
      pair.second(con);
      out.clear();
      Present(writer, screen, out);
      vt.Feed(out);
      EXPECT_EQ(Differences(screen, vt, colours, false, !caps.civis.empty()), "") << Printable(out);
      // The budgets hold for an 80-column terminal whose erasing takes the colour; others pay
      // for the blanks they must write.
      if (t.cols == 80) {
        const long budget = t.margins && pair.marginBudget >= 0 ? pair.marginBudget : pair.budget;
        EXPECT_LE(static_cast<long>(out.size()), budget * (caps.bce ? 1 : 3)) << Printable(out);
      }
      for (unsigned char c : out)
        ASSERT_TRUE(c >= 0x20 || c == 0x1B || c == '\r' || c == '\n' || c == '\b' || c == 0x0F ||
                    c == 0x0E)
            << "control byte " << int(c) << " in " << Printable(out);
    }
  }
}

TEST(TerminalWriterOnEmulator, MonochromeLook) {
  TerminalCaps caps;
  std::string error;
  ASSERT_TRUE(TerminalCaps::Load("xterm-256color", -1, caps, error)) << error;
  for (const FramePair& pair : Pairs()) {
    SCOPED_TRACE(pair.name);
    TerminalWriter writer(caps, WriterOptions{true});
    writer.SetSize(25, 80);
    Emulator vt(25, 80);
    Screen screen(25);
    HeadlessBackend io;
    Console con(screen, io, io);
    pair.first(con);
    std::string out;
    Present(writer, screen, out);
    pair.second(con);
    Present(writer, screen, out);
    vt.Feed(out);
    EXPECT_EQ(Differences(screen, vt, caps.colors, true), "") << Printable(out);
  }
}

// A flush with nothing changed since a frame the terminal took whole writes nothing; a change of
// a cell, of the cursor alone, or a clear of what the terminal shows is still drawn.
TEST(TerminalWriterOnEmulator, NothingChangedWritesNothing) {
  TerminalCaps caps;
  std::string error;
  ASSERT_TRUE(TerminalCaps::Load("xterm-256color", -1, caps, error)) << error;
  TerminalWriter writer(caps, WriterOptions{});
  writer.SetSize(25, 80);
  Emulator vt(25, 80);
  Screen screen(25);
  HeadlessBackend io;
  Console con(screen, io, io);
  EditorScreen(con, 1, 1, 5);
  std::string out;
  Present(writer, screen, out);
  vt.Feed(out);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool writes;
  } steps[] = {
      {"nothing", [] {}, false},
      {"nothing again", [] {}, false},
      {"a cell", [&] { con.PrintAt("X", 10, 10, 0x0B); }, true},
      {"a cell put back as it was",
       [&] {
         con.PrintAt("Y", 10, 10, 0x0B);
         con.PrintAt("X", 10, 10, 0x0B);
       },
       false},
      {"the cursor alone", [&] { con.Locate(12, 20); }, true},
      {"the cursor hidden", [&] { screen.cursorVisible = false; }, true},
      {"the terminal lost", [&] { writer.Invalidate(); }, true},
      {"nothing after the repaint", [] {}, false},
  };
  for (const Step& step : steps) {
    step.change();
    out.clear();
    Present(writer, screen, out);
    vt.Feed(out);
    EXPECT_EQ(!out.empty(), step.writes) << step.what << ": " << Printable(out);
    EXPECT_EQ(Differences(screen, vt, caps.colors, false, true), "") << step.what;
  }
}

// The window of the editor in its own colours (black text area, scroll bar in column 80, the
// line number below), scrolled up a line with the cursor on its last row: what every Down at
// the end of the window costs. On a terminal without margins the scroll also moves the frame
// and the scroll bar, whose cells are put back; the scroll-bar marker stays on row 6, so on
// the terminal it leaves one cell and comes back to the next.
std::string WindowLine(int line) {
  return line % 7 == 0
             ? std::string()
             : "TEXT " + std::to_string(line) + " The quick brown fox jumps over the lazy dog.";
}

void BlackWindow(Console& con, int topLine) {
  con.ClearRect(1, 1, 25, 80, 0x07);
  for (int r = 4; r <= 23; ++r) {
    const int line = topLine + r - 4;
    con.PrintAt("\xB3", r, 1, 0x0B);
    con.ClearRect(r, 2, r, 79, 0x0B);
    con.PrintAt(WindowLine(line), r, 2, 0x0B);
    con.PrintAt(std::string(1, r == 4    ? '\x18'
                               : r == 23 ? '\x19'
                               : r == 6  ? '\x08'
                                         : '\xB0'),
                r, 80, 0x70);
  }
  con.ClearRect(24, 1, 24, 20, 0x3F);
  con.PrintAt(std::to_string(topLine + 19), 24, 3, 0x3F);
  con.Locate(23, 2, 1);
}

TEST(TerminalWriterOnEmulator, ALineScrolledIntoTheWindowCostsItsRowAndTheCellsPutBack) {
  struct Case {
    const char* term;
    bool margins, mono;
    long budget;
    bool askColumn = false;
  };
  // The budgets are what the frame takes now, with a byte or two to spare.
  const Case cases[] = {
      {"tmux-256color", false, false, 160},  // no erasing in colour: the new row's blanks too
      {"tmux-256color", false, true, 145},   // the new row's blanks come with the scroll
      {"linux", false, false, 150},          // erasing takes the colour (bright is bold here)
      {"xterm-256color", true, false, 92},   // the text area alone moves
      {"xterm-256color", false, false, 141},
      // Asked, the terminal says that the cursor stays in the last column: the cells put back
      // there are reached by moving up and down.
      {"tmux-256color", false, false, 150, true},
      {"linux", false, false, 138, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.term) + (k.margins ? " with margins" : "") +
                 (k.mono ? " monochrome" : "") + (k.askColumn ? " asked" : ""));
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(k.term, -1, caps, error)) << error;
    TerminalWriter writer(caps, WriterOptions{k.mono});
    writer.SetSize(25, 80);
    writer.SetHasMargins(k.margins);
    Emulator vt(25, 80);
    if (k.askColumn) AskLastColumn(writer, vt);
    Screen screen(25);
    HeadlessBackend io;
    Console con(screen, io, io);
    std::string out;
    BlackWindow(con, 140);
    Present(writer, screen, out);
    vt.Feed(out);
    // The first scroll also sets the scroll region.
    for (int line = 160; line < 166; ++line) {
      con.ScrollRectUp(4, 2, 23, 79, 1);
      con.ClearRect(23, 2, 23, 79, 0x0B);
      con.PrintAt(WindowLine(line), 23, 2, 0x0B);
      con.PrintAt(std::to_string(line), 24, 3, 0x3F);
      con.Locate(23, 2, 1);
      out.clear();
      Present(writer, screen, out);
      vt.Feed(out);
      ASSERT_EQ(Differences(screen, vt, caps.colors, k.mono), "") << line << ": " << Printable(out);
      if (line > 160) {
        EXPECT_LE(static_cast<long>(out.size()), k.budget) << line << ": " << Printable(out);
      }
    }
  }
}

// A long run of random screens and moves, each frame checked against the emulator.
TEST(TerminalWriterOnEmulator, RandomFramesStayInStep) {
  for (const TermCase& t : kTerms) {
    SCOPED_TRACE(std::string(t.term) + (t.margins ? " with margins" : "") +
                 (t.askColumn ? " asked" : ""));
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(t.term, -1, caps, error)) << error;
    TerminalWriter writer(caps, WriterOptions{});
    writer.SetSize(t.rows, t.cols);
    writer.SetHasMargins(t.margins);
    Emulator vt(t.rows, t.cols);
    if (t.askColumn) AskLastColumn(writer, vt);
    Screen screen(25);
    HeadlessBackend io;
    Console con(screen, io, io);
    uint32_t seed = 12345;
    auto rnd = [&](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    EditorScreen(con, 1, 1, 4);
    for (int step = 0; step < 300; ++step) {
      const int what = rnd(8);
      const int r1 = 1 + rnd(25), c1 = 1 + rnd(80);
      const int r2 = std::min(25, r1 + rnd(20)), c2 = std::min(80, c1 + rnd(79));
      switch (what) {
        case 0: con.ScrollRectUp(r1, c1, r2, c2, 1 + rnd(3)); break;
        case 1: con.ScrollRectDown(r1, c1, r2, c2, 1 + rnd(3)); break;
        case 2: EditorScreen(con, 1 + rnd(40), 1 + rnd(100), 4 + rnd(20)); break;
        case 3: con.ClearRect(r1, c1, r2, c2, rnd(256)); break;
        case 4: con.ScrollRectLeft(r1, c1, r2, c2, 1 + rnd(4)); break;
        case 5: con.ScrollRectRight(r1, c1, r2, c2, 1 + rnd(4)); break;
        default: {
          std::string s;
          for (int i = rnd(30); i >= 0; --i) s += static_cast<char>(rnd(256));
          con.PrintAt(s, r1, c1, rnd(256));
        }
      }
      con.Locate(1 + rnd(25), 1 + rnd(80), rnd(2), rnd(8), 7);
      std::string out;
      Present(writer, screen, out);
      vt.Feed(out);
      const std::string diff = Differences(screen, vt, caps.colors, false, !caps.civis.empty());
      ASSERT_EQ(diff, "") << "step " << step << ": " << Printable(out);
    }
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// What the VT100 line-drawing characters look like on the emulator.
char32_t LineDrawingGlyph(char c) {
  switch (c) {
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    default: return 0;
  }
}

// In a locale of one byte per character, frames go through the terminal's line-drawing set
// (double lines as single ones) and the rest as its nearest character, never as UTF-8.
TEST(TerminalWriterOnEmulator, FramesThroughTheLineDrawingSetOutsideUtf8) {
  struct Cell {
    uint8_t cp437;
    char32_t ascii;   // shown in an ASCII locale
    char32_t latin1;  // shown in a Latin-1 locale
  };
  const Cell cells[] = {
      {0xC4, U'─', U'─'}, {0xB3, U'│', U'│'}, {0xDA, U'┌', U'┌'}, {0xD9, U'┘', U'┘'},
      {0xCD, U'─', U'─'}, {0xBA, U'│', U'│'}, {0xC9, U'┌', U'┌'}, {0xCE, U'┼', U'┼'},
      {0x82, U'e', U'é'}, {0x9A, U'U', U'Ü'}, {0xE1, U'B', U'ß'}, {'A', U'A', U'A'},
      {0x18, U'^', U'^'}, {0xFB, U'v', U'v'},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "linux", "vt100"}) {
    for (GlyphSet set : {GlyphSet::kAscii, GlyphSet::kLatin1}) {
      SCOPED_TRACE(std::string(term) + (set == GlyphSet::kAscii ? " ASCII" : " Latin-1"));
      TerminalCaps caps;
      std::string error;
      ASSERT_TRUE(TerminalCaps::Load(term, -1, caps, error)) << error;
      TerminalWriter writer(caps, WriterOptions{false, set});
      writer.SetSize(25, 80);
      Screen screen(25);
      HeadlessBackend io;
      Console con(screen, io, io);
      EditorScreen(con, 1, 1, 4);
      con.DrawBox(8, 20, 14, 60, 2, 0x70);
      for (size_t i = 0; i < std::size(cells); ++i)
        screen.SetCell(10, static_cast<int>(22 + 2 * i),
                       static_cast<uint16_t>(cells[i].cp437 | (0x70 << 8)));
      std::string out = writer.StartString();
      writer.Frame(screen, out);
      // Latin-1 bytes are fed as the UTF-8 the terminal would show them as.
      std::string fed;
      for (unsigned char c : out) {
        ASSERT_FALSE(set == GlyphSet::kAscii && c >= 0x80) << "a byte above ASCII";
        AppendUtf8(fed, c);
      }
      Emulator vt(25, 80);
      vt.Feed(fed);
      for (size_t i = 0; i < std::size(cells); ++i) {
        const char32_t got = vt.Cell(10, static_cast<int>(22 + 2 * i)).chars[0];
        const char32_t want = set == GlyphSet::kAscii ? cells[i].ascii : cells[i].latin1;
        // A terminal whose entry has no line-drawing set gets ASCII stand-ins instead.
        const bool standIn = caps.acsc.empty() && got < 0x80 && want > 0x2500;
        EXPECT_TRUE(got == want || standIn) << "cell " << i << ": " << static_cast<uint32_t>(got)
                                            << " for " << static_cast<uint32_t>(want);
      }
      // The window's frame corner and the dialog's double frame.
      EXPECT_EQ(vt.Cell(8, 20).chars[0], caps.acsc.empty() ? U'+' : U'┌');
      EXPECT_EQ(vt.Cell(4, 1).chars[0], caps.acsc.empty() ? U'|' : U'│');
    }
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The glyph the emulator shows for what the writer sends in a one-byte locale.
char32_t ShownOutsideUtf8(uint8_t ch, const void* context) {
  const auto& w = *static_cast<const TerminalWriter*>(context);
  const char b = w.GlyphBytes(ch)[0];
  if (w.DrawnWithLineDrawing(ch)) {
    switch (b) {
      case '`': return U'◆';
      case 'a': return U'▒';
      case 'f': return U'°';
      case 'g': return U'±';
      case 'y': return U'⩽';  // libvterm's forms of <= and >=
      case 'z': return U'⩾';
      case '{': return U'π';
      case '}': return U'£';
      case '~': return U'·';
      default: return LineDrawingGlyph(b);
    }
  }
  return static_cast<unsigned char>(b);
}

// Random frames in an ASCII locale: the line-drawing set is switched on and off in step with
// colour resets and cursor saves.
TEST(TerminalWriterOnEmulator, RandomFramesOutsideUtf8StayInStep) {
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    SCOPED_TRACE(term);
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(term, -1, caps, error)) << error;
    TerminalWriter writer(caps, WriterOptions{false, GlyphSet::kAscii});
    writer.SetSize(25, 80);
    Emulator vt(25, 80);
    Screen screen(25);
    HeadlessBackend io;
    Console con(screen, io, io);
    vt.Feed(writer.StartString());
    uint32_t seed = 777;
    auto rnd = [&](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    EditorScreen(con, 1, 1, 4);
    for (int step = 0; step < 200; ++step) {
      const int r1 = 1 + rnd(25), c1 = 1 + rnd(80);
      switch (rnd(4)) {
        case 0:
          con.DrawBox(r1, c1, std::min(25, r1 + 3), std::min(80, c1 + 10), 1 + rnd(2), rnd(256));
          break;
        case 1: con.ScrollRectUp(4, 2, 23, 79, 1); break;
        case 2: EditorScreen(con, 1 + rnd(10), 1 + rnd(50), 4 + rnd(20)); break;
        default: {
          std::string s;
          for (int i = rnd(20); i >= 0; --i) s += static_cast<char>(rnd(256));
          con.PrintAt(s, r1, c1, rnd(256));
        }
      }
      con.Locate(1 + rnd(25), 1 + rnd(80), rnd(2), 6, 7);
      std::string out;
      Present(writer, screen, out);
      for (unsigned char c : out) ASSERT_LT(c, 0x80) << "step " << step;
      vt.Feed(out);
      ASSERT_EQ(Differences(screen, vt, caps.colors, false, true, &ShownOutsideUtf8, &writer), "")
          << "step " << step << ": " << Printable(out);
    }
  }
}

}  // namespace
}  // namespace tessaly
