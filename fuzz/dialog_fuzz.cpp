// The dialog engine on definitions made from arbitrary bytes: laying out, drawing, a few events
// and closing never crash, and a dialog that fits the screen (as every caller keeps it) draws
// only inside the region it saved and puts that region back exactly when it closes.
//
// Input: sections separated by NUL bytes, elements within a section by '\n':
//   DialogText \0 DialogResult \0 DialogList \0 parameters and events
// The last section's first three bytes are the frame code, the colour and the placement; each
// byte after them is one event (keys, clicks and moves in the box, waits). Escape ends the
// script, so every run also closes the dialog.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/headless.h"
#include "console/keys.h"
#include "dialogs/dialog.h"

using namespace tessaly;

namespace {

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t b = 0;
  for (;;) {
    const size_t e = s.find(sep, b);
    out.push_back(s.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) return out;
    b = e + 1;
  }
}

StringArray Elements(std::string_view section, size_t cap) {
  StringArray a;
  for (std::string_view e : Split(section, '\n')) {
    if (a.size() == cap) break;
    a.emplace_back(e);
  }
  return a;
}

// A screen full of varied cells, so that a restore that is off by one cell shows.
void Paint(Screen& s) {
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= Screen::kColumns; ++c)
      s.SetCell(r, c, static_cast<uint16_t>(((r * 7 + c * 13) & 0xff) | (((r + c) & 0x7f) << 8)));
}

void Events(HeadlessBackend& io, std::string_view bytes, const DialogLayout& L) {
  static const int kExt[] = {scan::Up,  scan::Down, scan::Left, scan::Right,    scan::Home,
                             scan::End, scan::PgUp, scan::PgDn, scan::ShiftTab, scan::Del,
                             scan::Ins, scan::F1,   scan::AltC, scan::CtrlLeft, scan::CtrlRight};
  for (unsigned char b : bytes) {
    const int v = b >> 4, w = b & 15;
    // A cell in or near the box.
    const int row = L.top + (w % (L.height + 2)) - 1, col = L.left + (b * 7) % (L.width + 4) - 2;
    const int r = std::max(1, std::min(25, row)), c = std::max(1, std::min(80, col));
    switch (v) {
      case 0: io.Key("\t"); break;
      case 1: io.Ext(kExt[w % std::size(kExt)], w & 1); break;
      case 2: io.Key("\r"); break;
      case 3: io.Key(" "); break;
      case 4: io.Key(std::string(1, static_cast<char>('0' + w % 10))); break;
      case 5: io.Key(std::string(1, static_cast<char>('A' + w))); break;
      case 6: io.Key("\x08"); break;
      case 7: io.Click(r, c); break;
      case 8: io.Click(r, c).Click(r, c); break;
      case 9: io.Press(r, c).Move(r, std::min(80, c + 3)).Release(r, std::min(80, c + 3)); break;
      case 10: io.Click(r, c, 2); break;
      case 11: io.Wait(1 + w); break;
      default: io.Key(std::string(1, static_cast<char>(b))); break;
    }
  }
  io.Release(1, 1, 7).Key("\x1b");
}

// What every caller keeps to: the box and its shadow on the screen, a title no wider than the
// box, captions no wider than the frame of their field or list, and check box and option values
// of one character at most ("X", character 7 or ""). text: the definition after opening (the
// prefixes of fields and lists taken off).
bool Fits(const DialogLayout& L, const std::string& title, const StringArray& text,
          const StringArray& resultsIn) {
  if (L.top < 1 || L.left < 1 || L.bottom + 1 > 25 || L.right + 2 > 80) return false;
  if (static_cast<int>(title.size()) > L.width) return false;
  for (size_t i = 1; i < L.controls.size() && i < text.size(); ++i) {
    const int k = L.controls[i].kind, len = static_cast<int>(text[i].size());
    if (k == DialogLayout::kList && len > L.listWidth + 2) return false;
    if (k == DialogLayout::kField && len > L.controls[i].width + 2) return false;
    if ((k == DialogLayout::kCheckBox || k == DialogLayout::kOption) && i < resultsIn.size() &&
        resultsIn[i].size() > 1)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sec = Split(bytes, '\0');
  sec.resize(4);
  StringArray text = Elements(sec[0], 40), results = Elements(sec[1], 60),
              list = Elements(sec[2], 400);
  std::string_view tail = sec[3];
  int frameCode = tail.size() > 0 ? static_cast<unsigned char>(tail[0]) % 16 : 12;
  const int colour = tail.size() > 1 ? static_cast<unsigned char>(tail[1]) : 112;
  const int cursorRow = tail.size() > 2 ? static_cast<unsigned char>(tail[2]) % 26 : 0;
  std::string_view events = tail.size() > 3 ? tail.substr(3) : std::string_view();
  if (events.size() > 64) events = events.substr(0, 64);

  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  Paint(h.screen);
  if (cursorRow > 0) h.con.Locate(cursorRow, 1);
  const Screen before = h.screen;

  DialogEngine engine(h.con, [](const std::string&) {});
  // The layout is only known once the dialog has opened: open it on an empty script first, then
  // feed the events.
  const std::string title = text.empty() ? std::string() : text[0];
  const StringArray resultsIn = results;
  int choice = 1, action = 1;
  try {
    engine.RunDialog(choice, text, results, list, cursorRow, frameCode, colour, action);
  } catch (const InputExhausted&) {
  }
  if (!engine.open()) abort();  // the first call always opens the box
  const DialogLayout L = engine.layout();
  const bool fits = Fits(L, title, text, resultsIn);
  auto outsideUnchanged = [&] {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        const bool inside = r >= L.top && r <= L.bottom + 1 && c >= L.left && c <= L.right + 2;
        if (!inside && h.screen.Cell(r, c) != before.Cell(r, c)) return false;
      }
    return true;
  };
  if (fits && !outsideUnchanged()) abort();

  Events(h.io, events, L);
  try {
    for (int guard = 0; guard < 10000 && action != 0; ++guard) {
      // As the shell's commands do: OK, Cancel, Escape and a double click in the list close the
      // dialog; any other button goes on.
      if (action == 4 && (choice == 1 || choice == 2 || choice == 101 || choice == -1)) {
        if (fits && !outsideUnchanged()) abort();
        action = 5;
      }
      engine.RunDialog(choice, text, results, list, cursorRow, frameCode, colour, action);
    }
  } catch (const InputExhausted&) {
  }
  if (engine.open()) {
    // The script ran out with the box still open (a help key, a button that does not close):
    // the caller's close step still puts the screen back.
    action = 5;
    engine.RunDialog(choice, text, results, list, cursorRow, frameCode, colour, action);
  }
  if (engine.open() || action != 0) abort();
  if (fits) {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (h.screen.Cell(r, c) != before.Cell(r, c)) abort();
  }
  return 0;
}
