// F10: the hand-over to the player, native or in DOSBox, and the restart after DOSBox.
#include <dirent.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "dos/dos.h"
#include "journal/journal.h"
#include "shell/shell.h"
#include "shell/shell_files.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

// The first bytes of a file, enough to tell what kind of program it is.
std::string FileHead(const std::string& path) {
  char head[4];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return n > 0 ? std::string(head, static_cast<size_t>(n)) : "";
}

// The log of DOSBox's own output in the program's state directory: its notes and errors would
// garble the terminal the editor takes back. "" when there is no state directory.
std::string DosboxLogPath() {
  const std::string dir = MadeStateDir();
  return dir.empty() ? "" : dir + "/dosbox.log";
}

// The last lines with text of the log at path, in their order, as many as fit in room
// characters (the last one cut to fit), joined by " / ". Colour sequences are left out and
// other control characters become blanks.
std::string LastLogLines(const std::string& path, size_t room) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return "";
  struct stat st;
  std::string tail;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t from = st.st_size > 4096 ? st.st_size - 4096 : 0;
    tail.resize(static_cast<size_t>(st.st_size - from));
    const ssize_t n = pread(fd, tail.data(), tail.size(), from);
    tail.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  close(fd);
  std::string shown;
  size_t end = tail.size();
  while (end > 0) {
    const size_t start = tail.rfind('\n', end - 1);
    const size_t first = start == std::string::npos ? 0 : start + 1;
    std::string line;
    for (size_t i = first; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(tail[i]);
      if (c == 27 && i + 1 < end && tail[i + 1] == '[') {
        i += 2;
        while (i < end && (tail[i] < 0x40 || tail[i] > 0x7E)) ++i;
        continue;
      }
      line += c < 32 || c == 127 ? ' ' : static_cast<char>(c);
    }
    end = start == std::string::npos ? 0 : start;
    const size_t a = line.find_first_not_of(' ');
    if (a == std::string::npos) continue;
    line = line.substr(a, line.find_last_not_of(' ') - a + 1);
    if (shown.empty()) {
      shown = line.substr(0, room);
    } else if (line.size() + 3 + shown.size() <= room) {
      shown = line + " / " + shown;
    } else {
      break;
    }
  }
  return shown;
}

// This process's scheduling priority, put back when it goes: DOSBox sets the priority of its
// whole process group, which is this program's, and a restart would keep what it left.
class PriorityKept {
 public:
  PriorityKept() {
    errno = 0;
    nice_ = getpriority(PRIO_PROCESS, 0);
    known_ = errno == 0;
  }
  ~PriorityKept() {
    if (known_ && getpriority(PRIO_PROCESS, 0) != nice_) setpriority(PRIO_PROCESS, 0, nice_);
  }
  PriorityKept(const PriorityKept&) = delete;
  PriorityKept& operator=(const PriorityKept&) = delete;

 private:
  int nice_ = 0;
  bool known_ = false;
};

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

}  // namespace

bool Shell::FindPlayer(const std::string& here, Player& p, std::string& why) {
  std::string host;
  if (!options_.player.empty()) {
    p.argv = SplitCommandLine(options_.player);
    if (p.argv.empty()) {
      why = "the player command is empty";
      return false;
    }
    const std::string& program = p.argv[0];
    p.name = program.substr(program.rfind('/') + 1);
    if (program.find('/') == std::string::npos) {
      host = FindProgram(program);
    } else {
      // A relative path is taken from the current directory, where the player runs.
      host = program[0] == '/' ? program : here + "/" + program;
    }
  } else {
    // KV4.EXE of the current directory, whatever the case of its name.
    host = HostPath("KV4.EXE");
    p.name = "KV4.EXE";
    p.argv = {host};
  }
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = p.name + " not found";
    return false;
  }
  p.argv[0] = host;
  p.kind = ClassifyPlayer(host, FileHead(host), access(host.c_str(), X_OK) == 0);
  if (p.kind == PlayerKind::kNotRunnable) {
    why = p.name + " cannot be run (neither a DOS program nor a Linux one)";
    return false;
  }
  return true;
}

