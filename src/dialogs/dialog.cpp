#include "dialogs/dialog.h"

#include <algorithm>

#include "console/keys.h"
#include "controls/editfield.h"

namespace tessaly {
namespace {

constexpr int kDummyKey = 245;    // queued at opening so the first event enters the focused control
constexpr int kMousePress = 154;  // the key code of a mouse press on a control
constexpr int kPressedAttr = 15;  // a push button held down with the mouse
constexpr int kListHighlight = 15;
constexpr int kShadowAttr = 8;
constexpr int kOptionMark = 7;

int Len(const std::string& s) {
  return static_cast<int>(s.size());
}

// The leading decimal digits of s as a number (0 when there are none).
int Digits(const std::string& s) {
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Stopping above 999 keeps n at 9999 or less, so a long run of digits can't overflow: 12345
    // gives 1234.
    if (n > 999) break;
  }
  return n;
}

bool ContainsCancel(const std::string& s) {
  return UpperAscii(s).find("CANCEL") != std::string::npos;
}

// Character codes for the line above the buttons: its left end, middle and right end, chosen to
// join the frame's sides.
struct Separator {
  int left, line, right;
};

Separator SeparatorOf(int style) {
  switch (style) {
    case 1: return {195, 196, 180};
    case 2: return {204, 205, 185};
    case 3: return {198, 205, 181};
    case 4: return {199, 196, 182};
    default: return {style, style, style};  // as DrawBox draws any other style
  }
}

}  // namespace

// Number 0 (the title, and the focus when there is no control) and numbers past the end count as
// text lines, so callers can test focus_ without a range check.
int DialogEngine::Kind(int i) const {
  if (i < 1 || i >= static_cast<int>(layout_.controls.size())) return DialogLayout::kTextLine;
  return layout_.controls[i].kind;
}

// ActionCode drives the dialog: 1 opens it and runs the first event, 3 or 4 runs the next one, 5
// closes it, other values do nothing. It comes back as 3 to go on, 4 when the user has finished
// (choice says how) and 0 when nothing is open any more. After a 4 the dialog stays on the screen
// until the caller sends 5.
void DialogEngine::RunDialog(int& choice, StringArray& DialogText, StringArray& DialogResult,
                             StringArray& DialogList, int placement, int& frameCode, int colour,
                             int& ActionCode) {
  // A button number in choice becomes the default button; the -1 left by a cancel is out of range
  // and changes nothing.
  if (open_ && choice >= 1 && choice <= layout_.buttons) defaultButton_ = choice;
  switch (ActionCode) {
    case 1:
      ActionCode = 3;
      Open(DialogText, DialogResult, DialogList, placement, frameCode, colour);
      ActionCode = Event(choice, DialogText, DialogResult, DialogList);
      return;
    case 3:
    case 4:
      if (!open_) {  // nothing is open: there is nothing to go on with
        ActionCode = 0;
        return;
      }
      ActionCode = Event(choice, DialogText, DialogResult, DialogList);
      return;
    case 5:
      if (open_) Close(choice, DialogResult);
      ActionCode = 0;
      return;
    default: return;
  }
}

// ---------------------------------------------------------------- opening

