#include "terminal/decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/cp437.h"
#include "console/keys.h"

namespace tessaly {
namespace {

// Modifier bits as terminals encode them (m - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The keys that arrive as sequences, and their PC scan codes plain, with Shift, with Ctrl and
// with Alt. Shift leaves the cursor keys' codes alone (the Shift state is reported with them).
enum class Named {
  None,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  BackTab,
};

struct ScanCodes {
  Named key;
  int plain, shift, ctrl, alt;
};

constexpr ScanCodes kScanCodes[] = {
    {Named::Up, 72, 72, 141, 152},    {Named::Down, 80, 80, 145, 160},
    {Named::Left, 75, 75, 115, 155},  {Named::Right, 77, 77, 116, 157},
    {Named::Home, 71, 71, 119, 151},  {Named::End, 79, 79, 117, 159},
    {Named::PgUp, 73, 73, 132, 153},  {Named::PgDn, 81, 81, 118, 161},
    {Named::Ins, 82, 82, 146, 162},   {Named::Del, 83, 83, 147, 163},
    {Named::F1, 59, 84, 94, 104},     {Named::F2, 60, 85, 95, 105},
    {Named::F3, 61, 86, 96, 106},     {Named::F4, 62, 87, 97, 107},
    {Named::F5, 63, 88, 98, 108},     {Named::F6, 64, 89, 99, 109},
    {Named::F7, 65, 90, 100, 110},    {Named::F8, 66, 91, 101, 111},
    {Named::F9, 67, 92, 102, 112},    {Named::F10, 68, 93, 103, 113},
    {Named::F11, 133, 135, 137, 139}, {Named::F12, 134, 136, 138, 140},
    {Named::BackTab, 15, 15, 15, 15},
};

// ESC O x and CSI x (with or without "1;m"): the final byte names the key.
struct FinalKey {
  char final;
  Named key;
};
constexpr FinalKey kLetterKeys[] = {
    {'A', Named::Up},   {'B', Named::Down}, {'C', Named::Right}, {'D', Named::Left},
    {'H', Named::Home}, {'F', Named::End},  {'P', Named::F1},    {'Q', Named::F2},
    {'R', Named::F3},   {'S', Named::F4},
};

// CSI n ~: the number names the key (xterm, tmux, screen, the Linux console; 7 and 8 are the
// Home and End of rxvt-like terminals). 25..34 are left out: Shift+F1..F8 on the Linux console
// but Shift+F3..F10 on rxvt, so they are dropped rather than guessed.
struct NumberKey {
  int number;
  Named key;
};
constexpr NumberKey kTildeKeys[] = {
    {1, Named::Home}, {2, Named::Ins},  {3, Named::Del},  {4, Named::End},  {5, Named::PgUp},
    {6, Named::PgDn}, {7, Named::Home}, {8, Named::End},  {11, Named::F1},  {12, Named::F2},
    {13, Named::F3},  {14, Named::F4},  {15, Named::F5},  {17, Named::F6},  {18, Named::F7},
    {19, Named::F8},  {20, Named::F9},  {21, Named::F10}, {23, Named::F11}, {24, Named::F12},
};

// ESC O x in application keypad mode: the keypad's characters.
struct KeypadKey {
  char final;
  char ch;
};
constexpr KeypadKey kKeypadKeys[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'n', '.'}, {'M', '\r'},
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'o', '/'}, {'X', '='},
};

// The Linux console's F1..F5: CSI [ A..E.
constexpr Named kLinuxFKeys[5] = {Named::F1, Named::F2, Named::F3, Named::F4, Named::F5};

// Mods from a terminal's modifier parameter m (1 + bits); Meta counts as Alt.
int ModsOf(int m) {
  if (m < 1) return 0;
  int bits = (m - 1) & 15;
  if (bits & kMeta) bits = (bits & ~kMeta) | kAlt;
  return bits;
}

