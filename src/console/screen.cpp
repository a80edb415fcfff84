#include "console/screen.h"

#include <cstddef>

namespace tessaly {

void Screen::Resize(int rows) {
  rows_ = rows < 1 ? 1 : rows;
  cells_.assign(static_cast<size_t>(rows_) * kColumns, 0x0720);
  dirty_.assign(rows_, 1);
  if (cursorRow > rows_) cursorRow = rows_;
  moves_.clear();
}

void Screen::MarkAllDirty() {
  for (auto& d : dirty_) d = 1;
}

}  // namespace tessaly
