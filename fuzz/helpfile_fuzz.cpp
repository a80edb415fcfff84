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
#include <string>
#include <string_view>

#include "console/headless.h"
#include "console/keys.h"
#include "shell/help_viewer.h"

using namespace tessaly;

namespace {

// One scratch directory for the whole run, holding the help file of the current input.
const std::string& ScratchDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tessaly-helpfuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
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

void Paint(Screen& s) {
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c)
      s.SetCell(r, c, static_cast<uint16_t>(((r * 11 + c * 5) & 0xff) | (((r * c) & 0x7f) << 8)));
}

// Paging through the topic every way there is.
void Keys(HeadlessBackend& io) {
  for (int i = 0; i < 12; ++i) io.Ext(scan::Down);
  for (int i = 0; i < 4; ++i) io.Ext(scan::PgDn);
  io.Ext(scan::End).Ext(scan::Right).Ext(scan::Right).Ext(scan::Right);
  io.Ext(scan::Up).Ext(scan::Up).Ext(scan::PgUp).Ext(scan::Home).Ext(scan::Left);
  for (int i = 0; i < 40; ++i) io.Ext(scan::Down);
  io.Ext(scan::PgUp).Ext(scan::End).Ext(scan::PgDn).Key("x").Key("\r");
}

// The window and its shadow lie within rows 10..24, columns 12..70 (the saved region).
bool OutsideWindowUnchanged(const Screen& now, const Screen& before) {
  for (int r = 1; r <= now.rows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const bool inside = r >= 10 && r <= 24 && c >= 12 && c <= 70;
      if (!inside && now.Cell(r, c) != before.Cell(r, c)) return false;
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
    Keys(h.io);
    h.io.Key("\x1b");
    ShowHelp(h.con, topic, dirs);
    for (int r = 1; r <= h.screen.rows(); ++r)
      for (int c = 1; c <= Screen::kColumns; ++c)
        if (h.screen.Cell(r, c) != before.Cell(r, c)) abort();
  }
  return 0;
}