void SetFlags(InputEvent& ev, int mods) {
  ev.shift = (mods & kShift) != 0;
  ev.alt = (mods & kAlt) != 0;
  ev.ctrl = (mods & kCtrl) != 0;
}

DecodeStep MakeNamed(Named key, int mods, InputEvent& ev, size_t used) {
  for (const ScanCodes& s : kScanCodes) {
    if (s.key != key) continue;
    int code = (mods & kCtrl)    ? s.ctrl
               : (mods & kAlt)   ? s.alt
               : (mods & kShift) ? s.shift
                                 : s.plain;
    ev = InputEvent{};
    ev.kind = InputEvent::Kind::Key;
    ev.key = ExtKey(code);
    SetFlags(ev, key == Named::BackTab ? (mods | kShift) : mods);
    return {DecodeStatus::Event, used};
  }
  return {DecodeStatus::Dropped, used};
}

DecodeStep MakeKey(const std::string& key, int mods, InputEvent& ev, size_t used) {
  ev = InputEvent{};
  ev.kind = InputEvent::Kind::Key;
  ev.key = key;
  SetFlags(ev, mods);
  return {DecodeStatus::Event, used};
}

// A character key (a byte, or a Unicode character from UTF-8 or CSI u) with modifiers.
DecodeStep MakeChar(char32_t cp, int mods, bool fromUnicode, InputEvent& ev, size_t used) {
  // A letter reported with Shift (CSI 97;2u) is the capital the key types.
  if ((mods & kShift) && !(mods & kCtrl) && cp >= 'a' && cp <= 'z') cp -= 32;
  const bool upper = cp >= 'A' && cp <= 'Z';
  if (mods & kCtrl) {
    char32_t lower = upper ? cp + 32 : cp;
    if (lower >= 'a' && lower <= 'z')
      return MakeKey(CharKey(static_cast<int>(lower - 'a' + 1)), mods, ev, used);
    if (cp == '2' || cp == '@' || cp == ' ') return MakeKey(ExtKey(scan::CtrlTwo), mods, ev, used);
    switch (cp) {
      case '[': return MakeKey(CharKey(27), mods, ev, used);
      case '\\': return MakeKey(CharKey(28), mods, ev, used);
      case ']': return MakeKey(CharKey(29), mods, ev, used);
      case '6':
      case '^': return MakeKey(CharKey(30), mods, ev, used);
      case '-':
      case '_': return MakeKey(CharKey(31), mods, ev, used);
      case 8:
      case 127: return MakeKey(CharKey(127), mods, ev, used);  // Ctrl+Backspace
      case 13: return MakeKey(CharKey(10), mods, ev, used);    // Ctrl+Enter
      default: break;
    }
    if (cp >= 32) return {DecodeStatus::Dropped, used};
    // A control byte already carries its Ctrl: fall through with the other modifiers.
  }
  if (mods & kAlt) {
    int scanCode = cp < 128 ? AltScanOf(static_cast<char>(cp)) : 0;
    if (scanCode != 0) return MakeKey(ExtKey(scanCode), mods | (upper ? kShift : 0), ev, used);
    switch (cp) {
      case 8:
      case 127: return MakeKey(ExtKey(14), mods, ev, used);  // Alt+Backspace
      case 13: return MakeKey(ExtKey(28), mods, ev, used);   // Alt+Enter
      case 27: return MakeKey(ExtKey(1), mods, ev, used);    // Alt+Esc
      case 9: return MakeKey(ExtKey(165), mods, ev, used);   // Alt+Tab
      case 0: return MakeKey(ExtKey(scan::CtrlTwo), mods, ev, used);
      default: break;
    }
    if (cp >= 1 && cp < 32) return MakeKey(CharKey(static_cast<int>(cp)), mods, ev, used);
    return {DecodeStatus::Dropped, used};  // the PC has no Alt form of the other characters
  }
  switch (cp) {
    case 0: return MakeKey(ExtKey(scan::CtrlTwo), mods, ev, used);
    case 127:
    case 8: return MakeKey(CharKey(kBackspace), mods, ev, used);
    case 9:
      if (mods & kShift) return MakeNamed(Named::BackTab, mods, ev, used);
      return MakeKey(CharKey(kTab), mods, ev, used);
    default: break;
  }
  if (cp < 128) {
    if (fromUnicode && cp < 32 && cp != 13 && cp != 27 && cp != 10) {
      return {DecodeStatus::Dropped, used};
    }
    return MakeKey(CharKey(static_cast<int>(cp)), mods | (upper ? kShift : 0), ev, used);
  }
  int b = UnicodeToCp437(cp);
  // A glyph of the low codes (a pasted smiley) would arrive as a control key: refused too.
  if (b < 32 || b == 127) return {DecodeStatus::Refused, used};
  return MakeKey(CharKey(b), mods, ev, used);
}

