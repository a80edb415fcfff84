// An emulated terminal for checking what the terminal writer sends: libvterm fed the bytes,
// and the emulated screen compared cell by cell (glyph, colours, attributes) and by its cursor
// with the grid the bytes were meant to show.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"

namespace tessaly {

inline int VtAnsiOf(int pc) {
  return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

// An emulated terminal of rows x cols.
class Emulator {
 public:
  Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &Emulator::OnProp,
                                                   nullptr, nullptr, nullptr, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  void Cursor(int& row, int& col) const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    row = pos.row + 1;
    col = pos.col + 1;
  }
  bool CursorVisible() const { return cursorVisible_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

 private:
  static int OnProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<Emulator*>(user)->cursorVisible_ = val->boolean;
    return 1;
  }
  int rows_, cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
};

struct Expected {
  char32_t glyph;
  int fg = -1, bg = -1;  // palette index; -1 the terminal's default
  bool bold = false, blink = false, reverse = false, underline = false;
};

// What a grid cell must look like on a terminal of the given colours.
// The glyph a terminal shows for a code page 437 character; by default its Unicode form.
using GlyphOf = char32_t (*)(uint8_t ch, const void* context);

inline Expected Want(uint16_t cell, int colours, bool mono, GlyphOf glyphOf = nullptr,
                     const void* context = nullptr) {
  const int ch = cell & 0xFF, attr = cell >> 8;
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  Expected e;
  e.glyph = (ch == 0 || ch == 255) ? U' '
            : glyphOf              ? glyphOf(static_cast<uint8_t>(ch), context)
                                   : Cp437ToUnicode(static_cast<uint8_t>(ch));
  e.blink = (attr & 0x80) != 0;
  if (mono || colours < 8) {
    e.reverse = bg == 7;
    e.bold = (fg & 8) != 0;
    e.underline = !e.reverse && (fg & 7) == 1;
    if (!e.reverse && (fg & 7) == 0 && bg == 0) e.glyph = U' ';
  } else {
    e.fg = colours >= 16 ? VtAnsiOf(fg & 7) + (fg & 8) : VtAnsiOf(fg & 7);
    e.bold = colours < 16 && (fg & 8) != 0;
    e.bg = VtAnsiOf(bg);
  }
  return e;
}

inline int IndexOf(const VTermColor& c, bool isFg) {
  if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
  return c.indexed.idx;
}

// The first few cells where the emulator differs from the grid; "" when it shows the grid.
inline std::string Differences(const Screen& grid, const Emulator& vt, int colours, bool mono,
                               bool canHide = true, GlyphOf glyphOf = nullptr,
                               const void* context = nullptr) {
  std::string out;
  int count = 0;
  auto note = [&](int r, int c, const std::string& what) {
    if (++count <= 6) out += "(" + std::to_string(r) + "," + std::to_string(c) + ") " + what + "; ";
  };
  for (int r = 1; r <= vt.rows(); ++r) {
    for (int c = 1; c <= vt.cols(); ++c) {
      const VTermScreenCell got = vt.Cell(r, c);
      const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
      if (r > grid.rows() || c > Screen::kColumns) {
        // Outside the PC screen: the terminal's default background, nothing drawn.
        if (glyph != U' ' || IndexOf(got.bg, false) != -1 || got.attrs.reverse)
          note(r, c, "outside the screen is not the default background");
        continue;
      }
      const Expected e = Want(grid.Cell(r, c), colours, mono, glyphOf, context);
      std::string g8, w8;
      AppendUtf8(g8, glyph);
      AppendUtf8(w8, e.glyph);
      if (glyph != e.glyph) note(r, c, "glyph " + g8 + " for " + w8);
      if (IndexOf(got.bg, false) != e.bg)
        note(r, c,
             "background " + std::to_string(IndexOf(got.bg, false)) + " for " +
                 std::to_string(e.bg));
      if (got.attrs.reverse != e.reverse) note(r, c, "reverse");
      if (got.attrs.underline != (e.underline ? 1 : 0)) note(r, c, "underline");
      if (e.glyph == U' ') continue;  // a blank shows no foreground
      if (IndexOf(got.fg, true) != e.fg)
        note(r, c,
             "foreground " + std::to_string(IndexOf(got.fg, true)) + " for " +
                 std::to_string(e.fg) + " at " + w8);
      if (got.attrs.bold != e.bold) note(r, c, "bold");
      if (got.attrs.blink != e.blink) note(r, c, "blink");
    }
  }
  if (grid.cursorVisible) {
    int row, col;
    vt.Cursor(row, col);
    if (!vt.CursorVisible()) out += "cursor hidden; ";
    if (row != grid.cursorRow || col != grid.cursorCol)
      out += "cursor at " + std::to_string(row) + "," + std::to_string(col) + " for " +
             std::to_string(grid.cursorRow) + "," + std::to_string(grid.cursorCol) + "; ";
  } else if (vt.CursorVisible() && canHide) {
    out += "cursor shown; ";
  }
  if (count > 6) out += std::to_string(count) + " cells differ";
  return out;
}

inline std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B) {
      out += "\\E";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace tessaly
