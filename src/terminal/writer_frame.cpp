#include <algorithm>
#include <cassert>
#include <string>

#include "console/screen.h"
#include "terminal/writer.h"
#include "terminal/writer_internal.h"

namespace tessaly {

// ---------------------------------------------------------------- rows

void TerminalWriter::WriteRow(int row, const Key* want, std::string& out) {
  for (int c = rowFrom_[row - 1] + 1; c <= 80; ++c) {
    c = FirstDifference(&Shown(row, 1), want, c - 1, 80) + 1;
    if (c > 80) break;
    const Key w = want[c - 1];
    int e = c;
    while (e < 80 && want[e] == w) ++e;
    int changed = 0;
    for (int i = c; i <= e; ++i) changed += Shown(row, i) != w;
    const Look look = LookOfKey(w);
    if (IsBlankKey(w) && !look.rev && !look.ul && changed >= 4) {
      // Erase the run: with the background where erasing takes it, or where it wants none.
      const bool fillFits = caps_.bce || look.bg == kDefaultColour;
      const bool inMargins = MarginsActive() && c <= marginRight_ && e > marginRight_;
      int end = inMargins ? marginRight_ : e;
      const bool useEl = !caps_.el.empty() && end == 80 && termColumns_ == 80 && !MarginsActive();
      const bool useEch = !caps_.ech.empty() && end - c + 1 >= 2;
      if (fillFits && (useEl || useEch)) {
        MoveTo(row, c, out);
        SetLook(look, true, out);
        if (FillKey() == w) {
          if (useEl) {
            out += caps_.el;
          } else {
            ech_.Append(out, end - c + 1);
          }
          for (int i = c; i <= end; ++i) Shown(row, i) = w;
          c = end;
          continue;
        }
      }
    }
    // Only plain ASCII is repeated: some terminals that take the sequence repeat nothing else.
    if (repSplits_ && e > c && glyph_[GlyphOfKey(w)].size() == 1) {
      int end = e;
      if (MarginsActive() && c <= marginRight_ && end > marginRight_) end = marginRight_;
      const int n = end - c + 1;
      if (repCache_.size() <= static_cast<size_t>(n)) repCache_.resize(81);
      std::string& suffix = repCache_[n];  // rep for 'A' n times; its 'A' is the glyph's place
      if (suffix.empty()) suffix = TerminalCaps::Format(caps_.rep, 'A', n);
      const size_t plain = glyph_[GlyphOfKey(w)].size() * (n - 1);
      // After a repeat the next character's place is not certain on every terminal (libvterm
      // wraps it), so a repeat must also pay for the move that follows it.
      if (n >= 2 && changed >= 3 && suffix.size() > 1 && suffix.size() - 1 + 8 < plain &&
          end < 80) {
        const bool spot = spotArmed_;
        spotArmed_ = false;  // nothing comes between a character and its repeat
        PutGlyph(row, c, w, out);
        spotArmed_ = spot;
        if (curRow_ == row && curCol_ == c + 1) {
          out.append(suffix, 1, std::string::npos);
          for (int i = c + 1; i <= end; ++i) Shown(row, i) = w;
          curRow_ = curCol_ = -1;
        }
        c = end;
        continue;
      }
    }
    PutGlyph(row, c, w, out);
  }
}

void TerminalWriter::PutGlyph(int row, int col, Key want, std::string& out) {
  // A terminal that wraps at once after its last column would scroll at the bottom: that one
  // cell is left as it is.
  if (caps_.am && !caps_.xenl && col == termColumns_ && (row == termRows_ || row == regionBottom_))
    return;
  // Terminals disagree on printing outside the left/right margins: the margins go first.
  if (MarginsActive() && (col < marginLeft_ || col > marginRight_))
    SetMargins(1, termColumns_, out);
  MoveTo(row, col, out);
  SetLook(LookOfKey(want), IsBlankKey(want), out);
  if (!firstLookKnown_) {
    firstLook_ = pen_;
    firstLookKnown_ = true;
  }
  if (acs_[GlyphOfKey(want)] != acsOn_) {
    out += acsOn_ ? caps_.rmacs : caps_.smacs;
    acsOn_ = !acsOn_;
  }
  out += glyph_[GlyphOfKey(want)];
  Shown(row, col) = want;
  ++curCol_;
  if (spotArmed_ && row == spotRow_ && curCol_ == spotCol_ && !acsOn_) {
    spotArmed_ = false;
    SaveCursor(out);
  }
  // At the right edge (or margin) the cursor waits to wrap: its place is no longer certain,
  // but where the terminal said that it stays in its last column.
  if (lastColumnKept_ && col == termColumns_ && !MarginsActive()) {
    curCol_ = col;
    pendingWrap_ = true;
  } else if (col >= termColumns_ || col == 80 || (MarginsActive() && col == marginRight_)) {
    curRow_ = -1;
  }
}

// ---------------------------------------------------------------- frames

void TerminalWriter::FullClear(std::string& out) {
  // Margins and a scroll region of before (a resize, another program) are not trusted.
  if (hasMargins_ && !marginsOn_) {
    out += kMarginModeOff;
    marginLeft_ = 1;
    marginRight_ = termColumns_;
  }
  if (regionTop_ < 0 && !caps_.csr.empty()) SetRegion(1, termRows_, out);
  if (!penKnown_ || !(pen_ == Look{kDefaultColour, kDefaultColour})) {
    Sgr0(out);
    pen_ = Look{kDefaultColour, kDefaultColour};
    penKnown_ = true;
  }
  const Key blank = MakeKey(' ', pen_);
  shown_.assign(static_cast<size_t>(rows_) * columns_, caps_.clear.empty() ? kUnknown : blank);
  if (!caps_.clear.empty()) {
    out += caps_.clear;
    curRow_ = curCol_ = 1;
  }
  pendingWrap_ = false;
}

void TerminalWriter::AfterRestore(int row, int col, const Look& pen, bool acs) {
  curRow_ = row;
  curCol_ = col;
  pendingWrap_ = false;
  pen_ = pen;
  penKnown_ = true;
  acsOn_ = acs;  // the restore takes the character set back too
}

void TerminalWriter::PutCursor(const Screen& screen, std::string& out) {
  const bool visible = screen.cursorVisible && screen.cursorRow >= 1 && screen.cursorRow <= rows_ &&
                       screen.cursorCol >= 1 && screen.cursorCol <= 80;
  if (visible) {
    MoveTo(screen.cursorRow, screen.cursorCol, out);
    // DECSCUSR: 2 a steady block, 4 a steady underline.
    const int scanLines = screen.cursorEnd > 7 || screen.cursorStart > 7 ? 14 : 8;
    const int height = screen.cursorEnd - screen.cursorStart + 1;
    const int shape = height * 2 >= scanLines ? 2 : 4;
    if (shape != shapeShown_ && !caps_.ss.empty()) out += TerminalCaps::Format(caps_.ss, shape);
    shapeShown_ = shape;
  }
  if (cursorShown_ < 0 || visible != (cursorShown_ == 1)) {
    out += visible ? caps_.cnorm : caps_.civis;
    cursorShown_ = visible ? 1 : 0;
  }
}

void TerminalWriter::Frame(const Screen& screen, std::string& out) {
  // Nothing changed since a frame the terminal took whole (the idle loop's second flush): the
  // terminal shows it already.
  const CursorState cursor{screen.cursorRow, screen.cursorCol, screen.cursorVisible,
                           screen.cursorStart, screen.cursorEnd};
  if (!invalid_ && lastComplete_ && screen.rows() == rows_ && screen.Moves().empty() &&
      cursor == lastCursor_) {
    // (A frame taken whole left no row unlike the grid.)
    bool quiet = true;
    for (int r = 1; r <= rows_ && quiet; ++r) quiet = !screen.RowDirty(r);
    if (quiet) return;
  }
  DrawFrame(screen, out);
  // A row left unlike the grid (a cell the terminal cannot take) is looked at again next time.
  const int rows = std::min(rows_, termRows_);
  // Only the rows drawn can be unlike it, and only from where each first differed.
  bool complete = true;
  std::fill(unsettled_.begin(), unsettled_.end(), 0);
  for (const int r : changed_) {
    if (r > rows) continue;
    unsettled_[r - 1] =
        FirstDifference(&Shown(r, 1), &want_[(r - 1) * 80], rowFrom_[r - 1], 80) < 80;
    complete = complete && !unsettled_[r - 1];
  }
  lastComplete_ = complete && rows == rows_;
  lastCursor_ = cursor;
}

// A frame: the terminal brought to the grid. The console's moves are done by the terminal
// first (scrolls, then a sideways shift of a block), then the rows that still differ are
// written, the way of ending the frame chosen by what it costs.
void TerminalWriter::DrawFrame(const Screen& screen, std::string& out) {
  const bool cleared = StartFrame(screen, out);
  MarkRowsToLook(screen, cleared);
  TakeWants(screen, cleared);
  const int hint = ApplyConsoleMoves(screen, cleared, out);
  if (!cleared) BlockShift(want_.data(), hint, out);  // a cleared terminal has nothing to shift
  FindChangedRows(screen, cleared);
  DrawChangedRows(screen, out);
}

// A new size, or a terminal whose contents are not known, is cleared; true when it was.
bool TerminalWriter::StartFrame(const Screen& screen, std::string& out) {
  if (screen.rows() != rows_ || columns_ != 80) {
    rows_ = screen.rows();
    columns_ = 80;
    invalid_ = true;
  }
  // After a clear, what the console moved since the last frame is no longer on the terminal.
  const bool cleared = invalid_;
  if (invalid_) {
    FullClear(out);
    invalid_ = false;
  }
  return cleared;
}

// Rows the console did not touch since the last frame show what they should: only the others
// (and those a move reaches, or a frame could not finish) are looked at.
void TerminalWriter::MarkRowsToLook(const Screen& screen, bool cleared) {
  want_.resize(static_cast<size_t>(rows_) * 80);
  unsettled_.resize(static_cast<size_t>(rows_), 0);
  std::vector<uint8_t>& look = look_;
  look.assign(static_cast<size_t>(rows_), cleared ? 1 : 0);
  firstChange_.resize(static_cast<size_t>(rows_));
  blockShifted_ = false;
  for (int r = 1; r <= rows_; ++r) look[r - 1] |= screen.RowDirty(r) || unsettled_[r - 1];
  if (!cleared) {
    for (const Screen::Move& m : screen.Moves()) {
      const int r1 = std::max(m.r1, 1), r2 = std::min(m.r2, rows_);
      if (r1 <= r2) std::fill(look.begin() + (r1 - 1), look.begin() + r2, 1);
    }
  }
}

// The grid as the last frame found it, and its keys: the console's moves since are replayed on
// both, so that only the cells that changed are turned into keys again. A row not looked at
// still holds the last frame's wish, which the terminal shows.
void TerminalWriter::TakeWants(const Screen& screen, bool cleared) {
  std::vector<Key>& want = want_;
  if (cleared || lastCells_.size() != want.size()) {
    lastCells_.assign(want.size(), 0);
    for (int r = 1; r <= rows_; ++r) {
      const uint16_t* cells = screen.CellsAt(r, 1);
      std::copy(cells, cells + 80, &lastCells_[(r - 1) * 80]);
      for (int c = 0; c < 80; ++c) want[(r - 1) * 80 + c] = WantKey(cells[c]);
    }
  } else {
    for (const Screen::Move& m : screen.Moves()) ReplayMove(m);
  }
  for (int r = 1; r <= rows_; ++r) {
    Key* w = &want[(r - 1) * 80];
    if (look_[r - 1]) {
      const uint16_t* cells = screen.CellsAt(r, 1);
      uint16_t* last = &lastCells_[(r - 1) * 80];
      int c = FirstDifference(cells, last, 0, 80);
      firstChange_[r - 1] = static_cast<uint8_t>(c);
      for (; c < 80; c = FirstDifference(cells, last, c + 1, 80)) {
        last[c] = cells[c];
        w[c] = WantKey(cells[c]);
      }
    } else {
      assert(std::equal(w, w + 80, &Shown(r, 1)));
    }
  }
}

// The terminal scrolls as the console scrolled. The console's sideways shift, where there was
// one of one size, is returned as the first guess for the terminal's.
int TerminalWriter::ApplyConsoleMoves(const Screen& screen, bool cleared, std::string& out) {
  int hint = 0;
  hintCols_ = 0;
  hintTop_ = 0;
  hintBottom_ = -1;
  if (cleared) return hint;
  bool hintClear = true;
  for (const Screen::Move& m : screen.Moves()) {
    ApplyMove(m.r1, m.c1, m.r2, m.c2, m.rows, want_.data(), out);
    if (m.cols != 0 && hintClear) {
      hintClear = hint == 0 || hint == m.cols;
      hint = hintClear ? m.cols : 0;
      hintCols_ = hint;
      hintTop_ = hint != 0 ? m.r1 : 0;
      hintBottom_ = hint != 0 ? m.r2 : -1;
    }
  }
  return hint;
}

// The rows to draw, and where each first differs, as every way of drawing the frame starts: a
// lower bound for it afterwards too, since a shift or a write changes only what lies from there
// on.
void TerminalWriter::FindChangedRows(const Screen& screen, bool cleared) {
  ++frame_;
  shiftMemo_.resize(static_cast<size_t>(rows_));
  const int rows = std::min(rows_, termRows_);
  std::vector<int>& changed = changed_;
  changed.clear();
  rowFrom_.resize(static_cast<size_t>(rows_));
  // A row the console shifted sideways that showed what it should, and that the terminal has
  // just shifted alike, can differ only where the two shifts took in different cells and where
  // the console wrote since the shift: it is compared from the first of those.
  int alikeTop = 1, alikeBottom = 0, alikeFrom = 0;
  if (!cleared && blockShifted_ && screen.Moves().size() == 1) {
    const Screen::Move& m = screen.Moves()[0];
    if (m.rows == 0 && m.cols == blockK_) {
      const int c1 = std::max(m.c1, 1), c2 = std::min(m.c2, 80), n = std::abs(m.cols);
      const int lo = std::min(c1, blockLeft_), hi = std::max(c2, blockRight_);
      // Both shifts bring along the same cells between e1 and e2.
      const int e1 = std::max(c1, blockLeft_) + (m.cols < 0 ? n : 0);
      const int e2 = std::min(c2, blockRight_) - (m.cols > 0 ? n : 0);
      alikeFrom = e1 > e2 || lo < e1 ? lo : (e2 < hi ? e2 + 1 : 81);
      alikeTop = std::max(m.r1, blockTop_);
      alikeBottom = std::min(m.r2, blockBottom_);
    }
  }
  for (int r = 1; r <= rows; ++r) {
    if (!look_[r - 1]) continue;
    int from = 0;
    if (r >= alikeTop && r <= alikeBottom && !unsettled_[r - 1])
      from = std::min(alikeFrom - 1, static_cast<int>(firstChange_[r - 1]));
    rowFrom_[r - 1] = FirstDifference(&Shown(r, 1), &want_[(r - 1) * 80], from, 80);
    if (rowFrom_[r - 1] < 80) changed.push_back(r);
  }
}

// The rows that differ, and the cursor. The row the cursor ends on is often where the user
// types, the other changes elsewhere (the position numbers): with the cursor and colours saved
// after that row and restored at the end, neither the way back nor the colours of the next
// keystroke cost anything. Small frames are drawn more than one way and the shortest taken.
void TerminalWriter::DrawChangedRows(const Screen& screen, std::string& out) {
  const std::vector<int>& changed = changed_;
  const int cursorRow = screen.cursorVisible ? screen.cursorRow : 0;
  const bool detour = !caps_.sc.empty() && !caps_.rc.empty() && changed.size() > 1 &&
                      changed.size() <= 6 &&
                      std::find(changed.begin(), changed.end(), cursorRow) != changed.end();
  // Only small frames (a keystroke's) are worth drawing twice to choose.
  const bool canSave = !caps_.sc.empty() && !caps_.rc.empty() && changed.size() <= 4;
  if (changed.empty() || (!detour && !canSave)) {
    DrawRows(out, 0);
    PutCursor(screen, out);
    return;
  }
  Save(stateStart_);
  // A frame of a few rows more (a scroll that also moved the frame and the scroll bar) goes
  // around the cursor without the other ways drawn to compare: there it is the shortest.
  if (!canSave) {
    std::string& around = restored_;
    around.clear();
    if (DrawAroundCursor(screen, cursorRow, around)) {
      out += around;
      return;
    }
    Load(stateStart_);
    DrawRows(out, 0);
    PutCursor(screen, out);
    return;
  }
  const FirstLook first = DrawDirect(screen);
  if (!detour) {
    out += direct_;
    return;
  }
  State& afterDirect = stateDirect_;
  Save(afterDirect);
  Load(stateStart_);
  std::string& around = restored_;
  around.clear();
  if (DrawAroundCursor(screen, cursorRow, around) &&
      around.size() <= direct_.size() + Credit(first, afterDirect.pen)) {
    out += around;
    return;
  }
  Load(afterDirect);
  out += direct_;
}

void TerminalWriter::DrawRows(std::string& out, int skip) {
  for (int r : changed_) {
    if (r == skip) continue;
    ShiftRow(r, &want_[(r - 1) * 80], out);
    WriteRow(r, &want_[(r - 1) * 80], out);
  }
}

// The cursor row first, the cursor saved where it passes the place it ends on (or else after
// the row), the other rows, and the cursor restored. False where no save could be made.
bool TerminalWriter::DrawAroundCursor(const Screen& screen, int cursorRow, std::string& out) {
  saved_ = false;
  spotArmed_ = true;
  spotRow_ = cursorRow;
  spotCol_ = screen.cursorCol;
  ShiftRow(cursorRow, &want_[(cursorRow - 1) * 80], out);
  WriteRow(cursorRow, &want_[(cursorRow - 1) * 80], out);
  spotArmed_ = false;
  if (!saved_ && curRow_ > 0 && !pendingWrap_ && penKnown_ && !acsOn_) SaveCursor(out);
  if (!saved_) return false;
  DrawRows(out, cursorRow);
  EndLineDrawing(out);
  out += caps_.rc;
  AfterRestore(savedRow_, savedCol_, savedPen_, savedAcs_);
  PutCursor(screen, out);
  return true;
}

// The rows drawn as they come into direct_, ended either by moving the cursor or by restoring
// it and the colours as saved at the first change of colours, whichever is shorter. Where the
// save would go is only marked while drawing: nothing the drawing does depends on the save, so
// both ways are this one drawing. Returns the colours of the frame's first character.
TerminalWriter::FirstLook TerminalWriter::DrawDirect(const Screen& screen) {
  std::string& direct = direct_;
  direct.clear();
  firstLookKnown_ = false;
  saveArmed_ = true;
  markSave_ = true;
  saved_ = false;
  DrawRows(direct, 0);
  saveArmed_ = false;
  markSave_ = false;
  const bool canRestore = saved_;
  const size_t rowsEnd = direct.size();
  const FirstLook first{firstLookKnown_, firstLook_};
  State& afterRows = stateDirect_;
  SaveScalars(afterRows);
  PutCursor(screen, direct);
  if (!canRestore) return first;
  State& directEnd = stateEnd_;
  SaveScalars(directEnd);
  LoadScalars(afterRows);
  std::string& restored = restored_;
  restored.assign(direct, 0, savePos_);
  restored += caps_.sc;
  restored.append(direct, savePos_, rowsEnd - savePos_);
  EndLineDrawing(restored);
  restored += caps_.rc;
  AfterRestore(savedRow_, savedCol_, savedPen_, savedAcs_);
  PutCursor(screen, restored);
  if (restored.size() <= direct.size() + Credit(first, directEnd.pen)) {
    direct.swap(restored);
  } else {
    LoadScalars(directEnd);
  }
  return first;
}

// A frame that ends with the colours its first character needed leaves the next keystroke,
// which most likely begins alike, without a change of colours: worth a few bytes now.
size_t TerminalWriter::Credit(const FirstLook& first, const Look& otherPen) const {
  return first.known && pen_ == first.look && !(otherPen == first.look) ? 8 : 0;
}

// Moves the last grid and its keys as the console moved its cells; what came in is a blank of
// no colour (and its key), as good a guess as any: the cells are compared afterwards anyway.
void TerminalWriter::ReplayMove(const Screen::Move& m) {
  const int r1 = std::max(m.r1, 1), r2 = std::min(m.r2, rows_);
  const int c1 = std::max(m.c1, 1), c2 = std::min(m.c2, 80);
  if (r1 > r2 || c1 > c2) return;
  const uint16_t blankCell = 0;
  const Key blankKey = WantKey(blankCell);
  const int w = c2 - c1 + 1;
  auto row = [&](int r) { return static_cast<size_t>(r - 1) * 80 + (c1 - 1); };
  if (m.rows != 0) {
    const int n = std::min(std::abs(m.rows), r2 - r1 + 1);
    auto copyRow = [&](int to, int from) {
      std::copy(&lastCells_[row(from)], &lastCells_[row(from)] + w, &lastCells_[row(to)]);
      std::copy(&want_[row(from)], &want_[row(from)] + w, &want_[row(to)]);
    };
    auto blankRow = [&](int r) {
      std::fill(&lastCells_[row(r)], &lastCells_[row(r)] + w, blankCell);
      std::fill(&want_[row(r)], &want_[row(r)] + w, blankKey);
    };
    if (m.rows > 0) {
      for (int r = r1; r + n <= r2; ++r) copyRow(r, r + n);
      for (int r = std::max(r1, r2 - n + 1); r <= r2; ++r) blankRow(r);
    } else {
      for (int r = r2; r - n >= r1; --r) copyRow(r, r - n);
      for (int r = r1; r <= std::min(r2, r1 + n - 1); ++r) blankRow(r);
    }
  }
  if (m.cols != 0) {
    const int n = std::min(std::abs(m.cols), w);
    for (int r = r1; r <= r2; ++r) {
      uint16_t* cells = &lastCells_[row(r)];
      Key* keys = &want_[row(r)];
      if (m.cols > 0) {
        std::memmove(cells, cells + n, sizeof(uint16_t) * (w - n));
        std::memmove(keys, keys + n, sizeof(Key) * (w - n));
        std::fill(cells + w - n, cells + w, blankCell);
        std::fill(keys + w - n, keys + w, blankKey);
      } else {
        std::memmove(cells + n, cells, sizeof(uint16_t) * (w - n));
        std::memmove(keys + n, keys, sizeof(Key) * (w - n));
        std::fill(cells, cells + n, blankCell);
        std::fill(keys, keys + n, blankKey);
      }
    }
  }
}

// Only the rows being drawn change between a save and a load: only they are kept.
void TerminalWriter::Save(State& s) const {
  s.shown.resize(changed_.size() * 80);
  for (size_t i = 0; i < changed_.size(); ++i) {
    const Key* row = &shown_[static_cast<size_t>(changed_[i] - 1) * columns_];
    std::copy(row, row + 80, &s.shown[i * 80]);
  }
  SaveScalars(s);
}

void TerminalWriter::SaveScalars(State& s) const {
  s.curRow = curRow_;
  s.curCol = curCol_;
  s.pendingWrap = pendingWrap_;
  s.penKnown = penKnown_;
  s.pen = pen_;
  s.regionTop = regionTop_;
  s.regionBottom = regionBottom_;
  s.marginsOn = marginsOn_;
  s.marginLeft = marginLeft_;
  s.marginRight = marginRight_;
  s.cursorShown = cursorShown_;
  s.shapeShown = shapeShown_;
  s.acsOn = acsOn_;
}

void TerminalWriter::Load(const State& s) {
  for (size_t i = 0; i < changed_.size(); ++i)
    std::copy(&s.shown[i * 80], &s.shown[i * 80] + 80,
              &shown_[static_cast<size_t>(changed_[i] - 1) * columns_]);
  LoadScalars(s);
}

void TerminalWriter::LoadScalars(const State& s) {
  curRow_ = s.curRow;
  curCol_ = s.curCol;
  pendingWrap_ = s.pendingWrap;
  penKnown_ = s.penKnown;
  pen_ = s.pen;
  regionTop_ = s.regionTop;
  regionBottom_ = s.regionBottom;
  marginsOn_ = s.marginsOn;
  marginLeft_ = s.marginLeft;
  marginRight_ = s.marginRight;
  cursorShown_ = s.cursorShown;
  shapeShown_ = s.shapeShown;
  acsOn_ = s.acsOn;
}

void TerminalWriter::Notice(const std::string& text, std::string& out) {
  rows_ = std::max(rows_, 1);
  columns_ = 80;
  FullClear(out);
  out += text.substr(0, static_cast<size_t>(std::max(termColumns_ - 1, 1)));
  if (!caps_.civis.empty()) out += caps_.civis;
  Invalidate();
}

void TerminalWriter::EndLineDrawing(std::string& out) {
  if (!acsOn_) return;
  out += caps_.rmacs;
  acsOn_ = false;
}

}  // namespace tessaly
