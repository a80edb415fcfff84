#include "shell/options.h"

#include <cctype>

#include "console/strings.h"

// The version is project()'s in CMakeLists.txt; a compile outside the build (a lone syntax
// check) has none.
#ifndef TESSALY_VERSION
#define TESSALY_VERSION "(unbuilt)"
#endif

namespace tessaly {
namespace {

// An option's value: "--name=value" or the next argument.
bool TakeValue(const std::string& arg, const std::string& name, int argc, const char* const* argv,
               int& i, std::string& value, std::string& error) {
  // Relies on Named having matched the prefix, so only the character after the name is tested.
  // "--rows=" yields an empty value here, which the caller has to judge.
  if (arg.size() > name.size() && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= argc) {
    error = name + " needs a value";
    return false;
  }
  // Advancing the caller's index keeps the value from being parsed again as an argument. The word
  // is taken even when it starts with "--".
  value = argv[++i];
  return true;
}

// A command-line option's value that is a host command (a program and its arguments).
bool TakeCommand(const std::string& arg, const std::string& name, int argc, const char* const* argv,
                 int& i, std::string& value, std::string& error) {
  if (!TakeValue(arg, name, argc, argv, i, value, error)) return false;
  // A value of blanks alone would name no program to start.
  if (SplitCommandLine(value).empty()) {
    error = name + " needs a command";
    return false;
  }
  return true;
}

// Matches "--rows" and "--rows=43" but not "--rowsets", which ends up as an unknown option.
bool Named(const std::string& arg, const std::string& name) {
  return arg == name || (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
                         arg[name.size()] == '=');
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  o = Options{};
  o.noArguments = argc <= 1;
  bool optionsEnd = false, formatGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The short forms every command-line user tries first; no script is named -h or -V
    // unless it comes after "--".
    if (!optionsEnd && (arg == "-h" || arg == "-V")) {
      (arg == "-h" ? o.help : o.version) = true;
      continue;
    }
    if (optionsEnd || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
      o.arguments.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      optionsEnd = true;
    } else if (Named(arg, "--drive")) {
      if (!TakeValue(arg, "--drive", argc, argv, i, value, error)) return false;
      if (value.size() < 3 || value[1] != '=' ||
          !std::isalpha(static_cast<unsigned char>(value[0]))) {
        error = "--drive needs X=DIR (a drive letter and a directory), not \"" + value + "\"";
        return false;
      }
      o.drives.emplace_back(UpperAscii(value[0]), value.substr(2));
    } else if (Named(arg, "--player")) {
      if (!TakeCommand(arg, "--player", argc, argv, i, o.player, error)) return false;
    } else if (Named(arg, "--dosbox")) {
      if (!TakeCommand(arg, "--dosbox", argc, argv, i, o.dosbox, error)) return false;
    } else if (Named(arg, "--printer")) {
      if (!TakeCommand(arg, "--printer", argc, argv, i, o.printer, error)) return false;
    } else if (Named(arg, "--sound")) {
      if (!TakeCommand(arg, "--sound", argc, argv, i, o.sound, error)) return false;
    } else if (Named(arg, "--rows")) {
      if (!TakeValue(arg, "--rows", argc, argv, i, value, error)) return false;
      if (value == "25" || value == "43" || value == "50") {
        o.rows = std::stoi(value);
      } else {
        error = "--rows takes 25, 43 or 50, not \"" + value + "\"";
        return false;
      }
    } else if (arg == "--mono") {
      o.mono = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--keytest") {
      o.keytest = true;
    } else if (arg == "--check") {
      o.check = true;
    } else if (Named(arg, "--format")) {
      if (!TakeValue(arg, "--format", argc, argv, i, value, error)) return false;
      if (value != "gnu" && value != "json") {
        error = "--format takes gnu or json, not \"" + value + "\"";
        return false;
      }
      o.checkFormat = value;
      formatGiven = true;
    } else if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else {
      error = "unknown option " + arg + " (tessaly --help lists them)";
      return false;
    }
  }
  if (formatGiven && !o.check) {
    error = "--format goes with --check";
    return false;
  }
  if (o.check && o.arguments.empty() && !o.help && !o.version) {
    error = "--check needs the script files to check (- for standard input)";
    return false;
  }
  std::string tail;
  for (size_t k = 0; k < o.arguments.size(); ++k) {
    if (k) tail += ' ';
    tail += o.arguments[k];
  }
  size_t lead = tail.find_first_not_of(' ');
  tail = lead == std::string::npos ? "" : tail.substr(lead);
  o.commandTail = UpperAscii(tail);
  return true;
}

std::string OptionsHelp() {
  return "Usage: tessaly [options] [SCRIPT]\n"
         "       tessaly --check [--format=gnu|json] [--drive X=DIR]... FILE...\n"
         "Edits a Korvala presentation script (.SPT); SCRIPT is taken relative to the current\n"
         "directory, with \".SPT\" added when it has no dot.\n"
         "\n"
         "  --drive X=DIR    mount drive letter X on host directory DIR (repeatable)\n"
         "  --player CMD     the program F10 starts in place of KV4.EXE\n"
         "  --dosbox CMD     the DOSBox that runs a DOS player (default dosbox)\n"
         "  --printer CMD    the program that receives a printout on its standard input\n"
         "                   (default lp)\n"
         "  --sound CMD      the program that plays a sound (a WAV stream on its standard\n"
         "                   input; default \"aplay -q -\")\n"
         "  --mono           monochrome display\n"
         "  --rows 25|43|50  text screen rows (the terminal must be that tall)\n"
         "  --quiet          no bell and no tunes\n"
         "  --keytest        the key and mouse diagnostic screen (Alt+F1 ends it)\n"
         "  --check          check the script FILEs (- standard input) and print what\n"
         "                   is wrong, one line each; exit 1 when one has an error\n"
         "  --format gnu|json  how --check prints: FILE:LINE:COLUMN: error: TEXT [CODE]\n"
         "                   (default), or one JSON array\n"
         "  -h, --help       this text\n"
         "  -V, --version    the program's version\n";
}

std::string VersionText() {
  // Joined by literal concatenation, so TESSALY_VERSION must be defined as a quoted string.
  return "Tessaly IV " TESSALY_VERSION "\n";
}

}  // namespace tessaly
