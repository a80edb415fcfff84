/*
 * Turns a request to run a DOS program into the lines DOSBox executes and the command that starts
 * DOSBox. PlanDosboxRun maps host paths to paths on the mounted drives, checks that DOS can enter
 * and run them, and builds the autoexec lines. DosboxConfigText makes config text of those lines,
 * and DosboxCommandLine names config files on the command line. The functions work on their
 * arguments alone; a refused plan carries its reason in error and has no autoexec lines.
 */
#include "shell/dosbox.h"

#include <algorithm>

#include "console/strings.h"

namespace tessaly {
namespace {

bool EndsWithCaseBlind(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  return UpperAscii(s.substr(s.size() - tail.size())) == UpperAscii(tail);
}

// The characters DOS allows in a name besides letters and digits.
bool NameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string("!#$%&'()-@^_`{}~").find(c) != std::string::npos;
}

// The host path below dir, "" for dir itself; false when dir does not hold path.
bool Below(const std::string& dir, const std::string& path, std::string& rest) {
  // The root already ends in its separator, so the general test below would look for a second
  // slash: "/home" leaves the rest "home".
  if (dir == "/") {
    if (path.empty() || path[0] != '/') return false;
    rest = path.substr(1);
    return true;
  }
  if (path.compare(0, dir.size(), dir) != 0) return false;
  if (path.size() == dir.size()) {
    rest.clear();
    return true;
  }
  // A shared prefix is not enough: "/home/ab" is not below "/home/a".
  if (path[dir.size()] != '/') return false;
  rest = path.substr(dir.size() + 1);
  return true;
}

// What keeps a host directory out of a MOUNT line; "" when nothing does.
std::string Unmountable(const std::string& dir) {
  // The path stands between quotes on a batch line, so a quote would end it early and a line end
  // would split the command.
  if (dir.find('"') != std::string::npos) return "a \"";
  if (dir.find_first_of("\r\n") != std::string::npos) return "a line end";
  return "";
}

}  // namespace

// The order decides: an MZ header or a .COM name makes a DOS program whatever the executable flag
// says. The flag counts only for ELF files and "#!" scripts.
PlayerKind ClassifyPlayer(const std::string& name, const std::string& head, bool executable) {
  if (head.compare(0, 2, "MZ") == 0 || head.compare(0, 2, "ZM") == 0) return PlayerKind::kDos;
  if (EndsWithCaseBlind(name, ".COM")) return PlayerKind::kDos;
  // The literal is split because the hex escape would otherwise take the E of ELF as another
  // digit.
  const bool native = head.compare(0, 4,
                                   "\x7f"
                                   "ELF") == 0 ||
                      head.compare(0, 2, "#!") == 0;
  return native && executable ? PlayerKind::kNative : PlayerKind::kNotRunnable;
}

// DOSBox keeps Z: for its own built-in drive. Letters come out in upper case, which the MOUNT
// lines use as they are.
std::vector<DosboxDrive> DosboxDrives(const std::vector<DosboxDrive>& mounted) {
  std::vector<DosboxDrive> out;
  for (const DosboxDrive& d : mounted)
    if (UpperAscii(d.letter) != 'Z') out.push_back({UpperAscii(d.letter), d.hostDir});
  return out;
}

// With C: on /home/u and D: on /home/u/games, /home/u/games/ts leaves "games/ts" or "ts", so D:
// wins and the result is D:\ts. On equal rests the preferred letter wins, else the earlier drive.
// The result is empty when no drive holds the path.
std::string DosboxPath(const std::vector<DosboxDrive>& drives, const std::string& hostPath,
                       char prefer) {
  const DosboxDrive* best = nullptr;
  std::string bestRest;
  for (const DosboxDrive& d : drives) {
    std::string rest;
    if (!Below(d.hostDir, hostPath, rest)) continue;
    // The deeper drive directory leaves the shorter rest.
    const bool better =
        !best || rest.size() < bestRest.size() ||
        (rest.size() == bestRest.size() && UpperAscii(d.letter) == UpperAscii(prefer) &&
         UpperAscii(best->letter) != UpperAscii(prefer));
    if (better) {
      best = &d;
      bestRest = rest;
    }
  }
  if (!best) return "";
  while (!bestRest.empty() && bestRest.back() == '/') bestRest.pop_back();
  std::replace(bestRest.begin(), bestRest.end(), '/', '\\');
  return std::string(1, UpperAscii(best->letter)) + ":\\" + bestRest;
}

// The split is at the first dot, so "A.B.C" has the extension "B.C" and fails on its dot. "NAME."
// and ".TXT" fail too.
bool IsShortName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), NameChar) &&
         std::all_of(ext.begin(), ext.end(), NameChar);
}

