#include "console/console.h"

#include <algorithm>
#include <cstring>

#include "console/keys.h"

namespace tessaly {
namespace {

uint16_t MakeCell(int ch, int attr) {
  return static_cast<uint16_t>((ch & 0xFF) | ((attr & 0xFF) << 8));
}

// One tick is 1/18.2 s.
constexpr int64_t TickToMs(int64_t tick) {
  return (tick * 10000 + 181) / 182;
}

// Ticks of each tune, notes played back to back.
int TuneTicks(int n) {
  static constexpr int kTicks[11] = {0, 5, 5, 5, 5, 5, 4, 10, 8, 6, 7};
  return (n >= 1 && n <= 10) ? kTicks[n] : 0;
}

}  // namespace

Console::Console(Screen& screen, Display& display, InputSource& input, ConsoleOptions options)
    : screen_(screen), display_(display), input_(input), options_(options) {
  if (options_.monitorType == 1 || options_.monitorType == 2) {
    screen_.cursorStart = 12;
    screen_.cursorEnd = 13;
  }
  limitY2_ = (screen_.rows() - 1) * kCellHeight;
}

// ---------------------------------------------------------------- writing text

namespace {

// Cells for n bytes: in the colours of attr, or (255) in those the cells have now. Eight cells a
// step, which the compiler does as one vector operation: it may, for cells overlap neither the
// bytes nor the cells they are made from.
void ToCells(uint16_t* __restrict cells, const unsigned char* __restrict from, int n, int attr,
             const uint16_t* __restrict now) {
  int k = 0;
  if (attr == 255) {
    for (; k + 8 <= n; k += 8)
      for (int j = 0; j < 8; ++j)
        cells[k + j] = static_cast<uint16_t>((now[k + j] & 0xFF00) | from[k + j]);
    for (; k < n; ++k) cells[k] = static_cast<uint16_t>((now[k] & 0xFF00) | from[k]);
    return;
  }
  const uint16_t high = static_cast<uint16_t>((attr & 0xFF) << 8);
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 8; ++j) cells[k + j] = static_cast<uint16_t>(high | from[k + j]);
  for (; k < n; ++k) cells[k] = static_cast<uint16_t>(high | from[k]);
}

// Element i of lines, or an empty line before or past them.
const std::string& LineAt(const std::vector<std::string>& lines, long i) {
  static const std::string kEmpty;
  return i >= 0 && static_cast<size_t>(i) < lines.size() ? lines[i] : kEmpty;
}

}  // namespace

void Console::WriteChars(std::string_view s, int row, int col, int attr) {
  if (s.empty()) return;
  // Text inside one row, the usual case: no walk over the grid.
  if (row >= 1 && row <= screen_.rows() && col >= 1 && col <= Screen::kColumns &&
      s.size() <= static_cast<size_t>(Screen::kColumns - col + 1)) {
    if (s.size() == 1) {
      const int high = attr == 255 ? screen_.Attr(row, col) : attr;
      screen_.SetCell(row, col, MakeCell(static_cast<unsigned char>(s[0]), high));
      return;
    }
    uint16_t cells[Screen::kColumns];
    const int n = static_cast<int>(s.size());
    ToCells(cells, reinterpret_cast<const unsigned char*>(s.data()), n, attr,
            screen_.CellsAt(row, col));
    screen_.SetCells(row, col, cells, n);
    return;
  }
  const long total = static_cast<long>(screen_.rows()) * Screen::kColumns;
  long index = static_cast<long>(row - 1) * Screen::kColumns + (col - 1);
  size_t i = 0;
  if (index < 0) {
    i = static_cast<size_t>(std::min<long>(-index, static_cast<long>(s.size())));
    index += static_cast<long>(i);
  }
  // A row's worth at a time.
  uint16_t cells[Screen::kColumns];
  while (i < s.size() && index < total) {
    const int r = static_cast<int>(index / Screen::kColumns) + 1;
    const int c = static_cast<int>(index % Screen::kColumns) + 1;
    const int n = static_cast<int>(std::min<size_t>(Screen::kColumns - (c - 1), s.size() - i));
    ToCells(cells, reinterpret_cast<const unsigned char*>(s.data() + i), n, attr,
            screen_.CellsAt(r, c));
    screen_.SetCells(r, c, cells, n);
    i += n;
    index += n;
  }
}

