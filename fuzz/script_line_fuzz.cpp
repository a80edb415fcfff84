// The script language's line parser: any bytes as one line, in either context. Every column it
// names lies on the line, every file it names is the text at that column, and a problem never
// comes with an empty message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "script/checker.h"
#include "script/language.h"

using namespace tessaly;
using namespace tessaly::script;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  for (const LineContext context : {LineContext::kCommands, LineContext::kAnimationList}) {
    const ParsedLine p = ParseLine(line, context);
    const int end = static_cast<int>(line.size()) + 1;  // a field may be missing at the end
    if (p.type != ParsedLine::Type::kEmpty && (p.keywordColumn < 1 || p.keywordColumn > end))
      abort();
    if (!p.label.empty() &&
        (p.labelColumn < 1 || line.compare(p.labelColumn - 1, p.label.size(), p.label) != 0))
      abort();
    for (const FileReference& f : p.files) {
      if (f.column < 1 || f.name.empty() || line.compare(f.column - 1, f.name.size(), f.name) != 0)
        abort();
      std::string why;
      IsDosName(f.name, why);
    }
    for (const ParsedProblem& problem : p.problems) {
      if (problem.column < 1 || problem.column > end || problem.message.empty()) abort();
    }
    if (FileReferences(line, context).size() != p.files.size()) abort();
  }
  return 0;
}
