// Finding, starting and waiting for host programs with posix_spawn and a pidfd.
#include "host/programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tessaly {
namespace {

// How often a wait looks at its check when nothing else wakes it.
constexpr int kCheckEveryMs = 100;
// How long a program that was asked to end (SIGTERM) gets before SIGKILL.
constexpr int kGraceMs = 1000;

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// argv as the C array the exec functions take; the strings stay the caller's.
std::vector<char*> CArgs(const std::vector<std::string>& args) {
  std::vector<char*> out;
  for (const std::string& a : args) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// This process's environment with the additions put in place of entries of the same name.
std::vector<std::string> MergedEnvironment(const EnvAdditions& additions) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& a : additions) replaced = replaced || a.substr(0, a.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), additions.begin(), additions.end());
  return env;
}

// Spawn attributes every child gets: default signal actions and an empty signal mask, whatever
// this program does with its own signals; a group of its own when asked.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool ownGroup) {
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (ownGroup) {
      flags |= POSIX_SPAWN_SETPGROUP;
      posix_spawnattr_setpgroup(&attr_, 0);
    }
    posix_spawnattr_setflags(&attr_, flags);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Starts argv; the error number when it could not be started (a failed exec included).
int Spawn(pid_t& pid, const std::vector<std::string>& argv, const EnvAdditions& env,
          FileActions& actions, SpawnAttributes& attr) {
  if (argv.empty() || argv[0].empty()) return ENOENT;
  std::vector<char*> args = CArgs(argv);
  std::vector<std::string> envStore = MergedEnvironment(env);
  std::vector<char*> envp = CArgs(envStore);
  return posix_spawnp(&pid, args[0], actions.get(), attr.get(), args.data(), envp.data());
}

// Reaps pid if it has ended; true then, with its wait status.
bool Reaped(pid_t pid, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {  // not our child any more: nothing left to wait for
      status = 0;
      return true;
    }
    return false;
  }
}

void ReapBlocking(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      status = 0;
      return;
    }
  }
}

// Waits up to ms for pid to end (pidfd: a descriptor that becomes readable then, or -1).
bool ReapedWithin(pid_t pid, int pidfd, int ms, int& status) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (Reaped(pid, status)) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p = {pidfd, POLLIN, 0};
    const int step =
        pidfd >= 0 ? static_cast<int>(left) : std::min<int>(20, static_cast<int>(left));
    poll(&p, pidfd >= 0 ? 1 : 0, step);
  }
}

// Ends the program: SIGTERM to its group (or to it alone when it shares this program's group),
// SIGKILL when it is still there after the grace time; then what is left of the group goes too.
void Stop(pid_t pid, int pidfd, bool ownGroup, int& status) {
  const pid_t target = ownGroup ? -pid : pid;
  kill(target, SIGTERM);
  const bool ended = ReapedWithin(pid, pidfd, kGraceMs, status);
  if (ownGroup || !ended) kill(target, SIGKILL);
  if (!ended) ReapBlocking(pid, status);
}

