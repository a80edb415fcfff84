#include "console/screen.h"

#include <cstddef>
#include <cstring>

namespace tessaly {

void Screen::Resize(int rows) {
  rows_ = rows < 1 ? 1 : rows;
  cells_.assign(static_cast<size_t>(rows_) * kColumns, 0x0720);
  dirty_.assign(rows_, 1);
  if (cursorRow > rows_) cursorRow = rows_;
  moves_.clear();
}

namespace {
// A few cells (a frame's columns between two rows' spans), in fixed-size pieces the compiler
// copies in place rather than by a call.
[[gnu::always_inline]] inline void CopyFew(uint16_t* to, const uint16_t* from, int count) {
  int j = 0;
  for (; j + 4 <= count; j += 4) std::memcpy(to + j, from + j, 4 * sizeof(uint16_t));
  if (j + 2 <= count) {
    std::memcpy(to + j, from + j, 2 * sizeof(uint16_t));
    j += 2;
  }
  if (j < count) to[j] = from[j];
}
}  // namespace

void Screen::ShiftRowsOnePlace(int r1, int r2, int col, int w, bool left, const char* in) {
  const int n = r2 - r1 + 1, gap = kColumns - w;
  if (n > kMaxRows) return;
  uint16_t* base = &cells_[Index(r1, col)];
  // What each row becomes where its cells come free, and whether the row changes at all (as
  // ShiftCellsIn tells it), found before anything moves.
  uint16_t fill[kMaxRows];
  bool changed[kMaxRows];
  const size_t rowBytes = static_cast<size_t>(w - 1) * sizeof(uint16_t);
  for (int k = 0; k < n; ++k) {
    const uint16_t* at = base + k * kColumns;
    const uint16_t was = left ? at[w - 1] : at[0];
    const uint8_t ch = static_cast<uint8_t>(in[k]);
    fill[k] = static_cast<uint16_t>((was & 0xFF00) | ch);
    changed[k] = (was & 0xFF) != ' ' || ch != ' ' || at[0] != at[1] ||
                 std::memcmp(at, at + 1, rowBytes) != 0;
  }
  // The cells between one row's span and the next's: they move with the block, and go back.
  uint16_t kept[kMaxRows * kColumns];
  for (int k = 0; k + 1 < n; ++k) CopyFew(kept + k * gap, base + k * kColumns + w, gap);
  const size_t bytes = (static_cast<size_t>(n - 1) * kColumns + w - 1) * sizeof(uint16_t);
  if (left) {
    std::memmove(base, base + 1, bytes);
  } else {
    std::memmove(base + 1, base, bytes);
  }
  for (int k = 0; k + 1 < n; ++k) CopyFew(base + k * kColumns + w, kept + k * gap, gap);
  for (int k = 0; k < n; ++k) {
    base[k * kColumns + (left ? w - 1 : 0)] = fill[k];
    if (changed[k]) dirty_[r1 + k - 1] = 1;
  }
}

void Screen::MarkAllDirty() {
  for (auto& d : dirty_) d = 1;
}

}  // namespace tessaly
