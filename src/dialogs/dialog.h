// The dialog engine: lays out and runs every dialog of the shell (other than the file picker)
// from three string arrays.
//
// DialogText (elements 0..N) defines the dialog: 0 the title; 1..B the push buttons (each
// beginning with "<"); then the other controls from top to bottom, told by their first
// character: "[" check box, "(" option button, "{w}" or "{xww}" (digits only) text field,
// "|r|" or "|crr|" list of c columns and r rows, anything else a centred text line (" " is an
// empty line). The engine removes the prefix of fields and lists from the caller's elements and
// turns " " into "", so the caller fills DialogText anew before every dialog.
// DialogResult (at least 1..N) holds each control's value, in and out: a field's text (cut and
// padded to its width), "X" or "" for a check box, character 7 for the preselected option, the
// chosen entry's text for the list.
// DialogList (1..L) holds the list's entries, all shown in the width of entry 1.
//
// The call protocol: the caller sets choice = 1 and ActionCode = 1, then calls RunDialog again
// and again. Each call handles one event: ActionCode 3 means the dialog goes on (choice = the
// default button); 4 means finished (choice = the button used, 101 for a double click in the
// list, -1 for Cancel). To accept, the caller sets ActionCode 5 and calls once more: the dialog
// closes (restoring the caller's values after a Cancel) and ActionCode becomes 0. Calling with 4
// goes on as with 3.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/strings.h"
#include "controls/picklist.h"

namespace tessaly {

// Shows the help topic of the given name (the shell's help viewer); called and returned from.
using HelpCallback = std::function<void(const std::string& topic)>;

// A key the caller handles inside a dialog's text fields (an extended key's code, such as -61
// for F3), with the results to read and change; true when it took the key, and the fields
// then show the results again.
using DialogKeyHook = std::function<bool(int key, StringArray& results)>;

// What the engine derives from a definition (kept for the dialog that is open).
struct DialogLayout {
  enum Kind { kTextLine = 0, kButton = 1, kCheckBox = 2, kOption = 3, kField = 4, kList = 5 };
  struct Control {
    int kind = kTextLine, width = 0, digitsOnly = 0, cursorRow = 0, cursorCol = 0;
  };
  std::vector<Control> controls;   // indexed like DialogText; element 0 unused
  std::vector<HotSpot> hotSpots;   // buttons first, then the other controls in order
  int buttons = 0;                 // B
  std::vector<int> options;        // the option buttons' indices, in order (one group)
  std::vector<int> buttonColumns;  // where each button's text starts on row bottom - 1
  int list = 0, listWidth = 0, listColumns = 1, listRows = 0;
  int top = 0, left = 0, bottom = 0, right = 0, height = 0, width = 0;
  int highlight = 0;  // attribute of the default button's "<" and ">"
};

class DialogEngine {
 public:
  explicit DialogEngine(Console& con, HelpCallback help = {}) : con_(con), help_(std::move(help)) {}

  void SetHelp(HelpCallback help) { help_ = std::move(help); }
  // For the dialogs run until it is set again (empty: none).
  void SetKeyHook(DialogKeyHook hook) { keyHook_ = std::move(hook); }

  // One step of the dialog (see the protocol above). placement 0 centres the box (any other
  // value puts its top on the text cursor's row); frameCode 5 or more adds a drop shadow and
  // its value modulo 10 (1..4) is the frame style; the code modulo 10 is written back. colour is
  // the box's attribute.
  void RunDialog(int& choice, StringArray& DialogText, StringArray& DialogResult,
                 StringArray& DialogList, int placement, int& frameCode, int colour,
                 int& ActionCode);

  // The layout of the dialog last opened.
  const DialogLayout& layout() const { return layout_; }
  bool open() const { return open_; }
  // The index in DialogText of the control that has the keyboard.
  int focus() const { return focus_; }

 private:
  void Open(StringArray& text, StringArray& results, StringArray& list, int placement,
            int& frameCode, int colour);
  void Layout(StringArray& text, StringArray& results, const StringArray& list, int placement);
  void Draw(const StringArray& text, StringArray& results, StringArray& list, int frameCode);
  void DrawButtons(const StringArray& text);
  void DrawControls(const StringArray& text, StringArray& results);
  void SelectFirstOption(StringArray& results);
  // One event; returns the new ActionCode (3 or 4).
  int Event(int& choice, StringArray& text, StringArray& results, StringArray& list);
  int KeyStep(int code, int& choice, StringArray& text, StringArray& results);
  int ControlStep(bool mousePress, int& choice, StringArray& text, StringArray& results,
                  StringArray& list);
  // A field's or the list's part of an event: 4 when the dialog ends (the new ActionCode), 0
  // when the focus moves on.
  int FieldStep(int& choice, StringArray& text, StringArray& results);
  int ListStep(int& choice, StringArray& text, StringArray& results, StringArray& list);
  // Where a left click handed back by a field or the list lands: 3 when it moved the focus to a
  // control, 0 when it hit none.
  int ClickTo(int row, int col);
  // What a key handed back by a field or the list does next: true when the control keeps the
  // focus (typing, Backspace, cursor and function keys, the right and middle buttons, a click
  // on no control); false when the focus moves on (a click on a control, or a Tab or Shift+Tab
  // queued for the next event).
  bool KeepsFocus(int key, int row, int col);
  int UseButton(int d, int& choice, const StringArray& text);
  int Cancel(int& choice);
  void Close(int choice, StringArray& results);
  void PaintButtons();
  void PaintPressed(int button, int attr);
  void PlaceCursor();
  // The text fields drawn again from the results.
  void DrawFields(StringArray& results);
  void SelectOption(int option, StringArray& results);
  void ToggleCheck(StringArray& results);
  int NextFocus(int from, int step) const;
  int HotSpotAt(int row, int col) const;
  int Kind(int i) const;

  Console& con_;
  HelpCallback help_;
  DialogKeyHook keyHook_;
  DialogLayout layout_;
  bool open_ = false;
  // Working state of the open dialog.
  int colour_ = 112, frame_ = 2;
  int focus_ = 0, defaultButton_ = 1, selectedOption_ = 0;
  bool inGroup_ = false, mouse_ = false, pressed_ = false, pending_ = false;
  bool held_ = false;  // a button was held at the last event and has not been seen up since
  int lastHit_ = 0, lastKey_ = 0, pressedButton_ = 0;
  int fieldCursor_ = 0;
  int listSelected_ = 1, listTop_ = 1;
  PickListClicks clicks_;
  // A key the engine hands to its own next event (the dummy key of the opening, a Tab or
  // Shift+Tab from a field or the list). Kept here rather than in the keyboard queue, so keys
  // the user typed ahead are not thrown away.
  std::string queued_;
  StringArray savedResults_;
  std::vector<uint16_t> saved_;
};

}  // namespace tessaly
