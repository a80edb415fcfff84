#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/writer.h"
#include "terminal/writer_internal.h"

namespace tessaly {

int TerminalWriter::RowRight(int col) const {
  if (marginsOn_ && col >= marginLeft_ && col <= marginRight_) return std::min(marginRight_, 80);
  return 80;
}

// rows > 0: the block's content moved up by rows; < 0: down.
void TerminalWriter::ApplyMove(int r1, int c1, int r2, int c2, int rows, const Key* want,
                               std::string& out) {
  const int n = std::abs(rows);
  if (caps_.csr.empty() || n == 0 || n > r2 - r1 || r1 < 1 || r2 > rows_ || r2 > termRows_) return;
  if (rows > 0 && caps_.indn.empty() && caps_.ind.empty()) return;
  if (rows < 0 && caps_.rin.empty() && caps_.ri.empty()) return;
  const bool useMargins = hasMargins_ && !(c1 == 1 && c2 == 80);
  const int left = useMargins ? c1 : 1, right = useMargins ? c2 : 80;
  // A coloured fill reaching past the screen would colour the terminal outside it.
  const bool fillMayColour = useMargins || termColumns_ == 80;

  // The fill the scroll will bring. Where erasing takes the colour, the blank the rows scrolled
  // in want most; else the default blank after a reset, where some cell there wants it. Where
  // none does, every new cell is written anyway: the colours stay as they are, and what the
  // terminal fills with is not known.
  const int firstNew = rows > 0 ? r2 - n + 1 : r1;
  const Key defaultBlank = MakeKey(' ', Look{kDefaultColour, kDefaultColour});
  int defaults = 0;
  Key blanks[4] = {};
  int counts[4] = {}, kinds = 0;
  for (int r = firstNew; r < firstNew + n; ++r)
    for (int c = left; c <= right; ++c) {
      const Key w = want[(r - 1) * 80 + (c - 1)];
      if (w == defaultBlank) {
        ++defaults;
        continue;
      }
      if (!caps_.bce || !IsBlankKey(w) || LookOfKey(w).rev || LookOfKey(w).ul) continue;
      int i = 0;
      while (i < kinds && blanks[i] != w) ++i;
      if (i == kinds && kinds < 4) blanks[kinds++] = w;
      if (i < kinds) ++counts[i];
    }
  const int most = static_cast<int>(std::max_element(counts, counts + 4) - counts);
  Key fill = defaultBlank;
  bool keepPen = false;
  if (fillMayColour && counts[most] > defaults) {
    fill = blanks[most];
  } else if (fillMayColour && defaults == 0) {
    keepPen = true;
    const bool plain = penKnown_ && !pen_.rev && !pen_.ul;
    fill = plain && (caps_.bce || pen_.bg == kDefaultColour) ? FillKey() : kUnknown;
  }

  auto weight = [&](Key k) { return static_cast<int>(weight_[GlyphOfKey(k)]); };
  long gain = 0;
  for (int r = r1; r <= r2; ++r) {
    const int from = r + rows;
    for (int c = left; c <= right; ++c) {
      const Key w = want[(r - 1) * 80 + (c - 1)];
      const Key after = from >= r1 && from <= r2 ? Shown(from, c) : fill;
      gain += weight(w) * ((after == w) - (Shown(r, c) == w));
    }
    if (gain > 400) break;  // clearly worth it: the rest need not be counted
  }
  if (gain < 24) return;

  // Where erasing does not take the colour, some terminals take it all the same: with the
  // colours reset both kinds fill alike.
  if (!keepPen) fill = PenForFill(fill, out);
  if (useMargins) {
    SetMargins(left, right, out);
  } else if (MarginsActive()) {
    SetMargins(1, termColumns_, out);
  }
  SetRegion(r1, r2, out);
  if (pendingWrap_) curRow_ = -1;  // the terminal was asked about moves alone
  if (rows > 0) {
    if (!caps_.indn.empty() && (n > 1 || caps_.ind.empty())) {
      indn_.Append(out, n);
    } else {
      MoveTo(r2, left, out);
      for (int i = 0; i < n; ++i) out += caps_.ind;
    }
  } else {
    if (!caps_.rin.empty() && (n > 1 || caps_.ri.empty())) {
      rin_.Append(out, n);
    } else {
      MoveTo(r1, left, out);
      for (int i = 0; i < n; ++i) out += caps_.ri;
    }
  }
  if (rows > 0) {
    for (int r = r1; r <= r2; ++r)
      for (int c = left; c <= right; ++c) Shown(r, c) = r + n <= r2 ? Shown(r + n, c) : fill;
  } else {
    for (int r = r2; r >= r1; --r)
      for (int c = left; c <= right; ++c) Shown(r, c) = r - n >= r1 ? Shown(r - n, c) : fill;
  }
}

// A row whose text moved sideways (the window shifted) is shifted with delete or insert
// character, so only what came into view is written.
void TerminalWriter::ShiftRow(int row, const Key* want, std::string& out) {
  if (caps_.dch.empty() && caps_.ich.empty()) return;
  // A frame tries its rows two or three ways, each from the same start: what differs in a row,
  // and the choice of shift for each state of the margins it meets, are worked out once.
  ShiftMemo& memo = shiftMemo_[row - 1];
  if (memo.frame != frame_) {
    memo = ShiftMemo{};
    memo.frame = frame_;
    const Key* shown = &Shown(row, 1);
    const int a = rowFrom_[row - 1] + 1;
    const int b = a > 80 ? 80 : LastDifference(shown, want, a - 1, 80) + 1;
    memo.a = a;
    memo.b = b;
    memo.hopeless = b - a + 1 < 6;
    // A shift gains at most what differs now; too little of that (a few digits) is not worth
    // looking for one.
    long differing = 0;
    for (int c = a; c <= b && !memo.hopeless; ++c)
      differing += (Shown(row, c) != want[c - 1]) * weight_[GlyphOfKey(want[c - 1])];
    memo.hopeless = memo.hopeless || differing < 16;
    // A row that showed one character throughout (a scrolled-in blank row) gains nothing.
    bool uniform = true;
    for (int c = a + 1; c <= b && uniform && !memo.hopeless; ++c)
      uniform = Shown(row, c) == Shown(row, a);
    memo.hopeless = memo.hopeless || uniform;
  }
  if (memo.hopeless) return;
  const int a = memo.a, b = memo.b;
  // Outside the margins the margins go first; then the shift reaches the row's end.
  const bool resetMargins = MarginsActive() && (a < marginLeft_ || a > marginRight_);
  const int right = resetMargins ? 80 : RowRight(a);
  const bool pushOut = right == 80 && termColumns_ > 80;  // insert would push cells outside

  if (memo.chosen && memo.marginsOn == marginsOn_ && memo.left == marginLeft_ &&
      memo.right == marginRight_) {
    ApplyShift(row, a, right, resetMargins, memo.bestK, memo.bestGain, out);
    return;
  }
  auto weight = [&](Key k) { return static_cast<int>(weight_[GlyphOfKey(k)]); };
  long base = 0;
  for (int c = a; c <= right; ++c) base += weight(want[c - 1]) * (Shown(row, c) == want[c - 1]);
  long bestGain = 0;
  int bestK = 0;
  const int maxK = std::min(kMaxShift, b - a);
  for (int k = 1; k <= maxK; ++k) {
    // Most shifts match nothing: a plain count over the differing span rules them out first.
    int left = 0, rightCount = 0;
    for (int c = a; c <= b; ++c) {
      left += c + k <= right && Shown(row, c + k) == want[c - 1];
      rightCount += c - k >= a && Shown(row, c - k) == want[c - 1];
    }
    if (left * 3 < b - a + 1 && rightCount * 3 < b - a + 1) continue;
    if (!caps_.dch.empty()) {
      long m = 0;
      for (int c = a; c <= right; ++c) {
        // What the shift brings in is not counted: shifting is for text that moved.
        if (c + k <= right) m += weight(want[c - 1]) * (Shown(row, c + k) == want[c - 1]);
      }
      if (m - base > bestGain) {
        bestGain = m - base;
        bestK = k;
      }
    }
    if (!caps_.ich.empty() && !pushOut) {
      long m = 0;
      for (int c = a; c <= right; ++c) {
        if (c - k >= a) m += weight(want[c - 1]) * (Shown(row, c - k) == want[c - 1]);
      }
      if (m - base > bestGain) {
        bestGain = m - base;
        bestK = -k;
      }
    }
  }
  memo.chosen = true;
  memo.marginsOn = marginsOn_;
  memo.left = marginLeft_;
  memo.right = marginRight_;
  memo.bestK = bestK;
  memo.bestGain = bestGain;
  ApplyShift(row, a, right, resetMargins, bestK, bestGain, out);
}

void TerminalWriter::ApplyShift(int row, int a, int right, bool resetMargins, int bestK,
                                long bestGain, std::string& out) {
  if (bestK == 0 || bestGain < 16) return;
  // Without margins a delete at 80 columns of a wider terminal pulls in the default fill.
  const Key defaultFill = MakeKey(' ', Look{kDefaultColour, kDefaultColour});
  if (caps_.bce && !(right == 80 && termColumns_ > 80)) {
    PenPlain(out);
  } else {
    PenDefault(out);
  }
  if (resetMargins) SetMargins(1, termColumns_, out);
  const Key f = right == 80 && termColumns_ > 80 ? defaultFill : FillKey();
  // Some terminals shift characters only inside the scroll region.
  if (regionTop_ > 0 && (row < regionTop_ || row > regionBottom_)) SetRegion(1, termRows_, out);
  MoveTo(row, a, out);
  const int k = std::abs(bestK);
  if (bestK > 0) {
    dch_.Append(out, k);
    for (int c = a; c <= right; ++c) Shown(row, c) = c + k <= right ? Shown(row, c + k) : f;
  } else {
    ich_.Append(out, k);
    for (int c = right; c >= a; --c) Shown(row, c) = c - k >= a ? Shown(row, c - k) : f;
  }
}

// Where many rows moved sideways alike (the window shifted), the terminal shifts the whole
// block at once inside left/right margins (DECIC/DECDC), so only what came into view is written.
void TerminalWriter::BlockShift(const Key* want, int hint, std::string& out) {
  if (!hasMargins_ || caps_.csr.empty()) return;
  const ShiftBlock block = FindShiftBlock(want);
  if (block.spans < 3 || block.right - block.left < 8) return;
  // The console's word on the shift is taken where the row that differs most agrees: the
  // others moved alike, and whatever a shift spoils is written afterwards anyway.
  const bool fromConsole =
      hint != 0 && std::abs(hint) <= kMaxShift && std::abs(hint) < block.right - block.left;
  const bool widestMoved = block.widest >= hintTop_ && block.widest <= hintBottom_;
  constexpr long kTrusted = 1L << 20;  // a gain no edge row can take below the threshold
  if (fromConsole &&
      (widestMoved || RowShiftGain(want, block.widest, block.left, block.right, hint) >= 16)) {
    BlockShiftAt(want, block.top, block.bottom, block.left, block.right, hint, kTrusted, out);
    return;
  }
  // Without it, the one that fits the row that differs most is tried first.
  if (!fromConsole) hint = WidestRowShift(want, block);
  long base = 0, hintMatched = 0;
  CountBlockMatches(want, block, hint, base, hintMatched);
  long bestGain = 0;
  int bestK = 0;
  if (hint != 0 && hintMatched - base >= 48) {
    bestK = hint;
    bestGain = hintMatched - base;
  }
  if (bestK == 0)
    for (int k = -kMaxShift; k <= kMaxShift; ++k)
      ConsiderBlockShift(want, block, base, k, bestK, bestGain);
  if (bestK == 0 || bestGain < 48) return;
  BlockShiftAt(want, block.top, block.bottom, block.left, block.right, bestK, bestGain, out);
}

// The rows that differ over six cells or more, the columns they span, and the one that differs
// the most.
TerminalWriter::ShiftBlock TerminalWriter::FindShiftBlock(const Key* want) {
  ShiftBlock b;
  const int rows = std::min(rows_, termRows_);
  for (int r = 1; r <= rows; ++r) {
    if (!look_[r - 1]) continue;
    const Key* w = &want[(r - 1) * 80];
    const Key* shown = &Shown(r, 1);
    const int a = FirstDifference(shown, w, 0, 80) + 1;
    if (a > 80) continue;
    const int e = LastDifference(shown, w, a - 1, 80) + 1;
    if (e - a + 1 < 6) continue;
    ++b.spans;
    if (b.top == 0) b.top = r;
    b.bottom = r;
    b.left = std::min(b.left, a);
    b.right = std::max(b.right, e);
    if (e - a > b.widestB - b.widestA) {
      b.widest = r;
      b.widestA = a;
      b.widestB = e;
    }
  }
  return b;
}

// The shift under which the row that differs most matches the most cells (0: none matches).
int TerminalWriter::WidestRowShift(const Key* want, const ShiftBlock& b) {
  int hint = 0;
  const Key* w = &want[(b.widest - 1) * 80];
  int most = 0;
  for (int k = -kMaxShift; k <= kMaxShift; ++k) {
    if (k == 0 || std::abs(k) > b.right - b.left) continue;
    const int c1 = std::max({b.widestA, b.left, b.left - k});
    const int c2 = std::min({b.widestB, b.right, b.right - k});
    const Key* from = &Shown(b.widest, 1) + k;
    int n = 0;
    for (int c = c1; c <= c2; ++c) n += from[c - 1] == w[c - 1];
    if (n > most) {
      most = n;
      hint = k;
    }
  }
  return hint;
}

// A shift's gain is what it matches minus what already matches; the latter is the same for
// every shift. A shift whose matches can no longer reach past the best so far (or the least
// worth doing) is given up row by row: blockRest_ holds the most the rows below each could
// still match.
//
// A row that already shows one character throughout the block (a blank line between those
// that changed) is counted without looking at its cells: every shift keeps it but for the
// cells it brings in. The guess is weighed in the same pass that counts what matches already
// (and what each row could match at most); the others only where it does not pay.
void TerminalWriter::CountBlockMatches(const Key* want, const ShiftBlock& b, int hint, long& base,
                                       long& hintMatched) {
  const int top = b.top, bottom = b.bottom, left = b.left, right = b.right;
  const int height = bottom - top + 1;
  blockRest_.assign(static_cast<size_t>(height) + 1, 0);
  blockUniform_.assign(static_cast<size_t>(height), 0);
  const int h1 = std::max(left, left - hint), h2 = std::min(right, right - hint);
  base = 0;
  hintMatched = 0;
  for (int r = top; r <= bottom; ++r) {
    const Key* w = &want[(r - 1) * 80];
    const Key* shown = &Shown(r, 1);
    long all = 0;
    if (std::equal(w + left - 1, w + right, shown + left - 1) &&
        std::equal(w + left, w + right, w + left - 1)) {
      blockUniform_[r - top] = weight_[GlyphOfKey(w[left - 1])];
      all = static_cast<long>(blockUniform_[r - top]) * (right - left + 1);
      base += all;
      hintMatched += static_cast<long>(blockUniform_[r - top]) * (h2 - h1 + 1);
      blockRest_[r - top] = all;
      continue;
    }
    for (int c = left; c <= right; ++c) {
      const Key k = w[c - 1];
      const int wt = weight_[GlyphOfKey(k)];
      all += wt;
      base += shown[c - 1] == k ? wt : 0;
    }
    const Key* from = shown + hint;
    for (int c = h1; c <= h2; ++c) {
      const Key k = w[c - 1];
      hintMatched += from[c - 1] == k ? weight_[GlyphOfKey(k)] : 0;
    }
    blockRest_[r - top] = all;
  }
  for (int i = height - 1; i >= 0; --i) blockRest_[i] += blockRest_[i + 1];
}

// The shift by k weighed against the best so far, which it replaces where it gains more.
void TerminalWriter::ConsiderBlockShift(const Key* want, const ShiftBlock& b, long base, int k,
                                        int& bestK, long& bestGain) {
  const int top = b.top, bottom = b.bottom, left = b.left, right = b.right;
  if (k == 0 || std::abs(k) > right - left) return;
  // k > 0: content moves left. What comes in is not counted: shifting is for text that
  // moved, not for a fill that happens to fit.
  const int c1 = std::max(left, left - k), c2 = std::min(right, right - k);
  const long floor = base + std::max(bestGain, 47L);
  long matched = 0;
  bool hopeless = false;
  for (int r = top; r <= bottom && !hopeless; ++r) {
    if (const int uniform = blockUniform_[r - top]; uniform != 0) {
      matched += static_cast<long>(uniform) * (c2 - c1 + 1);
    } else {
      const Key* w = &want[(r - 1) * 80];
      const Key* from = &Shown(r, 1) + k;
      for (int c = c1; c <= c2; ++c)
        matched += weight_[GlyphOfKey(w[c - 1])] * (from[c - 1] == w[c - 1]);
    }
    hopeless = matched + blockRest_[r - top + 1] <= floor;
  }
  if (hopeless) return;
  const long gain = matched - base;
  if (gain > bestGain) {
    bestGain = gain;
    bestK = k;
  }
}

// What one row gains (in bytes, roughly) from a shift by k between left and right.
long TerminalWriter::RowShiftGain(const Key* want, int r, int left, int right, int k) {
  const Key* w = &want[(r - 1) * 80];
  const Key* shown = &Shown(r, 1);
  const int c1 = std::max(left, left - k), c2 = std::min(right, right - k);
  auto weight = [&](int c) { return static_cast<long>(weight_[GlyphOfKey(w[c - 1])]); };
  long g = 0;
  if (c1 > c2) {
    for (int c = left; c <= right; ++c) g -= shown[c - 1] == w[c - 1] ? weight(c) : 0;
    return g;
  }
  // Outside what the shift brings along only what matches now counts, against it.
  for (int c = left; c < c1; ++c) g -= shown[c - 1] == w[c - 1] ? weight(c) : 0;
  for (int c = c2 + 1; c <= right; ++c) g -= shown[c - 1] == w[c - 1] ? weight(c) : 0;
  // Inside, a cell that matches both shifted and not (or neither) counts nothing: most do, in
  // a row of one character repeated (a ruler, blanks), so only the lanes that differ are seen.
  int c = c1;
#if defined(__SSE2__)
  for (; c + 7 <= c2; c += 8) {
    const uint32_t after = SameLanes<Key>(shown + c - 1 + k, w + c - 1);
    const uint32_t now = SameLanes<Key>(shown + c - 1, w + c - 1);
    for (uint32_t d = after ^ now; d != 0;) {
      const int lane = __builtin_ctz(d) / 4;
      g += (after >> (lane * 4)) & 1 ? weight(c + lane) : -weight(c + lane);
      d &= ~(0xFu << (lane * 4));
    }
  }
#endif
  for (; c <= c2; ++c) {
    g += shown[c - 1 + k] == w[c - 1] ? weight(c) : 0;
    g -= shown[c - 1] == w[c - 1] ? weight(c) : 0;
  }
  return g;
}

// The block shift chosen: rows at its edges that it would spoil more than mend (a status line
// whose few digits changed) are left out, then the terminal shifts the rest.
void TerminalWriter::BlockShiftAt(const Key* want, int top, int bottom, int left, int right,
                                  int bestK, long bestGain, std::string& out) {
  // Rows the console moved by this shift are not in question.
  auto moved = [&](int r) { return bestK == hintCols_ && r >= hintTop_ && r <= hintBottom_; };
  for (long g;
       bottom > top && !moved(bottom) && (g = RowShiftGain(want, bottom, left, right, bestK)) < 0;
       --bottom)
    bestGain -= g;
  for (long g; top < bottom && !moved(top) && (g = RowShiftGain(want, top, left, right, bestK)) < 0;
       ++top)
    bestGain -= g;
  if (bottom - top + 1 < 3 || bestGain < 48) return;
  blockShifted_ = true;
  blockTop_ = top;
  blockBottom_ = bottom;
  blockLeft_ = left;
  blockRight_ = right;
  blockK_ = bestK;
  // What the shift brings in: the blank most wanted at the block's right edge.
  const Key defaultBlank = MakeKey(' ', Look{kDefaultColour, kDefaultColour});
  Key fill = defaultBlank;
  if (caps_.bce) {
    int best = 0;
    for (int r = top; r <= bottom; ++r) {
      const Key k = want[(r - 1) * 80 + (right - 1)];
      // A key counted already (most rows want the same blank) need not be counted again.
      if ((best > 0 && k == fill) || !IsBlankKey(k) || LookOfKey(k).rev || LookOfKey(k).ul)
        continue;
      int n = 0;
      for (int q = top; q <= bottom; ++q) n += want[(q - 1) * 80 + (right - 1)] == k;
      if (n > best) {
        best = n;
        fill = k;
      }
    }
  }
  fill = PenForFill(fill, out);
  SetMargins(left, right, out);
  SetRegion(top, bottom, out);
  MoveTo(top, left, out);
  const int k = std::abs(bestK);
  out += "\033[" + std::to_string(k) + (bestK > 0 ? "'~" : "'}");  // DECDC : DECIC
  for (int r = top; r <= bottom; ++r) {
    look_[r - 1] = 1;  // a row between the spans moved too
    Key* row = &Shown(r, 1);
    if (bestK > 0) {
      std::memmove(row + left - 1, row + left - 1 + k, sizeof(Key) * (right - left + 1 - k));
      std::fill(row + right - k, row + right, fill);
    } else {
      std::memmove(row + left - 1 + k, row + left - 1, sizeof(Key) * (right - left + 1 - k));
      std::fill(row + left - 1, row + left - 1 + k, fill);
    }
  }
}
}  // namespace tessaly