void Console::PrintAt(std::string_view s, int row, int col, int attr) {
  WriteChars(s, row, col, attr);
}

void Console::PrintHere(const std::string& s, int attr) {
  WriteChars(s, screen_.cursorRow, screen_.cursorCol, attr);
}

void Console::PrintHere0(const std::string& s, int attr) {
  PrintHere(s, attr);
}

void Console::PrintDirect(const std::string& s, int attr, int kind, int row, int col) {
  if (kind < 0) {
    switch (-kind) {
      case 1:
      case 2:
      case 4:
      case 6: kind = 1; break;
      case 3: kind = 2; break;
      case 5:
      case 7:
      case 8:
      case 9:
      case 10:
      case 11: kind = 3; break;
      default: return;
    }
  }
  if (kind < 1 || kind > 3) return;
  // There is one screen here; every adapter kind writes to it.
  WriteChars(s, row, col, attr);
}

namespace {
std::string Window(const std::string& s, int start, int width) {
  std::string out;
  if (width <= 0) return out;
  out.reserve(width);
  if (start >= 1 && static_cast<size_t>(start) <= s.size()) out = s.substr(start - 1, width);
  out.resize(width, ' ');
  return out;
}
}  // namespace

void Console::PrintLines(const std::vector<std::string>& lines, int first, int n, int start,
                         int width, int attr) {
  const int col = screen_.cursorCol;
  // A span that lies inside one row (the window's strip, the usual case) goes to the cells
  // straight from the line, without a padded copy of it.
  const bool inRow = width > 0 && col >= 1 && col + width - 1 <= Screen::kColumns;
  for (int k = 0; k < n; ++k) {
    long i = static_cast<long>(first) + k;
    const std::string& s = LineAt(lines, i);
    const int row = screen_.cursorRow + k;
    if (inRow && row >= 1 && row <= screen_.rows()) {
      const size_t skip = start >= 1 ? static_cast<size_t>(start - 1) : s.size();
      if (width == 1) {  // a sideways scroll's strip: one cell a row, made in place
        const unsigned char ch = skip < s.size() ? static_cast<unsigned char>(s[skip]) : ' ';
        const int high = attr == 255 ? screen_.Attr(row, col) : attr;
        screen_.SetCell(row, col, MakeCell(ch, high));
        continue;
      }
      const int have =
          skip < s.size() ? static_cast<int>(std::min<size_t>(s.size() - skip, width)) : 0;
      static const std::string kBlanks(Screen::kColumns, ' ');
      const uint16_t* now = screen_.CellsAt(row, col);
      uint16_t cells[Screen::kColumns];
      ToCells(cells, reinterpret_cast<const unsigned char*>(s.data()) + skip, have, attr, now);
      ToCells(cells + have, reinterpret_cast<const unsigned char*>(kBlanks.data()), width - have,
              attr, now + have);
      screen_.SetCells(row, col, cells, width);
      continue;
    }
    windowText_.clear();
    if (width > 0 && start >= 1 && static_cast<size_t>(start) <= s.size())
      windowText_.assign(s, start - 1, width);
    windowText_.resize(std::max(width, 0), ' ');
    WriteChars(windowText_, screen_.cursorRow + k, screen_.cursorCol, attr);
  }
}

void Console::PrintLinesOnPage(const std::vector<std::string>& lines, int first, int n, int start,
                               int width, int attr, int /*page*/) {
  PrintLines(lines, first, n, start, width, attr);
}

void Console::PrintRecords(const std::string& buffer, int recordLength, int n, int start, int width,
                           int attr) {
  for (int k = 0; k < n; ++k) {
    std::string record;
    size_t offset = static_cast<size_t>(k) * std::max(recordLength, 0);
    if (recordLength > 0 && offset < buffer.size()) record = buffer.substr(offset, recordLength);
    WriteChars(Window(record, start, width), screen_.cursorRow + k, screen_.cursorCol, attr);
  }
}

// ---------------------------------------------------------------- rectangles

