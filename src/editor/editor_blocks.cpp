// Block marking with Shift and the cursor keys, the highlight, capture into the paste buffer,
// cut and paste.
#include <algorithm>

#include "console/keys.h"
#include "editor/editor.h"
#include "editor/editor_text.h"

namespace tessaly {

namespace {
constexpr int kLowStringSpace = 1280;
constexpr int32_t kColumnBufferLimit = 65536, kColumnSpare = 50000, kStreamSpare = 40000;

// The key no part of the program acts on; it stands in for a key the block logic consumed.
std::string NeutralKey() {
  return std::string(1, '\0') + '\x01';
}

// The movement a Shift key marks with, or 0. Keypad digits (Num Lock off) become their keys.
int ShiftMovementScan(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    const int s = static_cast<unsigned char>(key[1]);
    switch (s) {
      case scan::Home:
      case scan::Up:
      case scan::PgUp:
      case scan::Left:
      case scan::Right:
      case scan::End:
      case scan::Down:
      case scan::PgDn:
      case scan::CtrlLeft:
      case scan::CtrlRight: return s;
      default: return 0;
    }
  }
  if (key.size() == 1) {
    switch (key[0]) {
      case '1': return scan::End;
      case '2': return scan::Down;
      case '3': return scan::PgDn;
      case '4': return scan::Left;
      case '6': return scan::Right;
      case '7': return scan::Home;
      case '8': return scan::Up;
      case '9': return scan::PgUp;
      default: return 0;
    }
  }
  return 0;
}

bool AllBlanks(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos;
}
}  // namespace

void Editor::BlockLogic(ScriptLines& lines, std::string& key, bool shift, EditorState& st) {
  const int movement = ShiftMovementScan(key);
  if (movement != 0 && shift) {
    if (!marking_) {
      StartMarking(st, true);
    }
    if (key.size() == 1) key = ExtKey(movement);
    return;
  }
  // After Ctrl-P the Ctrl-Y is typed as a character and deletes nothing, so it must not
  // replace the paste buffer either.
  const bool ctrlY = key == "\x19" && !literalNext_;
  if (marking_ || ctrlY) {
    Region r;
    if (ctrlY) {
      r.firstLine = r.lastLine = st.cursorLine;
      r.firstColumn = 1;
      r.lastColumn = static_cast<int>(lines[st.cursorLine].size());
      r.column = true;
    } else {
      r = MarkedRegion(st);
    }
    const bool keepsMarking =
        key.empty() || key == ExtKey(scan::F1) || key == ExtKey(scan::CtrlTwo);
    if (!key.empty() && key != "\x1B" && !keepsMarking) Capture(lines, key, shift, r, st);
    if (key == "\x1B") key = NeutralKey();
    if (!keepsMarking) marking_ = false;
    return;
  }
  // Ctrl-V pastes as Shift-Ins does: terminals keep Shift-Ins for their own paste. After Ctrl-P
  // it is typed as a character instead.
  const bool ctrlV = key == "\x16" && !literalNext_;
  if (ctrlV || (shift && (key == ExtKey(scan::Ins) || key == "0"))) {
    Paste(lines, st);
    key = NeutralKey();
  }
}

Editor::Region Editor::MarkedRegion(const EditorState& st) const {
  Region r;
  const int line = st.cursorLine, col = st.cursorColumn, a = anchorLine_, b = anchorColumn_;
  r.column = newMark_ ? line == a : columnKind_;
  r.firstLine = std::min(line, a);
  r.lastLine = std::max(line, a);
  if (r.column || line == a) {
    // A stream block back on its anchor line shows (and takes) the same columns a column
    // block would.
    r.firstColumn = std::min(col, b);
    r.lastColumn = std::max(col - 1, b);
  } else if (line < a) {
    r.firstColumn = col;
    r.lastColumn = b;
  } else {
    r.firstColumn = b;
    r.lastColumn = col - 1;
  }
  return r;
}

