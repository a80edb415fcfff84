#include "terminal/graphics.h"

#include <cstdio>
#include <vector>

#include "console/cp437.h"

namespace tessaly {
namespace {

// CSI 16 t: the cell size in pixels; CSI c: DA1.
constexpr char kFirstQuestion[] = "\033[16t\033[c";
// A kitty graphics query for a 1 x 1 picture that is not kept (a=q), then DA1 as the fence.
constexpr char kKittyQuestion[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";
// An answer longer than this is no answer of ours.
constexpr size_t kLongestAnswer = 256;

std::vector<int> Params(std::string_view s) {
  std::vector<int> p;
  int v = 0;
  bool any = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      p.push_back(any ? v : 0);
      v = 0;
      any = false;
    }
  }
  p.push_back(any ? v : 0);
  return p;
}

// SGR for a foreground (base 30) or background (base 40) colour of the ability's kind.
void AppendColour(std::string& out, bool background, uint32_t c, int colours) {
  char buf[32];
  if (colours >= (1 << 24)) {
    snprintf(buf, sizeof buf, "%d;2;%u;%u;%u", background ? 48 : 38, (c >> 16) & 0xFF,
             (c >> 8) & 0xFF, c & 0xFF);
  } else if (colours >= 256) {
    snprintf(buf, sizeof buf, "%d;5;%u", background ? 48 : 38, c & 0xFF);
  } else {
    // The ANSI order: 0..7 normal, 8..15 bright.
    const unsigned i = c & 15;
    snprintf(buf, sizeof buf, "%u", (background ? 40 : 30) + (i & 7) + (i >= 8 ? 60 : 0));
  }
  out += buf;
}

}  // namespace

std::string GraphicsProbe::FirstQuestion() {
  return kFirstQuestion;
}

void GraphicsProbe::Answer(std::string_view seq) {
  // seq: ESC [ ... final, or ESC _ ... ESC backslash.
  if (seq.size() >= 2 && seq[1] == '_') {
    // ESC _ G i=31;OK ESC \  (or an error text in place of OK)
    if (stage_ == Stage::kAskedKitty && seq.find("i=31") != std::string_view::npos &&
        seq.find(";OK") != std::string_view::npos)
      kitty_ = true;
    return;
  }
  const char final = seq.back();
  if (final == 'c' && seq.size() > 3 && seq[2] == '?') {
    const std::vector<int> p = Params(seq.substr(3, seq.size() - 4));
    if (stage_ == Stage::kAskedAttributes) {
      for (size_t i = 1; i < p.size(); ++i) sixel_ = sixel_ || p[i] == 4;
      if (!p.empty() && p[0] >= 62) {
        write_ += kKittyQuestion;
        stage_ = Stage::kAskedKitty;
      } else {
        stage_ = Stage::kDone;
      }
    } else if (stage_ == Stage::kAskedKitty) {
      stage_ = Stage::kDone;  // the fence: a kitty answer would have come before it
    }
    return;
  }
  if (final == 't' && seq.size() > 2) {
    const std::vector<int> p = Params(seq.substr(2, seq.size() - 3));
    if (p.size() == 3 && p[0] == 6 && p[1] > 0 && p[2] > 0 && p[1] < 1000 && p[2] < 1000) {
      cellHeight_ = p[1];
      cellWidth_ = p[2];
    }
  }
}

std::string GraphicsProbe::Note(std::string_view bytes) {
  if (!Open()) return "";
  std::string seen = tail_;
  seen.append(bytes);
  tail_.clear();
  size_t i = 0;
  while (i < seen.size()) {
    const size_t esc = seen.find('\033', i);
    if (esc == std::string::npos) break;
    if (esc + 1 >= seen.size()) {
      tail_ = seen.substr(esc);
      break;
    }
    const char kind = seen[esc + 1];
    size_t end = std::string::npos;
    if (kind == '[') {
      // Parameters and intermediates, then a final byte 0x40..0x7E.
      for (size_t j = esc + 2; j < seen.size(); ++j) {
        const auto c = static_cast<unsigned char>(seen[j]);
        if (c >= 0x40 && c <= 0x7E) {
          end = j + 1;
          break;
        }
        if (c < 0x20 || j - esc > kLongestAnswer) {
          end = j;  // not an answer: go on after it
          break;
        }
      }
    } else if (kind == '_') {
      const size_t st = seen.find("\033\\", esc + 2);
      if (st != std::string::npos) end = st + 2;
      if (st == std::string::npos && seen.size() - esc > kLongestAnswer) end = esc + 2;
    } else {
      i = esc + 1;
      continue;
    }
    if (end == std::string::npos) {
      tail_ = seen.substr(esc);
      break;
    }
    Answer(std::string_view(seen).substr(esc, end - esc));
    i = end;
    if (!Open()) break;
  }
  if (tail_.size() > kLongestAnswer) tail_.clear();
  std::string out;
  out.swap(write_);
  return out;
}

GraphicsKind GraphicsProbe::Kind() const {
  if (kitty_) return GraphicsKind::kKitty;
  if (sixel_) return GraphicsKind::kSixel;
  return GraphicsKind::kBlocks;
}

std::string OverlayBytes(const GraphicsOverlay& o, const GraphicsAbility& ability) {
  // DECSC keeps the cursor, the pen and the character set for DECRC afterwards.
  std::string out = "\0337";
  char buf[32];
  auto moveTo = [&](int row, int col) {
    snprintf(buf, sizeof buf, "\033[%d;%dH", row, col);
    out += buf;
  };
  if (o.kind != GraphicsKind::kBlocks) {
    moveTo(o.top, o.left);
    out += o.image;
  } else {
    // SI: the normal character set, whatever the screen writer left selected.
    out += "\017\033[0m";
    bool fgKnown = false, bgKnown = false;
    uint32_t fg = 0, bg = 0;
    for (int r = 0; r < o.rows; ++r) {
      moveTo(o.top + r, o.left);
      for (int c = 0; c < o.cols; ++c) {
        const GraphicsOverlay::Cell& cell = o.cells[static_cast<size_t>(r) * o.cols + c];
        // A blank shows only its background.
        const bool needFg = cell.glyph != U' ' && (!fgKnown || cell.fg != fg);
        const bool needBg = !bgKnown || cell.bg != bg;
        if (needFg || needBg) {
          out += "\033[";
          if (needFg) AppendColour(out, false, cell.fg, ability.colours);
          if (needFg && needBg) out += ';';
          if (needBg) AppendColour(out, true, cell.bg, ability.colours);
          out += 'm';
          if (needFg) fg = cell.fg, fgKnown = true;
          if (needBg) bg = cell.bg, bgKnown = true;
        }
        AppendUtf8(out, cell.glyph);
      }
    }
  }
  out += "\0338";
  return out;
}

std::string ClearGraphicsBytes(GraphicsKind kind) {
  // a=d, d=A: every kitty placement deleted and its picture freed.
  if (kind == GraphicsKind::kKitty) return "\033_Ga=d,d=A\033\\";
  return "";
}

}  // namespace tessaly