namespace {
// Clips a rectangle to the screen; false when nothing of it is left.
bool Clip(const Screen& s, int& r1, int& c1, int& r2, int& c2) {
  r1 = std::max(r1, 1);
  c1 = std::max(c1, 1);
  r2 = std::min(r2, s.rows());
  c2 = std::min(c2, Screen::kColumns);
  return r1 <= r2 && c1 <= c2;
}
}  // namespace

void Console::ClearRect(int r1, int c1, int r2, int c2, int attr) {
  if (!Clip(screen_, r1, c1, r2, c2)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c)
      screen_.SetCell(r, c, MakeCell(' ', attr == 255 ? screen_.Attr(r, c) : attr));
}

void Console::PaintRect(int r1, int c1, int r2, int c2, int attr) {
  PaintRect0(r1, c1, r2, c2, attr);
}

void Console::PaintRect0(int r1, int c1, int r2, int c2, int attr) {
  if (!Clip(screen_, r1, c1, r2, c2)) return;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) screen_.SetCell(r, c, MakeCell(screen_.Char(r, c), attr));
}

void Console::DrawBox(int r1, int c1, int r2, int c2, int style, int attr) {
  struct Style {
    int h, v, tl, tr, bl, br;
  };
  static constexpr Style kStyles[5] = {{0, 0, 0, 0, 0, 0},
                                       {196, 179, 218, 191, 192, 217},
                                       {205, 186, 201, 187, 200, 188},
                                       {205, 179, 213, 184, 212, 190},
                                       {196, 186, 214, 183, 211, 189}};
  Style st =
      (style >= 1 && style <= 4) ? kStyles[style] : Style{style, style, style, style, style, style};
  auto put = [&](int r, int c, int ch) {
    if (!screen_.Contains(r, c)) return;
    screen_.SetCell(r, c, MakeCell(ch, attr == 255 ? screen_.Attr(r, c) : attr));
  };
  put(r1, c1, st.tl);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(r1, c, st.h);
  put(r1, c2, st.tr);
  for (int r = r1 + 1; r <= r2 - 1; ++r) {
    put(r, c1, st.v);
    put(r, c2, st.v);
  }
  put(r2, c1, st.bl);
  for (int c = c1 + 1; c <= c2 - 1; ++c) put(r2, c, st.h);
  put(r2, c2, st.br);
}

void Console::SaveRect(int r1, int c1, int r2, int c2, std::vector<uint16_t>& image) {
  SaveRect0(r1, c1, r2, c2, image);
}

void Console::SaveRect0(int r1, int c1, int r2, int c2, std::vector<uint16_t>& image) {
  if (r2 < r1 || c2 < c1) return;
  size_t need = static_cast<size_t>(RectCellCount(r1, c1, r2, c2));
  if (image.size() < need) image.resize(need);
  size_t i = 0;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c, ++i)
      image[i] = screen_.Contains(r, c) ? screen_.Cell(r, c) : MakeCell(' ', 7);
}

void Console::RestoreRect(int r1, int c1, int r2, int c2, const std::vector<uint16_t>& image) {
  RestoreRect0(r1, c1, r2, c2, image);
}

void Console::RestoreRect0(int r1, int c1, int r2, int c2, const std::vector<uint16_t>& image) {
  RestoreRectPart(r1, c1, r2, c2, c2 - c1 + 1, image);
}

void Console::RestoreRectPart(int r1, int c1, int r2, int c2, int imageWidth,
                              const std::vector<uint16_t>& image) {
  if (r2 < r1 || c2 < c1 || imageWidth < 1) return;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) {
      size_t i = static_cast<size_t>(r - r1) * imageWidth + (c - c1);
      if (i >= image.size()) return;
      if (screen_.Contains(r, c)) screen_.SetCell(r, c, image[i]);
    }
  }
}

void Console::ScrollRectUp(int r1, int c1, int r2, int c2, int n, int) {
  if (n <= 0 || !Clip(screen_, r1, c1, r2, c2)) return;
  n = std::min(n, r2 - r1 + 1);
  screen_.NoteMove({r1, c1, r2, c2, n});
  ShiftRows(r1, c1, r2, c2, n);
}