void DialogEngine::Open(StringArray& text, StringArray& results, StringArray& list, int placement,
                        int& frameCode, int colour) {
  if (open_) {  // a dialog left open by its caller: put its screen back first
    // This has to come before Layout, which overwrites the only record of where the old dialog
    // stood.
    con_.RestoreRect(layout_.top, layout_.left, layout_.bottom + 1, layout_.right + 2, saved_);
    open_ = false;
  }
  // text[0] is the title, results are indexed by control number and list items start at 1. These
  // sizes keep the later indexing valid for empty arrays; an empty list gets one blank item.
  if (text.empty()) text.resize(1);
  const size_t n = text.size();
  if (results.size() < n) results.resize(n);
  if (list.size() < 2) list.resize(2);
  colour_ = colour;
  // Cancel gives back exactly what the caller passed in.
  savedResults_ = results;

  // Layout sets the rectangle to save, and Draw paints over it, so the order is fixed. The extra
  // row and two extra columns are those the shadow covers. The copy of the results comes earlier
  // still, because Layout pads them.
  Layout(text, results, list, placement);
  con_.SaveRect(layout_.top, layout_.left, layout_.bottom + 1, layout_.right + 2, saved_);
  open_ = true;
  Draw(text, results, list, frameCode);
  // A code of 5 or more asks for the shadow and its last digit picks the frame: 12 is frame 2 with
  // a shadow, and the caller gets 2 back.
  frameCode %= 10;

  mouse_ = pressed_ = pending_ = inGroup_ = false;
  lastHit_ = lastKey_ = pressedButton_ = 0;
  queued_.clear();
  defaultButton_ = 1;
  listSelected_ = listTop_ = 1;
  clicks_ = PickListClicks{};

  const int last = static_cast<int>(text.size()) - 1;
  // The focus starts on the first control after the buttons, else on button 1, else nowhere (0).
  focus_ = 0;
  for (int i = layout_.buttons + 1; i <= last; ++i) {
    if (Kind(i) != DialogLayout::kTextLine) {
      focus_ = i;
      break;
    }
  }
  if (focus_ == 0) focus_ = layout_.buttons >= 1 ? 1 : 0;
  PlaceCursor();
  queued_ = std::string(1, static_cast<char>(kDummyKey));
  PaintButtons();
  con_.ShowMouse();
}

// Sorts the strings into controls by their first character and adds up the dialog's size. H starts
// at 4 for two borders, the separator and the button row. The size prefix of a list or field is
// cut off in the caller's own array, so it must be put back before that array opens another
// dialog.
void DialogEngine::Layout(StringArray& text, StringArray& results, const StringArray& list,
                          int placement) {
  DialogLayout& L = layout_;
  L = DialogLayout{};
  const int n = static_cast<int>(text.size()) - 1;
  L.controls.assign(n + 1, DialogLayout::Control{});
  int H = 4, W = 0, rows = 0;
  for (int i = 1; i <= n; ++i) {
    // Counted ahead of the main loop because entries 1..buttons are taken as the buttons: the
    // texts starting with '<' must stand before all others.
    if (!text[i].empty() && text[i][0] == '<') ++L.buttons;
  }
  const int entryWidth = Len(list.size() > 1 ? list[1] : std::string());

  for (int i = 1; i <= n; ++i) {
    std::string& t = text[i];
    DialogLayout::Control& c = L.controls[i];
    const char first = t.empty() ? '\0' : t[0];
    if (i <= L.buttons) {
      c.kind = DialogLayout::kButton;
    } else if (first == '[') {
      c.kind = DialogLayout::kCheckBox;
      ++H;
    } else if (first == '(') {
      c.kind = DialogLayout::kOption;
      ++H;
      L.options.push_back(i);
    } else if (first == '|' && L.list == 0 && t.find('|', 1) >= 2 && t.find('|', 1) <= 4) {
      // One list per dialog; a second one is shown as a text line.
      const size_t close = t.find('|', 1);
      c.kind = DialogLayout::kList;
      L.list = i;
      L.listWidth = entryWidth;
      L.listColumns = 1;
      // |12| is one column of 12 rows, |212| two columns of 12. With items 10 wide the second is 2
      // * 10 + 2 * 2 - 2 = 22 wide, counting the gap of 2 between columns.
      if (close == 4) {
        L.listColumns = std::max(1, Digits(t.substr(1, 1)));
        rows = Digits(t.substr(2, 2));
        L.listWidth = L.listColumns * entryWidth + 2 * L.listColumns - 2;
      } else {
        rows = Digits(t.substr(1, close - 1));
      }
      t.erase(0, close + 1);
    } else if (first == '{' && t.find('}') >= 2 && t.find('}') <= 4) {
      const size_t close = t.find('}');
      c.kind = DialogLayout::kField;
      H += 4;
      // {20} is a field 20 wide. Three characters between the braces, as in {#08}, make it numeric
      // and 8 wide; the first of them is not looked at.
      if (close == 4) {
        c.width = Digits(t.substr(2, 2));
        c.digitsOnly = 1;
      } else {
        c.width = Digits(t.substr(1, close - 1));
      }
      t.erase(0, close + 1);
      std::string& r = results[i];
      // The editor takes the string's length as the field's width, so the result is padded or cut
      // to fit.
      r.resize(c.width, ' ');
      W = std::max(W, c.width + 4);
    } else {
      c.kind = DialogLayout::kTextLine;
      ++H;
      if (t == " ") t.clear();
    }
  }

  if (L.list) {
    // A list needs 8 lines besides its items: two borders, a blank line, the caption, two box
    // lines, the separator and the buttons. It grows with the dialog: 5 rows asked for beside
    // controls that need a height of 15 become 15 - 8 = 7. The minimum of 9 leaves one row.
    H = std::max({H, rows + 8, 9});
  }
  int longest = 0;
  for (int i = L.buttons + 1; i <= n; ++i) {
    if (i != L.list) longest = std::max(longest, Len(text[i]));
  }
  W = std::max(W, 6 + longest);
  // With nothing beside the list, the 6 columns meant for the left part are dropped: a list 20
  // wide then needs 24, for its box and the two borders.
  if (L.list && L.list == n && n == L.buttons + 1) W -= 6;
  if (L.list) W += L.listWidth + 4;
  int buttonRow = 0;
  for (int i = 1; i <= L.buttons; ++i) buttonRow += Len(text[i]) + 2;
  W = std::max(W, buttonRow);

  L.height = H;
  L.width = W;
  L.listRows = L.list ? H - 8 : 0;
  // H = 11 gives rows 8 to 18, and W = 40 gives columns 21 to 60. A placement other than 0 starts
  // at the cursor's row but stays centred across.
  L.top = placement == 0 ? 13 - H / 2 : con_.CursorRow();
  L.left = 41 - W / 2;
  L.bottom = L.top + H - 1;
  L.right = L.left + W - 1;

  int fg, bg;
  Console::SplitAttr(colour_, fg, bg);
  L.highlight = Console::MakeAttr(fg == 15 ? 0 : 15, bg);
}