void Shell::F10Handler() {
  ShellState& s = state_;
  if (!SaveScript()) return;  // the reason is on row 25; nothing is handed over
  HandOverFile h;
  h.scriptPath = s.ScriptPath;
  h.topLine = s.EditorState.topLine;
  h.cursorLine = s.EditorState.cursorLine;
  h.pictureMask = s.PictureMask;
  h.carried = s.carried;
  const std::string handOver = HostPath(kHandOverFileName);
  if (!WriteHostFileSafely(handOver, FormatHandOver(h), kOwnFile)) {
    const int e = errno;
    // A stale hand-over file of ours would resume the wrong script; anything else is not ours.
    struct stat st;
    if (lstat(handOver.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(handOver.c_str());
    ShowStatusMessage(std::string("Player not started: ") + kHandOverFileName + " not written (" +
                      OwnFileReason(e, handOver) + ")");
    return;
  }
  // The player runs in the current directory, where it finds the hand-over file.
  const std::string here =
      HostPath(std::string(1, static_cast<char>(dos_.CurrentDrive())) + ":" + dos_.CurrentDir(""));
  Player player;
  std::string why;
  if (!FindPlayer(here, player, why)) {
    unlink(handOver.c_str());
    ShowStatusMessage("Player not started: " + why);
    return;
  }
  if (player.kind == PlayerKind::kDos) {
    RunInDosbox(player, here, handOver);
    return;
  }
  const std::vector<std::string>& argv = player.argv;
  char cwd[4096];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  con_.Suspend();
  int e = 0;
  if (chdir(here.c_str()) != 0) {
    e = errno;
  } else {
    runners_.exec(argv);  // returns only when the player could not be started
    e = errno;
    if (haveCwd && chdir(cwd) != 0) { /* the drive mapping holds absolute paths */
    }
  }
  con_.Resume();
  unlink(handOver.c_str());
  ShowStatusMessage("Player not started (" + ErrorReason(e, argv[0]) + "): " + argv[0]);
}

void Shell::RunInDosbox(const Player& player, const std::string& here,
                        const std::string& handOver) {
  auto fail = [&](const std::string& message) {
    unlink(handOver.c_str());
    ShowStatusMessage(message);
  };
  std::vector<std::string> argv;
  std::string conf, why;
  if (!PrepareDosbox(player, here, argv, conf, why)) return fail(why);

  const std::string log = DosboxLogPath();
  const int logFd =
      log.empty() ? -1
                  : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Without a log its output is dropped rather than written over the screen given back.
  const int output = logFd >= 0 ? logFd : open("/dev/null", O_WRONLY | O_CLOEXEC);
  con_.Suspend();
  con_.NoteOnTerminal("Running the show in DOSBox: close its window to return",
                      Console::MakeAttr(10, 0));
  ProgramResult r;
  {
    const PriorityKept priority;
    r = RunDosboxIn(here, argv, conf, output);
  }
  if (output >= 0) close(output);
  if (r.Succeeded()) {
    // Back as a new start would be: the same command line, and the hand-over file as the
    // player left it.
    restarter_(options_.commandLine, options_.startDir);
    const int e = errno;
    con_.Resume();
    return fail("Back from DOSBox, but the editor could not start again (" +
                ErrorReason(e, "/proc/self/exe") + ")");
  }
  con_.Resume();
  if (!r.Started())
    return fail("DOSBox not started (" + ErrorReason(r.startError, argv[0]) + "): " + argv[0]);
  const std::string ended =
      r.ExitStatus() > 0 ? "DOSBox failed (exit status " + std::to_string(r.ExitStatus()) + ")"
                         : "DOSBox was ended by signal " + std::to_string(r.Signal());
  // What DOSBox said last is most often the reason (a sound device, a display it could not open).
  const std::string said =
      logFd >= 0 ? LastLogLines(log, Screen::kColumns - ended.size() - 2) : std::string();
  if (!said.empty()) return fail(ended + ": " + said);
  return fail(ended +
              (logFd >= 0 ? "; its log is empty: " + log : ": run it in a terminal to see why"));
}

bool Shell::PrepareDosbox(const Player& player, const std::string& here,
                          std::vector<std::string>& argv, std::string& conf, std::string& why) {
  std::vector<std::string> dosbox = SplitCommandLine(options_.dosbox);
  if (dosbox.empty()) {
    if (FindProgram("dosbox").empty()) {
      why = "Script saved. " + player.name +
            " is for DOS: install dosbox or use --dosbox CMD or --player";
      return false;
    }
    dosbox = {"dosbox"};
  }
  int consoleMode = 0;
  const bool onConsole = ioctl(STDIN_FILENO, KDGETMODE, &consoleMode) == 0;
  if (!DosboxHasDisplay(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("SDL_VIDEODRIVER"),
                        onConsole)) {
    why = "Player not started: no display for DOSBox's window (DISPLAY is not set)";
    return false;
  }
  const DosboxPlan plan = PlanDosboxRun(DosboxRequestFor(player, here));
  if (!plan.error.empty()) {
    why = plan.error;
    return false;
  }
  if (!WriteDosboxConfig(plan, conf, why)) return false;
  // DOSBox, started alone in the show's directory, would read a dosbox.conf found there.
  const std::string local = here + "/dosbox.conf";
  struct stat st;
  const bool haveLocal = stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  argv = DosboxCommandLine(dosbox, haveLocal ? local : "", conf);
  return true;
}

DosboxRequest Shell::DosboxRequestFor(const Player& player, const std::string& here) {
  DosboxRequest request;
  for (char letter : dos_.MountedDrives())
    request.drives.push_back({letter, dos_.DriveHostDir(letter)});
  request.currentDrive = static_cast<char>(dos_.CurrentDrive());
  request.currentHostDir = here;
  // DOSBox is to find the player by this path on a drive: no "." or ".." in it, the directory
  // as the drives hold it (links resolved), the name as given.
  std::string host = player.argv[0];
  const size_t slash = host.rfind('/');
  if (char* dir = realpath(slash == 0 ? "/" : host.substr(0, slash).c_str(), nullptr)) {
    const std::string d = dir;
    free(dir);
    host = d + (d == "/" ? "" : "/") + host.substr(slash + 1);
  }
  request.playerHostPath = host;
  request.arguments.assign(player.argv.begin() + 1, player.argv.end());
  return request;
}

bool Shell::WriteDosboxConfig(const DosboxPlan& plan, std::string& conf, std::string& why) {
  // Our lines in a configuration file of their own, read after the user's.
  const char* tmp = getenv("TMPDIR");
  conf = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaly-dosbox-XXXXXX.conf";
  const int fd = mkstemps(conf.data(), 5);
  if (fd < 0) {
    const int e = errno;
    why = "DOSBox not started (" + ErrorReason(e, conf) + "): " + conf;
    return false;
  }
  const std::string text = DosboxConfigText(plan.autoexec);
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int writeError = errno;
  close(fd);
  if (!written) {
    unlink(conf.c_str());
    why = "DOSBox not started (" + ErrorReason(writeError, conf) + "): " + conf;
    return false;
  }
  return true;
}

ProgramResult Shell::RunDosboxIn(const std::string& here, const std::vector<std::string>& argv,
                                 const std::string& conf, int output) {
  // DOSBox runs in the show's directory, as the player would. Our configuration goes and the
  // directory comes back on every way out, a hang-up included.
  struct Cleanup {
    const std::string& conf;
    char cwd[4096];
    bool haveCwd;
    explicit Cleanup(const std::string& c) : conf(c), haveCwd(getcwd(cwd, sizeof cwd) != nullptr) {}
    ~Cleanup() {
      unlink(conf.c_str());
      if (haveCwd && chdir(cwd) != 0) { /* the drive mapping holds absolute paths */
      }
    }
  };
  Cleanup cleanup(conf);
  ProgramResult r;
  if (chdir(here.c_str()) != 0) {
    r.startError = errno;
    return r;
  }
  // The terminal hanging up, or a request to end, stops DOSBox and ends this program the usual
  // way (InputClosed); the hand-over file stays for the next start. Taking the key "" takes
  // none: it only looks at the input source, which says so.
  return runners_.interactive(
      argv, {},
      [this] {
        con_.TakeQueuedKey("");
        return false;
      },
      output);
}

void RestartProgram(const std::vector<std::string>& commandLine, const std::string& dir) {
  if (commandLine.empty()) {
    errno = EINVAL;
    return;
  }
  if (chdir(dir.c_str()) != 0) return;
  // Nothing of this run is left open in the next one.
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(fds)) {
      const int fd = atoi(e->d_name);
      if (fd > 2 && fd != dirfd(fds)) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    closedir(fds);
  }
  std::vector<char*> args = ArgvOf(commandLine);
  execv("/proc/self/exe", args.data());
  const int e = errno;
  execvp(args[0], args.data());  // no /proc: the name it was started by
  errno = e;
}

}  // namespace tessaly
