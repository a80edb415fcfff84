#include "terminal/writer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/cp437.h"
#include "console/screen.h"
#include "console/strings.h"

namespace tessaly {
namespace {

// PC colour numbers to ANSI ones: bits 0 and 2 swap (PC 1 is blue, ANSI 4).
int AnsiOf(int pc) {
  return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

constexpr int kMaxShift = 16;

#if defined(__SSE2__)
// A bit per byte of the 32 at x and y: set where the element it belongs to is the same.
template <typename T>
uint32_t SameLanes(const T* x, const T* y) {
  const __m128i* px = reinterpret_cast<const __m128i*>(x);
  const __m128i* py = reinterpret_cast<const __m128i*>(y);
  const __m128i a0 = _mm_loadu_si128(px), a1 = _mm_loadu_si128(px + 1);
  const __m128i b0 = _mm_loadu_si128(py), b1 = _mm_loadu_si128(py + 1);
  __m128i e0, e1;
  if constexpr (sizeof(T) == 4) {
    e0 = _mm_cmpeq_epi32(a0, b0);
    e1 = _mm_cmpeq_epi32(a1, b1);
  } else {
    static_assert(sizeof(T) == 2);
    e0 = _mm_cmpeq_epi16(a0, b0);
    e1 = _mm_cmpeq_epi16(a1, b1);
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(e0)) |
         (static_cast<uint32_t>(_mm_movemask_epi8(e1)) << 16);
}
#endif

// The first index in [from, to) where x and y differ, or to; the last one, or from - 1. Most of
// a row usually matches: 32 bytes are compared at once, and a mask of the lanes that match says
// where the first (or last) that does not is.
template <typename T>
int FirstDifference(const T* x, const T* y, int from, int to) {
  int i = from;
#if defined(__SSE2__)
  constexpr int kLanes = 32 / sizeof(T);
  for (; i + kLanes <= to; i += kLanes) {
    const uint32_t same = SameLanes<T>(x + i, y + i);
    if (same != 0xFFFFFFFF) return i + __builtin_ctz(~same) / static_cast<int>(sizeof(T));
  }
#endif
  while (i < to && x[i] == y[i]) ++i;
  return i;
}

template <typename T>
int LastDifference(const T* x, const T* y, int from, int to) {
  int i = to;
#if defined(__SSE2__)
  constexpr int kLanes = 32 / sizeof(T);
  for (; i - kLanes >= from; i -= kLanes) {
    const uint32_t same = SameLanes<T>(x + i - kLanes, y + i - kLanes);
    if (same != 0xFFFFFFFF)
      return i - kLanes + (31 - __builtin_clz(~same)) / static_cast<int>(sizeof(T));
  }
#endif
  while (i > from && x[i - 1] == y[i - 1]) --i;
  return i - 1;
}

// For each code page 437 byte, the character of the VT100 line-drawing set that draws it (' ':
// none): frames (double lines as single ones), shades and a few symbols. Only characters of
// the DEC special graphics set are used: other sets differ from terminal to terminal.
constexpr char kLineDrawing[257] =
    "    `                           "  // 00..1F: diamond
    "                                "  // 20..3F
    "                                "  // 40..5F
    "                                "  // 60..7F
    "                            }   "  // 80..9F: pound
    "                aaaxuuukkuxkjjjk"  // A0..BF: shades, frames
    "mvwtqnttmlvwtqnvvwwmmllnnjl     "  // C0..DF: frames
    "   {             gzy    f~~     "  // E0..FF: pi, plus-minus, >=, <=, degree, bullets
    ;
static_assert(sizeof kLineDrawing == 257);

// The nearest ASCII character of every code page 437 byte.
constexpr char kAsciiStandIn[257] =
    " oov****#oomfdd*><|!PS-|^v><L-^v"   // 00..1F
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20..3F
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40..5F
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60..7F
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80..9F
    "aiounNao?--24!<>###|++++++|+++++"   // A0..BF
    "++++-++++++++=+++++++++++++#_##\""  // C0..DF
    "aBGpSsutFOOd8fen=+><||/~o..vn2# "   // E0..FF
    ;
static_assert(sizeof kAsciiStandIn == 257);

// DECSET/DECRST 69: left/right margin mode; DECSLRM sets the margins while it is on.
constexpr char kMarginModeOn[] = "\033[?69h";
constexpr char kMarginModeOff[] = "\033[?69l";

}  // namespace

// ---------------------------------------------------------------- set-up

TerminalWriter::TerminalWriter(TerminalCaps caps, WriterOptions options) : caps_(std::move(caps)) {
  colours_ = caps_.colors;
  mono_ = options.mono || colours_ < 8;
  glyphs_ = options.glyphs;
  sgr0EndsAcs_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
  // Moves that could scroll or wrap wrongly are left out where the entry cannot say them.
  if (caps_.cud.empty() || caps_.cuu.empty()) caps_.vpa.clear();
  cup_ = ParamString(caps_.cup);
  hpa_ = ParamString(caps_.hpa);
  vpa_ = ParamString(caps_.vpa);
  cuf_ = ParamString(caps_.cuf);
  cub_ = ParamString(caps_.cub);
  cud_ = ParamString(caps_.cud);
  cuu_ = ParamString(caps_.cuu);
  ech_ = ParamString(caps_.ech);
  ich_ = ParamString(caps_.ich);
  dch_ = ParamString(caps_.dch);
  csr_ = ParamString(caps_.csr);
  indn_ = ParamString(caps_.indn);
  rin_ = ParamString(caps_.rin);
  const std::string probe = TerminalCaps::Format(caps_.rep, 'A', 3);
  repSplits_ = probe.size() > 1 && probe[0] == 'A' && probe.find('A', 1) == std::string::npos;
  BuildTables();
}

TerminalWriter::Key TerminalWriter::MakeKey(uint8_t glyph, const Look& l) {
  return static_cast<Key>(glyph) | (static_cast<Key>(l.fg) << 8) | (static_cast<Key>(l.bg) << 16) |
         (static_cast<Key>(l.bold) << 24) | (static_cast<Key>(l.blink) << 25) |
         (static_cast<Key>(l.rev) << 26) | (static_cast<Key>(l.ul) << 27);
}

TerminalWriter::Look TerminalWriter::LookOfKey(Key k) {
  Look l;
  l.fg = static_cast<uint8_t>(k >> 8);
  l.bg = static_cast<uint8_t>(k >> 16);
  l.bold = (k >> 24) & 1;
  l.blink = (k >> 25) & 1;
  l.rev = (k >> 26) & 1;
  l.ul = (k >> 27) & 1;
  return l;
}

void TerminalWriter::BuildTables() {
  // The line-drawing set: which of its characters the terminal has, and as what.
  std::string acsOf(128, '\0');
  if (!caps_.smacs.empty() && !caps_.rmacs.empty())
    for (size_t i = 0; i + 1 < caps_.acsc.size(); i += 2)
      acsOf[static_cast<unsigned char>(caps_.acsc[i]) & 0x7F] = caps_.acsc[i + 1];
  for (int b = 0; b < 256; ++b) {
    blank_[b] = b == 0 || b == ' ' || b == 255;
    acs_[b] = false;
    glyph_[b].clear();
    if (blank_[b]) {
      glyph_[b] = " ";
    } else if (glyphs_ == GlyphSet::kUtf8) {
      AppendUtf8(glyph_[b], Cp437ToUnicode(static_cast<uint8_t>(b)));
    } else if (const char line = kLineDrawing[b]; line != ' ' && acsOf[line & 0x7F] != '\0') {
      glyph_[b] = std::string(1, acsOf[line & 0x7F]);
      acs_[b] = true;
    } else if (const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(b));
               (u >= 0x20 && u < 0x7F) ||
               (glyphs_ == GlyphSet::kLatin1 && u >= 0xA1 && u <= 0xFF)) {
      glyph_[b] = std::string(1, static_cast<char>(u));
    } else {
      glyph_[b] = std::string(1, kAsciiStandIn[b]);
    }
  }
  for (int b = 0; b < 256; ++b) weight_[b] = static_cast<uint8_t>(glyph_[b].size() + 1);
  for (int attr = 0; attr < 256; ++attr) {
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    Look l;
    bool invisible = false;
    if (mono_) {
      // The PC's monochrome screen: grey on black but for these.
      l.fg = l.bg = kDefaultColour;
      l.rev = bg == 7;
      l.bold = (fg & 8) != 0;
      l.ul = !l.rev && (fg & 7) == 1;
      l.blink = (attr & 0x80) != 0;
      invisible = !l.rev && (fg & 7) == 0 && bg == 0;
    } else {
      l.fg = static_cast<uint8_t>(colours_ >= 16 ? AnsiOf(fg & 7) + (fg & 8) : AnsiOf(fg & 7));
      l.bold = colours_ < 16 && (fg & 8) != 0;
      l.bg = static_cast<uint8_t>(AnsiOf(bg));
      l.blink = (attr & 0x80) != 0;
    }
    Look blankLook = l;
    blankLook.fg = kDefaultColour;
    blankLook.bold = blankLook.blink = false;
    lookKey_[attr] = MakeKey(0, l);
    blankKey_[attr] = MakeKey(' ', blankLook);
    invisible_[attr] = invisible;
  }
}

void TerminalWriter::SetSize(int rows, int columns) {
  termRows_ = std::max(rows, 1);
  termColumns_ = std::max(columns, 1);
  Invalidate();
}

void TerminalWriter::Invalidate() {
  invalid_ = true;
  lastComplete_ = false;
  curRow_ = curCol_ = -1;
  pendingWrap_ = false;
  penKnown_ = false;
  regionTop_ = regionBottom_ = -1;
  marginsOn_ = false;
  marginLeft_ = 1;
  marginRight_ = 80;
  cursorShown_ = -1;
  shapeShown_ = -1;
  acsOn_ = false;  // the clear's attribute reset also ends the line-drawing set
}

std::string TerminalWriter::StartString() const {
  return caps_.smcup + (glyphs_ == GlyphSet::kUtf8 ? std::string() : caps_.enacs);
}

GlyphSet GlyphSetOf(const std::string& codeset) {
  std::string c;
  for (char ch : codeset)
    if (ch != '-' && ch != '_') c += UpperAscii(ch);
  if (c == "UTF8") return GlyphSet::kUtf8;
  if (c == "ISO88591" || c == "ISO885915" || c == "LATIN1") return GlyphSet::kLatin1;
  return GlyphSet::kAscii;
}

std::string TerminalWriter::RestoreString() const {
  std::string r;
  if (hasMargins_) r += kMarginModeOff;
  csr_.Append(r, 0, termRows_ - 1);
  r += caps_.se;
  r += caps_.sgr0;
  if (glyphs_ != GlyphSet::kUtf8) r += caps_.rmacs;
  r += caps_.cnorm;
  r += caps_.rmcup;
  return r;
}

std::string TerminalWriter::LastColumnProbe() {
  probeRow_ = probeCol_ = 0;
  if (caps_.u7.empty() || caps_.cup.empty() || caps_.cud.empty() || termRows_ < 2) return "";
  probeRow_ = termRows_;
  probeCol_ = termColumns_;
  std::string p = caps_.sgr0;
  p += TerminalCaps::Format(caps_.cup, termRows_ - 2, termColumns_ - 1);
  p += ' ';
  p += TerminalCaps::Format(caps_.cud, 1);
  p += caps_.u7;
  Invalidate();
  return p;
}

void TerminalWriter::NoteCursorReport(int row, int col) {
  lastColumnKept_ = probeRow_ > 0 && row == probeRow_ && col == probeCol_;
}

void TerminalWriter::PlainNote(const std::string& text, int attr, std::string& out) const {
  out += caps_.clear.empty() ? std::string("\r\n") : caps_.clear;
  const Look l = LookOfKey(WantKey(static_cast<uint16_t>('A' | ((attr & 0xFF) << 8))));
  if (l.bold) out += caps_.bold;
  if (l.blink) out += caps_.blink;
  if (l.rev) out += caps_.rev;
  if (l.ul) out += caps_.smul;
  if (l.fg != kDefaultColour) out += TerminalCaps::Format(caps_.setaf, l.fg);
  if (l.bg != kDefaultColour) out += TerminalCaps::Format(caps_.setab, l.bg);
  for (char c : text) out += c >= ' ' && c < 127 ? c : '?';
  out += caps_.sgr0;
  out += "\r\n";
}

// ---------------------------------------------------------------- colours

const std::string& TerminalWriter::Cached(std::vector<std::string>& cache, const std::string& cap,
                                          int p) {
  static const std::string kNone;
  if (cap.empty() || p < 0) return kNone;
  if (static_cast<size_t>(p) >= cache.size()) cache.resize(std::max<size_t>(p + 1, 128));
  if (cache[p].empty()) cache[p] = TerminalCaps::Format(cap, p);
  return cache[p];
}

TerminalWriter::Key TerminalWriter::FillKey() const {
  Look l;
  l.fg = kDefaultColour;
  l.bg = caps_.bce && penKnown_ ? pen_.bg : kDefaultColour;
  return MakeKey(' ', l);
}

TerminalWriter::Key TerminalWriter::PenForFill(Key fill, std::string& out) {
  if (fill != MakeKey(' ', Look{kDefaultColour, kDefaultColour})) {
    PenPlain(out);
    SetLook(LookOfKey(fill), true, out);
  } else {
    PenDefault(out);
  }
  return FillKey();
}

void TerminalWriter::SetLook(const Look& want, bool blankOnly, std::string& out) {
  Look t = want;
  if (blankOnly && penKnown_) {
    // A blank shows only its background (and reverse or underline): the rest may stay.
    t.fg = pen_.fg;
    t.bold = pen_.bold;
    t.blink = pen_.blink;
  }
  if (penKnown_ && pen_ == t) return;
  BeforePenChange(out);
  const bool reset = !penKnown_ || (pen_.bold && !t.bold) || (pen_.blink && !t.blink) ||
                     (pen_.rev && !t.rev) || (pen_.ul && !t.ul) ||
                     (pen_.fg != kDefaultColour && t.fg == kDefaultColour) ||
                     (pen_.bg != kDefaultColour && t.bg == kDefaultColour);
  if (reset) {
    Sgr0(out);
    pen_ = Look{};
    pen_.fg = pen_.bg = kDefaultColour;
    penKnown_ = true;
    if (blankOnly) {
      t.fg = kDefaultColour;
      t.bold = t.blink = false;
    }
  }
  if (t.bold && !pen_.bold) out += caps_.bold;
  if (t.blink && !pen_.blink) out += caps_.blink;
  if (t.rev && !pen_.rev) out += caps_.rev;
  if (t.ul && !pen_.ul) out += caps_.smul;
  // Most colours were expanded before.
  auto colour = [&](std::vector<std::string>& cache, const std::string& cap,
                    int p) -> const std::string& {
    if (static_cast<size_t>(p) < cache.size() && !cache[p].empty()) return cache[p];
    return Cached(cache, cap, p);
  };
  if (t.fg != pen_.fg) out += colour(setafCache_, caps_.setaf, t.fg);
  if (t.bg != pen_.bg) out += colour(setabCache_, caps_.setab, t.bg);
  pen_ = t;
}

void TerminalWriter::Sgr0(std::string& out) {
  out += caps_.sgr0;
  if (sgr0EndsAcs_) acsOn_ = false;
}

void TerminalWriter::PenDefault(std::string& out) {
  if (penKnown_ && pen_ == Look{kDefaultColour, kDefaultColour}) return;
  BeforePenChange(out);
  Sgr0(out);
  pen_ = Look{kDefaultColour, kDefaultColour};
  penKnown_ = true;
}

// Armed, the first change of colours saves the cursor and colours, so that the frame can end
// by restoring both: the next keystroke finds the colours it most likely needs.
void TerminalWriter::EndLineDrawing(std::string& out) {
  if (!acsOn_) return;
  out += caps_.rmacs;
  acsOn_ = false;
}

void TerminalWriter::BeforePenChange(std::string& out) {
  // Terminals differ in whether a restore takes back the line-drawing set: saved only without.
  if (!saveArmed_ || curRow_ < 0 || pendingWrap_ || !penKnown_ || acsOn_) return;
  saveArmed_ = false;
  if (markSave_) {
    // Only where the save would go: the same drawing serves with the save and without it.
    NoteSave();
    savePos_ = out.size();
    return;
  }
  SaveCursor(out);
}

void TerminalWriter::NoteSave() {
  saved_ = true;
  savedRow_ = curRow_;
  savedCol_ = curCol_;
  savedPen_ = pen_;
  savedAcs_ = acsOn_;
}

void TerminalWriter::SaveCursor(std::string& out) {
  NoteSave();
  out += caps_.sc;
}

void TerminalWriter::PenPlain(std::string& out) {
  if (penKnown_ && !pen_.rev && !pen_.ul) return;
  BeforePenChange(out);
  Sgr0(out);
  pen_ = Look{};
  pen_.fg = pen_.bg = kDefaultColour;
  penKnown_ = true;
}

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

// ---------------------------------------------------------------- regions

void TerminalWriter::SetRegion(int top, int bottom, std::string& out) {
  if (regionTop_ == top && regionBottom_ == bottom) return;
  csr_.Append(out, top - 1, bottom - 1);
  regionTop_ = top;
  regionBottom_ = bottom;
  curRow_ = curCol_ = 1;  // setting the region homes the cursor
  pendingWrap_ = false;
}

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
  const int rows = std::min(rows_, termRows_);
  int top = 0, bottom = 0, left = 81, right = 0, spans = 0;
  int widest = 0, widestA = 0, widestB = 0;  // the row that differs the most
  for (int r = 1; r <= rows; ++r) {
    if (!look_[r - 1]) continue;
    const Key* w = &want[(r - 1) * 80];
    const Key* shown = &Shown(r, 1);
    const int a = FirstDifference(shown, w, 0, 80) + 1;
    if (a > 80) continue;
    const int b = LastDifference(shown, w, a - 1, 80) + 1;
    if (b - a + 1 < 6) continue;
    ++spans;
    if (top == 0) top = r;
    bottom = r;
    left = std::min(left, a);
    right = std::max(right, b);
    if (b - a > widestB - widestA) {
      widest = r;
      widestA = a;
      widestB = b;
    }
  }
  if (spans < 3 || right - left < 8) return;
  // The console's word on the shift is taken where the row that differs most agrees: the
  // others moved alike, and whatever a shift spoils is written afterwards anyway.
  const bool fromConsole =
      hint != 0 && std::abs(hint) <= kMaxShift && std::abs(hint) < right - left;
  const bool widestMoved = widest >= hintTop_ && widest <= hintBottom_;
  constexpr long kTrusted = 1L << 20;  // a gain no edge row can take below the threshold
  if (fromConsole && (widestMoved || RowShiftGain(want, widest, left, right, hint) >= 16)) {
    BlockShiftAt(want, top, bottom, left, right, hint, kTrusted, out);
    return;
  }
  // Without it, the one that fits the row that differs most is tried first.
  if (!fromConsole) {
    hint = 0;
    const Key* w = &want[(widest - 1) * 80];
    int most = 0;
    for (int k = -kMaxShift; k <= kMaxShift; ++k) {
      if (k == 0 || std::abs(k) > right - left) continue;
      const int c1 = std::max({widestA, left, left - k});
      const int c2 = std::min({widestB, right, right - k});
      const Key* from = &Shown(widest, 1) + k;
      int n = 0;
      for (int c = c1; c <= c2; ++c) n += from[c - 1] == w[c - 1];
      if (n > most) {
        most = n;
        hint = k;
      }
    }
  }

