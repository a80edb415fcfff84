#include "controls/picklist.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"

namespace tessaly {
namespace {

constexpr int kDoubleClickTicks = 8;

const std::string& ItemText(const StringArray& items, int base, int k) {
  static const std::string kEmpty;
  const long i = static_cast<long>(base) + k - 1;
  if (i < 0 || i >= static_cast<long>(items.size())) return kEmpty;
  return items[i];
}

}  // namespace

void DrawPickList(Console& con, const StringArray& items, int selected, int& top, int count,
                  int normalAttr, int highlightAttr, int rows, int cols, int gap, int row, int col,
                  int base) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  count = std::max(count, 1);
  const int width = static_cast<int>(ItemText(items, base, 1).size());
  if (top < 1) top = 1;
  top -= (top - 1) % rows;
  con.HideMouse();
  for (int k = 0; k < cols; ++k) {
    for (int j = 1; j <= rows; ++j) {
      const int n = top + k * rows + j - 1;
      std::string text;
      int attr = normalAttr;
      if (n <= count) {
        text = ItemText(items, base, n).substr(0, width);
        if (n == selected) attr = highlightAttr;
      }
      text.resize(width, ' ');
      con.PrintAt(text, row + j - 1, col + k * (width + gap), attr);
    }
  }
  con.ShowMouse();
}

bool MovePickListSelection(int code, int& selected, int& top, int count, int rows, int cols) {
  // The wheel moves the selection one entry a step.
  if (code == -scan::WheelUp) code = -scan::Up;
  if (code == -scan::WheelDown) code = -scan::Down;
  switch (code) {
    case -scan::Down:
      if (selected < count) {
        ++selected;
        if (selected - top >= rows * cols) top += rows;
      }
      return true;
    case -scan::Up:
      if (selected > 1) {
        --selected;
        if (selected < top) top -= rows;
      }
      return true;
    case -scan::Left:
      if (selected <= rows) {
        top = 1;
        selected = 1;
      } else {
        selected -= rows;
        if (selected < top) top -= rows;
      }
      return true;
    case -scan::Right:
      selected = std::min(selected + rows, count);
      if (selected - top >= rows * cols) top += rows;
      return true;
    default: return false;
  }
}

namespace {

// One run of PickList: the view, the selection it moves and the clicks it counts.
struct PickListRun {
  Console& con;
  const StringArray& items;
  int& selected;
  int& top;
  int count, normalAttr, highlightAttr, rows, cols, gap, viewRow, viewCol, base;
  PickListClicks& clicks;
  int width = static_cast<int>(ItemText(items, base, 1).size());
  int pitch = width + gap;

  void Draw() {
    DrawPickList(con, items, selected, top, count, normalAttr, highlightAttr, rows, cols, gap,
                 viewRow, viewCol, base);
  }

  // The item under a cell: 0 when the cell is outside the item columns (a gap, outside the
  // view); items past the last count as the last.
  int ItemAt(int r, int c) const {
    if (r < viewRow || r > viewRow + rows - 1 || c < viewCol) return 0;
    const int k = (c - viewCol) / std::max(pitch, 1);
    if (k >= cols || c - viewCol - k * pitch >= width) return 0;
    return top + k * rows + (r - viewRow);
  }

  // One look at the mouse, the pointer's cell left in r and c. The code to hand back (a button
  // off the items, a double click), or 0 to go on.
  int MouseStep(int& r, int& c) {
    int x, y, buttons;
    con.MouseState(x, y, buttons);
    r = y / Console::kCellHeight + 1;
    c = x / Console::kCellWidth + 1;
    if (buttons != 1) {
      clicks.lastUp = con.TickCount();
      clicks.upSinceClick = true;
      if (buttons == 2) return kMouseRight;
      if (buttons == 4) return kMouseMiddle;
      return 0;
    }
    int n = ItemAt(r, c);
    if (n == 0) return kMouseLeft;
    const int32_t now = con.TickCount();
    bool doubleClick = false;
    if (clicks.upSinceClick) {
      const int32_t previous = clicks.lastClick;
      const bool pairs = clicks.pairable;
      clicks.lastClick = now;
      clicks.upSinceClick = false;
      clicks.pairable = true;
      doubleClick = pairs && now - previous < kDoubleClickTicks && now >= previous;
    } else if (!clicks.pairable) {
      // The press was held when the list was entered: it is the first click of a pair.
      clicks.pairable = true;
    }
    n = std::min(n, count);
    if (n != selected) {
      selected = n;
      Draw();
    }
    // The item under the second click is the selection before the list hands it back.
    return doubleClick ? kDoubleClick : 0;
  }
};

}  // namespace

void PickList(Console& con, const StringArray& items, int& selected, int& top, int count, int& key,
              int normalAttr, int highlightAttr, int rows, int cols, int gap, int& row, int& col,
              PickListClicks& clicks, int base) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  count = std::max(count, 1);
  PickListRun run{con,  items, selected, top, count, normalAttr, highlightAttr,
                  rows, cols,  gap,      row, col,   base,       clicks};
  clicks.lastClick = con.TickCount();
  clicks.upSinceClick = false;
  clicks.pairable = false;
  if (top < 1) top = 1;
  top -= (top - 1) % rows;
  run.Draw();
  for (;;) {
    if (con.PeekKey(kTakesWheel) != 0) {
      const int code = KeyCodeOf(con.PollKey(kTakesWheel));
      const int oldSelected = selected, oldTop = top;
      if (!MovePickListSelection(code, selected, top, count, rows, cols)) {
        key = code;
        return;
      }
      if (selected != oldSelected || top != oldTop) run.Draw();
      continue;
    }
    if (!con.MousePresent()) continue;
    int r, c;
    if (const int code = run.MouseStep(r, c); code != 0) {
      key = code;
      row = r;
      col = c;
      return;
    }
  }
}

}  // namespace tessaly