// The first line of what a program wrote into the scratch file fd.
std::string FirstLine(int fd) {
  std::string text;
  if (lseek(fd, 0, SEEK_SET) == 0) {
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) text.assign(buf, static_cast<size_t>(n));
  }
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// The last line that is not empty of what a program wrote into the scratch file fd.
std::string LastLine(int fd) {
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return "";
  const off_t from = end > 4096 ? end - 4096 : 0;
  std::string text(static_cast<size_t>(end - from), '\0');
  const ssize_t n = pread(fd, text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t start = text.find_last_of("\r\n");
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Keeps a signal's action aside for a while and puts it back on every way out.
class SignalIgnored {
 public:
  explicit SignalIgnored(int sig) : sig_(sig) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(sig_, &ignore, &old_);
  }
  ~SignalIgnored() { sigaction(sig_, &old_, nullptr); }
  SignalIgnored(const SignalIgnored&) = delete;
  SignalIgnored& operator=(const SignalIgnored&) = delete;

 private:
  int sig_;
  struct sigaction old_ {};
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The whole input of RunWithInput as a feed.
class StringFeed : public InputFeed {
 public:
  explicit StringFeed(const std::string& input) : input_(input) {}
  bool More(std::string& out, size_t maxBytes) override {
    const size_t n = std::min(maxBytes, input_.size() - done_);
    out.append(input_, done_, n);
    done_ += n;
    return n > 0;
  }

 private:
  const std::string& input_;
  size_t done_ = 0;
};

// How much of a feed is asked for at a time.
constexpr size_t kFeedChunk = 64 * 1024;

// The wait of both runners: until pid ends, check asks to stop or throws. While the feed gives
// input it is written to inputFd as the program takes it.
void Wait(pid_t pid, bool ownGroup, const WaitCheck& check, Fd* inputFd, InputFeed* feed,
          ProgramResult& result) {
  // Readable once the child has ended; -1 on a kernel without it (then the wait looks often).
  Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  std::string pending;
  size_t done = 0;
  bool fed = feed == nullptr;  // the feed has given all it has
  try {
    for (;;) {
      bool writing = inputFd != nullptr && inputFd->get() >= 0;
      if (writing && done == pending.size() && !fed) {
        pending.clear();
        done = 0;
        fed = !feed->More(pending, kFeedChunk);
      }
      if (writing && done == pending.size() && fed) {
        inputFd->Close();
        writing = false;
      }
      const bool haveBytes = writing && done < pending.size();
      // Waiting for the feed: its descriptor tells when it has more, or a look soon does.
      const bool feedWaits = writing && !haveBytes;
      pollfd fds[3] = {{pidfd.get(), POLLIN, 0},
                       {haveBytes ? inputFd->get() : -1, POLLOUT, 0},
                       {feedWaits ? feed->WaitFd() : -1, POLLIN, 0}};
      // The pidfd tells the end and the pipe its room; a check, or no pidfd, needs a look soon.
      poll(fds, 3, check || pidfd.get() < 0 || feedWaits ? kCheckEveryMs : -1);
      if (haveBytes && fds[1].revents != 0) {
        const ssize_t n = write(inputFd->get(), pending.data() + done, pending.size() - done);
        if (n > 0) {
          done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          result.inputError = errno;
          inputFd->Close();
        }
      }
      if (Reaped(pid, result.status)) break;
      if (check && check()) {
        result.gaveUp = true;
        Stop(pid, pidfd.get(), ownGroup, result.status);
        break;
      }
    }
  } catch (...) {
    Stop(pid, pidfd.get(), ownGroup, result.status);
    throw;
  }
  if (inputFd != nullptr && inputFd->get() >= 0) {
    // It ended (or was stopped) before it took everything.
    if ((done < pending.size() || !fed) && result.inputError == 0) result.inputError = EPIPE;
    inputFd->Close();
  }
}

}  // namespace

int ProgramResult::ExitStatus() const {
  return Started() && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ProgramResult::Signal() const {
  return Started() && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::string FindProgram(const std::string& program) {
  const char* env = std::getenv("PATH");
  return FindProgram(program, env ? env : "/usr/local/bin:/usr/bin:/bin");
}

std::string FindProgram(const std::string& program, const std::string& path) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  size_t at = 0;
  for (;;) {
    const size_t end = path.find(':', at);
    const std::string dir =
        path.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (end == std::string::npos) return "";
    at = end + 1;
  }
}

void ExecProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) {
    errno = ENOENT;
    return;
  }
  // execv on the path found, never execvp: execvp hands a file the kernel refuses to /bin/sh,
  // which then tries to run a DOS program or a text file as commands in this program's place.
  const std::string path = FindProgram(argv[0]);
  if (path.empty()) {
    struct stat st;
    if (argv[0].find('/') == std::string::npos) {
      errno = ENOENT;
    } else if (stat(argv[0].c_str(), &st) == 0) {
      errno = EACCES;
    }
    return;
  }
  std::vector<char*> args = CArgs(argv);
  execv(path.c_str(), args.data());
}

ProgramResult RunInteractive(const std::vector<std::string>& argv, const EnvAdditions& env,
                             const WaitCheck& check, int output) {
  ProgramResult result;
  // As system() does: while the program runs, the terminal's interrupt keys are its own.
  SignalIgnored interrupt(SIGINT), quit(SIGQUIT);
  FileActions actions;
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), output, 1);
    posix_spawn_file_actions_adddup2(actions.get(), output, 2);
  }
  // Nothing of this program but the terminal (0, 1, 2) is handed on.
  posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  SpawnAttributes attr(false);
  pid_t pid = 0;
  result.startError = Spawn(pid, argv, env, actions, attr);
  if (result.startError != 0) return result;
  Wait(pid, false, check, nullptr, nullptr, result);
  return result;
}

ProgramResult RunWithInput(const std::vector<std::string>& argv, const std::string& input,
                           const WaitCheck& check, const EnvAdditions& env) {
  StringFeed feed(input);
  return RunWithFeed(argv, feed, check, env);
}

ProgramResult RunWithFeed(const std::vector<std::string>& argv, InputFeed& feed,
                          const WaitCheck& check, const EnvAdditions& env) {
  ProgramResult result;
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) {
    result.startError = errno;
    return result;
  }
  Fd readEnd(in[0]), writeEnd(in[1]);
  fcntl(writeEnd.get(), F_SETFL, fcntl(writeEnd.get(), F_GETFL) | O_NONBLOCK);
  // What it says goes to a scratch file: it must not garble the screen, and a full pipe that
  // nobody reads could stall it.
  FILE* err = tmpfile();
  const int errFd = err ? fileno(err) : -1;

  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), readEnd.get(), 0);
  posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), errFd, 2);
  } else {
    posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
  }
  // Nothing else of this program (the terminal above all) is handed on.
  posix_spawn_file_actions_addclosefrom_np(actions.get(), 3);
  SpawnAttributes attr(true);
  pid_t pid = 0;
  result.startError = Spawn(pid, argv, env, actions, attr);
  readEnd.Close();
  if (result.startError == 0) {
    // A program that stops reading early must not end this one with SIGPIPE.
    SignalIgnored pipeSignal(SIGPIPE);
    try {
      Wait(pid, true, check, &writeEnd, &feed, result);
    } catch (...) {
      if (err) fclose(err);
      throw;
    }
    if (errFd >= 0) {
      result.said = FirstLine(errFd);
      result.lastSaid = LastLine(errFd);
    }
  }
  if (err) fclose(err);
  return result;
}

}  // namespace tessaly
