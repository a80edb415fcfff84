#include "picker/controls.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "controls/editfield.h"
#include "controls/picklist.h"

namespace tessaly {

using namespace picker_attr;

namespace {

std::string Ch(int code) {
  return std::string(1, static_cast<char>(code));
}

// The list's first-letter rule: on both sides a code above 96 is reduced by 32.
int ListFold(int c) {
  return c > 96 ? c - 32 : c;
}

// Alt with a letter, a digit or a function key.
bool IsAltKey(int code) {
  if (code >= 0) return false;
  return AltLetterOf(-code) != 0 || (-code >= scan::AltF1 && -code <= scan::AltF10);
}

}  // namespace

// ---------------------------------------------------------------- frames and panels

namespace {

// The character and colour of each part of a frame.
struct FrameLook {
  struct Part {
    int ch, attr;
  };
  Part topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight;
};

// Dark double lines top and left, white single lines bottom and right: pressed in.
constexpr FrameLook kSunken = {{201, kDark},  {205, kDark}, {184, kWhite}, {186, kDark},
                               {179, kWhite}, {211, kDark}, {196, kWhite}, {217, kWhite}};
// White at the top and left, dark grey at the bottom and right: raised.
constexpr FrameLook kRaised = {{219, kWhite},  {223, kWhite}, {220, kDark}, {219, kHigh},
                               {219, kShadow}, {223, kWhite}, {220, kDark}, {219, kDark}};

void DrawFrame(Console& con, int r1, int c1, int r2, int c2, const FrameLook& f) {
  const auto put = [&con](const FrameLook::Part& p, int r, int c) {
    con.PrintAt(Ch(p.ch), r, c, p.attr);
  };
  con.HideMouse();
  put(f.topLeft, r1, c1);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(f.top, r1, c);
  put(f.topRight, r1, c2);
  for (int r = r1 + 1; r <= r2 - 1; ++r) {
    put(f.left, r, c1);
    put(f.right, r, c2);
  }
  put(f.bottomLeft, r2, c1);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(f.bottom, r2, c);
  put(f.bottomRight, r2, c2);
  con.ShowMouse();
}

}  // namespace

void PickerControls::SunkenFrame(int r1, int c1, int r2, int c2) {
  DrawFrame(con_, r1, c1, r2, c2, kSunken);
}

void PickerControls::RaisedFrame(int r1, int c1, int r2, int c2) {
  DrawFrame(con_, r1, c1, r2, c2, kRaised);
}

int PickerControls::ExplodePause(int r1, int c1, int r2, int c2) {
  const int h = (r2 - r1 + 1) / 2;
  const int w = (c2 - c1 + 1) / 2 - 1;
  if (h <= 0 || w <= 0) return 0;
  return std::min(30 / h, 120 / w);
}

void PickerControls::ExplodePanel(int r1, int c1, int r2, int c2) {
  if (!calibrated_) {
    calibration_ = con_.CalibrateDelay();
    calibrated_ = true;
  }
  const int h = (r2 - r1 + 1) / 2;
  const int w = (c2 - c1 + 1) / 2 - 1;
  if (h > 0 && w > 0) {
    const int pause = ExplodePause(r1, c1, r2, c2);
    // The growing rectangle is centred on the screen's middle column, whatever the panel's place.
    for (int e = 2; e <= w; e += 2) {
      const int f = std::max((e * h) / w, 1);
      con_.ClearRect(r1 + h - f, 40 - e, r2 + f - h, 40 + e, kNormal);
      con_.Pause(pause, calibration_);
    }
  }
  con_.ClearRect(r1 + 1, c1 + 1, r2 - 1, c2 - 1, kNormal);
  RaisedFrame(r1, c1, r2, c2);
}

// ---------------------------------------------------------------- name field

void PickerControls::SelectAllField(std::string& text, int left, int right, int numeric, int& key,
                                    int& row, int& col, int& cursor) {
  const int width = right - left + 1;
  if (width < 1) {
    key = 0;
    return;
  }
  std::string buffer = text.substr(0, width);
  buffer.resize(width, ' ');
  row = con_.CursorRow();
  cursor = left + static_cast<int>(text.size());
  // The old text shows selected: the next printable key replaces it.
  con_.PrintAt(buffer, row, left, kNormal);
  con_.PrintAt(text.substr(0, width), row, left, kHigh);
  con_.Locate(row, std::min(cursor, right), 1);

  // An Alt key still coming from the hot key that got here, or one handed back by the last call
  // and not taken by the caller, is dropped (the keyboard tells Alt only with a key).
  for (int k = con_.PeekKey(kTakesPaste);
       k != 0 && IsAltKey(k) && (con_.AltKeyDown() || k == altReturned_);
       k = con_.PeekKey(kTakesPaste))
    con_.PollKey(kTakesPaste);
  altReturned_ = 0;

  int buttons = 0, pointerRow = 0, pointerCol = 0;
  for (;;) {
    if (con_.PeekKey(kTakesPaste) != 0) break;
    int x, y;
    con_.MouseState(x, y, buttons);
    if (buttons != 0) {
      pointerRow = y / Console::kCellHeight + 1;
      pointerCol = x / Console::kCellWidth + 1;
      break;
    }
  }
  con_.PrintAt(buffer, row, left, kNormal);
  col = left;

  const int waiting = con_.PeekKey(kTakesPaste);
  if (waiting == 0) {
    // The click that ended the wait has been seen here, so it is answered here, as the text
    // field would: on the field it places the cursor, anywhere else it ends the editing.
    if (buttons == 1 && pointerRow == row && pointerCol >= left && pointerCol <= right) {
      cursor = pointerCol;
    } else {
      key = buttons == 1 ? kMouseLeft : buttons == 2 ? kMouseRight : kMouseMiddle;
      row = pointerRow;
      col = pointerCol;
      cursor = left;
      int status, count, x, y;
      con_.MouseButtonPresses(1, status, count, x, y);
      return;
    }
  }
  if (IsAltKey(waiting)) {
    // Hot keys belong to the caller: hand it over without editing, still queued.
    key = waiting;
    altReturned_ = waiting;
    return;
  }
  if ((waiting >= 32 && waiting <= 254) || waiting == -scan::Paste) {
    buffer.assign(width, ' ');
    con_.PrintAt(buffer, row, left, kNormal);
    cursor = left;
  }
  int length = 0, r = row, c = left;
  EditField(con_, buffer, length, key, numeric, 0, kNormal, kNormal, r, c, cursor);
  if (key >= kMouseLeft) {
    cursor = left;
    int status, count, x, y;
    con_.MouseButtonPresses(1, status, count, x, y);
    col = c;
  }
  row = r;
  text = buffer.substr(0, std::clamp(length, 0, width));
}

// ---------------------------------------------------------------- file list

void FirstLetterIndex::Build(const StringArray& entries, int n) {
  for (auto& v : positions_) v.clear();
  for (int i = 1; i <= n && i < static_cast<int>(entries.size()); ++i) {
    if (entries[i].empty()) continue;
    positions_[ListFold(static_cast<unsigned char>(entries[i][0]))].push_back(i);
  }
  n_ = n;
  built_ = true;
}

int FirstLetterIndex::Next(int c, int from) const {
  const std::vector<int>& v = positions_[ListFold(c & 0xFF)];
  if (v.empty()) return 0;
  auto it = std::upper_bound(v.begin(), v.end(), from);
  return it != v.end() ? *it : v.front();
}

int PickerControls::LastView(int n, int rows, int cols) {
  if (rows < 1) return 1;
  const int needed = (n + rows - 1) / rows;
  return std::max(1, rows * (needed - cols) + 1);
}

struct PickerControls::FileListRun {
  PickerControls& controls;
  const StringArray& items;
  int n, count, rows, cols, width;
  int R, C, bottom, right;  // the frame
  int last, page;           // the last top that still fills the view; entries in a view
  int& top;
  int& selection;
  const FirstLetterIndex* index;

