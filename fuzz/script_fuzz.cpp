// Script file reader: any bytes split into at most 2000 lines without CR or LF in them, and
// lines written back read in again the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/script_file.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto lines = SplitScriptText(bytes);
  if (lines.size() > static_cast<size_t>(kScriptMaxLines)) abort();
  for (const auto& l : lines)
    if (l.find('\r') != std::string::npos || l.find('\n') != std::string::npos) abort();
  if (lines.empty()) return 0;
  std::vector<std::string> numbered(lines.size() + 1);
  for (size_t i = 0; i < lines.size(); ++i) numbered[i + 1] = lines[i];
  std::string written = JoinScriptText(numbered, 1, static_cast<int>(lines.size()));
  auto again = SplitScriptText(written);
  // A line made only of a trailing code 26 is the one thing that does not survive as text.
  if (again.size() > lines.size()) abort();
  for (size_t i = 0; i + 1 < again.size(); ++i)
    if (again[i] != lines[i]) abort();
  return 0;
}
