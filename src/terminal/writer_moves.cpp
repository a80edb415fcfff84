#include <algorithm>
#include <string>

#include "terminal/writer.h"
#include "terminal/writer_internal.h"

namespace tessaly {

// ---------------------------------------------------------------- cursor motion

// The cheapest way from the known cursor position to (row, col). Rewriting the cells in between
// is one way when they already show what they should (see MoveTo).
TerminalWriter::MovePlan TerminalWriter::PlanMove(int row, int col) const {
  MovePlan plan;
  if (curRow_ == row && curCol_ == col && !pendingWrap_) {
    plan.stay = true;
    return plan;
  }
  // The relative way is a vertical and a horizontal part, each one of these; only sizes are
  // compared, and the way chosen is written.
  size_t best = cup_.Size(row - 1, col - 1);
  if (curRow_ > 0) {
    // Relative moves stop at a scroll region's or margin's edge: none may cross one.
    const bool region = regionTop_ > 0;
    const bool downOk = !(region && curRow_ <= regionBottom_ && row > regionBottom_);
    const bool upOk = !(region && curRow_ >= regionTop_ && row < regionTop_);
    const bool margins = MarginsActive();
    const bool rightOk = !(margins && curCol_ <= marginRight_ && col > marginRight_);
    const bool leftOk = !(margins && curCol_ >= marginLeft_ && col < marginLeft_);
    Way vert = Way::kNone;
    size_t vertSize = 0;
    // From the last column only a move up or down is known to leave the cursor in it.
    bool haveVert = row == curRow_ && !pendingWrap_;
    if (row > curRow_ && downOk && !cud_.empty()) {
      vert = Way::kCud;
      vertSize = cud_.Size(row - curRow_);
      haveVert = true;
    }
    if (row < curRow_ && upOk && !cuu_.empty()) {
      vert = Way::kCuu;
      vertSize = cuu_.Size(curRow_ - row);
      haveVert = true;
    }
    if (row != curRow_ && !vpa_.empty() && !pendingWrap_) {
      const size_t v = vpa_.Size(row - 1);
      if (!haveVert || v < vertSize) {
        vert = Way::kVpa;
        vertSize = v;
        haveVert = true;
      }
    }
    // No horizontal part can make the move cheaper than the absolute one.
    if (haveVert && vertSize < best) {
      Way horiz = Way::kNone;
      size_t horizSize = 0;
      bool haveHoriz = col == curCol_;
      auto consider = [&](Way way, size_t size) {
        if (size > 0 && (!haveHoriz || size < horizSize)) {
          horiz = way;
          horizSize = size;
          haveHoriz = true;
        }
      };
      if (col > curCol_ && rightOk) {
        const int n = col - curCol_;
        if (n == 1) consider(Way::kCuf1, caps_.cuf1.size());
        if (!cuf_.empty()) consider(Way::kCuf, cuf_.Size(n));
      } else if (col < curCol_ && leftOk) {
        const size_t n = static_cast<size_t>(curCol_ - col);
        if (!caps_.cub1.empty() && caps_.cub1.size() * n <= 4)
          consider(Way::kBacks, caps_.cub1.size() * n);
        if (!cub_.empty()) consider(Way::kCub, cub_.Size(static_cast<int>(n)));
        if (col == 1 && !(margins && marginLeft_ > 1)) consider(Way::kCr, caps_.cr.size());
      }
      if (col != curCol_ && !hpa_.empty()) consider(Way::kHpa, hpa_.Size(col - 1));
      if (haveHoriz && vertSize + horizSize < best) {
        plan.relative = true;
        plan.vert = vert;
        plan.horiz = horiz;
        best = vertSize + horizSize;
      }
    }
  }
  plan.cost = static_cast<int>(best);
  return plan;
}

void TerminalWriter::EmitMove(const MovePlan& plan, int row, int col, std::string& out) {
  if (plan.stay) return;
  if (plan.relative) {
    for (const Way way : {plan.vert, plan.horiz}) {
      switch (way) {
        case Way::kNone: break;
        case Way::kCud: cud_.Append(out, row - curRow_); break;
        case Way::kCuu: cuu_.Append(out, curRow_ - row); break;
        case Way::kVpa: vpa_.Append(out, row - 1); break;
        case Way::kCuf1: out += caps_.cuf1; break;
        case Way::kCuf: cuf_.Append(out, col - curCol_); break;
        case Way::kBacks:
          for (int i = col; i < curCol_; ++i) out += caps_.cub1;
          break;
        case Way::kCub: cub_.Append(out, curCol_ - col); break;
        case Way::kCr: out += caps_.cr; break;
        case Way::kHpa: hpa_.Append(out, col - 1); break;
      }
    }
  } else {
    cup_.Append(out, row - 1, col - 1);
  }
  curRow_ = row;
  curCol_ = col;
  pendingWrap_ = false;
}

void TerminalWriter::MoveTo(int row, int col, std::string& out) {
  const MovePlan plan = PlanMove(row, col);
  // Moving right over cells that already show what they should: printing them again may be
  // shorter than any motion.
  if (curRow_ == row && col > curCol_ && col - curCol_ <= 8 && penKnown_) {
    size_t bytes = 0;
    bool ok = !(MarginsActive() && curCol_ <= marginRight_ && col > marginRight_);
    for (int c = curCol_; ok && c < col; ++c) {
      const Key k = Shown(row, c);
      if (k == kUnknown) {
        ok = false;
        break;
      }
      const Look l = LookOfKey(k);
      const bool fits =
          IsBlankKey(k) ? l.bg == pen_.bg && l.rev == pen_.rev && l.ul == pen_.ul : l == pen_;
      if (!fits || acs_[GlyphOfKey(k)] != acsOn_) ok = false;
      bytes += glyph_[GlyphOfKey(k)].size();
    }
    if (ok && bytes < static_cast<size_t>(plan.cost)) {
      for (int c = curCol_; c < col; ++c) out += glyph_[GlyphOfKey(Shown(row, c))];
      curCol_ = col;
      return;
    }
  }
  EmitMove(plan, row, col, out);
}

// ---------------------------------------------------------------- regions

void TerminalWriter::SetMargins(int left, int right, std::string& out) {
  if (!marginsOn_) {
    out += kMarginModeOn;
    marginsOn_ = true;
    marginLeft_ = 1;
    marginRight_ = termColumns_;
  }
  if (marginLeft_ == left && marginRight_ == right) return;
  out += "\033[" + std::to_string(left) + ";" + std::to_string(right) + "s";  // DECSLRM
  marginLeft_ = left;
  marginRight_ = right;
  curRow_ = curCol_ = 1;
  pendingWrap_ = false;
}

}  // namespace tessaly
