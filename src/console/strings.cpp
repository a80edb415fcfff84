#include "console/strings.h"

#include <algorithm>
#include <string_view>

namespace tessaly {
namespace {

bool IsBlankChar(char c) {
  return c == ' ' || c == '\0';
}

// A window of n elements from first, cut back to what the array holds so that a caller's
// miscount never reaches past the end.
int ClampCount(const StringArray& a, int first, int n) {
  if (first < 0 || n < 1 || first >= static_cast<int>(a.size())) return 0;
  return std::min(n, static_cast<int>(a.size()) - first);
}

// Writes bytes at offset, growing the buffer when it is too short for them.
void PutBytes(std::string& buffer, size_t offset, std::string_view bytes) {
  // Growth fills with blanks; bytes already beyond the written span stay, so a buffer is never
  // shortened here.
  if (buffer.size() < offset + bytes.size()) buffer.resize(offset + bytes.size(), ' ');
  buffer.replace(offset, bytes.size(), bytes);
}

}  // namespace

int MinInt(int a, int b) {
  return a < b ? a : b;
}
int MaxInt(int a, int b) {
  return a > b ? a : b;
}
int StrLength(const std::string& s) {
  return static_cast<int>(s.size());
}

int FirstCharCode(const std::string& s) {
  return s.empty() ? -1 : static_cast<unsigned char>(s[0]);
}

int LeadingBlanks(const std::string& s) {
  int n = 0;
  while (n < static_cast<int>(s.size()) && IsBlankChar(s[n])) ++n;
  return n;
}

// Returns -1 for true; an empty string counts as blank, and so do zero bytes.
int IsBlank(const std::string& s) {
  return LeadingBlanks(s) == static_cast<int>(s.size()) ? -1 : 0;
}

// Gives a 1-based position, or 0 for none. Letter case is ignored and '?' in the pattern stands
// for any character: "a?c" is found in "xABC" at 2. An empty pattern matches at start, provided
// start lies inside s.
int FindText(int start, const std::string& s, const std::string& pattern) {
  const int len = static_cast<int>(s.size());
  const int plen = static_cast<int>(pattern.size());
  if (start < 1 || len == 0 || start > len) return 0;
  if (plen == 0) return start;
  for (int p = start; p + plen - 1 <= len; ++p) {
    int k = 0;
    while (k < plen && (pattern[k] == '?' || UpperAscii(pattern[k]) == UpperAscii(s[p - 1 + k]))) {
      ++k;
    }
    if (k == plen) return p;
  }
  return 0;
}

// Searches backwards from the end and, unlike FindText, minds letter case. start is the last
// position at which a match may begin, -1 for no limit: "ab" in "abab" gives 3 with -1 and 1 with
// 2.
int FindLast(int start, const std::string& s, const std::string& pattern) {
  const int len = static_cast<int>(s.size());
  const int plen = static_cast<int>(pattern.size());
  if (plen > len) return 0;
  int lastEnd = len;
  if (start != -1) lastEnd = std::min(lastEnd, start + plen - 1);
  for (int e = lastEnd; e >= plen; --e) {
    int k = 0;  // characters matched, counted back from e
    while (k < plen && (pattern[plen - 1 - k] == '?' || pattern[plen - 1 - k] == s[e - 1 - k])) {
      ++k;
    }
    if (k == plen) return e - plen + 1;
  }
  return 0;
}

// Blanks are skipped even between digits, and any other character that is no digit ends the
// number: "1 234x" gives 1234, and text without digits gives 0. Too large a number wraps:
// "4294967295" gives -1.
int32_t ParseLong(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps like the 32-bit register it stands for, without undefined overflow.
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    if (s[i] < '0' || s[i] > '9') break;
    value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

void SortStrings(StringArray& a, int first, int n, bool descending) {
  n = ClampCount(a, first, n);
  if (n < 2) return;
  // std::string compares bytes as unsigned codes and puts a prefix first: the order wanted.
  auto begin = a.begin() + first, end = begin + n;
  if (descending) {
    // Swapped operands, not a negated <: the comparison must stay false for equal strings, as
    // std::sort requires.
    std::sort(begin, end, [](const std::string& x, const std::string& y) { return y < x; });
  } else {
    std::sort(begin, end);
  }
}

// Touches n + 1 elements, and the line at i ends up at i + n: A, B, C with n = 2 becomes B, C, A.
void RotateLinesUp(StringArray& a, int i, int n) {
  if (n < 1) return;
  n = ClampCount(a, i, n + 1) - 1;
  if (n < 1) return;
  std::rotate(a.begin() + i, a.begin() + i + 1, a.begin() + i + n + 1);
}

// s ends up at i, the lines from there move down one, and the line pushed out at i + n comes back
// in s: A, B, C with n = 2 and s = X becomes X, A, B, with C in s.
void InsertLineAt(StringArray& a, int i, std::string& s, int n) {
  if (n < 1) return;
  n = ClampCount(a, i, n + 1) - 1;
  if (n < 1) {
    // No room to shift anything: the single element is exchanged so nothing is lost.
    if (i >= 0 && i < static_cast<int>(a.size())) std::swap(a[i], s);
    return;
  }
  std::swap(s, a[i + n]);
  std::rotate(a.begin() + i, a.begin() + i + n, a.begin() + i + n + 1);
}

// Element 0 is not looked at, so 0 means that none is filled.
int LastNonEmpty(const StringArray& a, int n) {
  for (int k = std::min(n, static_cast<int>(a.size()) - 1); k >= 1; --k) {
    if (!a[k].empty()) return k;
  }
  return 0;
}

// Two bytes per line are added for CR LF, as LinesToBuffer writes them: lines of 3 and 5
// characters take 12.
int32_t TextSize(const StringArray& a, int first, int n) {
  n = ClampCount(a, first, n);
  uint16_t sum = 0;  // the total wraps at 64 KB
  for (int k = first; k < first + n; ++k) sum = static_cast<uint16_t>(sum + a[k].size() + 2);
  return sum;
}

void LinesToBuffer(const StringArray& a, int first, std::string& buffer, int n) {
  n = ClampCount(a, first, n);
  size_t at = 0;
  for (int k = first; k < first + n; ++k) {
    PutBytes(buffer, at, a[k]);
    at += a[k].size();
    PutBytes(buffer, at, "\r\n");
    at += 2;
  }
}

// The lengths of the lines in a decide where each one is read, not the CR LF in buffer: they must
// match the lengths LinesToBuffer wrote.
void BufferToLines(StringArray& a, int first, const std::string& buffer, int n) {
  n = ClampCount(a, first, n);
  size_t at = 0;
  for (int k = first; k < first + n; ++k) {
    std::string& line = a[k];
    if (at < buffer.size()) {
      const size_t take = std::min(line.size(), buffer.size() - at);
      line.replace(0, take, buffer, at, take);
    }
    at += line.size() + 2;
  }
}

// endOffset is the last byte that counts. Over "AB\r\nCD" with endOffset 5, the first call returns
// length 2 and sets offset to 4, the second returns 2 and sets it to 7, past the end.
int NextBufferLine(const std::string& buffer, int& offset, int endOffset) {
  const int start = offset;
  const int last = std::min(endOffset, static_cast<int>(buffer.size()) - 1);
  for (int p = std::max(start, 0); p <= last; ++p) {
    if (buffer[p] == '\r') {
      offset = p + 2;
      return p - start;
    }
  }
  offset = endOffset + 2;
  return endOffset - start + 1;
}

// Copies as many bytes as s holds, not up to the line's end; when there is no line n, s is left as
// it was.
void GetBufferLine(std::string& s, const std::string& buffer, int n) {
  if (n < 1) return;
  size_t at = 0;
  for (int line = 1; line < n; ++line) {
    const size_t cr = buffer.find('\r', at);
    if (cr == std::string::npos) return;  // there is no line n
    at = cr + 2;
  }
  if (at >= buffer.size()) return;
  const size_t take = std::min(s.size(), buffer.size() - at);
  s.replace(0, take, buffer, at, take);
}

int LineEndOffset(const std::string& buffer, int length, int n) {
  if (n < 1) return 0;
  const int limit = std::min(length + 1, static_cast<int>(buffer.size()));
  int found = 0, p = length + 1;
  for (int k = 0; k < limit; ++k) {
    if (buffer[k] == '\r' && ++found == n) {
      p = k;
      break;
    }
  }
  return n == 1 ? p : p - 1;
}

// Each line gives one record of width characters from column start on, cut or padded with blanks.
// With start -1 and width 5, two blanks come first, then the line's first 3 characters.
void LinesToRecords(const StringArray& a, int i, int n, int start, int width, std::string& buffer) {
  if (width < 1) return;
  n = ClampCount(a, i, n);
  for (int k = 0; k < n; ++k) {
    std::string record(width, ' ');
    const std::string& line = a[i + k];
    const int from = std::max(start, 1) - 1;
    if (from < static_cast<int>(line.size())) {
      // Characters before column 1 do not exist: they stay blank.
      const int skip = std::max(1 - start, 0);
      if (skip < width) {
        const size_t take = std::min<size_t>(width - skip, line.size() - from);
        record.replace(skip, take, line, from, take);
      }
    }
    PutBytes(buffer, static_cast<size_t>(k) * width, record);
  }
}

// The length of s is the record width: with 10 characters, record 3 starts at offset 20.
void GetRecord(std::string& s, int n, const std::string& buffer) {
  if (n < 1 || s.empty()) return;
  const size_t at = static_cast<size_t>(n - 1) * s.size();
  if (at >= buffer.size()) return;
  const size_t take = std::min(s.size(), buffer.size() - at);
  s.replace(0, take, buffer, at, take);
}

// Code page 437 bytes above 127 pass unchanged, whatever the locale.
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string s) {
  for (char& c : s) c = UpperAscii(c);
  return s;
}

std::string TrimRight(std::string s, std::string_view blanks) {
  const size_t end = s.find_last_not_of(blanks);
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

std::string Trim(std::string s, std::string_view blanks) {
  s = TrimRight(std::move(s), blanks);
  s.erase(0, std::min(s.size(), s.find_first_not_of(blanks)));
  return s;
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  constexpr std::string_view kSeparators = " \t";
  std::vector<std::string> words;
  size_t at = line.find_first_not_of(kSeparators);
  while (at != std::string_view::npos) {
    // The last word may have no separator after it: npos is cut to the line's length, and the next
    // search then finds nothing.
    const size_t end = std::min(line.size(), line.find_first_of(kSeparators, at));
    words.emplace_back(line.substr(at, end - at));
    at = line.find_first_not_of(kSeparators, end);
  }
  return words;
}

}  // namespace tessaly