// One UTF-8 character at the front of s. Returns Event with cp set, Incomplete, or Dropped with
// the bytes of the broken character.
DecodeStep ReadUtf8(std::string_view s, char32_t& cp) {
  const auto c0 = static_cast<unsigned char>(s[0]);
  size_t len;
  char32_t min;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    len = 2, min = 0x80, cp = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    len = 3, min = 0x800, cp = c0 & 0x0F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    len = 4, min = 0x10000, cp = c0 & 0x07;
  } else {
    return {DecodeStatus::Dropped, 1};
  }
  for (size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return {DecodeStatus::Incomplete, 0};
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return {DecodeStatus::Dropped, i};
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return {DecodeStatus::Dropped, len};
  }
  return {DecodeStatus::Event, len};
}

// The parts of a control sequence after its introducer.
struct Sequence {
  char prefix = 0;             // a private-parameter byte: < = > ?
  std::vector<int> params;     // -1 where a parameter was left empty
  bool intermediates = false;  // bytes 0x20..0x2F before the final byte
  char final = 0;
  size_t end = 0;  // index just past the final byte
};

constexpr size_t kMaxSequence = 64;

// Parses parameters, intermediates and the final byte from s[start]. Incomplete when s ends
// first, unless atEnd says no more is coming: then all of it is dropped. Dropped (with the bytes
// before the offending one) when a byte breaks the sequence.
DecodeStep ParseSequence(std::string_view s, size_t start, bool atEnd, Sequence& seq) {
  size_t i = start;
  if (i < s.size() && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?')) {
    seq.prefix = s[i++];
  }
  int current = -1;
  bool any = false, broken = false;
  for (; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (i >= kMaxSequence) broken = true;  // far too long to be a key: drop it to its end
    if (i >= kMaxControlString) return {DecodeStatus::Dropped, i};  // the rest goes as it comes
    if (c < 0x20 || c >= 0x7F) {
      return {DecodeStatus::Dropped, i};  // a control byte or non-ASCII: it starts anew
    }
    if (broken) {
      // A parameter byte out of place: the sequence is broken, but it still runs to its final
      // byte, and all of it goes.
      if (c >= 0x40) return {DecodeStatus::Dropped, i + 1};
      continue;
    }
    if (c >= '0' && c <= '9' && !seq.intermediates) {
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      if (current > 1000000) current = 1000000;
      any = true;
    } else if (c == ';' && !seq.intermediates) {
      seq.params.push_back(current);
      current = -1;
      any = true;
    } else if (c == ':' && !seq.intermediates) {
      // Sub-parameters (kitty's "shifted key" forms): only the first value of each counts.
      while (i + 1 < s.size() && ((s[i + 1] >= '0' && s[i + 1] <= '9') || s[i + 1] == ':')) ++i;
    } else if (c >= 0x20 && c <= 0x2F) {
      seq.intermediates = true;
    } else if (c >= 0x40) {
      if (any) seq.params.push_back(current);
      seq.final = static_cast<char>(c);
      seq.end = i + 1;
      return {DecodeStatus::Event, seq.end};
    } else {
      broken = true;  // private bytes or digits after intermediates
    }
  }
  if (atEnd) return {DecodeStatus::Dropped, s.size()};
  return {DecodeStatus::Incomplete, 0};
}

