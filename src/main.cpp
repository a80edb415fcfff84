// tessaly [options] [SCRIPT]
#include <cstdio>
#include <string>

#include "console/keytest.h"
#include "console/terminal.h"
#include "shell/options.h"

using namespace tessaly;

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    fprintf(stderr, "tessaly: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    fputs(OptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    fputs(VersionText().c_str(), stdout);
    return 0;
  }
  TerminalConfig terminal;
  terminal.rows = options.rows;
  terminal.quiet = options.quiet;
  ConsoleOptions console;
  console.monitorType = options.mono ? 1 : 7;
  console.quiet = options.quiet;
  // Until the program's start-up lands, every start shows the key test.
  return RunOnTerminal(terminal, console, [](Console& con, TerminalBackend&) {
    RunKeyTest(con);
    return 0;
  });
}