void Console::ShiftRows(int r1, int c1, int r2, int c2, int by) {
  const int w = c2 - c1 + 1;
  uint16_t blanks[Screen::kColumns];
  auto one = [&](int r) {
    const int from = r + by;
    if (from >= r1 && from <= r2) {
      screen_.SetCells(r, c1, screen_.CellsAt(from, c1), w);
      return;
    }
    const uint16_t* now = screen_.CellsAt(r, c1);
    for (int k = 0; k < w; ++k) blanks[k] = MakeCell(' ', now[k] >> 8);
    screen_.SetCells(r, c1, blanks, w);
  };
  // Rows are taken before they are overwritten.
  if (by > 0) {
    for (int r = r1; r <= r2; ++r) one(r);
  } else {
    for (int r = r2; r >= r1; --r) one(r);
  }
}

void Console::ScrollRectDown(int r1, int c1, int r2, int c2, int n, int) {
  if (n <= 0 || !Clip(screen_, r1, c1, r2, c2)) return;
  n = std::min(n, r2 - r1 + 1);
  screen_.NoteMove({r1, c1, r2, c2, -n});
  ShiftRows(r1, c1, r2, c2, -n);
}

// Columns left free by a sideways scroll become blanks of their own colours.
void Console::ScrollRectLeft(int r1, int c1, int r2, int c2, int n, int) {
  if (n <= 0 || !Clip(screen_, r1, c1, r2, c2)) return;
  const int w = c2 - c1 + 1;
  n = std::min(n, w);
  screen_.NoteMove({r1, c1, r2, c2, 0, n});
  for (int r = r1; r <= r2; ++r) screen_.ShiftCells(r, c1, w, n);
}

void Console::ScrollRectRight(int r1, int c1, int r2, int c2, int n, int) {
  if (n <= 0 || !Clip(screen_, r1, c1, r2, c2)) return;
  const int w = c2 - c1 + 1;
  n = std::min(n, w);
  screen_.NoteMove({r1, c1, r2, c2, 0, -n});
  for (int r = r1; r <= r2; ++r) screen_.ShiftCells(r, c1, w, -n);
}

void Console::ScrollLinesSideways(const std::vector<std::string>& lines, int first, int start,
                                  int r1, int c1, int r2, int c2, int n) {
  const int w = c2 - c1 + 1, m = n < 0 ? -n : n;
  const int freed = n > 0 ? c2 - m + 1 : c1;  // the first column that comes free
  if (n == 0 || r1 < 1 || c1 < 1 || r2 > screen_.rows() || c2 > Screen::kColumns || r1 > r2 ||
      m >= w) {
    // Clipped, or nothing left to move: as the two calls it stands for.
    if (n > 0) ScrollRectLeft(r1, c1, r2, c2, n);
    if (n < 0) ScrollRectRight(r1, c1, r2, c2, m);
    const int row = screen_.cursorRow, col = screen_.cursorCol;
    Locate(r1, freed);
    PrintLines(lines, first, r2 - r1 + 1, start, m, 255);
    Locate(row, col);
    return;
  }
  screen_.NoteMove({r1, c1, r2, c2, 0, n});
  if (m == 1) {                 // the usual scroll by one column: the rows move together
    char in[Screen::kColumns];  // a character for each row (rows <= 50)
    for (int r = r1; r <= r2; ++r) {
      const long i = static_cast<long>(first) + (r - r1);
      const std::string& s = LineAt(lines, i);
      in[r - r1] = start >= 1 && static_cast<size_t>(start) <= s.size() ? s[start - 1] : ' ';
    }
    screen_.ShiftRowsOnePlace(r1, r2, c1, w, n > 0, in);
    return;
  }
  for (int r = r1; r <= r2; ++r) {
    const long i = static_cast<long>(first) + (r - r1);
    const std::string& s = LineAt(lines, i);
    const size_t skip = start >= 1 ? static_cast<size_t>(start - 1) : s.size();
    const int have = skip < s.size() ? static_cast<int>(std::min<size_t>(s.size() - skip, m)) : 0;
    screen_.ShiftCellsIn(r, c1, w, n, s.data() + std::min(skip, s.size()), have);
  }
}

// ---------------------------------------------------------------- state and colours

bool Console::IsColour() const {
  switch (options_.monitorType) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11: return true;
    default: return false;
  }
}