int Param(const Sequence& seq, size_t i, int dflt) {
  return i < seq.params.size() && seq.params[i] >= 0 ? seq.params[i] : dflt;
}

// A mouse button number of the terminal's report (low two bits) as the PC's button bit.
int ButtonBit(int b) {
  switch (b & 3) {
    case 0: return 1;  // left
    case 1: return 4;  // middle
    case 2: return 2;  // right
    default: return 0;
  }
}

DecodeStep MakeMouse(int code, int col, int row, bool release, DecoderState& st, InputEvent& ev,
                     size_t used) {
  if (code & 128) return {DecodeStatus::Dropped, used};  // buttons 8 to 11
  if (code & 64) {
    // The wheel: buttons 4 (up) and 5 (down) pressed; 6 and 7 (sideways) mean nothing here.
    if ((code & 3) > 1 || (code & 32) || release) return {DecodeStatus::Dropped, used};
    ev = InputEvent{};
    ev.kind = InputEvent::Kind::Wheel;
    ev.col = std::max(col, 1);
    ev.row = std::max(row, 1);
    ev.wheel = (code & 1) ? 1 : -1;
    return {DecodeStatus::Event, used};
  }
  ev = InputEvent{};
  ev.kind = InputEvent::Kind::Mouse;
  ev.col = std::max(col, 1);
  ev.row = std::max(row, 1);
  const int bit = ButtonBit(code);
  if (code & 32) {
    // Motion: position only.
  } else if (release) {
    st.heldButtons &= bit ? ~bit : 0;  // the old report does not say which: all are up
  } else if (bit) {
    st.heldButtons |= bit;
    ev.pressed = bit;
  }
  ev.buttons = st.heldButtons;
  return {DecodeStatus::Event, used};
}