void DialogEngine::Draw(const StringArray& text, StringArray& results, StringArray& list,
                        int frameCode) {
  DialogLayout& L = layout_;
  const int colour = colour_;
  con_.HideMouse();
  con_.ClearRect(L.top, L.left, L.bottom, L.right, colour);
  if (frameCode >= 5) {
    con_.PaintRect0(L.bottom + 1, L.left + 3, L.bottom + 1, L.right + 1, kShadowAttr);
    con_.PaintRect0(L.top + 1, L.right + 1, L.bottom + 1, L.right + 2, kShadowAttr);
  }
  frame_ = frameCode % 10;
  con_.DrawBox(L.top, L.left, L.bottom, L.right, frame_, colour);
  con_.PrintAt(text[0], L.top, 41 - Len(text[0]) / 2, colour);

  const Separator sep = SeparatorOf(frame_);
  std::string line(1, static_cast<char>(sep.left));
  line += std::string(std::max(0, L.right - L.left - 1), static_cast<char>(sep.line));
  line += static_cast<char>(sep.right);
  con_.PrintAt(line, L.bottom - 2, L.left, colour);

  DrawButtons(text);
  DrawControls(text, results);
  SelectFirstOption(results);
  con_.ShowMouse();

  if (L.list) {
    const DialogLayout::Control& c = L.controls[L.list];
    int top = 1;
    DrawPickList(con_, list, 1, top, static_cast<int>(list.size()) - 1, colour, kListHighlight,
                 L.listRows, L.listColumns, 2, c.cursorRow, c.cursorCol);
    results[L.list].clear();
  }
}

// The button row: G blanks before each button, one fewer before a single one.
void DialogEngine::DrawButtons(const StringArray& text) {
  DialogLayout& L = layout_;
  const int colour = colour_;
  int total = 0;
  for (int i = 1; i <= L.buttons; ++i) total += Len(text[i]);
  const int G = (L.right - L.left - total + 1) / (L.buttons + 1);
  int column = L.left + 1 + (L.buttons == 1 ? -1 : 0);
  for (int i = 1; i <= L.buttons; ++i) {
    column += G;
    L.buttonColumns.push_back(column);
    con_.PrintAt(text[i], L.bottom - 1, column, colour);
    L.hotSpots.push_back({L.bottom - 1, column, L.bottom - 1, column + Len(text[i]) - 1, i});
    L.controls[i].cursorRow = L.bottom - 1;
    L.controls[i].cursorCol = column + 2;
    column += Len(text[i]);
  }
}

