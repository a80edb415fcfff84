// Search Script, Search/Replace and Print Script: the commands that work on the whole script.
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::SearchScript() {}

void Commands::SearchReplace() {}

void Commands::PrintScript() {}

}  // namespace tessaly