DecodeStep DecodeCsi(std::string_view s, bool atEnd, DecoderState& st, InputEvent& ev,
                     int extraMods) {
  // s starts with ESC [.
  if (s.size() < 3) {
    // ESC [ alone is Alt+[, which the PC does not have.
    return atEnd ? DecodeStep{DecodeStatus::Dropped, s.size()}
                 : DecodeStep{DecodeStatus::Incomplete, 0};
  }
  if (s[2] == 'M') {  // the old mouse report: three bytes, each value + 32
    if (s.size() < 6) {
      return atEnd ? DecodeStep{DecodeStatus::Dropped, s.size()}
                   : DecodeStep{DecodeStatus::Incomplete, 0};
    }
    const int b = static_cast<unsigned char>(s[3]) - 32;
    const int x = static_cast<unsigned char>(s[4]) - 32;
    const int y = static_cast<unsigned char>(s[5]) - 32;
    if (b < 0 || x < 1 || y < 1) return {DecodeStatus::Dropped, 6};
    return MakeMouse(b, x, y, (b & 3) == 3 && !(b & 32), st, ev, 6);
  }
  if (s[2] == '[') {  // the Linux console's F1..F5
    if (s.size() < 4) {
      return atEnd ? DecodeStep{DecodeStatus::Dropped, s.size()}
                   : DecodeStep{DecodeStatus::Incomplete, 0};
    }
    if (s[3] >= 'A' && s[3] <= 'E') return MakeNamed(kLinuxFKeys[s[3] - 'A'], extraMods, ev, 4);
    const auto c = static_cast<unsigned char>(s[3]);
    return {DecodeStatus::Dropped, (c >= 0x20 && c < 0x7F) ? 4u : 3u};
  }
  Sequence seq;
  DecodeStep p = ParseSequence(s, 2, atEnd, seq);
  if (p.status != DecodeStatus::Event) return p;
  const size_t used = seq.end;
  if (seq.intermediates) return {DecodeStatus::Dropped, used};
  if (seq.prefix == '<') {
    if ((seq.final != 'M' && seq.final != 'm') || seq.params.size() != 3) {
      return {DecodeStatus::Dropped, used};
    }
    const int b = Param(seq, 0, -1), x = Param(seq, 1, -1), y = Param(seq, 2, -1);
    if (b < 0 || x < 1 || y < 1) return {DecodeStatus::Dropped, used};
    return MakeMouse(b, x, y, seq.final == 'm', st, ev, used);
  }
  if (seq.prefix != 0) return {DecodeStatus::Dropped, used};  // replies to queries, and such
  if (seq.params.size() > 3) return {DecodeStatus::Dropped, used};
  if (seq.final == '~') {
    const int n = Param(seq, 0, -1);
    const int mods = ModsOf(Param(seq, 1, 1)) | extraMods;
    if (n == 27 && seq.params.size() == 3) {  // xterm's modifyOtherKeys: CSI 27;m;cp ~
      return MakeChar(static_cast<char32_t>(Param(seq, 2, 0)), mods, true, ev, used);
    }
    if (seq.params.size() > 2) return {DecodeStatus::Dropped, used};
    for (const NumberKey& k : kTildeKeys) {
      if (k.number == n) return MakeNamed(k.key, mods, ev, used);
    }
    return {DecodeStatus::Dropped, used};
  }
  if (seq.final == 'u') {
    if (seq.params.size() > 2 || Param(seq, 0, -1) < 0) return {DecodeStatus::Dropped, used};
    const int cp = Param(seq, 0, 0);
    if (cp > 0x10FFFF || (cp >= 0xE000 && cp <= 0xF8FF)) {
      return {DecodeStatus::Dropped, used};  // kitty's functional keys: none of the PC's
    }
    return MakeChar(static_cast<char32_t>(cp), ModsOf(Param(seq, 1, 1)) | extraMods, true, ev,
                    used);
  }
  if (seq.params.size() > 2 || (seq.params.size() >= 1 && Param(seq, 0, 1) != 1)) {
    return {DecodeStatus::Dropped, used};
  }
  const int mods = ModsOf(Param(seq, 1, 1)) | extraMods;
  if (seq.final == 'Z') return MakeNamed(Named::BackTab, mods, ev, used);
  for (const FinalKey& k : kLetterKeys) {
    if (k.final == seq.final) return MakeNamed(k.key, mods, ev, used);
  }
  return {DecodeStatus::Dropped, used};
}

DecodeStep DecodeSs3(std::string_view s, bool atEnd, InputEvent& ev, int extraMods) {
  // s starts with ESC O.
  if (s.size() < 3) {
    if (!atEnd) return {DecodeStatus::Incomplete, 0};
    // ESC O alone is Alt+Shift+O.
    return MakeChar('O', kAlt | extraMods, false, ev, 2);
  }
  Sequence seq;
  DecodeStep p = ParseSequence(s, 2, atEnd, seq);
  if (p.status != DecodeStatus::Event) return p;
  const size_t used = seq.end;
  if (seq.intermediates || seq.prefix != 0 || seq.params.size() > 2) {
    return {DecodeStatus::Dropped, used};
  }
  // Old xterms put the modifier alone after ESC O (ESC O 2 R); others as 1;m.
  const int m = seq.params.size() == 2 ? Param(seq, 1, 1) : Param(seq, 0, 1);
  const int mods = ModsOf(m) | extraMods;
  for (const FinalKey& k : kLetterKeys) {
    if (k.final == seq.final) return MakeNamed(k.key, mods, ev, used);
  }
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.final == seq.final) return MakeKey(CharKey(k.ch), mods & kShift, ev, used);
  }
  return {DecodeStatus::Dropped, used};
}