void Console::VideoState(int& mode, int& page, int& pageSize, int& rows, int& columns) const {
  mode = IsColour() ? 3 : 7;
  page = 0;
  rows = screen_.rows();
  columns = Screen::kColumns;
  pageSize = rows * columns * 2 <= 4096 ? 4096 : (rows * columns * 2 <= 8192 ? 8192 : 16384);
}

int Console::MakeAttr(int fg, int bg) {
  return (fg & 15) + ((fg >= 16 && fg <= 31) ? 128 : 0) + (bg & 7) * 16;
}

void Console::SplitAttr(int attr, int& fg, int& bg) {
  fg = (attr & 15) + ((attr & 128) ? 16 : 0);
  bg = (attr >> 4) & 7;
}

// ---------------------------------------------------------------- cursor and plain output

void Console::Locate(int row, int col, int visible, int start, int end) {
  if (row != kKeep) screen_.cursorRow = std::clamp(row, 1, screen_.rows());
  if (col != kKeep) screen_.cursorCol = std::clamp(col, 1, Screen::kColumns);
  if (visible != kKeep) screen_.cursorVisible = visible != 0;
  if (start != kKeep) screen_.cursorStart = start;
  if (end != kKeep) screen_.cursorEnd = end;
}

void Console::SetColour(int fg, int bg) {
  colourFg_ = fg;
  colourBg_ = bg;
}

void Console::ClearScreen() {
  ClearRect(1, 1, screen_.rows(), Screen::kColumns, MakeAttr(colourFg_, colourBg_));
  screen_.cursorRow = 1;
  screen_.cursorCol = 1;
}

void Console::PrintText(const std::string& s, bool newLine) {
  const int attr = MakeAttr(colourFg_, colourBg_);
  auto nextRow = [&] {
    screen_.cursorCol = 1;
    if (screen_.cursorRow < screen_.rows()) {
      ++screen_.cursorRow;
    } else {
      ScrollRectUp(1, 1, screen_.rows(), Screen::kColumns, 1);
      PaintRect0(screen_.rows(), 1, screen_.rows(), Screen::kColumns, attr);
    }
  };
  for (unsigned char ch : s) {
    screen_.SetCell(screen_.cursorRow, screen_.cursorCol, MakeCell(ch, attr));
    if (screen_.cursorCol < Screen::kColumns) {
      ++screen_.cursorCol;
    } else {
      nextRow();
    }
  }
  if (newLine) nextRow();
}

void Console::SetTextMode(int /*columns*/, int rows) {
  if (rows == 25 || rows == 43 || rows == 50) {
    if (rows != screen_.rows()) screen_.Resize(rows);
  }
  ClearRect(1, 1, screen_.rows(), Screen::kColumns, 7);
  screen_.cursorRow = screen_.cursorCol = 1;
}

// ---------------------------------------------------------------- input

void Console::PumpInput() {
  justLooked_ = false;
  InputEvent ev;
  bool found = false;
  for (size_t held = keys_.size() + pending_.size(); held < kReadAhead && input_.NextEvent(ev);
       ++held) {
    // A key with nothing before it still waiting is queued as it comes: the usual case.
    if (ev.kind == InputEvent::Kind::Key && pending_.empty()) {
      if (observer_) observer_(ev);
      keys_.push_back({std::move(ev.key), ev.shift, ev.alt, {}});
      found = true;
      continue;
    }
    pending_.push_back(std::move(ev));
  }
  while (!pending_.empty()) {
    InputEvent& front = pending_.front();
    if (front.kind == InputEvent::Kind::Key) {
      keys_.push_back({front.key, front.shift, front.alt, {}});
    } else if (front.kind == InputEvent::Kind::Paste) {
      if (observer_) observer_(front);  // before its text moves into the queue
      keys_.push_back({ExtKey(scan::Paste), false, false,
                       PastedText{std::move(front.text), front.replaced, front.tooLong}});
      pending_.pop_front();
      found = true;
      continue;
    } else if (front.kind == InputEvent::Kind::Wheel) {
      if (!mousePresent_) {
        pending_.pop_front();
        continue;
      }
      // A wheel step is queued with the keys: it is acted on in its order, by whoever reads
      // keys then, and no later.
      keys_.push_back(
          {ExtKey(front.wheel < 0 ? scan::WheelUp : scan::WheelDown), false, false, {}});
    } else {
      if (!mousePresent_) {
        pending_.pop_front();
        continue;
      }
      // Mouse changes are applied one at a time: a press and its release that arrive together
      // must still be seen as "held" by the next look at the mouse, or a quick click is lost.
      if (mouseUnobserved_ && unobservedPumps_ < 8) break;
      ApplyMouse(front);
    }
    if (observer_) observer_(front);
    pending_.pop_front();
    found = true;
  }
  if (mouseUnobserved_) ++unobservedPumps_;
  if (found) emptyPolls_ = 0;
}

