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

// One run of EditField: the field's cells are the edit buffer.
struct EditFieldRun {
  Console& con;
  const std::string& text;
  int width, fieldRow, left, right;
  int numeric, upper, editAttr;
  bool mono, insert;
  int& cursor;

  // A cell as PrintAt addresses it: a column past 80 goes on in the next row, and nothing lies
  // beyond the grid (a field placed partly off the screen reads blanks there).
  char CellAt(int c) const {
    const Screen& s = con.screen();
    const long index = static_cast<long>(fieldRow - 1) * Screen::kColumns + (c - 1);
    if (index < 0 || index >= static_cast<long>(s.rows()) * Screen::kColumns) return ' ';
    return static_cast<char>(s.Char(static_cast<int>(index / Screen::kColumns) + 1,
                                    static_cast<int>(index % Screen::kColumns) + 1));
  }
  void PutAt(int c, char ch) { con.PrintAt(std::string(1, ch), fieldRow, c, editAttr); }
  void DrawText(const std::string& s) {
    con.PrintAt(upper == 1 ? UpperAscii(s) : s, fieldRow, left, editAttr);
  }
  // The cells after c move one cell left; the last cell becomes a blank.
  void DeleteAt(int c) {
    for (int i = c; i < right; ++i) PutAt(i, CellAt(i + 1));
    PutAt(right, ' ');
  }
  // Types ch at the cursor (pushing the rest right in insert mode); true when it filled the
  // last cell, where the cursor stays.
  bool TypeChar(char ch) {
    if (insert) {
      for (int i = right - 1; i >= cursor; --i) PutAt(i + 1, CellAt(i));
    }
    PutAt(cursor, upper == 1 ? UpperAscii(ch) : ch);
    if (cursor == right) return true;
    ++cursor;
    return false;
  }
  // The text cursor at the edit position, its shape telling insert from overwrite.
  void PlaceCursor() {
    if (insert) {
      con.Locate(fieldRow, cursor, 1, mono ? 6 : 3, mono ? 13 : 7);
    } else {
      con.Locate(fieldRow, cursor, 1, mono ? 12 : 6, mono ? 13 : 7);
    }
  }

  // Watches the mouse until a key is there. A left press in the field moves the cursor; any
  // other press ends the field: its code, with row and col of the pointer. 0: a key came.
  int MouseStep(int& row, int& col) {
    con.ShowMouse();
    int mouseCode = 0;
    for (;;) {
      if (con.PeekKey(kTakesPaste) != 0) break;
      int x, y, b;
      con.MouseState(x, y, b);
      if (b != 1 && b != 2 && b != 4) continue;
      const int mr = y / Console::kCellHeight + 1, mc = x / Console::kCellWidth + 1;
      if (b == 1 && mr == fieldRow && mc >= left && mc <= right) {
        if (mc != cursor) {
          cursor = mc;
          con.Locate(fieldRow, cursor);
        }
        continue;
      }
      mouseCode = b == 1 ? kMouseLeft : b == 2 ? kMouseRight : kMouseMiddle;
      row = mr;
      col = mc;
      break;
    }
    con.HideMouse();
    return mouseCode;
  }

  // A paste types its first line; what does not fit the field is dropped.
  void Paste(const std::string& pasted) {
    for (char ch : pasted.substr(0, pasted.find_first_of("\r\n"))) {
      if (ch == '\t') ch = ' ';
      if (numeric == 1 && !NumericChar(static_cast<unsigned char>(ch))) continue;
      if (TypeChar(ch)) break;
    }
  }

  // One key: edits the field, or ends it with the key to hand back (0: go on).
  int KeyStep(int code) {
    if (code == kBackspace) {
      if (cursor == left) return code;
      --cursor;
      DeleteAt(cursor);
      return 0;
    }
    if (code >= 1 && code <= 31) return code;
    if (code >= 32) {
      if (numeric == 1 && !NumericChar(code)) return 0;
      return TypeChar(static_cast<char>(code)) ? code : 0;
    }
    switch (-code) {
      case scan::Left:
        if (cursor == left) return code;
        --cursor;
        return 0;
      case scan::Right:
        if (cursor == right) return code;
        ++cursor;
        return 0;
      case scan::Del: DeleteAt(cursor); return 0;
      case scan::Home: cursor = left; return 0;
      case scan::End: {
        int last = right;
        while (last >= left && CellAt(last) == ' ') --last;
        cursor = last < left ? left : std::min(last + 1, right);
        return 0;
      }
      case scan::AltC:
        con.PrintAt(std::string(width, ' '), fieldRow, left, editAttr);
        cursor = left;
        return 0;
      case scan::AltR: DrawText(text); return 0;
      case scan::Ins: insert = !insert; return 0;
      default: return code;
    }
  }
};

}  // namespace

void EditField(Console& con, std::string& text, int& length, int& key, int numeric, int upper,
               int exitAttr, int editAttr, int& row, int& col, int& cursor) {
  const int width = static_cast<int>(text.size());
  if (width == 0) {
    length = 0;
    key = 0;
    return;
  }
  const bool mono = con.MonitorType() == 1 || con.MonitorType() == 2;
  const int oldStart = con.CursorStart(), oldEnd = con.CursorEnd();
  const int oldVisible = con.CursorVisible() ? 1 : 0;
  EditFieldRun run{con,
                   text,
                   width,
                   row,
                   col,
                   col + width - 1,
                   numeric,
                   upper,
                   editAttr,
                   mono,
                   oldEnd - oldStart >= 4,
                   cursor};

  con.HideMouse();
  run.DrawText(text);
  cursor = std::clamp(cursor, run.left, run.right);

  key = 0;
  while (key == 0) {
    run.PlaceCursor();
    if (con.MousePresent()) {
      key = run.MouseStep(row, col);
      if (key != 0) break;
    }
    const int code = KeyCodeOf(con.PollKey(kTakesPaste));
    if (code == 0) continue;
    if (code == -scan::Paste) {
      run.Paste(con.TakePaste().text);
    } else {
      key = run.KeyStep(code);
    }
  }

  std::string result(width, ' ');
  for (int i = 0; i < width; ++i) result[i] = run.CellAt(run.left + i);
  text = result;
  length = width;
  while (length > 0 && text[length - 1] == ' ') --length;
  con.PaintRect0(run.fieldRow, run.left, run.fieldRow, run.right, exitAttr);
  con.ShowMouse();
  con.Locate(Console::kKeep, Console::kKeep, oldVisible, oldStart, oldEnd);
}

}  // namespace tessaly
