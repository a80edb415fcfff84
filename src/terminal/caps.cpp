#include "terminal/caps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