// The text lines, check boxes, options, fields and the list, each with its hot spot and where
// its cursor goes.
void DialogEngine::DrawControls(const StringArray& text, StringArray& results) {
  DialogLayout& L = layout_;
  const int n = static_cast<int>(text.size()) - 1;
  const int colour = colour_;
  const int O = L.list ? (L.listWidth + 4) / 2 : 0;
  int lineNo = 1;
  for (int i = L.buttons + 1; i <= n; ++i) {
    DialogLayout::Control& c = L.controls[i];
    const std::string& t = text[i];
    const int row = L.top + lineNo;
    switch (c.kind) {
      case DialogLayout::kTextLine:
        con_.PrintAt(t, row, 41 - Len(t) / 2 - O, colour);
        ++lineNo;
        break;
      case DialogLayout::kCheckBox:
      case DialogLayout::kOption:
        con_.PrintAt(t, row, L.left + 3, colour);
        if (!results[i].empty()) con_.PrintAt(results[i], row, L.left + 4, colour);
        L.hotSpots.push_back({row, L.left + 4, row, L.left + 2 + Len(t), i});
        c.cursorRow = row;
        c.cursorCol = L.left + 4;
        ++lineNo;
        break;
      case DialogLayout::kField: {
        const int X = 41 - c.width / 2 - O;
        con_.PrintAt(t, row, X - 1, colour);
        con_.DrawBox(row + 1, X - 1, row + 3, X + c.width, 1, colour);
        con_.PrintAt(results[i], row + 2, X, colour);
        L.hotSpots.push_back({row + 2, X, row + 2, X + c.width - 1, i});
        c.cursorRow = row + 2;
        c.cursorCol = X;
        lineNo += 4;
        break;
      }
      case DialogLayout::kList: {
        const int Q = L.right - L.listWidth - 1;
        con_.PrintAt(t, L.top + 2, Q - 1, colour);
        con_.DrawBox(L.top + 3, Q - 1, L.bottom - 3, Q + L.listWidth, 1, colour);
        L.hotSpots.push_back({L.top + 4, Q, L.bottom - 4, Q + L.listWidth - 1, i});
        c.cursorRow = L.top + 4;
        c.cursorCol = Q;
        break;
      }
      default: break;
    }
  }
}

// The option that starts selected: the one marked by the caller, else the first.
void DialogEngine::SelectFirstOption(StringArray& results) {
  const DialogLayout& L = layout_;
  const int colour = colour_;
  selectedOption_ = 0;
  for (int o : L.options) {
    if (!results[o].empty()) {
      selectedOption_ = o;
      break;
    }
  }
  if (selectedOption_ == 0 && !L.options.empty()) {
    selectedOption_ = L.options.front();
    results[selectedOption_] = std::string(1, static_cast<char>(kOptionMark));
    con_.PrintAt(results[selectedOption_], L.controls[selectedOption_].cursorRow, L.left + 4,
                 colour);
  }
}

// ---------------------------------------------------------------- painting

void DialogEngine::PaintButtons() {
  for (int i = 1; i <= layout_.buttons; ++i) {
    const HotSpot& h = layout_.hotSpots[i - 1];
    const int attr = i == defaultButton_ ? layout_.highlight : colour_;
    // Only the end characters show the default; the label between them belongs to PaintPressed, so
    // neither undoes the other's colours.
    con_.PaintRect0(h.r1, h.c1, h.r1, h.c1, attr);
    con_.PaintRect0(h.r1, h.c2, h.r1, h.c2, attr);
  }
}

void DialogEngine::PaintPressed(int button, int attr) {
  if (button < 1 || button > layout_.buttons) return;
  const HotSpot& h = layout_.hotSpots[button - 1];
  if (h.c2 - h.c1 >= 2) con_.PaintRect0(h.r1, h.c1 + 1, h.r1, h.c2 - 1, attr);
}

void DialogEngine::PlaceCursor() {
  if (focus_ < 1 || focus_ >= static_cast<int>(layout_.controls.size())) return;
  const DialogLayout::Control& c = layout_.controls[focus_];
  con_.Locate(c.cursorRow, c.cursorCol, 1, 0, 7);
}

