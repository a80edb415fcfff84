// The pick list: the items of a string array in several columns, with a highlight the user moves
// by the cursor keys or the mouse. It handles only moving and scrolling; every other key, and a
// click that is not on an item, goes back to the caller, which decides what it means.
#pragma once
#include <cstdint>

#include "console/strings.h"

namespace tessaly {

class Console;

// The click times that outlive one PickList call (owned by the caller, one per list it runs):
// the tick of the last click registered on an item, and of the last poll that found the left
// button up. A double click needs the button seen up in between.
struct PickListClicks {
  int32_t lastClick = 0;      // tick of the last click registered on an item (or of entry)
  int32_t lastUp = 0;         // tick of the last poll that found the left button up
  bool upSinceClick = false;  // the left button was seen up since lastClick
  // lastClick is a real click a second one may pair with: one on an item, or the press that
  // was already held when the list was entered (it brought the focus here). The entry time
  // alone never pairs, so a single click soon after entry is not taken for a double one.
  bool pairable = false;
};

// Shows items 1..count of `items` (item k is items[base + k - 1]; base 1 suits arrays whose
// element 0 is unused) in a view of rows x cols cells at (row, col), columns gap blanks apart,
// all in the width of item 1. Items run down the columns from `top`, which is first moved back
// to the start of its column. Up/Down/Left/Right move the selection (and the view by whole
// columns); the left button drags it along the items.
//
// Returns in key: a character code for an ordinary key; minus the scan code for any other
// extended key; 1000 for a left click outside the items (a gap, outside the view); 1001 right
// button; 1002 middle button; 1003 a double click (two clicks within 8 ticks with the button
// seen up in between) on an item, which is then the selection. After a mouse code row and col
// hold the pointer's cell, so callers keep their own copy of the position.
//
// Pre: count >= 1 and the selection is visible; items shorter than item 1 are shown padded.
void PickList(Console& con, const StringArray& items, int& selected, int& top, int count, int& key,
              int normalAttr, int highlightAttr, int rows, int cols, int gap, int& row, int& col,
              PickListClicks& clicks, int base = 1);

// The step PickList takes for one key: Up/Down move the selection one item (so does the wheel),
// Left/Right one column, and top follows by whole columns so the selection stays in the view of
// rows x cols items. False, nothing moved, for any other key: PickList hands it back.
bool MovePickListSelection(int code, int& selected, int& top, int count, int rows, int cols);

// Draws the view of PickList (the same cells, attributes and top adjustment) and returns: for
// callers that show a list before it takes the keyboard.
void DrawPickList(Console& con, const StringArray& items, int selected, int& top, int count,
                  int normalAttr, int highlightAttr, int rows, int cols, int gap, int row, int col,
                  int base = 1);

}  // namespace tessaly