  // A shift's gain is what it matches minus what already matches; the latter is the same for
  // every shift. A shift whose matches can no longer reach past the best so far (or the least
  // worth doing) is given up row by row.
  const int height = bottom - top + 1;
  blockRest_.assign(static_cast<size_t>(height) + 1, 0);
  // A row that already shows one character throughout the block (a blank line between those
  // that changed) is counted without looking at its cells: every shift keeps it but for the
  // cells it brings in.
  blockUniform_.assign(static_cast<size_t>(height), 0);
  // The guess is weighed in the same pass that counts what matches already (and what each row
  // could match at most); the others only where it does not pay.
  const int h1 = std::max(left, left - hint), h2 = std::min(right, right - hint);
  long base = 0, hintMatched = 0;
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
  long bestGain = 0;
  int bestK = 0;
  if (hint != 0 && hintMatched - base >= 48) {
    bestK = hint;
    bestGain = hintMatched - base;
  }
  auto consider = [&](int k) {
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
  };
  if (bestK == 0)
    for (int k = -kMaxShift; k <= kMaxShift; ++k) consider(k);
  if (bestK == 0 || bestGain < 48) return;
  BlockShiftAt(want, top, bottom, left, right, bestK, bestGain, out);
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

void TerminalWriter::DrawFrame(const Screen& screen, std::string& out) {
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
  // Rows the console did not touch since the last frame show what they should: only the
  // others (and those a move reaches, or a frame could not finish) are looked at.
  std::vector<Key>& want = want_;
  want.resize(static_cast<size_t>(rows_) * 80);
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
  // The grid as the last frame found it, and its keys: the console's moves since are replayed
  // on both, so that only the cells that changed are turned into keys again. A row not looked
  // at still holds the last frame's wish, which the terminal shows.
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
    if (look[r - 1]) {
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
  // The console's sideways shift, where there was one of one size, is the first guess for the
  // terminal's.
  int hint = 0;
  hintCols_ = 0;
  hintTop_ = 0;
  hintBottom_ = -1;
  if (!cleared) {
    bool hintClear = true;
    for (const Screen::Move& m : screen.Moves()) {
      ApplyMove(m.r1, m.c1, m.r2, m.c2, m.rows, want.data(), out);
      if (m.cols != 0 && hintClear) {
        hintClear = hint == 0 || hint == m.cols;
        hint = hintClear ? m.cols : 0;
        hintCols_ = hint;
        hintTop_ = hint != 0 ? m.r1 : 0;
        hintBottom_ = hint != 0 ? m.r2 : -1;
      }
    }
  }
  if (!cleared) BlockShift(want.data(), hint, out);  // a cleared terminal has nothing to shift
  ++frame_;
  shiftMemo_.resize(static_cast<size_t>(rows_));
  const int rows = std::min(rows_, termRows_);
  std::vector<int>& changed = changed_;
  changed.clear();
  // Where each row first differs, as every way of drawing the frame starts: a lower bound for
  // it afterwards too, since a shift or a write changes only what lies from there on.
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
    if (!look[r - 1]) continue;
    int from = 0;
    if (r >= alikeTop && r <= alikeBottom && !unsettled_[r - 1])
      from = std::min(alikeFrom - 1, static_cast<int>(firstChange_[r - 1]));
    rowFrom_[r - 1] = FirstDifference(&Shown(r, 1), &want[(r - 1) * 80], from, 80);
    if (rowFrom_[r - 1] < 80) changed.push_back(r);
  }
  auto drawRows = [&](std::string& o, int skip) {
    for (int r : changed) {
      if (r == skip) continue;
      ShiftRow(r, &want[(r - 1) * 80], o);
      WriteRow(r, &want[(r - 1) * 80], o);
    }
  };
  // The row the cursor ends on is often where the user types, the other changes elsewhere
  // (the position numbers): with the cursor and colours saved after that row and restored at
  // the end, neither the way back nor the colours of the next keystroke cost anything.
  const int cursorRow = screen.cursorVisible ? screen.cursorRow : 0;
  const bool detour = !caps_.sc.empty() && !caps_.rc.empty() && changed.size() > 1 &&
                      changed.size() <= 6 &&
                      std::find(changed.begin(), changed.end(), cursorRow) != changed.end();
  // Only small frames (a keystroke's) are worth drawing twice to choose.
  const bool canSave = !caps_.sc.empty() && !caps_.rc.empty() && changed.size() <= 4;
  if (changed.empty() || (!detour && !canSave)) {
    drawRows(out, 0);
    PutCursor(screen, out);
    return;
  }
  State& start = stateStart_;
  Save(start);
  // The cursor row first, the cursor saved where it passes the place it ends on (or else after
  // the row), the other rows, and the cursor restored. False where no save could be made.
  auto goAround = [&](std::string& o) {
    saved_ = false;
    spotArmed_ = true;
    spotRow_ = cursorRow;
    spotCol_ = screen.cursorCol;
    ShiftRow(cursorRow, &want[(cursorRow - 1) * 80], o);
    WriteRow(cursorRow, &want[(cursorRow - 1) * 80], o);
    spotArmed_ = false;
    if (!saved_ && curRow_ > 0 && !pendingWrap_ && penKnown_ && !acsOn_) SaveCursor(o);
    if (!saved_) return false;
    drawRows(o, cursorRow);
    EndLineDrawing(o);
    o += caps_.rc;
    AfterRestore(savedRow_, savedCol_, savedPen_, savedAcs_);
    PutCursor(screen, o);
    return true;
  };
  // A frame of a few rows more (a scroll that also moved the frame and the scroll bar) goes
  // around the cursor without the other ways drawn to compare: there it is the shortest.
  if (!canSave) {
    std::string& around = restored_;
    around.clear();
    if (goAround(around)) {
      out += around;
      return;
    }
    Load(start);
    drawRows(out, 0);
    PutCursor(screen, out);
    return;
  }
  std::string& direct = direct_;
  direct.clear();
  firstLookKnown_ = false;
  // Drawn as it comes; where the cursor and colours would be saved at the first change of
  // colours (to be restored at the end) is marked: nothing the drawing does depends on the
  // save, so both ways are this one drawing.
  saveArmed_ = true;
  markSave_ = true;
  saved_ = false;
  drawRows(direct, 0);
  saveArmed_ = false;
  markSave_ = false;
  const bool canRestore = saved_;
  const size_t rowsEnd = direct.size();
  const bool firstKnown = firstLookKnown_;
  const Look first = firstLook_;
  // A frame that ends with the colours its first character needed leaves the next keystroke,
  // which most likely begins alike, without a change of colours: worth a few bytes now.
  auto Credit = [&](const Look& otherPen) -> size_t {
    return firstKnown && pen_ == first && !(otherPen == first) ? 8 : 0;
  };
  State& afterRows = stateDirect_;
  SaveScalars(afterRows);
  PutCursor(screen, direct);
  if (canRestore) {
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
    if (restored.size() <= direct.size() + Credit(directEnd.pen)) {
      direct.swap(restored);
    } else {
      LoadScalars(directEnd);
    }
  }
  if (!detour) {
    out += direct;
    return;
  }
  State& afterDirect = stateDirect_;
  Save(afterDirect);
  Load(start);
  std::string& around = restored_;
  around.clear();
  if (goAround(around) && around.size() <= direct.size() + Credit(afterDirect.pen)) {
    out += around;
    return;
  }
  Load(afterDirect);
  out += direct;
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

// ---------------------------------------------------------------- terminfo

}  // namespace tessaly

// Last, as its macros (columns, lines, ...) would rename everything after it.
#include <term.h>

namespace tessaly {
namespace {

// Terminfo strings carry delays ("$<5>") for terminals of old; a pty needs none.
std::string WithoutPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Str(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return WithoutPadding(s);
}

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

}  // namespace

bool TerminalCaps::Load(const char* term, int fd, TerminalCaps& c, std::string& error) {
  int err = 0;
  if (setupterm(const_cast<char*>(term), fd, &err) != 0) {  // 0 is terminfo's OK
    // An entry refused after reading (a hardcopy or generic type) is left as the current one.
    if (cur_term != nullptr) del_curterm(cur_term);
    const char* t = term ? term : getenv("TERM");
    error = std::string("tessaly does not know the terminal type \"") + (t ? t : "") + "\"";
    return false;
  }
  c = TerminalCaps();
  c.cup = Str("cup");
  c.hpa = Str("hpa");
  c.vpa = Str("vpa");
  c.cuf = Str("cuf");
  c.cuf1 = Str("cuf1");
  c.cub = Str("cub");
  c.cub1 = Str("cub1");
  c.cud = Str("cud");
  c.cuu = Str("cuu");
  c.cr = Str("cr");
  c.sc = Str("sc");
  c.rc = Str("rc");
  c.el = Str("el");
  c.ech = Str("ech");
  c.ich = Str("ich");
  c.dch = Str("dch");
  c.rep = Str("rep");
  c.csr = Str("csr");
  c.indn = Str("indn");
  c.ind = Str("ind");
  c.rin = Str("rin");
  c.ri = Str("ri");
  c.clear = Str("clear");
  c.sgr0 = Str("sgr0");
  c.bold = Str("bold");
  c.blink = Str("blink");
  c.rev = Str("rev");
  c.smul = Str("smul");
  c.setaf = Str("setaf");
  c.setab = Str("setab");
  c.smcup = Str("smcup");
  c.rmcup = Str("rmcup");
  c.civis = Str("civis");
  c.cnorm = Str("cnorm");
  c.ss = Str("Ss");
  c.se = Str("Se");
  c.smacs = Str("smacs");
  c.rmacs = Str("rmacs");
  c.enacs = Str("enacs");
  c.acsc = Str("acsc");
  c.u7 = Str("u7");
  c.am = Flag("am");
  c.xenl = Flag("xenl");
  c.bce = Flag("bce");
  c.colors = tigetnum(const_cast<char*>("colors"));
  if (c.setaf.empty() || c.setab.empty()) c.colors = -1;
  // Everything needed is copied; formatting parameters works without the entry.
  del_curterm(cur_term);
  return true;
}

std::string TerminalCaps::Format(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return "";
  const char* s = tiparm(cap.c_str(), p1, p2);
  return s ? WithoutPadding(s) : "";
}

// ---------------------------------------------------------------- parameters

size_t ParamString::LongDecimalSize(int v) {
  if (v < 0) return std::to_string(v).size();
  if (v < 1000) return 3;
  size_t n = 4;
  for (unsigned u = static_cast<unsigned>(v) / 10000; u != 0; u /= 10) ++n;
  return n;
}

ParamString::ParamString(const std::string& cap) : cap_(cap) {
  if (cap_.empty()) return;
  // Expanded with two numbers that cannot be mistaken for anything else, the numbers found in
  // the expansion (give or take an offset) are where the parameters go; a few other pairs then
  // show whether that model holds for this capability (conditionals and %c would not).
  constexpr long kProbe1 = 40000, kProbe2 = 70000;
  const std::string s =
      TerminalCaps::Format(cap_, static_cast<int>(kProbe1), static_cast<int>(kProbe2));
  std::string text;
  std::vector<Slot> slots;
  for (size_t i = 0; i < s.size();) {
    if (s[i] < '0' || s[i] > '9') {
      text += s[i++];
      continue;
    }
    size_t j = i;
    long v = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 9) v = v * 10 + (s[j++] - '0');
    int param = 0;
    if (std::labs(v - kProbe1) <= 9) param = 1;
    if (std::labs(v - kProbe2) <= 9) param = 2;
    if (param == 0) {
      text.append(s, i, j - i);
    } else {
      Slot slot;
      slot.param = static_cast<uint8_t>(param);
      slot.at = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
      slot.offset = static_cast<int16_t>(v - (param == 1 ? kProbe1 : kProbe2));
      slots.push_back(slot);
    }
    i = j;
  }
  // Numbers of up to 11 characters each (a negative int) must fit the expansion's buffer.
  if (slots.size() > kMaxNumbers || text.size() + 11 * slots.size() > kMaxExpansion) return;
  text_ = text;
  textSize_ = text.size();
  numbers_ = static_cast<int>(slots.size());
  std::copy(slots.begin(), slots.end(), slots_);
  compiled_ = true;
  static constexpr int kChecks[][2] = {{0, 0}, {7, 9}, {23, 199}, {99, 100}, {1000, 3}};
  for (const auto& c : kChecks) {
    if (!Matches(c[0], c[1])) {
      compiled_ = false;
      numbers_ = 0;
      return;
    }
  }
  simple_ = true;
  for (int i = 0; i < numbers_; ++i) {
    unsigned& has = slots_[i].param == 1 ? has1_ : has2_;
    simple_ = simple_ && has == 0;
    has = 1;
    (slots_[i].param == 1 ? offset1_ : offset2_) = slots_[i].offset;
  }
}

size_t ParamString::FullSize(int p1, int p2) const {
  if (!compiled_) return Expanded(p1, p2).size();
  size_t n = textSize_;
  for (int i = 0; i < numbers_; ++i) n += DecimalSize(Number(i, p1, p2));
  return n;
}

bool ParamString::Matches(int p1, int p2) const {
  std::string mine;
  Append(mine, p1, p2);
  return mine == TerminalCaps::Format(cap_, p1, p2);
}

const std::string& ParamString::Expanded(int p1, int p2) const {
  const uint64_t key =
      (static_cast<uint64_t>(static_cast<uint32_t>(p1)) << 32) | static_cast<uint32_t>(p2);
  auto it = expanded_.find(key);
  if (it == expanded_.end()) it = expanded_.emplace(key, TerminalCaps::Format(cap_, p1, p2)).first;
  return it->second;
}

void ParamString::Append(std::string& out, int p1, int p2) const {
  if (!compiled_) {
    out += Expanded(p1, p2);
    return;
  }
  // Put together in place and appended at once: moves are appended many times a frame. The
  // pieces are a few characters each, copied one by one.
  char buf[kMaxExpansion];
  const char* text = text_.data();
  size_t n = 0, from = 0;
  for (int i = 0; i < numbers_; ++i) {
    for (const size_t at = slots_[i].at; from < at;) buf[n++] = text[from++];
    const int v = Number(i, p1, p2);
    if (v >= 0 && v < 10) {
      buf[n++] = static_cast<char>('0' + v);
    } else if (v >= 10 && v < 100) {
      buf[n++] = static_cast<char>('0' + v / 10);
      buf[n++] = static_cast<char>('0' + v % 10);
    } else {
      const std::string d = std::to_string(v);
      for (const char c : d) buf[n++] = c;
    }
  }
  while (from < textSize_) buf[n++] = text[from++];
  out.append(buf, n);
}

}  // namespace tessaly