void Console::NotePoll(bool foundSomething) {
  if (foundSomething) {
    emptyPolls_ = 0;
  } else {
    Idle();
  }
}

void Console::Idle() {
  IdleStep();
}

bool Console::IdleStep() {
  ++emptyPolls_;
  if (emptyPolls_ < 2) return false;
  Flush();
  // Mouse reports already read and held back until looked at are not a reason to wait for the
  // terminal. Queued keys are no reason not to: a poll comes here with keys waiting only when it
  // looked at the mouse alone (a drag, a held button), and then it waits for the mouse.
  if (emptyPolls_ < 3 || !pending_.empty()) return false;
  int ms = InputSource::kForever;
  if (wakeTick_ >= 0) {
    ms = static_cast<int>(std::clamp<int64_t>(TickToMs(wakeTick_) - input_.NowMs(), 1, 60000));
    wakeTick_ = -1;
  }
  if (idleTask_) {
    const int due = idleTask_(input_.NowMs());
    if (due != InputSource::kForever) ms = ms == InputSource::kForever ? due : std::min(ms, due);
  }
  input_.WaitForInput(ms);
  return true;
}

bool Console::KeyWaiting(int kinds) {
  PumpInput();
  DropUnwanted(kinds);
  if (!keys_.empty()) return true;
  // What ended an idle wait is taken at once: a key that came is this poll's, not the next
  // one's. With a mouse change not yet looked at, the next look at the mouse comes first.
  if (!IdleStep() || mouseUnobserved_) {
    justLooked_ = true;
    return false;
  }
  PumpInput();
  DropUnwanted(kinds);
  justLooked_ = keys_.empty();
  return !justLooked_;
}

void Console::DiscardKeys() {
  PumpInput();
  keys_.clear();
  // Keys that came after a mouse report not yet applied were typed before now, too.
  std::erase_if(pending_, [](const InputEvent& e) { return e.kind != InputEvent::Kind::Mouse; });
  // So were those of a flood still being read: every one goes, without being kept.
  InputEvent ev;
  while (pending_.size() < kReadAhead && input_.NextEvent(ev)) {
    if (ev.kind == InputEvent::Kind::Mouse) pending_.push_back(std::move(ev));
  }
}

void Console::DropUnwanted(int kinds) {
  while (!keys_.empty()) {
    const std::string& k = keys_.front().key;
    const bool input = IsInputOnlyKey(k);
    const bool paste = input && k[1] == static_cast<char>(scan::Paste);
    const bool wheel = input && !paste;
    if ((paste && !(kinds & kTakesPaste)) || (wheel && !(kinds & kTakesWheel))) {
      keys_.pop_front();
    } else {
      return;
    }
  }
}

std::string Console::PollKey(int kinds) {
  if (!KeyWaiting(kinds)) return "";
  QueuedKey k = std::move(keys_.front());
  keys_.pop_front();
  lastShift_ = k.shift;
  lastAlt_ = k.alt;
  if (k.key == ExtKey(scan::Paste)) lastPaste_ = std::move(k.paste);
  NotePoll(true);
  return k.key;
}

bool Console::TakeQueuedKey(const std::string& key) {
  PumpInput();
  const auto it =
      std::find_if(keys_.begin(), keys_.end(), [&](const QueuedKey& k) { return k.key == key; });
  if (it == keys_.end()) return false;
  keys_.erase(it);
  return true;
}

bool Console::KeyQueued(int kinds) {
  PumpInput();
  DropUnwanted(kinds);
  return !keys_.empty();
}

int Console::PeekKey(int kinds) {
  if (!KeyWaiting(kinds)) return 0;
  return KeyCodeOf(keys_.front().key);
}