// ESC ] starts an operating-system command string, which a terminal sends as a reply (its
// colours, its title) and ends with BEL or ESC \; ESC P a device control string and ESC _ an
// application program command (the kitty graphics answer), each ended by ESC \. All of it goes.
// When what follows is not such a string (a control byte, no end in time) it was typed: ESC ] is
// Alt+], which the PC does not have, so only it is dropped; ESC P is Alt+Shift+P and ESC _
// Alt+Shift+-. A string that reaches kMaxControlString without its end is no keys either: that much
// is dropped, and InputDecoder drops the rest as it comes.
DecodeStep DecodeString(std::string_view s, bool atEnd, InputEvent& ev) {
  const bool dcs = s[1] == 'P' || s[1] == '_';
  auto notAString = [&]() {
    if (dcs) return MakeChar(s[1], kAlt, false, ev, 2);
    return DecodeStep{DecodeStatus::Dropped, 2};
  };
  for (size_t i = 2; i < s.size(); ++i) {
    if (i >= kMaxControlString) return {DecodeStatus::Dropped, kMaxControlString};
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x07 && !dcs) return {DecodeStatus::Dropped, i + 1};
    if (c == 0x1B) {
      if (i + 1 < s.size()) {
        if (s[i + 1] == '\\') return {DecodeStatus::Dropped, i + 2};
        return notAString();
      }
      if (!atEnd) return {DecodeStatus::Incomplete, 0};
      return notAString();
    }
    if (c < 0x20 || c == 0x7F) return notAString();
  }
  if (s.size() >= kMaxControlString) return {DecodeStatus::Dropped, kMaxControlString};
  if (!atEnd) return {DecodeStatus::Incomplete, 0};
  return notAString();
}

DecodeStep Decode(std::string_view s, bool atEnd, DecoderState& st, InputEvent& ev, int extraMods) {
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (c0 == 0x1B) {
    if (s.size() == 1) {
      if (!atEnd) return {DecodeStatus::Incomplete, 0};
      return MakeKey(CharKey(kEscape), extraMods, ev, 1);
    }
    const auto c1 = static_cast<unsigned char>(s[1]);
    if (c1 == '[') return DecodeCsi(s, atEnd, st, ev, extraMods);
    if (c1 == 'O') return DecodeSs3(s, atEnd, ev, extraMods);
    if ((c1 == ']' || c1 == 'P' || c1 == '_') && extraMods == 0) return DecodeString(s, atEnd, ev);
    if (c1 == 0x1B) {
      // ESC before a whole sequence: that key with Alt. Otherwise the first ESC is Escape.
      if (extraMods == 0 && s.size() >= 3 && (s[2] == '[' || s[2] == 'O')) {
        DecodeStep inner = Decode(s.substr(1), atEnd, st, ev, kAlt);
        if (inner.status == DecodeStatus::Incomplete) return inner;
        return {inner.status, inner.used + 1};
      }
      if (s.size() == 2 && !atEnd) return {DecodeStatus::Incomplete, 0};
      return MakeKey(CharKey(kEscape), extraMods, ev, 1);
    }
    if (c1 >= 0x80 && st.charset && !st.charset->utf8) {
      return {DecodeStatus::Dropped, 2};  // the PC has no Alt form of them
    }
    if (c1 >= 0x80) {
      char32_t cp;
      DecodeStep u = ReadUtf8(s.substr(1), cp);
      if (u.status == DecodeStatus::Incomplete) {
        return atEnd ? DecodeStep{DecodeStatus::Dropped, s.size()} : u;
      }
      if (u.status != DecodeStatus::Event) return {u.status, u.used + 1};
      return {DecodeStatus::Dropped, u.used + 1};  // the PC has no Alt form of them
    }
    return MakeChar(c1, kAlt | extraMods, false, ev, 2);
  }
  if (c0 >= 0x80 && st.charset && !st.charset->utf8) {
    // One byte, one character of the terminal's set.
    const int b = st.charset->high[c0 - 0x80];
    if (b == 0 || b == 127) return {DecodeStatus::Refused, 1};
    return MakeKey(CharKey(b), extraMods, ev, 1);
  }
  if (c0 >= 0x80) {
    char32_t cp;
    DecodeStep u = ReadUtf8(s, cp);
    if (u.status == DecodeStatus::Incomplete) {
      return atEnd ? DecodeStep{DecodeStatus::Dropped, s.size()} : u;
    }
    if (u.status != DecodeStatus::Event) return u;
    return MakeChar(cp, extraMods, true, ev, u.used);
  }
  return MakeChar(c0, extraMods, false, ev, 1);
}

}  // namespace

