#include "script/report.h"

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

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7f) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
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
