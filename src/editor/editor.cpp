// The editor's calling contract, its window (frame, ruler, scroll bars, numbers) and the cursor
// movement keys with their scrolling.
#include "editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "console/keys.h"
#include "editor/editor_text.h"
#include "editor/history.h"

namespace tessaly {

namespace {
constexpr int kRulerLength = 260;
constexpr int kWheelLines = 3;  // lines a step of the wheel scrolls
constexpr int kLowStringSpace = 1280;
constexpr int kRulerAttr = 112, kNumberAttr = 63, kColonAttr = 48;
constexpr char kBarChar = static_cast<char>(176), kMarkerChar = 8;
constexpr int kNeutralScan = 1;  // the neutral key the block logic leaves: no key at all

std::string RightAligned(int value, int width) {
  // Digits from the right: a number too wide for its field keeps its last digits rather than
  // spilling over the bar.
  if (value < 0) {
    const std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width) return s.substr(s.size() - width);
    return std::string(width - s.size(), ' ') + s;
  }
  std::string s(std::max(width, 0), ' ');
  for (int i = width - 1; i >= 0; --i) {
    s[i] = static_cast<char>('0' + value % 10);
    value /= 10;
    if (value == 0) break;
  }
  return s;
}
}  // namespace

Editor::Editor(Console& con, EditorSettings settings) : con_(con), settings_(settings) {}

