#include "terminal/keytest.h"

#include <cstdio>

#include "console/keys.h"

namespace tessaly {
namespace {

using namespace keytest;

constexpr int kTextAttr = 0x07, kTitleAttr = 0x70, kFrameAttr = 0x0B, kLogAttr = 0x0F;

void DrawScreen(Console& con) {
  con.SetColour(7, 0);
  con.ClearScreen();
  con.ClearRect(1, 1, 1, 80, kTitleAttr);
  con.PrintAt(" Tessaly IV key test: press keys, click the mouse.", 1, 1, kTitleAttr);

  // The 256 glyphs, 32 a row, each with a blank after it; the row's first code on the left.
  con.DrawBox(kGlyphTop, kGlyphLeft, kGlyphTop + 9, kGlyphLeft + 69, 1, kFrameAttr);
  con.PrintAt(" Code page 437 ", kGlyphTop, kGlyphLeft + 2, kFrameAttr);
  for (int r = 0; r < 8; ++r) {
    char label[8];
    snprintf(label, sizeof label, "%3d", r * 32);
    con.PrintAt(label, kGlyphTop + 1 + r, kGlyphLeft + 1, kTextAttr);
    std::string glyphs;
    for (int k = 0; k < 32; ++k) {
      glyphs += static_cast<char>(r * 32 + k);
      glyphs += ' ';
    }
    con.PrintAt(glyphs, kGlyphTop + 1 + r, kGlyphLeft + 5, kTextAttr);
  }

  // The 128 attributes: a row per background, a column per foreground, each shown in itself.
  con.DrawBox(kColourTop, kColourLeft, kColourTop + 9, kColourLeft + 49, 1, kColourFrameAttr);
  con.PrintAt(" Colours ", kColourTop, kColourLeft + 2, kColourFrameAttr);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const int attr = bg * 16 + fg;
      char cell[8];
      snprintf(cell, sizeof cell, "%02X ", attr);
      con.PrintAt(cell, kColourTop + 1 + bg, kColourLeft + 1 + fg * 3, attr);
    }
  }

  con.DrawBox(kLogTop - 1, kLogLeft - 1, kLogBottom + 1, kLogRight + 1, 1, kFrameAttr);
  con.PrintAt(" Events ", kLogTop - 1, kLogLeft + 1, kFrameAttr);
  con.ClearRect(kLogTop, kLogLeft, kLogBottom, kLogRight, kLogAttr);
  con.PrintAt("Alt+F1 ends the key test.", con.Rows(), 1, kTextAttr);
  con.Locate(con.Rows(), 27, 0);
}

void Log(Console& con, const std::string& line) {
  con.ScrollRectUp(kLogTop, kLogLeft, kLogBottom, kLogRight, 1);
  std::string text = line.substr(0, kLogRight - kLogLeft + 1);
  con.PrintAt(text, kLogBottom, kLogLeft, kLogAttr);
}

}  // namespace

std::string KeyLogLine(const std::string& key, bool shift, bool alt) {
  std::string line = "KEY ";
  for (size_t i = 0; i < key.size(); ++i) {
    if (i) line += ',';
    line += std::to_string(static_cast<unsigned char>(key[i]));
  }
  if (shift) line += " SHIFT";
  if (alt) line += " ALT";
  return line;
}

std::string MouseLogLine(int row, int col, int buttons) {
  return "MOUSE " + std::to_string(row) + "," + std::to_string(col) + " " + std::to_string(buttons);
}

std::string PasteLogLine(const std::string& text, int replaced, bool tooLong) {
  int lines = text.empty() ? 0 : 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      if (i + 1 < text.size()) ++lines;
    }
  }
  std::string line = "PASTE " + std::to_string(lines) + "L " + std::to_string(text.size()) + "B";
  if (replaced) line += " " + std::to_string(replaced) + "?";
  if (tooLong) line += " LONG";
  return line;
}

void RunKeyTest(Console& con) {
  int present = 0;
  con.InitMouse(present);
  DrawScreen(con);
  con.ShowMouse();
  // Every event is logged as it comes in, keys and mouse reports in their order; the polls
  // below only keep input flowing and watch for the end.
  bool ended = false;
  con.SetInputObserver([&](const InputEvent& ev) {
    if (ended) return;
    if (ev.kind == InputEvent::Kind::Key) {
      Log(con, KeyLogLine(ev.key, ev.shift, ev.alt));
      ended = ev.key == ExtKey(scan::AltF1);
    } else if (ev.kind == InputEvent::Kind::Wheel) {
      Log(con, "WHEEL " + std::to_string(ev.row) + "," + std::to_string(ev.col) +
                   (ev.wheel < 0 ? " UP" : " DOWN"));
    } else if (ev.kind == InputEvent::Kind::Paste) {
      Log(con, PasteLogLine(ev.text, ev.replaced, ev.tooLong));
    } else {
      Log(con, MouseLogLine(ev.row, ev.col, ev.buttons));
    }
  });
  struct StopObserving {
    Console& con;
    ~StopObserving() { con.SetInputObserver(nullptr); }
  } stop{con};
  for (;;) {
    if (con.PollKey() == ExtKey(scan::AltF1)) return;
    if (present) {
      int x, y, b;
      con.MouseState(x, y, b);
    }
  }
}

}  // namespace tessaly