PastedText Console::TakePaste() {
  PastedText p = std::move(lastPaste_);
  lastPaste_ = PastedText{};
  return p;
}

int Console::FlushAndReadKey() {
  DiscardKeys();
  for (;;) {
    std::string k = PollKey();
    if (!k.empty()) return KeyCodeOf(k);
  }
}

int Console::ShiftKeyDown() {
  return lastShift_ ? -1 : 0;
}
int Console::AltKeyDown() {
  return lastAlt_ ? -1 : 0;
}

void Console::StuffKeys(const std::string& keys) {
  if (keys.empty()) return;
  std::deque<QueuedKey> q;
  for (size_t i = 0; i < keys.size() && static_cast<int>(q.size()) < kMaxQueuedKeys; ++i) {
    if (keys[i] == '\0' && i + 1 < keys.size()) {
      q.push_back({keys.substr(i, 2), false, false, {}});
      ++i;
    } else {
      q.push_back({keys.substr(i, 1), false, false, {}});
    }
  }
  keys_ = std::move(q);
}

// ---------------------------------------------------------------- mouse

void Console::InitMouse(int& present) {
  mousePresent_ = input_.HasMouse();
  present = mousePresent_ ? -1 : 0;
  hideCount_ = 1;
  limitX1_ = 0;
  limitY1_ = 0;
  limitX2_ = (Screen::kColumns - 1) * kCellWidth;
  limitY2_ = (screen_.rows() - 1) * kCellHeight;
  mouseX_ = (Screen::kColumns / 2) * kCellWidth;
  mouseY_ = (screen_.rows() / 2) * kCellHeight;
  mouseButtons_ = 0;
  for (int& c : pressCount_) c = 0;
}

void Console::ShowMouse() {
  if (mousePresent_ && hideCount_ > 0) --hideCount_;
}

void Console::HideMouse() {
  if (mousePresent_) ++hideCount_;
}

void Console::ApplyMouse(const InputEvent& ev) {
  mouseX_ = std::clamp((ev.col - 1) * kCellWidth, limitX1_, limitX2_);
  mouseY_ = std::clamp((ev.row - 1) * kCellHeight, limitY1_, limitY2_);
  mouseButtons_ = ev.buttons & 7;
  int idx = ev.pressed == 1 ? 0 : ev.pressed == 2 ? 1 : ev.pressed == 4 ? 2 : -1;
  if (idx >= 0) {
    ++pressCount_[idx];
    pressX_[idx] = mouseX_;
    pressY_[idx] = mouseY_;
  }
  mouseUnobserved_ = true;
  unobservedPumps_ = 0;
}

void Console::ObserveMouse() {
  mouseUnobserved_ = false;
  unobservedPumps_ = 0;
}

void Console::MouseState(int& x, int& y, int& buttons) {
  if (!mousePresent_) {
    x = y = buttons = 0;
    return;
  }
  // A change not looked at yet is what the caller sees now; only after that may the next one
  // be applied.
  const bool had = mouseUnobserved_;
  if (!had) PumpInput();
  const bool fresh = mouseUnobserved_;
  ObserveMouse();
  x = mouseX_;
  y = mouseY_;
  buttons = mouseButtons_;
  NotePoll(had || fresh);
}

void Console::MouseButtonPresses(int button, int& status, int& count, int& x, int& y) {
  if (!mousePresent_) {
    status = count = x = y = 0;
    return;
  }
  // Right after a poll that found no key, another look would find only what came in the
  // moments since, which the next poll takes in its order all the same.
  if (!mouseUnobserved_ && !justLooked_) PumpInput();
  ObserveMouse();
  int idx = std::clamp(button, 1, 3) - 1;
  status = mouseButtons_;
  count = pressCount_[idx];
  x = pressX_[idx];
  y = pressY_[idx];
  pressCount_[idx] = 0;
}

void Console::SetMousePos(int x, int y) {
  if (!mousePresent_) return;
  mouseX_ = std::clamp(x, limitX1_, limitX2_);
  mouseY_ = std::clamp(y, limitY1_, limitY2_);
}

