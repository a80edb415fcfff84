#include "picker/picker.h"

#include "console/console.h"

namespace tessaly {

std::string DirPart(const std::string& spec) {
  size_t p = spec.find_last_of('\\');
  if (p == std::string::npos) p = spec.find(':');
  return p == std::string::npos ? std::string() : spec.substr(0, p + 1);
}

std::string NamePart(const std::string& spec) {
  size_t p = spec.find_last_of('\\');
  if (p == std::string::npos) p = spec.find(':');
  return p == std::string::npos ? spec : spec.substr(p + 1);
}

FilePicker::FilePicker(Console& con, Dos& dos) : con_(con), dos_(dos), controls_(con) {}

void FilePicker::PickFile(std::string& /*spec*/, std::string& result, const std::string&) {
  // Not built yet: behaves as an immediate Cancel.
  result.clear();
}

std::string FilePicker::FullPath(const std::string& name) {
  return name;
}

}  // namespace tessaly
