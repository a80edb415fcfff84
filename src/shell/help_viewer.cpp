#include "shell/help_viewer.h"

#include "console/console.h"

namespace tessaly {

std::vector<std::string> DefaultHelpDirs() { return {"."}; }

void ShowHelp(Console&, const std::string&, const std::vector<std::string>&) {}

}  // namespace tessaly