  void KeepVisible() {
    selection = std::clamp(selection, 1, count);
    if (selection < top || selection >= top + page)
      top = std::max(1, std::min((selection / cols) * cols, last));
    top = std::max(1, top);
    top -= (top - 1) % rows;  // the list shows whole columns
  }

  void CellOf(int entry, int& r, int& c) const {
    const int k = (entry - top) / rows, j = (entry - top) % rows + 1;
    r = R + j;
    c = C + 2 + k * (width + 1);
  }

  void DrawInactive() {
    Console& con = controls.con_;
    con.HideMouse();
    con.ClearRect(R + 1, C + 1, R + rows, right - 1, kNormal);
    controls.SunkenFrame(R, C, bottom, right);
    for (int k = 0; k < cols; ++k)
      for (int j = 1; j <= rows; ++j) {
        const int e = top + k * rows + j - 1;
        if (e > n) break;
        con.PrintAt(items[e].substr(0, width), R + j, C + 2 + k * (width + 1),
                    e == selection ? kWhite : kNormal);
      }
    con.ShowMouse();
  }

  // The next entry after the selection whose first letter is c, or 0.
  int NextByLetter(int c) const {
    if (index != nullptr && index->Built(n)) return index->Next(c, selection);
    for (int i = 1; i <= n; ++i) {
      const int e = (selection + i - 1) % n + 1;
      if (ListFold(static_cast<unsigned char>(items[e][0])) == ListFold(c)) return e;
    }
    return 0;
  }