// Moves the mark on the screen and in results together, so the two agree. The mark is provisional:
// Close replaces it with a number.
void DialogEngine::SelectOption(int option, StringArray& results) {
  const int row = [&](int o) { return layout_.controls[o].cursorRow; }(option);
  if (selectedOption_ && selectedOption_ != option) {
    con_.PrintAt(" ", layout_.controls[selectedOption_].cursorRow, layout_.left + 4, colour_);
    results[selectedOption_].clear();
  }
  con_.PrintAt(std::string(1, static_cast<char>(kOptionMark)), row, layout_.left + 4, colour_);
  results[option] = std::string(1, static_cast<char>(kOptionMark));
  selectedOption_ = option;
}

// Needs the focus on a check box. The result is the state: empty is off, anything else is on.
void DialogEngine::ToggleCheck(StringArray& results) {
  const int row = layout_.controls[focus_].cursorRow;
  if (results[focus_].empty()) {
    results[focus_] = "X";
    con_.PrintAt("X", row, layout_.left + 4, colour_);
  } else {
    results[focus_].clear();
    con_.PrintAt(" ", row, layout_.left + 4, colour_);
  }
}

// ---------------------------------------------------------------- events

int DialogEngine::HotSpotAt(int row, int col) const {
  for (int i = static_cast<int>(layout_.hotSpots.size()); i >= 1; --i) {
    const HotSpot& h = layout_.hotSpots[i - 1];
    if (row >= h.r1 && row <= h.r2 && col >= h.c1 && col <= h.c2) return h.code;
  }
  return 0;
}

// The next control from `from` in direction step (+1 Tab, -1 Shift+Tab), passing text lines:
// after the last element comes button 1, before button 1 the last element.
int DialogEngine::NextFocus(int from, int step) const {
  const int n = static_cast<int>(layout_.controls.size()) - 1;
  if (n < 1) return from;
  int i = from;
  // The limit ends the search when there are only text lines; a sole control is found again by
  // going round once.
  for (int guard = 0; guard <= n; ++guard) {
    i += step;
    if (i > n) i = 1;
    if (i < 1) i = n;
    if (Kind(i) != DialogLayout::kTextLine) return i;
  }
  return from;
}

int DialogEngine::Event(int& choice, StringArray& text, StringArray& results, StringArray& list) {
  if (!queued_.empty()) {
    lastKey_ = KeyCodeOf(queued_);
    queued_.clear();
    mouse_ = false;
    if (int r = KeyStep(lastKey_, choice, text, results)) return r;
    return ControlStep(false, choice, text, results, list);
  }
  for (;;) {
    // The mouse is looked at first, so a key typed with a press waits for the next event.
    int row = 0, col = 0, button = 0, hit = 0;
    con_.MouseHotSpot(layout_.hotSpots, static_cast<int>(layout_.hotSpots.size()), row, col, button,
                      hit);
    if (button == 0) held_ = false;
    // A button held off the controls, or still held since the last event, is waited on, not
    // the keys; but a key typed meanwhile ends the hold as its release would (a release lost
    // outside the window never comes).
    if (button != 0 && (held_ || hit <= 0) && con_.KeyQueued(kTakesPaste | kTakesWheel)) {
      con_.WaitButtonsUp();
      held_ = false;
      continue;
    }
    if (button != 0) lastHit_ = hit;
    if (button != 0 && hit > 0) {
      held_ = true;
      // A press over a control (the right button acts like the left one).
      focus_ = hit;
      if (Kind(hit) == DialogLayout::kButton) {
        if (pressedButton_ && pressedButton_ != hit) PaintPressed(pressedButton_, colour_);
        defaultButton_ = hit;
        pressed_ = true;
        pressedButton_ = hit;
        PaintPressed(hit, kPressedAttr);
      }
      mouse_ = true;
      lastKey_ = kMousePress;
      if (int r = KeyStep(kMousePress, choice, text, results)) return r;
      return ControlStep(true, choice, text, results, list);
    }
    if (button == 0 && pressed_ && (lastHit_ == 0 || Kind(lastHit_) == DialogLayout::kButton)) {
      pressed_ = false;
      PaintPressed(pressedButton_, colour_);
      pressedButton_ = 0;
      return UseButton(defaultButton_, choice, text);
    }
    const std::string k = button == 0 ? con_.PollKey() : std::string();
    if (!k.empty()) {
      mouse_ = false;
      lastKey_ = KeyCodeOf(k);
    }
    if (!k.empty() || (pending_ && button == 0)) {
      if (int r = KeyStep(lastKey_, choice, text, results)) return r;
      return ControlStep(false, choice, text, results, list);
    }
  }
}