void Editor::UpdateHighlight(const EditorState& st) {
  if (newMark_) {
    columnKind_ = st.cursorLine == anchorLine_;
    newMark_ = false;
  }
  const Region r = MarkedRegion(st);
  const bool rectangular = r.column || r.firstLine == r.lastLine;
  const int T = st.screenTop, L = st.screenLeft, H = st.height, W = st.width;
  const int left = st.firstColumn, right = st.firstColumn + W - 1;
  const int text = st.textColour & 0xFF;
  // Every text row gets its colours from the region, so whatever an earlier update or a
  // scroll left behind is put right; characters are not touched.
  for (int i = 0; i < H; ++i) {
    const int ln = st.topLine + i;
    int a = 1, b = 0;  // marked line columns on this row; empty when b < a
    if (ln >= r.firstLine && ln <= r.lastLine) {
      if (rectangular) {
        a = r.firstColumn;
        b = r.lastColumn;
      } else {
        a = ln == r.firstLine ? r.firstColumn : left;
        b = ln == r.lastLine ? r.lastColumn : right;
      }
    }
    a = std::max(a, left);
    b = std::min(b, right);
    if (b < a) {
      con_.PaintRect(T + i, L, T + i, L + W - 1, text);
      continue;
    }
    const int sa = L + a - left, sb = L + b - left;
    if (sa > L) con_.PaintRect(T + i, L, T + i, sa - 1, text);
    con_.PaintRect(T + i, sa, T + i, sb, markColour_);
    if (sb < L + W - 1) con_.PaintRect(T + i, sb + 1, T + i, L + W - 1, text);
  }
}

void Editor::Capture(ScriptLines& lines, std::string& key, bool shift, const Region& r,
                     EditorState& st) {
  const bool column = r.column || r.firstLine == r.lastLine;
  const int rows = r.lastLine - r.firstLine + 1;
  st.blockFirstLine = static_cast<int16_t>(r.firstLine);
  st.blockFirstColumn = static_cast<int16_t>(r.firstColumn);
  st.blockLastLine = static_cast<int16_t>(r.lastLine);
  st.blockLastColumn = static_cast<int16_t>(r.lastColumn);
  st.blockIsColumn = column ? -1 : 0;

  auto giveUp = [&](bool bell) {
    if (bell) con_.Bell();
    st.blockFirstLine = 0;
    pasteFull_ = false;
    pasteRows_.clear();
    pasteHead_.clear();
    pasteMiddle_.clear();
    pasteTail_.clear();
    pasteEstimate_ = 0;
    marking_ = false;
    key.clear();
  };

  int32_t estimate = 0;
  if (column) {
    const int w = std::max(0, r.lastColumn - r.firstColumn + 1);
    const int64_t size = static_cast<int64_t>(w) * rows;
    if (size + kColumnSpare > settings_.bufferMemory || size > kColumnBufferLimit) {
      giveUp(false);
      return;
    }
    pasteRows_.clear();
    pasteRows_.reserve(size);
    for (int n = r.firstLine; n <= r.lastLine; ++n) {
      const int len = static_cast<int>(lines[n].size());
      estimate += std::max(0, std::min(len, r.lastColumn) - r.firstColumn + 1);
      pasteRows_ += WindowOf(lines[n], r.firstColumn, w);
    }
    pasteHead_.clear();
    pasteMiddle_.clear();
    pasteTail_.clear();
    pasteWidth_ = w;
  } else {
    const std::string& first = lines[r.firstLine];
    const std::string& last = lines[r.lastLine];
    std::string head =
        r.firstColumn <= static_cast<int>(first.size()) ? first.substr(r.firstColumn - 1) : "";
    std::string tail = last.substr(0, std::max(0, r.lastColumn));
    std::string middle;
    estimate = static_cast<int32_t>(head.size() + tail.size());
    if (rows > 2) {
      int64_t b = 0;
      for (int n = r.firstLine; n <= r.lastLine; ++n) estimate += lines[n].size();
      for (int n = r.firstLine + 1; n < r.lastLine; ++n) b += lines[n].size() + 2;
      if (b + kStreamSpare > settings_.bufferMemory) {
        giveUp(true);
        return;
      }
      middle.reserve(b);
      for (int n = r.firstLine + 1; n < r.lastLine; ++n) (middle += lines[n]) += "\r\n";
    }
    pasteHead_ = std::move(head);
    pasteTail_ = std::move(tail);
    pasteMiddle_ = std::move(middle);
    pasteRows_.clear();
    pasteWidth_ = 0;
  }
  pasteFull_ = true;
  pasteColumn_ = column;
  pasteRowCount_ = rows;
  pasteFirstColumn_ = r.firstColumn;
  pasteLastColumn_ = r.lastColumn;
  pasteEstimate_ = estimate;

  if (key == ExtKey(scan::Del) || (key == "." && shift)) {
    Cut(lines, r, st);
    key = NeutralKey();
  }
  redrawPending_ = true;
}

