// The text entry field: edits a one-line field directly on the screen. The field's cells are the
// edit buffer; when editing ends they are copied back into the caller's string.
#pragma once
#include <string>

namespace tessaly {

class Console;

// Edits `text` (its length is the field's width) at (row, col).
// - numeric 1: only - + . E e and 0..9 are accepted; upper 1: a..z are shown and stored
//   upper-cased (other values of either flag count as off).
// - Insert mode is on at entry when the text cursor's shape covers 5 or more scan lines; Ins
//   toggles it, and the cursor shape shows it.
// - Editing ends with key = the ending key: Enter, Esc, Tab and other codes 1..31; Backspace at
//   the first cell (8); a printable character typed into the last cell (its code); Left at the
//   first cell (-75), Right at the last (-77); any extended key the field does not handle (minus
//   its scan code); a mouse click not on the field's row (1000 left, 1001 right, 1002 middle,
//   row and col then the pointer's cell).
// - Alt+C blanks the field; Alt+R draws the text passed in again.
// - A paste types the first line of its text as keys would (the rest of it is dropped), but
//   stops at the last cell instead of ending the editing.
// On return: text = the field's characters (same length), length = their length without
// trailing blanks, cursor = the cursor's column; the field is painted in exitAttr and the text
// cursor's shape is what it was. cursor on entry is the wanted column, clamped into the field.
// An empty text returns at once with nothing written (key 0, length 0).
void EditField(Console& con, std::string& text, int& length, int& key, int numeric, int upper,
               int exitAttr, int editAttr, int& row, int& col, int& cursor);

}  // namespace tessaly
