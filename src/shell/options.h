// The command line: tessaly [options] [SCRIPT].
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

struct Options {
  std::vector<std::pair<char, std::string>> drives;  // --drive X=DIR, in order (X upper case)
  std::string player;    // --player CMD; empty: "KV4.EXE" of the current directory
  std::string dosbox;    // --dosbox CMD; empty: "dosbox" from PATH
  std::string printer;   // --printer CMD; empty: the default printer command
  std::string sound;     // --sound CMD: what plays a WAV stream on its input; empty: aplay
  bool mono = false;     // --mono: monochrome display (monitor type 1)
  int rows = 25;         // --rows 25|43|50
  bool quiet = false;    // --quiet: no bell and no tunes
  bool keytest = false;  // --keytest: the key and mouse diagnostic screen
  bool check = false;    // --check: check the script files named, print the findings, end
  std::string checkFormat = "gnu";  // --format gnu|json (with --check)
  bool help = false, version = false;
  std::vector<std::string> arguments;  // the non-option arguments, in order
  // The command tail: the non-option arguments joined by one blank, leading blanks removed,
  // a..z upper-cased.
  std::string commandTail;
  bool noArguments = true;  // nothing at all on the command line (options count as arguments)
};

// Parses argv. On a bad command line returns false with a message (naming the option) in
// error; nothing is half-applied that matters, the caller stops.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The --help text.
std::string OptionsHelp();

// The --version line.
std::string VersionText();

}  // namespace tessaly
