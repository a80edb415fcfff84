// The terminal's capabilities as its terminfo entry gives them, and the parameterised ones
// expanded quickly for the writer, which weighs and writes moves many times a frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace tessaly {

// The capabilities the writer uses, read from a terminfo entry (padding removed). An empty
// string is a capability the entry does not list.
struct TerminalCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cud, cuu, cr, sc, rc;
  std::string el, ech, ich, dch, rep, csr, indn, ind, rin, ri;
  std::string clear, sgr0, bold, blink, rev, smul, setaf, setab;
  std::string smcup, rmcup, civis, cnorm, ss, se, smacs, rmacs, enacs, acsc;
  std::string u7;  // the request for the cursor's position
  bool am = false, xenl = false, bce = false;
  int colors = -1;

  // Reads the entry for term ($TERM when nullptr). False with a message when there is none.
  static bool Load(const char* term, int fd, TerminalCaps& caps, std::string& error);

  // A parameterised capability with its parameters filled in; "" when cap is empty.
  static std::string Format(const std::string& cap, int p1, int p2 = 0);
};

// A parameterised capability, expanded without terminfo's interpreter where its expansion is
// text with the parameters in it as decimal numbers (nearly all the writer uses): the writer
// counts and expands moves many times a frame. Any other kind is left to terminfo.
class ParamString {
 public:
  ParamString() = default;
  explicit ParamString(const std::string& cap);

  bool empty() const { return cap_.empty(); }
  // The expansion's length, and the expansion appended to out.
  size_t Size(int p1, int p2 = 0) const {
    // Moves are weighed many times a frame: most capabilities hold each parameter once, of a
    // digit or two.
    if (simple_) {
      const unsigned v1 = static_cast<unsigned>(p1 + offset1_);
      const unsigned v2 = static_cast<unsigned>(p2 + offset2_);
      if (v1 < 100 && v2 < 100)
        return textSize_ + has1_ * (1 + (v1 >= 10)) + has2_ * (1 + (v2 >= 10));
    }
    return FullSize(p1, p2);
  }
  void Append(std::string& out, int p1, int p2 = 0) const;
  // Whether the expansion is done here (for tests).
  bool Compiled() const { return compiled_; }

 private:
  // At most this many numbers, and this long an expansion, are expanded here.
  static constexpr int kMaxNumbers = 4;
  static constexpr size_t kMaxExpansion = 96;
  struct Slot {
    uint8_t param = 0;   // 1 or 2
    uint8_t at = 0;      // where in text_ the number goes
    int16_t offset = 0;  // added to the parameter (%i)
  };
  static size_t DecimalSize(int v) {
    if (v >= 0 && v < 10) return 1;
    if (v >= 0 && v < 100) return 2;
    return LongDecimalSize(v);
  }
  static size_t LongDecimalSize(int v);
  size_t FullSize(int p1, int p2) const;
  int Number(int i, int p1, int p2) const {
    return (slots_[i].param == 1 ? p1 : p2) + slots_[i].offset;
  }
  bool Matches(int p1, int p2) const;
  const std::string& Expanded(int p1, int p2) const;
  std::string cap_;
  bool compiled_ = false;
  std::string text_;  // the expansion's text without its numbers
  size_t textSize_ = 0;
  int numbers_ = 0;
  Slot slots_[kMaxNumbers];
  // Each parameter at most once: whether it is there, and its offset.
  bool simple_ = false;
  unsigned has1_ = 0, has2_ = 0;
  int offset1_ = 0, offset2_ = 0;
  mutable std::unordered_map<uint64_t, std::string> expanded_;  // terminfo's, where not compiled
};

}  // namespace tessaly
