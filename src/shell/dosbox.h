// Running a DOS player inside DOSBox: which programs are DOS programs, and what DOSBox is given.
//
// DOSBox gets the editor's drives at the same letters and host directories (never Z:, which
// DOSBox keeps for its own), the current drive and directory, the player by its DOS path with
// its command tail, and EXIT. These lines go into a configuration file of their own that holds
// only an [autoexec] section, read after the user's own configuration (DOSBox 0.74 runs at most
// 11 -c commands and drops the rest without a word, so -c could lose EXIT). Everything here is
// pure: the shell does the file and process work.
#pragma once
#include <string>
#include <vector>

namespace tessaly {

// What F10 does with a player program.
enum class PlayerKind {
  kNative,       // an ELF program or a "#!" script with the execute bit: started in our place
  kDos,          // begins with "MZ" or "ZM", or its name ends in .COM: run inside DOSBox
  kNotRunnable,  // anything else; never handed to a shell to try
};
// name: the file's name (or path); head: its first bytes (at least 4 when it has them);
// executable: whether we may execute it.
PlayerKind ClassifyPlayer(const std::string& name, const std::string& head, bool executable);

// A drive as DOSBox is to see it.
struct DosboxDrive {
  char letter = 0;      // 'A'..'Z'
  std::string hostDir;  // absolute, canonical
  bool operator==(const DosboxDrive&) const = default;
};

// The drives DOSBox gets out of the editor's mounted ones: all but Z:.
std::vector<DosboxDrive> DosboxDrives(const std::vector<DosboxDrive>& mounted);

// The DOS path of an absolute host path on one of drives, in the host's spelling ("C:\Shows",
// "D:\" for a drive's own directory): the drive whose directory holds it most deeply, prefer
// among equals. "" when no drive holds it.
std::string DosboxPath(const std::vector<DosboxDrive>& drives, const std::string& hostPath,
                       char prefer);

// True when name is a DOS 8.3 name (1 to 8 characters, perhaps a dot and 1 to 3 more, of the
// characters DOS allows), which DOSBox shows as it is; any other name it shows under an alias
// such as MYSHOW~1, so the name itself cannot be used there.
bool IsShortName(const std::string& name);
// The first component of a DOS path that is not an 8.3 name; "" when every one is.
std::string FirstLongName(const std::string& dosPath);

// Text for a line that DOSBox runs as a batch file: each % doubled, so that it stays a %.
std::string BatchText(const std::string& text);

// What F10 asks of DOSBox.
struct DosboxRequest {
  std::vector<DosboxDrive> drives;     // every drive the editor has mounted (Z: is left out)
  char currentDrive = 'C';             // the editor's current drive
  std::string currentHostDir;          // the current directory's host path
  std::string playerHostPath;          // absolute path of the DOS program
  std::vector<std::string> arguments;  // the words after the program in --player
};

// The [autoexec] lines for a request, or why DOSBox is not to be started (a message for row 25).
struct DosboxPlan {
  std::vector<std::string> autoexec;  // in order; the last is EXIT
  std::string error;                  // "" when autoexec is to be run
};
DosboxPlan PlanDosboxRun(const DosboxRequest& request);

// The configuration file of a plan: an [autoexec] section alone, CR LF lines.
std::string DosboxConfigText(const std::vector<std::string>& autoexec);

// DOSBox's command line: the words of the DOSBox command, then the user's own configuration as
// DOSBox would choose it when started alone in that directory (localConfig, the directory's
// dosbox.conf, when there is one, else -userconf, the one in the home directory), then ours,
// which is read last so that our [autoexec] lines run after the user's.
std::vector<std::string> DosboxCommandLine(const std::vector<std::string>& dosbox,
                                           const std::string& localConfig,
                                           const std::string& ourConfig);

// Whether DOSBox has somewhere to show its window: an X or Wayland display, the Linux console,
// or a video driver the user chose for SDL. Without one Debian's DOSBox draws the show as
// characters into the terminal we hand it.
bool DosboxHasDisplay(const char* display, const char* waylandDisplay, const char* sdlVideoDriver,
                      bool onLinuxConsole);

// The longest command tail DOS passes to a program.
constexpr size_t kDosTailMax = 126;

}  // namespace tessaly