// The key step; returns 4 when the dialog is finished, 0 to go on with the control step.
int DialogEngine::KeyStep(int code, int& choice, StringArray& text, StringArray& results) {
  const bool onOption = Kind(focus_) == DialogLayout::kOption;
  const auto& opts = layout_.options;
  auto moveFocus = [&](int to) {
    focus_ = to;
    if (Kind(focus_) == DialogLayout::kButton) {
      defaultButton_ = focus_;
    } else {
      defaultButton_ = 1;
    }
  };
  switch (code) {
    case kTab:
      // A group of options is one stop for Tab: with options 4, 5 and 6 and the focus on 5, the
      // search starts from 6, so 6 is passed over.
      moveFocus(NextFocus(inGroup_ && onOption && !opts.empty() ? opts.back() : focus_, 1));
      if (Kind(focus_) != DialogLayout::kOption) inGroup_ = false;
      break;
    case -scan::ShiftTab:
      moveFocus(NextFocus(inGroup_ && onOption && !opts.empty() ? opts.front() : focus_, -1));
      if (Kind(focus_) != DialogLayout::kOption) inGroup_ = false;
      break;
    case -scan::Up:
    case -scan::Right:
    case -scan::Left:
    case -scan::Down:
      if (inGroup_ && onOption && !opts.empty()) {
        auto it = std::find(opts.begin(), opts.end(), selectedOption_);
        int idx = it == opts.end() ? 0 : static_cast<int>(it - opts.begin());
        const int m = static_cast<int>(opts.size());
        const bool back = code == -scan::Up || code == -scan::Right;
        // Wraps at both ends. Adding m keeps the remainder from going negative: back from the
        // first of three is (0 + 3 - 1) % 3 = 2, the last.
        idx = back ? (idx + m - 1) % m : (idx + 1) % m;
        SelectOption(opts[idx], results);
        focus_ = opts[idx];
      }
      break;
    case ' ':
      if (Kind(focus_) == DialogLayout::kCheckBox) {
        ToggleCheck(results);
      } else {
        return UseButton(defaultButton_, choice, text);
      }
      break;
    case kEnter: return UseButton(defaultButton_, choice, text);
    case kEscape: return Cancel(choice);
    default: break;
  }
  return 0;
}

int DialogEngine::ControlStep(bool mousePress, int& choice, StringArray& text, StringArray& results,
                              StringArray& list) {
  const int kind = Kind(focus_);
  if (kind != DialogLayout::kOption) inGroup_ = false;
  if (kind != DialogLayout::kButton) defaultButton_ = 1;
  PaintButtons();
  PlaceCursor();

  switch (kind) {
    case DialogLayout::kOption:
      if (mousePress || mouse_) {
        SelectOption(focus_, results);
        inGroup_ = true;
      } else if (!inGroup_) {
        if (selectedOption_) focus_ = selectedOption_;
        inGroup_ = true;
      }
      break;
    case DialogLayout::kCheckBox:
      if (mousePress) {
        pending_ = true;
      } else if (pending_) {
        pending_ = false;
        ToggleCheck(results);
      }
      break;
    case DialogLayout::kField:
      if (const int action = FieldStep(choice, text, results)) return action;
      break;
    case DialogLayout::kList:
      if (const int action = ListStep(choice, text, results, list)) return action;
      break;
    default: break;
  }

  // The end of the event.
  PlaceCursor();
  choice = defaultButton_;
  return 3;
}

int DialogEngine::FieldStep(int& choice, StringArray& text, StringArray& results) {
  const DialogLayout::Control& c = layout_.controls[focus_];
  fieldCursor_ = c.cursorCol;
  for (;;) {
    int length = 0, key = 0, row = c.cursorRow, col = c.cursorCol;
    EditField(con_, results[focus_], length, key, c.digitsOnly, 0, colour_, colour_, row, col,
              fieldCursor_);
    if (key == kEnter) return UseButton(defaultButton_, choice, text);
    if (key == kEscape) return Cancel(choice);
    if (key < 0 && keyHook_ && keyHook_(key, results)) {
      DrawFields(results);
      continue;
    }
    if (!KeepsFocus(key, row, col)) return 0;
  }
}

