// tessaly [options] [SCRIPT]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos.h"
#include "shell/check_run.h"
#include "shell/options.h"
#include "shell/shell.h"
#include "terminal/keytest.h"
#include "terminal/terminal.h"

using namespace tessaly;

namespace {

// What became of the unsaved work, for the terminal once it is given back.
std::string SaveRecovery(Shell& shell) {
  std::string error;
  const std::string where = shell.WriteRecoveryFile(&error);
  if (!where.empty()) {
    // An error with a place means that it is not beside the script, and why.
    const std::string why = error.empty() ? "" : " (not beside the script: " + error + ")";
    return "tessaly: unsaved changes written to " + where + why + "\n";
  }
  if (!error.empty()) return "tessaly: unsaved changes could not be kept: " + error + "\n";
  return "";
}

}  // namespace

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
  if (options.check) {
    // No terminal: a check runs in a pipe or an editor's build command as well.
    std::vector<char> dir(4096);
    if (getcwd(dir.data(), dir.size()) == nullptr) {
      perror("tessaly: the current directory");
      return 2;
    }
    return RunCheck(options, dir.data(), stdin, stdout, stderr);
  }
  TerminalConfig terminal;
  terminal.rows = options.rows;
  terminal.quiet = options.quiet;
  ConsoleOptions console;
  console.monitorType = options.mono ? 1 : 7;
  console.quiet = options.quiet;
  if (options.keytest) {
    return RunOnTerminal(terminal, console, [](Console& con, TerminalBackend&) {
      RunKeyTest(con);
      return 0;
    });
  }

  // The drives: C: the parent of the start directory, Z: the root, then the --drive mounts.
  std::vector<char> cwd(4096);
  if (getcwd(cwd.data(), cwd.size()) == nullptr) {
    perror("tessaly: the current directory");
    return 1;
  }
  std::vector<DriveMount> mounts;
  for (const auto& [letter, dir] : options.drives) mounts.push_back({letter, dir});
  Dos dos(cwd.data(), mounts);
  if (!dos.StartupError().empty()) {
    fprintf(stderr, "tessaly: %s\n", dos.StartupError().c_str());
    return 2;
  }
  if (!options.printer.empty()) dos.SetPrinterCommand(options.printer);

  ShellOptions shellOptions;
  shellOptions.arguments = options.arguments;
  shellOptions.anyArgument = !options.noArguments;
  shellOptions.player = options.player;
  shellOptions.dosbox = options.dosbox;
  shellOptions.sound = options.sound;
  shellOptions.commandLine.assign(argv, argv + argc);
  shellOptions.startDir = cwd.data();
  shellOptions.journalThread = true;
  // Only for measuring what the journal costs (bench/).
  if (const char* journal = getenv("TESSALY_JOURNAL"))
    shellOptions.journal = strcmp(journal, "off") != 0;
  std::string recoveryNote;
  const int status = RunOnTerminal(terminal, console, [&](Console& con, TerminalBackend&) {
    Shell shell(con, dos, shellOptions);
    try {
      shell.StartUp();
      shell.MainLoop();
    } catch (const InputClosed&) {
      // The terminal hung up or the program was told to end: keep unsaved work beside the
      // script. This runs in the normal flow, long after the signal handler returned.
      recoveryNote = SaveRecovery(shell);
      return 1;
    } catch (const std::exception&) {
      recoveryNote = SaveRecovery(shell);
      throw;
    }
    return 0;
  });
  if (!recoveryNote.empty()) fputs(recoveryNote.c_str(), stderr);
  return status;
}