int32_t Editor::FreeStringSpace(const ScriptLines& lines) const {
  // The lines' total is kept from the last count: only the lines the script marked since then
  // are looked at again.
  if (lines.TakeMarked(ScriptLines::Watch::kSize, this, sizeMarked_) && sizeLines_ == &lines &&
      lineSizes_.size() == lines.size()) {
    for (const int i : sizeMarked_) {
      const uint32_t now = static_cast<uint32_t>(lines[i].size());
      lineBytes_ += static_cast<int64_t>(now) - lineSizes_[i];
      lineSizes_[i] = now;
    }
  } else {
    sizeLines_ = &lines;
    lineSizes_.resize(lines.size());
    lineBytes_ = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      lineSizes_[i] = static_cast<uint32_t>(lines[i].size());
      lineBytes_ += lineSizes_[i];
    }
  }
  int64_t used = static_cast<int64_t>(pasteHead_.size() + pasteTail_.size()) + lineBytes_;
  int64_t free = settings_.stringStoreSize - used;
  return static_cast<int32_t>(std::clamp<int64_t>(free, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- the call

void Editor::RunEditor(ScriptLines& lines, std::string& ExitKey, int& ActionCode, EditorState& st) {
  // A first call with another code is a caller's mistake; initialising anyway keeps the
  // window usable instead of drawing with an unset geometry.
  const bool setupCall = ActionCode == kEditorFirstCall || ActionCode == kEditorSetup;
  if (ActionCode == kEditorFirstCall || !initialised_) Initialise(st);
  if (setupCall || !initialised_) {
    Setup(lines, st);
    initialised_ = true;
  }
  // A setup follows a command, a menu or a dialog: a click made until now was theirs, and its
  // press count must not place the cursor where it was made.
  if (setupCall) ForgetMouse();
  // What changed the script since the last call (a command) is a step of its own, and it ends
  // a run of typing.
  if (history_ != nullptr && setupCall) history_->EndGroup();
  // No key and nothing the mouse did, with all as the last call left it (the looks at the input
  // between keys): steps 1 to 8 would change nothing.
  const bool idle =
      !setupCall && ExitKey.empty() && mouseAct_ == MouseAct::None && LeftAsIs(lines, st);
  const bool mouseActed = ExitKey.empty() && mouseAct_ != MouseAct::None;
  if (!idle) {
    NoteChange(lines, st, static_cast<int>(ChangeKind::kNone));
    const int kind = KindOfKey(ExitKey);

    // 1.
    PlaceCursor(st);
    // 2. (What the mouse did when no key was waiting is performed as a key would be.)
    PerformKey(lines, ExitKey, st);
    if (mouseActed) PerformMouse(lines, st);
    // 3.
    if (ExitKey.size() == 1 && FreeStringSpace(lines) < kLowStringSpace) con_.Bell();
    // 4.
    LeaveTouchedLine(lines, st);
    NoteChange(lines, st, kind);
    // 5.
    if (redrawPending_ || (!marking_ && st.highlightShown)) DrawTextRows(lines, st);
    redrawPending_ = false;
    if (!marking_) st.highlightShown = 0;
    // 6., 7.
    UpdateStatus(st);
    PlaceCursor(st);
    // 8.
    if (marking_ && (!ExitKey.empty() || mouseActed)) UpdateHighlight(st);
  }
  if (setupCall) {
    // 9.
    ExitKey.clear();
    ActionCode = kEditorStep;
  } else {
    // 10., 11.
    ExitKey = con_.PollKey(kTakesPaste | kTakesWheel);
    const bool shift = con_.ShiftKeyDown() != 0;
    // The mouse is looked at when no key is waiting; every press is answered or dropped here,
    // or the press counter would keep it and close the next help window at once.
    if (ExitKey.empty() && con_.MousePresent()) ReadMouse(st);
    // A cut or a paste made here on the key just read is noted at the next call's start, as a
    // step of its own (the key comes back neutral, so the shell adds nothing to it).
    BlockLogic(lines, ExitKey, shift, st);
  }
  // Read through the const script: a read that marked the line would have the history and
  // the free-space count look at it again after every key.
  if (lineTouched_ && touchedLine_ >= 1 && touchedLine_ <= lineCount_)
    touchedText_ = std::as_const(lines)[touchedLine_];
  // 12.
  st.insertMode = static_cast<int16_t>(workingInsertMode_);
  handedLine_ = st.cursorLine;
  handedColumn_ = st.cursorColumn;
  // A step that read no key leaves nothing for the next call's first steps to do, while the
  // script, the state and the cursor stay as they are now.
  leftIdle_ = !setupCall && ExitKey.empty() && !redrawPending_;
  if (leftIdle_) leftState_ = st;
}

bool Editor::LeftAsIs(const ScriptLines& lines, const EditorState& st) const {
  // The history watches every write to the script: none since it last looked (in the last
  // call) means the script is as that call left it.
  if (!leftIdle_ || history_ == nullptr || !(st == leftState_) ||
      !lines.NoneMarked(ScriptLines::Watch::kHistory, history_))
    return false;
  const int row = std::clamp(CursorRow(st), 1, con_.Rows());
  const int col = std::clamp(st.screenLeft + st.cursorColumn - st.firstColumn, 1, 80);
  return con_.CursorVisible() && con_.CursorRow() == row && con_.CursorCol() == col;
}

void Editor::Initialise(EditorState& st) {
  if (st.insertMode == 0) st.insertMode = 1;
  workingInsertMode_ = st.insertMode < 0 ? -1 : 1;
  st.tabWidth = std::max<int16_t>(st.tabWidth, 1);
  literalNext_ = false;

  rulerText_.assign(kRulerLength, static_cast<char>(194));
  for (int i = 0; i < kRulerLength; i += 10) {
    rulerText_[i] = static_cast<char>('0' + (i % 100) / 10);
    rulerText_[i + 5] = static_cast<char>(197);
  }
  rulerText_.append(Screen::kColumns, ' ');

  con_.Locate(Console::kKeep, Console::kKeep, 0, 11, 12);
  screenRows_ = con_.Rows();

  const int row = con_.CursorRow(), col = con_.CursorCol();
  st.screenTop = static_cast<int16_t>(row + 1);
  st.screenLeft = static_cast<int16_t>(col + 1);
  // A window needs a text row and a text column even when the caller left no room for one.
  st.height = static_cast<int16_t>(
      std::max(1, std::min<int>(std::max<int>(st.height, 3), screenRows_ - row - 1)));
  st.width =
      static_cast<int16_t>(std::max(1, std::min<int>(std::max<int>(st.width, 11), 79 - col)));

  st.firstColumn = std::max<int16_t>(st.firstColumn, 1);
  st.cursorColumn = std::max<int16_t>(st.cursorColumn, 1);
  st.topLine = std::max<int16_t>(st.topLine, 1);
  st.cursorLine = std::max<int16_t>(st.cursorLine, 1);
  ViewGuard(st);
  redrawPending_ = false;  // the setup that follows draws everything
  marking_ = false;
}

void Editor::Setup(ScriptLines& lines, EditorState& st) {
  // Elements are only ever added, so nothing the caller holds is lost.
  if (lines.size() < 2) lines.resize(2);
  lineCount_ = static_cast<int>(std::min<size_t>(lines.size() - 1, 32767));
  RecountLastLine(lines, st);
  // A line the shell rewrote (a command line, another script loaded) is no longer the one the
  // user typed blanks into: it keeps its own.
  if (lineTouched_ &&
      (touchedLine_ < 1 || touchedLine_ > lineCount_ || lines[touchedLine_] != touchedText_))
    lineTouched_ = false;

  // A cursor the caller put somewhere else (a command line written, a search hit) is where the
  // user goes on: the window follows it. Pulling it back into the window instead would let the
  // next command overwrite the line just written. Only a cursor nobody moved is pulled in.
  const bool placed = st.cursorLine != handedLine_ || st.cursorColumn != handedColumn_;
  // Keep the cursor on a line of the script, and the window inside the script.
  const int h = st.height, w = st.width;
  st.cursorLine = static_cast<int16_t>(std::clamp<int>(st.cursorLine, 1, lineCount_));
  st.topLine =
      static_cast<int16_t>(std::clamp<int>(st.topLine, 1, std::max(1, lineCount_ - h + 1)));
  st.firstColumn = std::max<int16_t>(st.firstColumn, 1);
  st.cursorColumn = std::max<int16_t>(st.cursorColumn, 1);
  if (placed) {
    ViewGuard(st);
  } else {
    if (st.cursorLine < st.topLine) st.topLine = st.cursorLine;
    if (st.cursorColumn < st.firstColumn)
      st.firstColumn = static_cast<int16_t>(std::max(1, st.cursorColumn - w + 1));
  }

  DeriveColours(st);
  DrawFrame(lines, st);
  st.cursorLine = static_cast<int16_t>(std::min<int>(st.cursorLine, st.topLine + h - 1));
  st.cursorColumn = static_cast<int16_t>(std::min<int>(st.cursorColumn, st.firstColumn + w - 1));
  SetCursorShape();
  redrawPending_ = false;
}

// ---------------------------------------------------------------- drawing

void Editor::DeriveColours(const EditorState& st) {
  const int tc = st.textColour & 0xFF;
  const int fg = (tc & 15) + ((tc & 128) ? 16 : 0);
  frameColour_ = fg < 8 ? tc + 8 : tc;
  markColour_ = tc == 112 ? 7 : 112;
}

std::string_view Editor::RulerSegment(int firstColumn, int width) const {
  // The ruler's text ends in a row's worth of blanks: every segment is a part of it.
  const size_t from = std::min<size_t>(static_cast<size_t>(firstColumn), kRulerLength);
  return std::string_view(rulerText_).substr(from, std::clamp(width, 0, Screen::kColumns));
}

void Editor::DrawFrame(const ScriptLines& lines, const EditorState& st) {
  const int T = st.screenTop, L = st.screenLeft, H = st.height, W = st.width;
  shownLine_ = shownColumn_ = 0;
  vMarker_ = hMarker_ = 0;
  rulerColumn_ = st.firstColumn;
  if (!st.framed) {
    DrawTextRows(lines, st);
    return;
  }
  con_.HideMouse();
  con_.PrintAt("\x04", T - 1, L - 1, frameColour_);
  con_.PrintAt(RulerSegment(st.firstColumn, W), T - 1, L, kRulerAttr);
  con_.PrintAt("\x12", T - 1, L + W, frameColour_);
  for (int i = 0; i < H; ++i) {
    con_.PrintAt("\xB3", T + i, L - 1, frameColour_);
    con_.PrintAt(std::string_view(&kBarChar, 1), T + i, L + W, kRulerAttr);
  }
  con_.Locate(T, L);
  con_.PrintLines(lines, st.topLine, H, st.firstColumn, W, st.textColour & 0xFF);
  con_.PrintAt("\x18", T, L + W, kRulerAttr);
  con_.PrintAt("\x19", T + H - 1, L + W, kRulerAttr);
  con_.PrintAt("\xC0", T + H, L - 1, frameColour_);
  con_.PrintAt("    ", T + H, L, kNumberAttr);
  con_.PrintAt(":", T + H, L + 4, kColonAttr);
  con_.PrintAt("   ", T + H, L + 5, kNumberAttr);
  con_.PrintAt("\x1B" + std::string(std::max(0, W - 10), kBarChar) + "\x1A", T + H, L + 8,
               kRulerAttr);
  con_.PrintAt("\x04", T + H, L + W, frameColour_);
  con_.ShowMouse();
}

void Editor::DrawLineMarks(const EditorState& st, const std::function<int(int line)>& markOf) {
  if (!initialised_ || !st.framed) return;
  const Screen& screen = con_.screen();
  const int col = st.screenLeft - 1;
  // The marks stand on the frame's own background: an error bright red, a warning yellow.
  const int back = frameColour_ & 0xF0;
  for (int i = 0; i < st.height; ++i) {
    const int row = st.screenTop + i;
    if (!screen.Contains(row, col)) continue;
    const int line = st.topLine + i;
    const int mark = line <= lineCount_ ? markOf(line) : kMarkNone;
    const char glyph = mark == kMarkNone ? '\xB3' : '\x10';
    const int attr = mark == kMarkError     ? back | 12
                     : mark == kMarkWarning ? back | 14
                                            : frameColour_;
    const uint16_t want = static_cast<uint16_t>(static_cast<unsigned char>(glyph) |
                                                (static_cast<unsigned>(attr) << 8));
    if (screen.Cell(row, col) != want) con_.PrintAt(std::string_view(&glyph, 1), row, col, attr);
  }
}

void Editor::DrawTextRows(const ScriptLines& lines, const EditorState& st) {
  con_.Locate(st.screenTop, st.screenLeft, 0);
  con_.HideMouse();
  con_.PrintLines(lines, st.topLine, st.height, st.firstColumn, st.width, st.textColour & 0xFF);
  con_.ShowMouse();
}

void Editor::DrawCursorRow(const ScriptLines& lines, const EditorState& st) {
  con_.PrintAt(WindowOf(lines[st.cursorLine], st.firstColumn, st.width), CursorRow(st),
               st.screenLeft, st.textColour & 0xFF);
}

void Editor::UpdateStatus(const EditorState& st) {
  if (!st.framed) return;
  const int T = st.screenTop, L = st.screenLeft, H = st.height, W = st.width;
  const bool line = st.cursorLine != shownLine_, column = st.cursorColumn != shownColumn_,
             ruler = st.firstColumn != rulerColumn_;
  if (!line && !column && !ruler) return;
  con_.Locate(Console::kKeep, Console::kKeep, 0);
  if (line) {
    con_.PrintAt(RightAligned(st.cursorLine, 4), T + H, L, kNumberAttr);
    int p = 0;
    if (st.lastLine >= H) {
      p = static_cast<int>(
          std::min<int32_t>(static_cast<int32_t>(st.cursorLine) * (H - 3) / st.lastLine, H - 3));
    }
    p = std::max(p, 0);
    con_.PrintAt(std::string_view(&kBarChar, 1), T + vMarker_ + 1, L + W, kRulerAttr);
    con_.PrintAt(std::string_view(&kMarkerChar, 1), T + p + 1, L + W, kRulerAttr);
    vMarker_ = p;
    shownLine_ = st.cursorLine;
  }
  if (column) {
    con_.PrintAt(RightAligned(st.cursorColumn, 3), T + H, L + 5, kNumberAttr);
    int p = std::max(0, std::min((W - 10) * st.cursorColumn / 256, W - 11));
    con_.PrintAt(std::string_view(&kBarChar, 1), T + H, L + hMarker_ + 9, kRulerAttr);
    con_.PrintAt(std::string_view(&kMarkerChar, 1), T + H, L + p + 9, kRulerAttr);
    hMarker_ = p;
    shownColumn_ = st.cursorColumn;
  }
  if (ruler) {
    con_.PrintAt(RulerSegment(st.firstColumn, W), T - 1, L, kRulerAttr);
    rulerColumn_ = st.firstColumn;
  }
}

void Editor::PlaceCursor(const EditorState& st) {
  con_.Locate(CursorRow(st), st.screenLeft + st.cursorColumn - st.firstColumn, 1);
}

void Editor::SetCursorShape() {
  if (workingInsertMode_ < 0) {
    con_.Locate(Console::kKeep, Console::kKeep, Console::kKeep, 12 / 2, 12);
  } else {
    con_.Locate(Console::kKeep, Console::kKeep, Console::kKeep, 11, 12);
  }
}

void Editor::ViewGuard(EditorState& st) {
  const int W = st.width, H = st.height;
  if (st.cursorColumn >= st.firstColumn + W) {
    st.firstColumn = static_cast<int16_t>(st.cursorColumn - W + 1);
    redrawPending_ = true;
  } else if (st.cursorColumn < st.firstColumn) {
    st.firstColumn = static_cast<int16_t>(std::max(1, st.cursorColumn - W + 1));
    redrawPending_ = true;
  }
  if (st.cursorLine >= st.topLine + H) {
    st.topLine = static_cast<int16_t>(st.cursorLine - H + 1);
    redrawPending_ = true;
  } else if (st.cursorLine < st.topLine) {
    st.topLine = st.cursorLine;
    redrawPending_ = true;
  }
}

// ---------------------------------------------------------------- the history

int Editor::KindOfKey(const std::string& key) const {
  ChangeKind kind = ChangeKind::kNone;
  if (key.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (literalNext_ || c >= 32 || c == kTab || c == 16) {
      kind = ChangeKind::kTyping;
    } else if (c == kBackspace) {
      kind = ChangeKind::kErasing;
    } else {
      kind = ChangeKind::kOther;
    }
  } else if (key.size() == 2 && key[0] == '\0') {
    const int scanCode = static_cast<unsigned char>(key[1]);
    if (scanCode == scan::Del || scanCode == scan::ShiftTab) {
      kind = ChangeKind::kErasing;
    } else if (scanCode != kNeutralScan) {
      kind = ChangeKind::kOther;
    }
  }
  return static_cast<int>(kind);
}

void Editor::NoteChange(const ScriptLines& lines, const EditorState& st, int kind) {
  if (history_ == nullptr) return;
  history_->Note(lines, st, static_cast<ChangeKind>(kind), [this] { return con_.TickCount(); });
}

// ---------------------------------------------------------------- performing a key

void Editor::PerformKey(ScriptLines& lines, const std::string& key, EditorState& st) {
  if (key.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (literalNext_ || c >= 32) {
      // A word begun after a blank is a step of its own.
      if (history_ != nullptr && c != ' ' && lastTypedBlank_) history_->EndGroup();
      lastTypedBlank_ = c == ' ';
      TypeChar(lines, c, st);
    } else {
      switch (c) {
        case kBackspace: Backspace(lines, st); break;
        case kTab: TabKey(lines, st); break;
        case kEnter: EnterKey(lines, st); break;
        case 14: CtrlN(lines, st); break;
        case 16:
          literalNext_ = true;
          Touch(st);
          break;
        case 25: CtrlY(lines, st); break;
        default: break;  // Escape and the other control codes change nothing
      }
    }
  } else if (key.size() == 2 && key[0] == '\0') {
    const int scanCode = static_cast<unsigned char>(key[1]);
    switch (scanCode) {
      case scan::Ins:
        workingInsertMode_ = -workingInsertMode_;
        SetCursorShape();
        break;
      case scan::Del: DeleteKey(lines, st); break;
      case scan::ShiftTab: ShiftTab(lines, st); break;
      case scan::F1: HelpWindow(); break;
      case scan::Paste: InsertPasted(lines, st); break;
      case scan::WheelUp: ScrollWindow(st, -kWheelLines, 0); break;
      case scan::WheelDown: ScrollWindow(st, kWheelLines, 0); break;
      default: MovementKey(lines, scanCode, st); break;
    }
  }
  SettleLastLine(lines, st);
}

void Editor::LeaveTouchedLine(ScriptLines& lines, EditorState& st) {
  if (!lineTouched_ || st.cursorLine == touchedLine_) return;
  if (touchedLine_ >= 1 && touchedLine_ <= lineCount_) {
    lines[touchedLine_] = TrimRight(std::move(lines[touchedLine_]), kSpaces);
    SettleLastLine(lines, st);
  }
  lineTouched_ = false;
}

int Editor::Pairing(int scanCode) {
  if (con_.PeekKey(kTakesPaste | kTakesWheel) != -scanCode) return 1;
  con_.PollKey(kTakesPaste | kTakesWheel);
  return 2;
}

void Editor::ScrollWindow(const ScriptLines& lines, const EditorState& st, Scroll way, int d) {
  const int T = st.screenTop, L = st.screenLeft, H = st.height, W = st.width;
  const bool vertical = way == Scroll::Down || way == Scroll::Up;
  if (d >= (vertical ? H : W)) {
    redrawPending_ = true;
    return;
  }
  con_.HideMouse();
  // The strip the text left behind: the bottom rows when it moved up, the right-hand columns
  // when it moved left, else the top rows or the left-hand columns.
  const int row = way == Scroll::Up ? T + H - d : T;
  const int col = way == Scroll::Left ? L + W - d : L;
  con_.Locate(row, col, 0);
  if (!vertical) {
    // Only the characters come in; the cells keep their colours.
    con_.ScrollLinesSideways(lines, st.topLine, st.firstColumn + col - L, T, L, T + H - 1,
                             L + W - 1, way == Scroll::Left ? d : -d);
    con_.ShowMouse();
    return;
  }
  if (way == Scroll::Down) {
    con_.ScrollRectDown(T, L, T + H - 1, L + W - 1, d);
  } else {
    con_.ScrollRectUp(T, L, T + H - 1, L + W - 1, d);
  }
  // Lines that come in at the top take the text colour; at the bottom only the characters are
  // written and the cells keep their colours.
  const int attr = way == Scroll::Down ? st.textColour & 0xFF : 255;
  con_.PrintLines(lines, st.topLine + row - T, d, st.firstColumn, W, attr);
  con_.ShowMouse();
}

namespace {
// How far pos stands outside the view of size from first: negative before it, positive after it,
// 0 inside.
int Outside(int pos, int first, int size) {
  if (pos < first) return pos - first;
  if (pos > first + size - 1) return pos - first - size + 1;
  return 0;
}
}  // namespace

void Editor::StartMarking(EditorState& st, bool fresh) {
  marking_ = true;
  newMark_ = fresh;
  anchorLine_ = st.cursorLine;
  anchorColumn_ = st.cursorColumn;
  anchorTop_ = st.topLine;
  anchorFirstColumn_ = st.firstColumn;
  st.highlightShown = -1;
}

void Editor::FollowCursorLine(const ScriptLines& lines, EditorState& st) {
  const int d = Outside(st.cursorLine, st.topLine, st.height);
  if (d == 0) return;
  st.topLine = static_cast<int16_t>(st.topLine + d);
  ScrollWindow(lines, st, d < 0 ? Scroll::Down : Scroll::Up, std::abs(d));
}

void Editor::FollowCursorColumn(const ScriptLines& lines, EditorState& st) {
  const int d = Outside(st.cursorColumn, st.firstColumn, st.width);
  if (d == 0) return;
  st.firstColumn = static_cast<int16_t>(st.firstColumn + d);
  ScrollWindow(lines, st, d < 0 ? Scroll::Right : Scroll::Left, std::abs(d));
}

void Editor::MovementKey(ScriptLines& lines, int scanCode, EditorState& st) {
  const int H = st.height, W = st.width;
  const int startLine = st.cursorLine;
  switch (scanCode) {
    case scan::Up:
      st.cursorLine = static_cast<int16_t>(std::max(1, st.cursorLine - Pairing(scanCode)));
      FollowCursorLine(lines, st);
      break;
    case scan::Down:
      st.cursorLine = static_cast<int16_t>(std::min(lineCount_, st.cursorLine + Pairing(scanCode)));
      FollowCursorLine(lines, st);
      break;
    case scan::Left:
      if (st.cursorColumn <= 1) break;
      st.cursorColumn = static_cast<int16_t>(std::max(1, st.cursorColumn - Pairing(scanCode)));
      FollowCursorColumn(lines, st);
      break;
    case scan::Right:
      if (st.cursorColumn >= 256) break;
      st.cursorColumn = static_cast<int16_t>(std::min(255, st.cursorColumn + Pairing(scanCode)));
      FollowCursorColumn(lines, st);
      break;
    case scan::Home: {
      int c = 1 + LeadingSpaces(std::as_const(lines)[st.cursorLine]);
      if (c == st.cursorColumn) c = 1;
      st.cursorColumn = static_cast<int16_t>(c);
      ViewGuard(st);
      break;
    }
    case scan::End: {
      const std::string& s = std::as_const(lines)[st.cursorLine];
      st.cursorColumn =
          static_cast<int16_t>(std::min<size_t>(s.size() + SentenceGap(s) + 1, 32767));
      ViewGuard(st);
      break;
    }
    case scan::CtrlHome: st.cursorLine = st.topLine; break;
    case scan::CtrlEnd:
      st.cursorLine = static_cast<int16_t>(std::min(lineCount_, st.topLine + H - 1));
      break;
    case scan::PgUp: {
      if (st.topLine <= 1) break;
      const int newTop = std::max(1, st.topLine - H);
      st.cursorLine = static_cast<int16_t>(st.cursorLine - (st.topLine - newTop));
      st.topLine = static_cast<int16_t>(newTop);
      redrawPending_ = true;
      break;
    }
    case scan::PgDn: {
      if (lineCount_ - 2 * H < st.topLine) {
        const int row = st.cursorLine - st.topLine;
        st.topLine = static_cast<int16_t>(std::max(1, lineCount_ - H + 1));
        st.cursorLine = static_cast<int16_t>(std::min(lineCount_, st.topLine + row));
      } else {
        st.topLine = static_cast<int16_t>(st.topLine + H);
        st.cursorLine = static_cast<int16_t>(st.cursorLine + H);
      }
      redrawPending_ = true;
      break;
    }
    case scan::CtrlPgUp:
      st.cursorColumn = st.cursorLine = st.topLine = st.firstColumn = 1;
      redrawPending_ = true;
      break;
    case scan::CtrlPgDn: {
      if (st.topLine > lineCount_ - H || st.lastLine <= 0) break;
      st.cursorLine = st.lastLine;
      if (st.cursorLine - st.topLine <= 0 || st.cursorLine - st.topLine >= H) {
        st.topLine = static_cast<int16_t>(std::max(1, st.cursorLine - H + 1));
        redrawPending_ = true;
      }
      st.cursorColumn = static_cast<int16_t>(
          std::min<size_t>(std::as_const(lines)[st.cursorLine].size() + 1, 32767));
      if (st.cursorColumn < st.firstColumn) {
        st.firstColumn = static_cast<int16_t>(std::max(1, st.cursorColumn - W + 1));
        redrawPending_ = true;
      } else if (st.cursorColumn > st.firstColumn + W - 1) {
        st.firstColumn = static_cast<int16_t>(st.cursorColumn - W + 1);
        redrawPending_ = true;
      }
      break;
    }
    case scan::CtrlLeft:
      WordLeft(lines, st);
      ViewGuard(st);
      break;
    case scan::CtrlRight:
      WordRight(lines, st);
      ViewGuard(st);
      break;
    default: return;  // not a key of the editor
  }
  // A word move to another line turns a column block being marked into a stream block.
  if ((scanCode == scan::CtrlLeft || scanCode == scan::CtrlRight) && marking_ && !newMark_ &&
      st.cursorLine != startLine)
    columnKind_ = false;
}

void Editor::WordLeft(const ScriptLines& lines, EditorState& st) {
  int line = st.cursorLine, col = st.cursorColumn;
  for (;;) {
    if (col == 1 && line > 1) {
      --line;
      col = std::max(static_cast<int>(lines[line].size()), 1);
    }
    const std::string& s = lines[line];
    bool second = false;
    while (col > 1) {
      --col;
      if (!second) {
        if (!IsDelimiterAt(s, col)) second = true;
      } else if (IsDelimiterAt(s, col)) {
        ++col;
        break;
      }
    }
    if (line >= 2 && IsDelimiterAt(s, col)) continue;
    break;
  }
  st.cursorLine = static_cast<int16_t>(line);
  st.cursorColumn = static_cast<int16_t>(col);
}

void Editor::WordRight(const ScriptLines& lines, EditorState& st) {
  int line = st.cursorLine, col = st.cursorColumn;
  for (;;) {
    const std::string& s = lines[line];
    const int len = static_cast<int>(s.size());
    bool second = false;
    while (len >= col) {
      ++col;
      if (!second) {
        if (IsDelimiterAt(s, col)) second = true;
      } else if (!IsDelimiterAt(s, col)) {
        break;
      }
    }
    if (col > len && line < st.lastLine) {
      col = 1;
      ++line;
      if (IsDelimiterAt(lines[line], 1)) continue;
    }
    break;
  }
  st.cursorLine = static_cast<int16_t>(line);
  st.cursorColumn = static_cast<int16_t>(std::min(col, 32767));
}

}  // namespace tessaly

namespace tessaly {

// ---------------------------------------------------------------- the mouse

void Editor::ScrollWindow(EditorState& st, int byLines, int byColumns) {
  const int H = st.height, W = st.width;
  const int top = std::clamp(st.topLine + byLines, 1, std::max(1, lineCount_ - H + 1));
  const int first = std::clamp(st.firstColumn + byColumns, 1, std::max(1, 256 - W));
  if (top == st.topLine && first == st.firstColumn) return;
  st.topLine = static_cast<int16_t>(top);
  st.firstColumn = static_cast<int16_t>(first);
  // The cursor stays on its text while that is in the window, else it goes to the nearest
  // line or column still in it.
  st.cursorLine = static_cast<int16_t>(std::clamp<int>(st.cursorLine, top, top + H - 1));
  st.cursorColumn = static_cast<int16_t>(std::clamp<int>(st.cursorColumn, first, first + W - 1));
  redrawPending_ = true;
}

void Editor::ForgetMouse() {
  mouseAct_ = MouseAct::None;
  dragging_ = false;
  if (!con_.MousePresent()) return;
  int status = 0, count = 0, x = 0, y = 0;
  con_.MouseButtonPresses(1, status, count, x, y);
}

void Editor::ReadMouse(EditorState& st) {
  const int T = st.screenTop, L = st.screenLeft, H = st.height, W = st.width;
  int status = 0, count = 0, x = 0, y = 0;
  con_.MouseButtonPresses(1, status, count, x, y);
  auto textAt = [&](int row, int col) {
    mouseLine_ = std::clamp(st.topLine + (row - T), 1, lineCount_);
    mouseColumn_ = std::clamp(st.firstColumn + (col - L), 1, 255);
  };
  if (count > 0) {
    const int row = y / Console::kCellHeight + 1, col = x / Console::kCellWidth + 1;
    dragging_ = false;
    if (row >= T && row < T + H && col >= L && col < L + W) {
      textAt(row, col);
      mouseAct_ = MouseAct::Place;
      dragging_ = true;
      dragRow_ = row;
      dragCol_ = col;
    } else if (st.framed && col == L + W && row == T) {
      mouseAct_ = MouseAct::ScrollUp;
    } else if (st.framed && col == L + W && row == T + H - 1) {
      mouseAct_ = MouseAct::ScrollDown;
    } else if (st.framed && row == T + H && col == L + 8) {
      mouseAct_ = MouseAct::ScrollLeft;
    } else if (st.framed && row == T + H && col == L + W - 1) {
      mouseAct_ = MouseAct::ScrollRight;
    } else if (row < T - 1 || row > T + H || col < L - 1 || col > L + W) {
      outsideRow_ = row;
      outsideCol_ = col;
    }
    return;
  }
  if (!(status & 1)) {
    dragging_ = false;
    return;
  }
  if (!dragging_) return;
  // The button is held since a press in the text: a move marks from there.
  con_.MouseState(x, y, status);
  const int row = y / Console::kCellHeight + 1, col = x / Console::kCellWidth + 1;
  if (row == dragRow_ && col == dragCol_) return;
  dragRow_ = row;
  dragCol_ = col;
  textAt(row, col);
  mouseAct_ = MouseAct::Drag;
}

void Editor::PerformMouse(ScriptLines& lines, EditorState& st) {
  const MouseAct act = std::exchange(mouseAct_, MouseAct::None);
  switch (act) {
    case MouseAct::Place:
      if (marking_) {
        // A click ends the marking as a key would: the block is taken into the paste buffer.
        std::string key = std::string(1, '\0') + '\x01';
        Capture(lines, key, false, MarkedRegion(st), st);
        marking_ = false;
      }
      st.cursorLine = static_cast<int16_t>(mouseLine_);
      st.cursorColumn = static_cast<int16_t>(mouseColumn_);
      ViewGuard(st);
      break;
    case MouseAct::Drag:
      if (!marking_) {
        // Marked from where the button went down, as Shift+Down marks: a stream block.
        StartMarking(st, false);
        columnKind_ = false;
      }
      st.cursorLine = static_cast<int16_t>(mouseLine_);
      st.cursorColumn = static_cast<int16_t>(mouseColumn_);
      ViewGuard(st);
      break;
    case MouseAct::ScrollUp: ScrollWindow(st, -1, 0); break;
    case MouseAct::ScrollDown: ScrollWindow(st, 1, 0); break;
    case MouseAct::ScrollLeft: ScrollWindow(st, 0, -1); break;
    case MouseAct::ScrollRight: ScrollWindow(st, 0, 1); break;
    case MouseAct::None: break;
  }
}

}  // namespace tessaly
