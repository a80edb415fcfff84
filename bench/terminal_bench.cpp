// Bytes the terminal backend writes for three typical updates, on a pseudo-terminal, under
// several terminal types:
//   (a) the first paint of a full 80 x 25 screen of mixed colours;
//   (b) one changed cell;
//   (c) the editor scroll: rows 4..23 of a window framed in columns 1 and 80 moved up one row,
//       one new row written and the scroll-bar marker in column 80 moved.
// Goals: (b) under 50 bytes, (c) under 400 bytes.
//
//   terminal_bench [TERM...]      (default: xterm-256color tmux-256color)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "pty_util.h"
#include "terminal/terminal.h"

using namespace tessaly;

namespace {

struct Figures {
  long open = 0, firstPaint = 0, oneCell = 0, scroll = 0, scrollWide = 0;
};

// A screen like the program's: title row, menu bar, the editor's framed window with a scroll
// bar in column 80, a status row.
void PaintEditorScreen(Console& con, int markerRow) {
  con.ClearRect(1, 1, 1, 80, 0x70);
  con.PrintAt(" Tessaly IV  SHOW.SPT            Line 1    Col 1   Insert     F1= Editor Help", 1, 1,
              0x70);
  con.ClearRect(2, 1, 2, 80, 0x70);
  con.PrintAt("  File  Tools  Effects  Screen  Fonts  Sound  Mouse", 2, 1, 0x70);
  con.PaintRect0(2, 3, 2, 3, 0x74);
  con.DrawBox(3, 1, 24, 80, 1, 0x1B);
  for (int r = 4; r <= 23; ++r) {
    char line[96];
    snprintf(line, sizeof line, "SHOW @ %d,%d PIC%02d.PCX %d", 100 + r * 7, 50 + r * 3, r, r % 40);
    con.ClearRect(r, 2, r, 79, 0x1E);
    con.PrintAt(line, r, 2, 0x1E);
    con.PrintAt(std::string(1, static_cast<char>(r == markerRow ? 254 : 176)), r, 80, 0x1B);
  }
  con.ClearRect(25, 1, 25, 80, 0x30);
  con.PrintAt(" Alt+S Show  Alt+F Fade  F10 Run  Alt+F1 Quit", 25, 1, 0x30);
}

bool Measure(const char* term, Figures& f) {
  bench::BenchPty pty(term, std::chrono::milliseconds(30));
  if (!pty.ok()) return false;
  bench::PtyCounter& counter = pty.counter();
  Screen screen(25);
  Console con(screen, pty.backend(), pty.backend());
  f.open = counter.Take();

  // (a) a full screen of mixed colours: runs of 10 cells, every attribute used.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      const int attr = (r * 8 + (c - 1) / 10) % 128;
      const int ch = 33 + (r * 80 + c) % 94;
      screen.SetCell(r, c, static_cast<uint16_t>(ch | (attr << 8)));
    }
  con.Locate(1, 1, 1);
  con.Flush();
  f.firstPaint = counter.Take();

  // (b) one cell.
  con.PrintAt("X", 12, 40, 0x4F);
  con.Flush();
  f.oneCell = counter.Take();

  // (c) the editor scroll: interior columns 2..79 up one row, a new row 23, the marker
  // one row down.
  PaintEditorScreen(con, 10);
  con.Locate(23, 2, 1);
  con.Flush();
  counter.Take();
  con.ScrollRectUp(4, 2, 23, 79, 1);
  con.PrintAt("FADE 12 PIC99.PCX 7", 23, 2, 0x1E);
  con.PrintAt(std::string(1, static_cast<char>(176)), 10, 80, 0x1B);
  con.PrintAt(std::string(1, static_cast<char>(254)), 11, 80, 0x1B);
  con.Flush();
  f.scroll = counter.Take();

  // The same with the whole width scrolled (frame and bar moving too), for comparison.
  PaintEditorScreen(con, 10);
  con.Flush();
  counter.Take();
  con.ScrollRectUp(4, 1, 23, 80, 1);
  con.PrintAt("\xB3", 23, 1, 0x1B);
  con.ClearRect(23, 2, 23, 79, 0x1E);
  con.PrintAt("FADE 12 PIC99.PCX 7", 23, 2, 0x1E);
  con.PrintAt(std::string(1, static_cast<char>(176)), 9, 80, 0x1B);
  con.PrintAt(std::string(1, static_cast<char>(254)), 11, 80, 0x1B);
  con.PrintAt(std::string(1, static_cast<char>(176)), 23, 80, 0x1B);
  con.Flush();
  f.scrollWide = counter.Take();
  pty.backend().Restore();
  counter.Take();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  UseUtf8Locale();
  std::vector<const char*> terms;
  for (int i = 1; i < argc; ++i) terms.push_back(argv[i]);
  if (terms.empty()) terms = {"xterm-256color", "tmux-256color"};
  printf("%-16s %8s %12s %10s %12s %17s  %s\n", "TERM", "start", "(a) paint", "(b) cell",
         "(c) scroll", "(c') full width", "goals (b) < 50, (c) < 400");
  for (const char* term : terms) {
    Figures f;
    if (!Measure(term, f)) return 1;
    const bool met = f.oneCell < 50 && f.scroll < 400;
    printf("%-16s %8ld %12ld %10ld %12ld %17ld  %s\n", term, f.open, f.firstPaint, f.oneCell,
           f.scroll, f.scrollWide, met ? "met" : "NOT met");
  }
  return 0;
}
