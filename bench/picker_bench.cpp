// The file picker on a directory of 10,000 files: opening it and moving to the last entry.
//   (1) headless: the program's own work, timed (the headless clock is virtual, so the opening
//       animation's pauses cost nothing here): opening with the listing built and sorted, End
//       in the list, and single keys on the open list (first-letter search, PgDn, Down).
//   (2) on a pseudo-terminal through the terminal backend: the bytes sent to the terminal for
//       the opening, for Tab into the list and for End.
//
//   picker_bench [TERM]      (default: xterm-256color)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "picker/picker.h"
#include "pty_util.h"
#include "terminal/terminal.h"

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void Headless(const fs::path& dir) {
  // Opening and End, repeated.
  const int runs = 20;
  double openMs = 0, endMs = 0;
  int entries = 0;
  for (int i = 0; i < runs; ++i) {
    Dos dos(dir.string());
    HeadlessConsole h;
    FilePicker picker(h.con, dos);
    std::string spec = "*.*", result;
    // Tab into the list, End, then the script runs out while the list waits.
    h.io.Wait(1).Key("\t").Ext(scan::End);
    const auto t0 = Clock::now();
    try {
      picker.PickFile(spec, result, "File To Show");
    } catch (const InputExhausted&) {
    }
    const double total = MsSince(t0);
    // The same opening without the keys, to split the time.
    HeadlessConsole h2;
    FilePicker picker2(h2.con, dos);
    const auto t1 = Clock::now();
    try {
      picker2.PickFile(spec, result, "File To Show");
    } catch (const InputExhausted&) {
    }
    const double open = MsSince(t1);
    openMs += open;
    endMs += total - open;
    entries = picker.listing().Count();
    // The last entry sits in the last column of the last view, highlighted.
    const int n = picker.listing().Count();
    const int off = n - PickerControls::LastView(n, 10, 5);
    const int row = 9 + off % 10, col = 9 + 13 * (off / 10);
    if (ScreenText(h.screen, row, col, col + 11) != picker.listing().entries[n] ||
        h.screen.Attr(row, col) != 15) {
      fprintf(stderr, "End did not reach the last entry\n");
    }
  }
  printf("headless: %d entries; open (list built, sorted, drawn) %.2f ms; Tab+End %.3f ms\n",
         entries, openMs / runs, endMs / runs > 0 ? endMs / runs : 0.0);

  // Single keys on the open list: 1000 of each.
  struct KeyKind {
    const char* name;
    std::string key;
  } kinds[] = {{"first letter", "f"},
               {"PgDn", ExtKey(scan::PgDn)},
               {"Down", ExtKey(scan::Down)},
               {"Home", ExtKey(scan::Home)},
               {"End", ExtKey(scan::End)}};
  for (const auto& k : kinds) {
    Dos dos(dir.string());
    HeadlessConsole h;
    FilePicker picker(h.con, dos);
    std::string spec = "*.*", result;
    h.io.Wait(1).Key("\t");
    for (int i = 0; i < 1000; ++i) h.io.Key(k.key);
    try {
      picker.PickFile(spec, result, "File To Show");
    } catch (const InputExhausted&) {
    }
    // Time the keys alone: a second run with the same keys, minus one without them.
    HeadlessConsole h2;
    FilePicker picker2(h2.con, dos);
    h2.io.Wait(1).Key("\t");
    auto t0 = Clock::now();
    try {
      picker2.PickFile(spec, result, "File To Show");
    } catch (const InputExhausted&) {
    }
    const double base = MsSince(t0);
    HeadlessConsole h3;
    FilePicker picker3(h3.con, dos);
    h3.io.Wait(1).Key("\t");
    for (int i = 0; i < 1000; ++i) h3.io.Key(k.key);
    t0 = Clock::now();
    try {
      picker3.PickFile(spec, result, "File To Show");
    } catch (const InputExhausted&) {
    }
    const double withKeys = MsSince(t0);
    printf("headless: %-12s %.1f us per key\n", k.name, (withKeys - base) * 1000.0 / 1000);
  }
}

void Terminal(const fs::path& dir, const char* term) {
  bench::BenchPty pty(term, std::chrono::milliseconds(100));
  if (!pty.ok()) return;
  bench::PtyCounter& counter = pty.counter();
  Screen screen(25);
  Console con(screen, pty.backend(), pty.backend());
  int present;
  con.InitMouse(present);
  con.ClearScreen();
  con.Flush();
  counter.Take();
  Dos dos(dir.string());
  FilePicker picker(con, dos);
  std::string spec = "*.*", result;
  long openBytes = 0, tabBytes = 0, endBytes = 0;
  double endMs = 0;
  std::thread user([&] {
    auto send = [&](const std::string& s) {
      if (write(pty.master(), s.data(), s.size()) < 0) perror("write");
    };
    openBytes = counter.Take();
    send("\t");
    tabBytes = counter.Take();
    const auto t0 = Clock::now();
    send("\x1b[F");  // End
    endBytes = counter.Take();
    endMs = MsSince(t0);
    send("\x1b");
  });
  picker.PickFile(spec, result, "File To Show");
  user.join();
  pty.CloseBackend();
  counter.Take();
  printf(
      "%s: open %ld bytes; Tab %ld bytes; End %ld bytes (settled within %.0f ms, 100 ms of it "
      "the settle wait)\n",
      term, openBytes, tabBytes, endBytes, endMs);
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/picker_benchXXXXXX";
  if (!mkdtemp(tmpl)) {
    perror("mkdtemp");
    return 1;
  }
  const fs::path root = tmpl, dir = root / "SHOWS";
  fs::create_directories(dir);
  for (int i = 0; i < kFiles; ++i) {
    char name[64];
    // Names in an order the host does not sort, some longer than a cell.
    snprintf(name, sizeof name, i % 7 == 0 ? "f%05d_long_presentation.pcx" : "F%05d.PCX",
             (i * 7919) % kFiles);
    std::ofstream(dir / name);
  }
  fs::current_path(dir);
  Headless(dir);
  UseUtf8Locale();
  Terminal(dir, argc > 1 ? argv[1] : "xterm-256color");
  fs::current_path("/");
  fs::remove_all(root);
  return 0;
}