  // One code the pick list handed back, after a mouse code (r, c) the pointer's cell. True when
  // the list ends, with key as the caller gets it (Space and a double click are Enter, a right
  // click Escape) and, after a click outside the frame, row and col its cell.
  bool Step(int& key, int r, int c, int& row, int& col) {
    Console& con = controls.con_;
    if (key == ' ') key = kEnter;
    if (key == kEnter || key == kEscape || key == kTab || key == -scan::ShiftTab) return true;
    // F3 shows or plays the highlighted file: the caller's to do, the list goes on after.
    if (key == -scan::F3) return true;
    if (key >= 33 && key <= 255) {
      const int found = NextByLetter(key);
      if (found >= 1 && found <= n) selection = found;
    } else if (key == -scan::PgUp) {
      top = std::max(1, top - page);
      selection = std::max(1, selection - page);
    } else if (key == -scan::PgDn) {
      top = std::max(1, std::min(top + page, last));
      selection = std::min(selection + page, count);
    } else if (key == -scan::Home) {
      top = 1;
      selection = 1;
    } else if (key == -scan::End) {
      top = last;
      selection = count;
    } else if (key == kMouseLeft) {
      if (r < R || r > bottom || c < C || c > right) {
        row = r;
        col = c;
        return true;
      }
      if (c == C || c == right) {
        if (c == C) {
          selection = std::max(1, selection - rows);
          top = std::max(1, top - rows);
        } else {
          selection = std::min(count, selection + rows);
          top = std::max(1, std::min(top + rows, last));
        }
        // Held on the edge, the list goes on scrolling, at a pace the eye can follow.
        int x, y, b;
        con.MouseState(x, y, b);
        if (b & 1) con.WaitTicks(2);
      }
    } else if (key == kMouseRight || key == kDoubleClick) {
      int status, cnt, x, y;
      con.MouseButtonPresses(key == kMouseRight ? 2 : 1, status, cnt, x, y);
      con.WaitButtonsUp();
      key = key == kMouseRight ? kEscape : kEnter;
      return true;
    }
    return false;
  }
};

void PickerControls::FileList(const StringArray& entries, int& top, int rows, int cols, int& mode,
                              int& key, int& row, int& col, int& selection,
                              const FirstLetterIndex* index) {
  const int width = entries.size() > 1 ? static_cast<int>(entries[1].size()) : 12;
  int n = static_cast<int>(entries.size()) - 1;
  while (n > 0 && entries[n].empty()) --n;
  // An empty directory still gets a list to stand in: one blank cell that nothing can pick.
  static const StringArray kEmpty{std::string(), std::string(12, ' ')};
  const int count = std::max(n, 1);
  const int R = con_.CursorRow(), C = con_.CursorCol();
  FileListRun run{*this,
                  n > 0 ? entries : kEmpty,
                  n,
                  count,
                  rows,
                  cols,
                  width,
                  R,
                  C,
                  R + rows + 1,
                  C + cols * (width + 1) + 2,
                  LastView(count, rows, cols),
                  rows * cols,
                  top,
                  selection,
                  index};
  run.KeepVisible();
  if (mode < 2) {
    run.DrawInactive();
    mode = 3;
    return;
  }
  for (;;) {
    run.KeepVisible();
    int r = R + 1, c = C + 2;
    PickList(con_, run.items, selection, top, count, key, kNormal, kHigh, rows, cols, 1, r, c,
             clicks_);
    if (run.Step(key, r, c, row, col)) break;
  }
  // The selection keeps its inactive look while another control has the focus.
  run.KeepVisible();
  int r, c;
  run.CellOf(selection, r, c);
  con_.PaintRect(r, c, r, c + width - 1, kWhite);
}

// ---------------------------------------------------------------- message box

MessageBoxLayout MessageBoxLayout::Compute(int messageLength, const std::vector<int>& labels) {
  MessageBoxLayout lay;
  const int n = static_cast<int>(labels.size()) + 1;
  int W = 0;
  for (int len : labels) W += len + 4;
  const int M = messageLength;
  int margin, gap;
  if (M < W + 2 * n - 4) {
    lay.innerWidth = W + 2 * n - 4;
    margin = 0;
    gap = 2;
  } else {
    lay.innerWidth = M;
    margin = gap = (M - W) / n;
  }
  lay.messageColumn = (lay.innerWidth - M) / 2 + 2;
  lay.width = lay.messageColumn + M;
  int col = margin + 2;
  for (int len : labels) {
    lay.buttonColumns.push_back(col);
    lay.width = std::max(lay.width, col + len + 4);
    col += len + gap + 5;
  }
  return lay;
}

void PickerControls::DrawButton(int row, int col, const std::string& label, bool focused) {
  con_.PrintAt(Ch(222), row, col, kWhite);
  con_.PrintAt(" " + label + " ", row, col + 1, focused ? kHigh : kNormal);
  con_.PrintAt(Ch(221), row, col + static_cast<int>(label.size()) + 3, kDark);
}

struct PickerControls::MessageBoxRun {
  PickerControls& controls;
  std::vector<std::string> labels;
  std::vector<int> columns;  // where each button starts
  int buttonRow;
  int focus = 0;  // 0-based