void Editor::Cut(ScriptLines& lines, const Region& r, EditorState& st) {
  const bool column = r.column || r.firstLine == r.lastLine;
  if (column) {
    for (int n = r.firstLine; n <= r.lastLine; ++n) {
      std::string& line = lines[n];
      if (static_cast<int>(line.size()) >= r.firstColumn)
        line.erase(r.firstColumn - 1, r.lastColumn - r.firstColumn + 1);
      line = TrimRight(std::move(line), kSpaces);
    }
  } else {
    std::string& first = lines[r.firstLine];
    const std::string& last = lines[r.lastLine];
    std::string after =
        r.lastColumn < static_cast<int>(last.size()) ? last.substr(r.lastColumn) : "";
    if (static_cast<int>(first.size()) > r.firstColumn - 1) first.erase(r.firstColumn - 1);
    first += after;
    // The lines after the first, up to the last, go; the ones below move up.
    const int end = std::min<int>(r.lastLine, st.lastLine);
    const int k = end - r.firstLine;
    if (k > 0) {
      std::rotate(lines.begin() + r.firstLine + 1, lines.begin() + end + 1,
                  lines.begin() + st.lastLine + 1);
      for (int n = st.lastLine - k + 1; n <= st.lastLine; ++n) lines[n].clear();
      if (lineTouched_) {
        if (touchedLine_ > end) {
          touchedLine_ -= k;
        } else if (touchedLine_ > r.firstLine) {
          touchedLine_ = -1;
        }
      }
    }
  }
  RecountLastLine(lines, st);
  st.cursorLine = static_cast<int16_t>(r.firstLine);
  st.cursorColumn = static_cast<int16_t>(std::max(1, r.firstColumn));
  st.topLine = static_cast<int16_t>(std::min<int>(anchorTop_, st.cursorLine));
  st.firstColumn = static_cast<int16_t>(std::min<int>(anchorFirstColumn_, st.cursorColumn));
  // The cursor may have stood far right of the window the marking began in.
  ViewGuard(st);
  redrawPending_ = true;
}

void Editor::Paste(ScriptLines& lines, EditorState& st) {
  int32_t free = FreeStringSpace(lines);
  if (free - kLowStringSpace <= pasteEstimate_) {
    con_.Bell();
    return;
  }
  if (st.blockFirstLine == 0 || !pasteFull_) return;
  const int cl = st.cursorLine, col = st.cursorColumn;
  redrawPending_ = true;

  if (pasteColumn_ && pasteRowCount_ == 1) {
    std::string& line = lines[cl];
    if (static_cast<int>(line.size()) < col - 1) line.resize(col - 1, ' ');
    line.insert(col - 1, pasteRows_);
    line = TrimRight(std::move(line), kSpaces);
    RecountLastLine(lines, st);
    return;
  }
  if (pasteColumn_) {
    const int w = pasteWidth_;
    for (int r = 0; r < pasteRowCount_; ++r) {
      const int n = cl + r;
      if (n >= lineCount_) continue;
      if (static_cast<int>(lines[n].size()) >= col && LeadingSpaces(lines[n]) < col + w - 1) {
        // The row goes into a new line above; with the last line of the script in use that
        // would push it out, so the paste stops here.
        if (!InsertLine(lines, n, "", st)) {
          con_.Bell();
          break;
        }
      }
      if (free < kLowStringSpace) {
        con_.Bell();
        break;
      }
      const std::string row = pasteRows_.substr(static_cast<size_t>(r) * w, w);
      if (AllBlanks(row)) continue;
      std::string& line = lines[n];
      const size_t before = line.size();
      if (static_cast<int>(line.size()) >= col) {
        line.replace(col - 1, w, row);
      } else {
        line.resize(col - 1, ' ');
        line += row;
        line = TrimRight(std::move(line), kSpaces);
      }
      free -= static_cast<int32_t>(line.size()) - static_cast<int32_t>(before);
      st.lastLine = static_cast<int16_t>(std::max(st.lastLine, static_cast<int16_t>(n)));
    }
    RecountLastLine(lines, st);
    return;
  }
  // Stream block: head, middle lines and tail each become a line of their own.
  std::vector<std::string> texts;
  texts.reserve(pasteRowCount_);
  texts.push_back(
      TrimRight(std::string(std::max(0, pasteFirstColumn_ - 1), ' ') + pasteHead_, kSpaces));
  size_t offset = 0;
  while (offset < pasteMiddle_.size()) {
    size_t end = pasteMiddle_.find("\r\n", offset);
    if (end == std::string::npos) end = pasteMiddle_.size();
    texts.push_back(TrimRight(pasteMiddle_.substr(offset, end - offset), kSpaces));
    offset = end + 2;
  }
  texts.push_back(TrimRight(pasteTail_, kSpaces));
  const int count = std::min<int>(static_cast<int>(texts.size()), lineCount_ - cl + 1);
  // Refused whole when the lines below would be pushed past the end of the script.
  if (cl <= st.lastLine && st.lastLine + count > lineCount_) {
    con_.Bell();
    return;
  }
  for (int i = 0; i < count; ++i) InsertLine(lines, cl + i, texts[i], st);
  RecountLastLine(lines, st);
}

}  // namespace tessaly
