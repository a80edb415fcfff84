#include "controls/colour_chart.h"

#include <string>

#include "console/keys.h"

namespace tessaly {

namespace {

// Eight columns of four characters and sixteen rows, plus the frame on both sides.
constexpr int kWidth = 34, kHeight = 18;
constexpr char kMarker = '\xb1', kSelectedMarker = '\x11';
constexpr int kSelectedMarkerAttr = 112;

// v may have at most three characters, as the padding length is an unsigned subtraction.
std::string CellNumber(int v) {
  std::string s = std::to_string(v);
  return std::string(3 - s.size(), ' ') + s;
}

struct Chart {
  Console& con;
  int top, left, frameAttr;

  int CellRow(int v) const { return top + 1 + v % 16; }
  int CellCol(int v) const { return left + 1 + 4 * (v / 16); }

  void DrawCell(int v, bool selected) {
    con.PrintAt(CellNumber(v), CellRow(v), CellCol(v), selected ? v + 128 : v);
    con.PrintAt(std::string(1, selected ? kSelectedMarker : kMarker), CellRow(v), CellCol(v) + 3,
                selected ? kSelectedMarkerAttr : frameAttr);
  }

  void Draw() {
    const std::string rule(kWidth - 2, '\xcd');
    con.PrintAt("\xc9" + rule + "\xbb", top, left, frameAttr);
    for (int j = 0; j < 16; ++j) {
      con.PrintAt("\xba", top + 1 + j, left, frameAttr);
      con.PrintAt("\xba", top + 1 + j, left + kWidth - 1, frameAttr);
    }
    con.PrintAt("\xc8" + rule + "\xbc", top + kHeight - 1, left, frameAttr);
    for (int v = 0; v < 128; ++v) DrawCell(v, false);
  }

  // The cell under a screen cell, or -1 outside the cell area.
  int CellAt(int row, int col) const {
    if (row < top + 1 || row > top + 16 || col < left + 1 || col > left + 32) return -1;
    // Undoes CellRow and CellCol, with the marker counted in its cell: 9 columns and 5 rows into
    // the area give 16 * 2 + 5 = 37.
    return 16 * ((col - left - 1) / 4) + (row - top - 1);
  }
};

void RunChart(Console& con, int& colour, int frameAttr, int& status, bool withMouse) {
  Chart chart{con, con.CursorRow(), con.CursorCol(), frameAttr};
  chart.Draw();
  if (status == kChartDrawOnly) return;
  int v = colour & 127;
  chart.DrawCell(v, true);
  const bool mouse = withMouse && con.MousePresent();
  if (mouse) con.ShowMouse();
  int result = -1;
  while (result < 0) {
    const std::string key = con.PollKey();
    if (!key.empty()) {
      const int code = KeyCodeOf(key);
      if (code == kEnter) {
        colour = v;
        result = kChartConfirmed;
      } else if (code == kEscape) {
        result = kChartCancelled;
      } else if (int next = ColourChartMove(v, code); next != v) {
        chart.DrawCell(v, false);
        v = next;
        chart.DrawCell(v, true);
      }
      continue;
    }
    if (!mouse) continue;
    int x, y, buttons;
    con.MouseState(x, y, buttons);
    if ((buttons & 3) == 0) continue;  // only the left and the right button answer
    const int cell = chart.CellAt(y / Console::kCellHeight + 1, x / Console::kCellWidth + 1);
    con.WaitButtonsUp();
    if ((buttons & 1) && !(buttons & 2) && cell >= 0) {
      chart.DrawCell(v, false);
      v = cell;
      chart.DrawCell(v, true);
      colour = v;
      result = kChartConfirmed;
    } else {
      result = kChartCancelled;
    }
  }
  if (mouse) con.HideMouse();
  status = result;
}

}  // namespace

int ColourChartMove(int v, int keyCode) {
  switch (-keyCode) {
    // From the first column the move wraps to the last column, one row up: 5 becomes 116 (7 * 16 +
    // 4), and Right takes 116 back to 5.
    case scan::Left: return v >= 16 ? v - 16 : (v == 0 ? 127 : v + 111);
    case scan::Right: return v < 112 ? v + 16 : (v == 127 ? 0 : v - 111);
    case scan::Up: return v == 0 ? 127 : v - 1;
    case scan::Down: return v == 127 ? 0 : v + 1;
    case scan::Home: return 0;
    case scan::End: return 127;
    case scan::PgUp: return v - v % 16;
    case scan::PgDn: return v + 15 - v % 16;
    default: return v;
  }
}

void ColourChart(Console& con, int& colour, int frameAttr, int& status) {
  RunChart(con, colour, frameAttr, status, false);
}

void ColourChartMouse(Console& con, int& colour, int frameAttr, int& status) {
  RunChart(con, colour, frameAttr, status, true);
}

}  // namespace tessaly
