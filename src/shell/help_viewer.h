// The help viewer: one topic of the help file "TS4.HLP" in a framed window over the middle of
// the screen, scrolled with the cursor keys, closed with Escape.
#pragma once
#include <string>
#include <vector>

namespace tessaly {

class Console;

inline constexpr char kHelpFileName[] = "TS4.HLP";

// Where the help file is looked for, in order: the current directory, the directory of the
// running program (the build copies the file there), the installed data directory, then
// "tessaly" below each directory of xdgDataDirs (colon-separated; empty or unset means
// "/usr/local/share:/usr/share", as the XDG base directory rules say).
std::vector<std::string> HelpDirs(const std::string& programDir, const std::string& dataDir,
                                  const char* xdgDataDirs);
// HelpDirs for this process: /proc/self/exe, the data directory it was built for and
// $XDG_DATA_DIRS.
std::vector<std::string> DefaultHelpDirs();

// Shows the topic whose header line is one marker character followed by exactly `topic`, and
// returns when the user presses Escape, with the screen as it was. A missing file or topic shows
// a one-line message instead. dirs: the directories to search for TS4.HLP (found case-blind).
void ShowHelp(Console& con, const std::string& topic,
              const std::vector<std::string>& dirs = DefaultHelpDirs());

}  // namespace tessaly