  int count() const { return static_cast<int>(labels.size()); }

  void Draw() {
    for (int i = 0; i < count(); ++i)
      controls.DrawButton(buttonRow, columns[i], labels[i], i == focus);
  }

  // The pressed look: the previous focus goes back to normal, the button lights up, a short
  // pause lets the user see it.
  void Press(int i) {
    focus = i;
    Draw();
    controls.con_.Pause(50, controls.calibration_);
  }

  // The button whose label starts with the letter, case-blind; -1 for none.
  int LabelOf(int c) const {
    for (int i = 0; i < count(); ++i)
      if (!labels[i].empty() && UpperAscii(labels[i][0]) == UpperAscii(static_cast<char>(c)))
        return i;
    return -1;
  }

  // One key: the answer (0 for Escape, n for the nth button), or -1 to go on.
  int KeyStep(int code) {
    if (code == kTab || code == -scan::Down || code == -scan::Right) {
      focus = (focus + 1) % count();
      Draw();
    } else if (code == -scan::ShiftTab || code == -scan::Up || code == -scan::Left) {
      focus = (focus + count() - 1) % count();
      Draw();
    } else if (code == kEnter) {
      return focus + 1;
    } else if (code == ' ') {
      Press(focus);
      return focus + 1;
    } else if (code == kEscape) {
      return 0;
    } else if (code > 32 && code < 256) {
      const int i = LabelOf(code);
      if (i >= 0) {
        Press(i);
        return i + 1;
      }
    } else if (code < 0) {
      const char letter = AltLetterOf(-code);
      const int i = letter ? LabelOf(static_cast<unsigned char>(letter)) : -1;
      if (i >= 0) {
        focus = i;
        Draw();
        return i + 1;
      }
    }
    return -1;
  }

