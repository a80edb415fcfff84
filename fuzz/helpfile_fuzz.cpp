// The help viewer on arbitrary help files: reading any bytes as "TS4.HLP", finding a topic in
// them and paging through it never crash, never draw outside the window's saved region, and
// Escape puts the screen back exactly.
//
// Input: the topic, a NUL byte, then the file's bytes. Without a NUL byte the whole input is the
// file and the topic is its first line without the marker character, so the topic is found.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless.h"
#include "console/keys.h"
#include "shell/help_viewer.h"

using namespace tessaly;

namespace {

// One scratch directory for the whole run, holding the help file of the current input.
const std::string& ScratchDir() {
  static const std::string dir = [] {
    // In memory where there is a tmpfs: the file is written anew for every input.
    std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    tmpl += "/tessaly-helpfuzz-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    std::string d = tmpl;
    static std::string file = d + "/TS4.HLP";
    atexit([] {
      unlink(file.c_str());
      rmdir(file.substr(0, file.size() - 8).c_str());
    });
    return d;
  }();
  return dir;
}

void WriteHelpFile(std::string_view bytes) {
  const std::string path = ScratchDir() + "/TS4.HLP";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  fclose(f);
}

// A screen of varied cells, made once and laid a row at a time.
void Paint(Screen& s) {
  static const std::vector<uint16_t> cells = [] {
    std::vector<uint16_t> v;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= Screen::kColumns; ++c)
        v.push_back(static_cast<uint16_t>(((r * 11 + c * 5) & 0xff) | (((r * c) & 0x7f) << 8)));
    return v;
  }();
  for (int r = 1; r <= s.rows() && r <= 25; ++r)
    s.SetCells(r, 1, &cells[(r - 1) * Screen::kColumns], Screen::kColumns);
}

// Paging through the topic every way there is. A topic shows at most 30 lines, 10 at a time, so
// 24 steps down from the top pass its end.
void Keys(HeadlessBackend& io) {
  for (int i = 0; i < 12; ++i) io.Ext(scan::Down);
  for (int i = 0; i < 4; ++i) io.Ext(scan::PgDn);
  io.Ext(scan::End).Ext(scan::Right).Ext(scan::Right).Ext(scan::Right);
  io.Ext(scan::Up).Ext(scan::Up).Ext(scan::PgUp).Ext(scan::Home).Ext(scan::Left);
  for (int i = 0; i < 24; ++i) io.Ext(scan::Down);
  io.Ext(scan::PgUp).Ext(scan::End).Ext(scan::PgDn).Key("x").Key("\r");
}

// Enough paging before Escape to move the text both ways; the full walk is the first run's.
void FewKeys(HeadlessBackend& io) {
  io.Ext(scan::Down).Ext(scan::PgDn).Ext(scan::End).Ext(scan::Right).Ext(scan::Up).Key("x");
}

bool RowsEqual(const Screen& a, const Screen& b, int row, int c1, int c2) {
  return std::memcmp(a.CellsAt(row, c1), b.CellsAt(row, c1), (c2 - c1 + 1) * sizeof(uint16_t)) == 0;
}

// The window and its shadow lie within rows 10..24, columns 12..70 (the saved region).
bool OutsideWindowUnchanged(const Screen& now, const Screen& before) {
  for (int r = 1; r <= now.rows(); ++r) {
    const bool windowRow = r >= 10 && r <= 24;
    if (!windowRow && !RowsEqual(now, before, r, 1, Screen::kColumns)) return false;
    if (windowRow &&
        (!RowsEqual(now, before, r, 1, 11) || !RowsEqual(now, before, r, 71, Screen::kColumns)))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string topic;
  std::string_view file = bytes;
  const size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) {
    topic = bytes.substr(0, nul);
    file = bytes.substr(nul + 1);
  } else {
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    if (first.size() > 1) topic = first.substr(1);
  }
  WriteHelpFile(file);
  const std::vector<std::string> dirs = {ScratchDir()};

  // With the window open: the script runs out before Escape.
  {
    HeadlessConsole h;
    Paint(h.screen);
    const Screen before = h.screen;
    Keys(h.io);
    try {
      ShowHelp(h.con, topic, dirs);
      abort();  // it cannot have closed without Escape
    } catch (const InputExhausted&) {
    }
    if (!OutsideWindowUnchanged(h.screen, before)) abort();
  }
  // Closed with Escape: the screen is as it was.
  {
    HeadlessConsole h;
    Paint(h.screen);
    const Screen before = h.screen;
    FewKeys(h.io);
    h.io.Key("\x1b");
    ShowHelp(h.con, topic, dirs);
    if (h.screen.rows() != before.rows()) abort();
    for (int r = 1; r <= h.screen.rows(); ++r)
      if (!RowsEqual(h.screen, before, r, 1, Screen::kColumns)) abort();
  }
  return 0;
}