std::string FirstLongName(const std::string& dosPath) {
  size_t start = dosPath.size() >= 2 && dosPath[1] == ':' ? 2 : 0;
  while (start < dosPath.size()) {
    if (dosPath[start] == '\\') {
      ++start;
      continue;
    }
    size_t end = dosPath.find('\\', start);
    if (end == std::string::npos) end = dosPath.size();
    const std::string name = dosPath.substr(start, end - start);
    if (!IsShortName(name)) return name;
    start = end;
  }
  return "";
}

// A batch file reads %% as one percent sign, so "50%" must be written "50%%".
std::string BatchText(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

DosboxPlan PlanDosboxRun(const DosboxRequest& r) {
  DosboxPlan plan;
  const std::vector<DosboxDrive> drives = DosboxDrives(r.drives);
  const std::string player = DosboxPath(drives, r.playerHostPath, r.currentDrive);
  if (player.empty()) {
    plan.error = "Player not started: " + r.playerHostPath +
                 " is on no drive DOSBox gets (Z: is not passed)";
    return plan;
  }
  const std::string here = DosboxPath(drives, r.currentHostDir, r.currentDrive);
  if (here.empty()) {
    plan.error =
        "Player not started: the current directory is on no drive DOSBox gets (Z: is"
        " not passed)";
    return plan;
  }
  if (const std::string name = FirstLongName(here); !name.empty()) {
    plan.error = "Rename \"" + name + "\" to an 8.3 name: DOSBox cannot enter " + here;
    return plan;
  }
  if (const std::string name = FirstLongName(player); !name.empty()) {
    plan.error = "Rename \"" + name + "\" to an 8.3 name: DOSBox cannot run " + player;
    return plan;
  }
  std::string tail;
  // Each argument brings its leading blank, which counts towards the limit: "A" and "BC" make five
  // characters. The length is taken before percent signs are doubled.
  for (const std::string& a : r.arguments) tail += " " + a;
  if (tail.find_first_of("\r\n") != std::string::npos) {
    plan.error = "Player not started: its arguments hold a line end";
    return plan;
  }
  if (tail.size() > kDosTailMax) {
    plan.error = "Player not started: its arguments are longer than DOS's 126 characters";
    return plan;
  }
  plan.autoexec.push_back("@ECHO OFF");
  for (const DosboxDrive& d : drives) {
    if (const std::string why = Unmountable(d.hostDir); !why.empty()) {
      // Drives handled earlier have already added their lines; a refused plan must not keep half a
      // list.
      plan.autoexec.clear();
      plan.error = "Player not started: DOSBox cannot mount " + std::string(1, d.letter) +
                   ": (its directory's path holds " + why + ")";
      return plan;
    }
    // A letter that the user's own lines mounted is given our directory.
    plan.autoexec.push_back("MOUNT -u " + std::string(1, d.letter) + " > NUL");
    // The host directory keeps its case, unlike the DOS paths below, because host file names can
    // differ by case alone.
    plan.autoexec.push_back("MOUNT " + std::string(1, d.letter) + " \"" + BatchText(d.hostDir) +
                            "\" > NUL");
  }
  // CD does not change the current drive, so the drive is selected first: D:\TS gives "D:" and
  // then "CD \TS".
  plan.autoexec.push_back(here.substr(0, 2));
  plan.autoexec.push_back("CD " + BatchText(UpperAscii(here.substr(2))));
  // Only the player's path is put in upper case; the arguments keep theirs.
  plan.autoexec.push_back(BatchText(UpperAscii(player) + tail));
  plan.autoexec.push_back("EXIT");
  return plan;
}

std::string DosboxConfigText(const std::vector<std::string>& autoexec) {
  std::string text = "[autoexec]\r\n";
  for (const std::string& line : autoexec) text += line + "\r\n";
  return text;
}

// Our file comes last because DOSBox reads its config files in order, and later settings override
// earlier ones. Without a local config, -userconf keeps the user's own settings, which a lone
// -conf would leave unread.
std::vector<std::string> DosboxCommandLine(const std::vector<std::string>& dosbox,
                                           const std::string& localConfig,
                                           const std::string& ourConfig) {
  std::vector<std::string> argv = dosbox.empty() ? std::vector<std::string>{"dosbox"} : dosbox;
  if (localConfig.empty()) {
    argv.push_back("-userconf");
  } else {
    argv.push_back("-conf");
    argv.push_back(localConfig);
  }
  argv.push_back("-conf");
  argv.push_back(ourConfig);
  return argv;
}

bool DosboxHasDisplay(const char* display, const char* waylandDisplay, const char* sdlVideoDriver,
                      bool onLinuxConsole) {
  // A variable that is set but empty counts as not set.
  auto set = [](const char* v) { return v != nullptr && *v != '\0'; };
  return set(display) || set(waylandDisplay) || set(sdlVideoDriver) || onLinuxConsole;
}

}  // namespace tessaly