  // One look at the mouse: the right button is Escape, a left press on a button answers it;
  // -1 to go on.
  int MouseStep() {
    int x, y, b;
    controls.con_.MouseState(x, y, b);
    const int row = y / Console::kCellHeight + 1, col = x / Console::kCellWidth + 1;
    if (b == 2) {
      controls.con_.WaitButtonsUp();
      return 0;
    }
    if (b != 1 || row != buttonRow) return -1;
    for (int i = 0; i < count(); ++i) {
      if (col >= columns[i] && col <= columns[i] + static_cast<int>(labels[i].size()) + 3) {
        Press(i);
        controls.con_.WaitButtonsUp();
        return i + 1;
      }
    }
    return -1;
  }
};

int PickerControls::MessageBox(const std::string& message, const std::string& label1,
                               const std::string& label2, const std::string& label3, int focus) {
  // Discard whatever was typed ahead: the box must be answered on purpose.
  while (!con_.PollKey().empty()) {
  }
  con_.ShowMouse();

  std::vector<std::string> labels{label1};
  if (!label3.empty()) {
    labels.push_back(label2);
    labels.push_back(label3);
  } else if (!label2.empty()) {
    labels.push_back(label2);
  }
  // A message wider than the screen would put the box off it; no caller's text comes close.
  const std::string text = message.substr(0, 70);
  std::vector<int> lengths;
  for (const auto& l : labels) lengths.push_back(static_cast<int>(l.size()));
  const MessageBoxLayout lay = MessageBoxLayout::Compute(static_cast<int>(text.size()), lengths);
  const int w = lay.width;
  const int t = con_.CursorRow();
  const int L = 40 - (w + 1) / 2;
  const int savedCol = con_.CursorCol();
  const bool savedVisible = con_.CursorVisible();

  std::vector<uint16_t> image;
  con_.SaveRect(t, L, t + 5, L + w + 3, image);
  con_.Locate(Console::kKeep, Console::kKeep, 0);
  ExplodePanel(t, L, t + 4, L + w + 1);
  con_.PrintAt(std::string(w, static_cast<char>(196)), t + 2, L + 1, kNormal);
  con_.PaintRect(t + 1, L + w + 2, t + 4, L + w + 3, kShadow);
  con_.PaintRect(t + 5, L + 2, t + 5, L + w + 3, kShadow);
  con_.PrintAt(text, t + 1, L + lay.messageColumn, kNormal);

  MessageBoxRun run{*this, labels, {}, t + 3};
  for (size_t i = 0; i < labels.size(); ++i) run.columns.push_back(L + lay.buttonColumns[i]);
  run.focus = std::clamp(focus, 1, run.count()) - 1;
  run.Draw();
  int result = -1;
  while (result < 0) {
    const std::string k = con_.PollKey();
    if (!k.empty()) {
      result = run.KeyStep(KeyCodeOf(k));
    } else if (con_.MousePresent()) {
      result = run.MouseStep();
    }
  }

  con_.RestoreRect(t, L, t + 5, L + w + 3, image);
  con_.Locate(t, savedCol, savedVisible ? 1 : 0);
  con_.HideMouse();
  return result;
}

bool PickerControls::IsRetryable(int errorNumber) {
  switch (errorNumber) {
    case 24:
    case 25:
    case 27:
    case 57:
    case 71: return true;
    default: return false;
  }
}

int PickerControls::ErrorBox(int errorNumber, const std::string& message) {
  const int row = con_.CursorRow(), col = con_.CursorCol();
  con_.Locate(con_.Rows() / 2 - 2);
  int answer;
  if (IsRetryable(errorNumber)) {
    answer = MessageBox(message, "Retry", "Cancel") == 1 ? 1 : 0;
  } else {
    answer = MessageBox(message, "Ok") == 0 ? -1 : 0;
  }
  con_.Locate(row, col);
  return answer;
}

}  // namespace tessaly
