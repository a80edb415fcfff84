// The PC text screen as a grid of cells: 80 columns by 25, 43 or 50 rows, each cell a code page
// 437 character (low byte) and an attribute (high byte), plus the text cursor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessaly {

class Screen {
 public:
  static constexpr int kColumns = 80;

  explicit Screen(int rows = 25) { Resize(rows); }
  void Resize(int rows);

  int rows() const { return rows_; }
  int columns() const { return kColumns; }
  bool Contains(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= kColumns;
  }

  // Cells are addressed 1-based; callers check Contains first.
  uint16_t Cell(int row, int col) const { return cells_[Index(row, col)]; }
  uint8_t Char(int row, int col) const { return cells_[Index(row, col)] & 0xFF; }
  uint8_t Attr(int row, int col) const { return cells_[Index(row, col)] >> 8; }
  void SetCell(int row, int col, uint16_t cell) {
    uint16_t& c = cells_[Index(row, col)];
    if (c != cell) {
      c = cell;
      dirty_[row - 1] = 1;
    }
  }

  // n cells of one row from col on at once (the span lies inside the row; the source may be
  // cells of this screen). The row counts as changed only when a cell did.
  void SetCells(int row, int col, const uint16_t* cells, int n) {
    uint16_t* to = &cells_[Index(row, col)];
    if (n == 1) {  // a strip one column wide: no call for one cell
      if (*to != *cells) {
        *to = *cells;
        dirty_[row - 1] = 1;
      }
      return;
    }
    const size_t bytes = static_cast<size_t>(n) * sizeof(uint16_t);
    if (std::memcmp(to, cells, bytes) == 0) return;
    std::memmove(to, cells, bytes);
    dirty_[row - 1] = 1;
  }
  // Shifts w cells of one row from col on by n places, left when n > 0 and right when n < 0
  // (0 < |n| <= w), blanking the places left behind in their own colours, in place. The row
  // counts as changed only when a cell did.
  void ShiftCells(int row, int col, int w, int n) { ShiftCellsIn(row, col, w, n, nullptr, 0); }
  // As ShiftCells, then the first `have` of the places left behind (have <= |n|) take the
  // characters at `in`, keeping their colours. The row counts as changed when the shift or the
  // characters changed a cell, as for the two steps one after the other.
  [[gnu::always_inline]] void ShiftCellsIn(int row, int col, int w, int n, const char* in,
                                           int have) {
    uint16_t* at = &cells_[Index(row, col)];
    const int m = n < 0 ? -n : n;
    uint16_t* fill = n > 0 ? at + (w - m) : at;  // not among the cells the shift overwrites
    const size_t bytes = static_cast<size_t>(w - m) * sizeof(uint16_t);
    if (m == 1) {  // a window's sideways scroll: one place, in straight code
      const uint16_t was = *fill;
      const uint8_t ch = have > 0 ? static_cast<uint8_t>(*in) : ' ';
      // Neighbours that differ are a change, without a call to find it.
      if ((was & 0xFF) == ' ' && ch == ' ' &&
          (bytes == 0 || (at[0] == at[1] && std::memcmp(at, at + 1, bytes) == 0)))
        return;
      std::memmove(n > 0 ? at : at + 1, n > 0 ? at + 1 : at, bytes);
      *fill = static_cast<uint16_t>((was & 0xFF00) | ch);
      dirty_[row - 1] = 1;
      return;
    }
    bool changed = false;
    for (int k = 0; k < m && !changed; ++k)
      changed = (fill[k] & 0xFF) != ' ' || (k < have && in[k] != ' ');
    if (!changed && std::memcmp(at, at + m, bytes) == 0) return;
    if (n > 0) {
      std::memmove(at, at + m, bytes);
    } else {
      std::memmove(at + m, at, bytes);
    }
    for (int k = 0; k < m; ++k) {
      const uint8_t ch = k < have ? static_cast<uint8_t>(in[k]) : ' ';
      fill[k] = static_cast<uint16_t>((fill[k] & 0xFF00) | ch);
    }
    dirty_[row - 1] = 1;
  }
  // Rows r1..r2 of the w cells from col on (1 < w) shift one place, left or right, each as
  // ShiftCellsIn with one incoming character (in[row - r1], ' ' for none) would shift it: the
  // cells move in one step for all the rows, those between the rows put back after it.
  void ShiftRowsOnePlace(int r1, int r2, int col, int w, bool left, const char* in);
  const uint16_t* CellsAt(int row, int col) const { return &cells_[Index(row, col)]; }

  // The text cursor: position, visibility and shape (first and last scan line).
  int cursorRow = 1, cursorCol = 1;
  bool cursorVisible = true;
  int cursorStart = 6, cursorEnd = 7;

  // Rows changed since the display last took them (the display clears the flags).
  bool RowDirty(int row) const { return dirty_[row - 1] != 0; }
  void ClearDirty(int row) { dirty_[row - 1] = 0; }
  void MarkAllDirty();

  // Blocks of cells the console moved up (rows > 0) or down, or left (cols > 0) or right, since
  // the display last looked, in order, so that a terminal can move what it shows instead of
  // drawing it again. A display that has no use for them may leave them: only the first few
  // are kept.
  struct Move {
    int r1, c1, r2, c2, rows;
    int cols = 0;
  };
  void NoteMove(const Move& m) {
    if (moves_.size() < kMaxMoves) moves_.push_back(m);
  }
  const std::vector<Move>& Moves() const { return moves_; }
  void ClearMoves() { moves_.clear(); }

 private:
  int Index(int row, int col) const { return (row - 1) * kColumns + (col - 1); }
  static constexpr int kMaxRows = 50;
  int rows_ = 25;
  std::vector<uint16_t> cells_;
  std::vector<uint8_t> dirty_;
  static constexpr size_t kMaxMoves = 8;
  std::vector<Move> moves_;
};

}  // namespace tessaly
