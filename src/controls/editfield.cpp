#include "controls/editfield.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "console/strings.h"

namespace tessaly {
namespace {

bool NumericChar(int c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e';
}

}  // namespace

void EditField(Console& con, std::string& text, int& length, int& key, int numeric, int upper,
               int exitAttr, int editAttr, int& row, int& col, int& cursor) {
  const int width = static_cast<int>(text.size());
  if (width == 0) {
    length = 0;
    key = 0;
    return;
  }
  const int fieldRow = row, left = col, right = col + width - 1;
  const bool mono = con.MonitorType() == 1 || con.MonitorType() == 2;
  const int oldStart = con.CursorStart(), oldEnd = con.CursorEnd();
  const int oldVisible = con.CursorVisible() ? 1 : 0;
  bool insert = oldEnd - oldStart >= 4;

  auto drawText = [&](const std::string& s) {
    std::string shown = s;
    if (upper == 1) shown = UpperAscii(shown);
    con.PrintAt(shown, fieldRow, left, editAttr);
  };
  // A cell as PrintAt addresses it: a column past 80 goes on in the next row, and nothing lies
  // beyond the grid (a field placed partly off the screen reads blanks there).
  auto cellAt = [&](int c) {
    const Screen& s = con.screen();
    const long index = static_cast<long>(fieldRow - 1) * Screen::kColumns + (c - 1);
    if (index < 0 || index >= static_cast<long>(s.rows()) * Screen::kColumns) return ' ';
    return static_cast<char>(s.Char(static_cast<int>(index / Screen::kColumns) + 1,
                                    static_cast<int>(index % Screen::kColumns) + 1));
  };
  auto putAt = [&](int c, char ch) { con.PrintAt(std::string(1, ch), fieldRow, c, editAttr); };
  // The cells after c move one cell left; the last cell becomes a blank.
  auto deleteAt = [&](int c) {
    for (int i = c; i < right; ++i) putAt(i, cellAt(i + 1));
    putAt(right, ' ');
  };

  con.HideMouse();
  drawText(text);
  cursor = std::clamp(cursor, left, right);

  key = 0;
  for (;;) {
    if (insert) {
      con.Locate(fieldRow, cursor, 1, mono ? 6 : 3, mono ? 13 : 7);
    } else {
      con.Locate(fieldRow, cursor, 1, mono ? 12 : 6, mono ? 13 : 7);
    }

    int code = 0;
    if (con.MousePresent()) {
      con.ShowMouse();
      int mouseCode = 0, mr = 0, mc = 0;
      for (;;) {
        if (con.PeekKey(kTakesPaste) != 0) break;
        int x, y, b;
        con.MouseState(x, y, b);
        if (b != 1 && b != 2 && b != 4) continue;
        mr = y / Console::kCellHeight + 1;
        mc = x / Console::kCellWidth + 1;
        if (b == 1 && mr == fieldRow && mc >= left && mc <= right) {
          if (mc != cursor) {
            cursor = mc;
            con.Locate(fieldRow, cursor);
          }
          continue;
        }
        mouseCode = b == 1 ? kMouseLeft : b == 2 ? kMouseRight : kMouseMiddle;
        break;
      }
      con.HideMouse();
      if (mouseCode != 0) {
        key = mouseCode;
        row = mr;
        col = mc;
        break;
      }
    }
    code = KeyCodeOf(con.PollKey(kTakesPaste));
    if (code == 0) continue;

    if (code == -scan::Paste) {
      // A paste types its first line; what does not fit the field is dropped.
      const std::string pasted = con.TakePaste().text;
      for (char ch : pasted.substr(0, pasted.find_first_of("\r\n"))) {
        if (ch == '\t') ch = ' ';
        if (numeric == 1 && !NumericChar(static_cast<unsigned char>(ch))) continue;
        if (insert) {
          for (int i = right - 1; i >= cursor; --i) putAt(i + 1, cellAt(i));
        }
        putAt(cursor, upper == 1 ? UpperAscii(ch) : ch);
        if (cursor == right) break;
        ++cursor;
      }
      continue;
    }

    if (code == kBackspace) {
      if (cursor == left) {
        key = code;
        break;
      }
      --cursor;
      deleteAt(cursor);
    } else if (code >= 1 && code <= 31) {
      key = code;
      break;
    } else if (code >= 32) {
      if (numeric == 1 && !NumericChar(code)) continue;
      if (insert) {
        for (int i = right - 1; i >= cursor; --i) putAt(i + 1, cellAt(i));
      }
      char ch = static_cast<char>(code);
      if (upper == 1) ch = UpperAscii(ch);
      putAt(cursor, ch);
      if (cursor == right) {
        key = code;
        break;
      }
      ++cursor;
    } else {
      switch (-code) {
        case scan::Left:
          if (cursor == left) {
            key = code;
          } else {
            --cursor;
          }
          break;
        case scan::Right:
          if (cursor == right) {
            key = code;
          } else {
            ++cursor;
          }
          break;
        case scan::Del: deleteAt(cursor); break;
        case scan::Home: cursor = left; break;
        case scan::End: {
          int last = right;
          while (last >= left && cellAt(last) == ' ') --last;
          cursor = last < left ? left : std::min(last + 1, right);
          break;
        }
        case scan::AltC:
          con.PrintAt(std::string(width, ' '), fieldRow, left, editAttr);
          cursor = left;
          break;
        case scan::AltR: drawText(text); break;
        case scan::Ins: insert = !insert; break;
        default: key = code; break;
      }
      if (key != 0) break;
    }
  }

  std::string result(width, ' ');
  for (int i = 0; i < width; ++i) result[i] = cellAt(left + i);
  text = result;
  length = width;
  while (length > 0 && text[length - 1] == ' ') --length;
  con.PaintRect0(fieldRow, left, fieldRow, right, exitAttr);
  con.ShowMouse();
  con.Locate(Console::kKeep, Console::kKeep, oldVisible, oldStart, oldEnd);
}

}  // namespace tessaly