DecodeStep DecodeInput(std::string_view bytes, bool atEnd, DecoderState& state, InputEvent& ev) {
  if (bytes.empty()) return {DecodeStatus::Incomplete, 0};
  return Decode(bytes, atEnd, state, ev, 0);
}

// ---------------------------------------------------------------- pasted text

std::string PastedToCp437(std::string_view bytes, const KeyCharset* charset, int& replaced) {
  std::string out;
  out.reserve(bytes.size());
  replaced = 0;
  auto put = [&](int b) {
    // Line ends and tabs are text; other control codes would be keys, and the low glyphs of
    // the code page (a pasted smiley) would be control codes in the script.
    if (b == '\r' || b == '\n' || b == '\t' || (b >= 32 && b != 127)) {
      out += static_cast<char>(b);
    } else {
      out += '?';
      ++replaced;
    }
  };
  const bool eightBit = charset && !charset->utf8;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      put(c);
      ++i;
    } else if (eightBit) {
      const int b = charset->high[c - 0x80];
      put(b == 0 ? -1 : b);
      ++i;
    } else {
      char32_t cp = 0;
      const DecodeStep u = ReadUtf8(bytes.substr(i), cp);
      if (u.status == DecodeStatus::Event) {
        put(UnicodeToCp437(cp));
        i += u.used;
      } else {
        put(-1);  // a broken character: its bytes are one '?'
        i += std::max<size_t>(u.used, 1);
        if (u.status == DecodeStatus::Incomplete) break;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- the decoder

namespace {
constexpr std::string_view kPasteStart = "\x1B[200~", kPasteEnd = "\x1B[201~";
}

void InputDecoder::Reset() {
  buffer_.clear();
  pos_ = 0;
  std::string().swap(paste_);
  mode_ = Mode::Keys;
  pasteTooLong_ = false;
  skipCsi_ = false;
  state_.heldButtons = 0;
}

void InputDecoder::Feed(std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return;
  // Decoded bytes leave the front only when they are at least half of the buffer, so each byte
  // is moved a bounded number of times however the input is cut into reads.
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ >= 4096 && pos_ * 2 >= buffer_.size()) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  buffer_.append(bytes);
  lastFeedMs_ = nowMs;
}

void InputDecoder::KeepPasted(std::string_view bytes) {
  if (pasteTooLong_) return;
  const size_t room = kMaxPasteBytes - paste_.size();
  if (bytes.size() > room) {
    paste_.append(bytes.substr(0, room));
    pasteTooLong_ = true;
    return;
  }
  paste_.append(bytes);
}

void InputDecoder::EndPaste(InputEvent& ev) {
  // A start mark inside the paste is no text of it.
  std::string raw;
  raw.reserve(paste_.size());
  std::string_view rest = paste_;
  for (size_t at; (at = rest.find(kPasteStart)) != std::string_view::npos;) {
    raw.append(rest.substr(0, at));
    rest.remove_prefix(at + kPasteStart.size());
  }
  raw.append(rest);
  std::string().swap(paste_);
  ev = InputEvent{};
  ev.kind = InputEvent::Kind::Paste;
  ev.text = PastedToCp437(raw, &charset_, ev.replaced);
  ev.tooLong = pasteTooLong_;
  pasteTooLong_ = false;
  mode_ = Mode::Keys;
}

bool InputDecoder::PasteStep(InputEvent& ev, int64_t nowMs) {
  std::string_view rest = std::string_view(buffer_).substr(pos_);
  const size_t end = rest.find(kPasteEnd);
  if (end != std::string_view::npos) {
    KeepPasted(rest.substr(0, end));
    pos_ += end + kPasteEnd.size();
    EndPaste(ev);
    return true;
  }
  // Everything but what may be the start of the end mark is text.
  size_t keep = 0;
  const size_t tail = rest.size() > kPasteEnd.size() - 1 ? rest.size() - (kPasteEnd.size() - 1) : 0;
  if (const size_t esc = rest.find('\x1B', tail); esc != std::string_view::npos) {
    keep = rest.size() - esc;
  }
  KeepPasted(rest.substr(0, rest.size() - keep));
  pos_ += rest.size() - keep;
  if (nowMs - lastFeedMs_ < kPasteTimeoutMs) return false;
  // The end mark never came: the paste ends with what arrived.
  KeepPasted(std::string_view(buffer_).substr(pos_));
  pos_ = buffer_.size();
  EndPaste(ev);
  return true;
}

void InputDecoder::SkipStep(int64_t nowMs) {
  const bool atEnd = nowMs - lastFeedMs_ >= kEscapeTimeoutMs;
  while (pos_ < buffer_.size()) {
    const auto c = static_cast<unsigned char>(buffer_[pos_]);
    if (skipCsi_) {
      // A control sequence ends at its final byte; a control code starts anew.
      if (c < 0x20 || c >= 0x7F) break;
      ++pos_;
      if (c >= 0x40) break;
      continue;
    }
    if (c == 0x07) {
      ++pos_;
      break;
    }
    if (c == 0x1B) {
      if (pos_ + 1 >= buffer_.size()) {
        if (atEnd) break;  // a lone ESC after the string: Escape
        return;            // wait for the byte after it
      }
      if (buffer_[pos_ + 1] == '\\') pos_ += 2;
      break;  // ESC \ ends the string; ESC before anything else starts a new sequence
    }
    ++pos_;
  }
  if (pos_ < buffer_.size() || atEnd)
    mode_ = Mode::Keys;  // ended, or a pause: what comes was typed
}

bool InputDecoder::Next(InputEvent& ev, int64_t nowMs) {
  for (;;) {
    if (mode_ == Mode::Paste) return PasteStep(ev, nowMs);
    if (mode_ == Mode::SkipString) {
      SkipStep(nowMs);
      if (mode_ == Mode::SkipString) return false;
      continue;
    }
    if (pos_ >= buffer_.size()) return false;
    const bool atEnd = nowMs - lastFeedMs_ >= kEscapeTimeoutMs;
    const std::string_view rest = std::string_view(buffer_).substr(pos_);
    DecodeStep step = DecodeInput(rest, atEnd, state_, ev);
    if (step.status == DecodeStatus::Incomplete) return false;
    const size_t used = std::max<size_t>(step.used, 1);
    const std::string_view taken = rest.substr(0, used);
    pos_ += used;
    if (step.status == DecodeStatus::Event) return true;
    if (step.status == DecodeStatus::Refused) ++refusals_;
    if (step.status != DecodeStatus::Dropped) continue;
    if (taken == kPasteStart) {
      mode_ = Mode::Paste;
      pasteTooLong_ = false;
      paste_.clear();
    } else if (taken.size() >= kMaxControlString && taken[0] == 0x1B) {
      // A string or sequence too long to be anything typed: the rest of it goes as it comes.
      mode_ = Mode::SkipString;
      skipCsi_ = taken[1] == '[';
    }
  }
}

int InputDecoder::MsUntilTimeout(int64_t nowMs) const {
  if (mode_ == Mode::Paste) {
    return static_cast<int>(std::max<int64_t>(0, lastFeedMs_ + kPasteTimeoutMs - nowMs));
  }
  if (!HasPendingBytes()) return -1;
  return static_cast<int>(std::max<int64_t>(0, lastFeedMs_ + kEscapeTimeoutMs - nowMs));
}

}  // namespace tessaly