void Console::MouseLimits(int r1, int c1, int r2, int c2) {
  if (!mousePresent_) return;
  limitX1_ = (c1 - 1) * kCellWidth;
  limitX2_ = (c2 - 1) * kCellWidth;
  limitY1_ = (r1 - 1) * kCellHeight;
  limitY2_ = (r2 - 1) * kCellHeight;
  if (limitX2_ < limitX1_) std::swap(limitX1_, limitX2_);
  if (limitY2_ < limitY1_) std::swap(limitY1_, limitY2_);
  mouseX_ = std::clamp(mouseX_, limitX1_, limitX2_);
  mouseY_ = std::clamp(mouseY_, limitY1_, limitY2_);
}

void Console::MouseHotSpot(const std::vector<HotSpot>& table, int n, int& row, int& col,
                           int& button, int& hit) {
  if (!mousePresent_) return;
  int x, y, b;
  MouseState(x, y, b);
  row = y / kCellHeight + 1;
  col = x / kCellWidth + 1;
  if (b & 1) {
    button = 1;
  } else if (b & 2) {
    button = 2;
  } else {
    return;
  }
  hit = 0;
  n = std::min<int>(n, static_cast<int>(table.size()));
  for (int i = n; i >= 1; --i) {
    const HotSpot& h = table[i - 1];
    if (row >= h.r1 && row <= h.r2 && col >= h.c1 && col <= h.c2) {
      hit = h.code < 0 ? i : h.code;
      return;
    }
  }
}

int Console::WaitButtonsUp(int mask) {
  if (!mousePresent_) return 0;
  for (;;) {
    int x, y, b;
    MouseState(x, y, b);
    if ((b & mask) == 0) return b;
    // Anything queued counts, a wheel step too: a queue full of input is read no further, so
    // the release behind it would never come.
    if (KeyWaiting(kTakesPaste | kTakesWheel)) {
      mouseButtons_ &= ~mask;
      return mouseButtons_;
    }
  }
}

int Console::WaitKeyOrClick(int& row, int& col) {
  DiscardKeys();
  int x, y, b;
  WaitButtonsUp();
  for (;;) {
    if (PeekKey() != 0) return KeyCodeOf(PollKey());
    if (!mousePresent_) continue;
    MouseState(x, y, b);
    int code = b == 1 ? kMouseLeft : b == 2 ? kMouseRight : b == 4 ? kMouseMiddle : 0;
    if (code) {
      row = y / kCellHeight + 1;
      col = x / kCellWidth + 1;
      return code;
    }
  }
}

// ---------------------------------------------------------------- timer and sound

int32_t Console::TickCount() {
  return static_cast<int32_t>(input_.NowMs() * 182 / 10000);
}

void Console::WaitTicks(int n) {
  if (n <= 0) return;
  Flush();
  const int64_t start = TickCount();
  const int64_t target = start + n;
  for (;;) {
    int64_t now = input_.NowMs();
    int64_t tick = now * 182 / 10000;
    if (tick >= target || tick < start) return;  // done, or the count began again at midnight
    const int64_t until = std::min(TickToMs(target), kMsPerDay);
    input_.SleepMs(static_cast<int>(std::max<int64_t>(1, until - now)));
  }
}

int32_t Console::CalibrateDelay() {
  return 1000;
}

void Console::Pause(int n, int32_t /*calibration*/) {
  if (n <= 0) return;
  // n units of 1/44 tick, on the real clock.
  SleepMs(static_cast<int>((static_cast<int64_t>(n) * 10000 + 182 * 44 / 2) / (182 * 44)));
}

void Console::PlayTune(int n) {
  int ticks = TuneTicks(n);
  if (ticks == 0) return;
  WaitTicks(1);
  Bell();
  WaitTicks(ticks);
}

void Console::Bell() {
  if (!options_.quiet) display_.Bell();
}

void Console::SleepMs(int ms) {
  Flush();
  if (ms > 0) input_.SleepMs(ms);
}

// ---------------------------------------------------------------- terminal

void Console::Flush() {
  display_.Present(screen_);
}

void Console::Suspend() {
  FinishIdleWork();
  Flush();
  display_.Suspend();
}

void Console::NoteOnTerminal(const std::string& text, int attr) {
  display_.WriteNote(text, attr);
}

void Console::Resume() {
  display_.Resume(screen_);
  screen_.MarkAllDirty();
  keys_.clear();
  pending_.clear();
  Flush();
}

}  // namespace tessaly
