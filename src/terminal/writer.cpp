#include "terminal/writer.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "console/strings.h"
#include "terminal/writer_internal.h"

namespace tessaly {
namespace {

// PC colour numbers to ANSI ones: bits 0 and 2 swap (PC 1 is blue, ANSI 4).
int AnsiOf(int pc) {
  return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2);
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

void TerminalWriter::PenDefault(std::string& out) {
  if (penKnown_ && pen_ == Look{kDefaultColour, kDefaultColour}) return;
  BeforePenChange(out);
  Sgr0(out);
  pen_ = Look{kDefaultColour, kDefaultColour};
  penKnown_ = true;
}

// Armed, the first change of colours saves the cursor and colours, so that the frame can end
// by restoring both: the next keystroke finds the colours it most likely needs.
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

}  // namespace tessaly