void DialogEngine::DrawFields(StringArray& results) {
  for (size_t i = 1; i < layout_.controls.size() && i < results.size(); ++i) {
    const DialogLayout::Control& c = layout_.controls[i];
    if (c.kind != DialogLayout::kField) continue;
    std::string& r = results[i];
    r.resize(static_cast<size_t>(c.width), ' ');
    con_.PrintAt(r, c.cursorRow, c.cursorCol, colour_);
  }
}

int DialogEngine::ListStep(int& choice, StringArray& text, StringArray& results,
                           StringArray& list) {
  const DialogLayout::Control& c = layout_.controls[focus_];
  const int count = static_cast<int>(list.size()) - 1;
  for (;;) {
    int key = 0, row = c.cursorRow, col = c.cursorCol;
    PickList(con_, list, listSelected_, listTop_, count, key, colour_, kListHighlight,
             layout_.listRows, layout_.listColumns, 2, row, col, clicks_);
    if (listSelected_ >= 1 && listSelected_ <= count) results[focus_] = list[listSelected_];
    if (key == kEnter) return UseButton(defaultButton_, choice, text);
    if (key == kDoubleClick) {
      // The second click's button may still be down: finish only when it is let go, or the
      // next dialog's list would take the held button for a press on its own entries.
      int status = 0, presses = 0, x = 0, y = 0;
      con_.MouseButtonPresses(1, status, presses, x, y);
      con_.WaitButtonsUp();
      return UseButton(101, choice, text);
    }
    if (key == kEscape) return Cancel(choice);
    if (key == -scan::F1) {
      if (help_) help_(TrimRight(results[focus_]));
      continue;
    }
    if (!KeepsFocus(key, row, col)) return 0;
  }
}

int DialogEngine::ClickTo(int row, int col) {
  const int h = HotSpotAt(row, col);
  if (h == 0) return 0;
  focus_ = h;
  lastHit_ = h;
  if (Kind(h) == DialogLayout::kButton) {
    defaultButton_ = h;
    pressed_ = true;
    pressedButton_ = h;
    PaintPressed(h, kPressedAttr);
  } else {
    defaultButton_ = 1;
  }
  PaintButtons();
  return 3;
}

bool DialogEngine::KeepsFocus(int key, int row, int col) {
  if (key == kBackspace || (key >= 32 && key <= 126) || (key <= -59 && key >= -131) ||
      key == kMouseRight || key == kMouseMiddle) {
    return true;
  }
  if (key == kMouseLeft) return ClickTo(row, col) == 0;
  queued_ = key == -scan::ShiftTab ? ExtKey(scan::ShiftTab) : CharKey(kTab);
  return false;
}

// A button whose text contains "cancel", in any mix of case, ends the dialog as Esc does, with
// choice -1 instead of its number.
int DialogEngine::UseButton(int d, int& choice, const StringArray& text) {
  choice = d;
  const int b = d == 101 ? 1 : d;
  if (b >= 1 && b < static_cast<int>(text.size()) && ContainsCancel(text[b])) return Cancel(choice);
  return 4;
}

// Sets only the code; the old results come back in Close, so the caller must pass the -1 on to it.
int DialogEngine::Cancel(int& choice) {
  choice = -1;
  return 4;
}

void DialogEngine::Close(int choice, StringArray& results) {
  if (choice == -1) {
    const bool hasControls = static_cast<int>(layout_.controls.size()) - 1 > layout_.buttons;
    if (hasControls) {
      for (size_t i = 1; i < results.size(); ++i) {
        results[i] = i < savedResults_.size() ? savedResults_[i] : std::string();
      }
    }
  } else {
    const auto& opts = layout_.options;
    auto it = std::find(opts.begin(), opts.end(), selectedOption_);
    if (it != opts.end()) {
      // All options get the number of the selected one after a blank: choosing the second of three
      // leaves " 2" in each, so the caller can read any of them.
      const std::string number = " " + std::to_string(it - opts.begin() + 1);
      for (int o : opts) results[o] = number;
    }
  }
  con_.HideMouse();
  // Must be the rectangle saved in Open, so layout_ has to stay unchanged while the dialog is up.
  con_.RestoreRect(layout_.top, layout_.left, layout_.bottom + 1, layout_.right + 2, saved_);
  savedResults_.clear();
  open_ = false;
}

}  // namespace tessaly
