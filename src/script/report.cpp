#include "script/report.h"

#include <cstdint>
#include <cstdio>

#include "console/cp437.h"

namespace tessaly::script {

std::string GnuReport(const std::string& file, const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    out += file + ":" + std::to_string(f.line) + ":" + std::to_string(f.column) + ": " +
           SeverityName(f.severity) + ": " + Cp437ToUtf8(f.message) + " [" + f.code + "]\n";
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is none there.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto u = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  uint32_t cp = 0;
  if (u >= 0xC2 && u <= 0xDF) {
    n = 2, cp = u & 0x1F;
  } else if (u >= 0xE0 && u <= 0xEF) {
    n = 3, cp = u & 0x0F;
  } else if (u >= 0xF0 && u <= 0xF4) {
    n = 4, cp = u & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no characters.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

}  // namespace

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else if (u < 0x80) {
      out += c;
    } else if (const size_t n = Utf8Length(s, i); n > 0) {
      out.append(s, i, n);
      i += n - 1;
    } else {
      // A host name's byte that is no UTF-8: the replacement character keeps the JSON valid.
      out += "\\ufffd";
    }
  }
  return out + "\"";
}

std::string JsonObjects(const std::string& file, const std::vector<Finding>& findings) {
  std::string out;
  for (const Finding& f : findings) {
    if (!out.empty()) out += ",\n";
    out += "{\"file\": " + JsonString(file) + ", \"line\": " + std::to_string(f.line) +
           ", \"column\": " + std::to_string(f.column) + ", \"severity\": \"" +
           SeverityName(f.severity) + "\", \"code\": \"" + f.code +
           "\", \"message\": " + JsonString(Cp437ToUtf8(f.message)) + "}";
  }
  return out;
}

}  // namespace tessaly::script
