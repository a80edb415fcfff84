// tessaly --check [--format=gnu|json] [--drive X=DIR]... FILE...: the checker on script files,
// without a terminal. Each file's relative names are looked up from the directory that holds
// it (standard input's from the current directory), through the same drives as the editor's.
#pragma once
#include <cstdio>
#include <string>

#include "shell/options.h"

namespace tessaly {

// Checks every file of options.arguments ("-" is standard input) and writes the findings to
// out in options.checkFormat. Reasons a file could not be read go to err. Returns the exit
// status: 0 no file has an error, 1 one has, 2 a file could not be read or the drives could
// not be mounted.
int RunCheck(const Options& options, const std::string& startDir, FILE* in, FILE* out, FILE* err);

}  // namespace tessaly
