#include "sound/music.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tessaly {
namespace {

#ifndef TESSALY_HELPER_DIR
#define TESSALY_HELPER_DIR "/usr/libexec/tessaly"
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Where the renderer program is: beside this program (a build tree, or an installation that
// keeps them together), else in the installed helpers' directory.
std::string RendererPath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    const std::string beside = dir + "tessaly-render";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return TESSALY_HELPER_DIR "/tessaly-render";
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
  struct rlimit r = {soft, hard};
  setrlimit(resource, &r);
}

}  // namespace

MusicKind MusicKindOfName(const std::string& name) {
  const std::string up = Upper(name);
  auto ends = [&](const char* ext) {
    return up.size() >= 4 && up.compare(up.size() - 4, 4, ext) == 0;
  };
  if (ends(".CMF")) return MusicKind::Cmf;
  if (ends(".MUS")) return MusicKind::Mus;
  return MusicKind::None;
}

MusicSource::~MusicSource() {
  Stop();
}

bool MusicSource::Start(const std::string& hostPath, const std::string& name,
                        const FindBeside& findBeside, const RenderLimits& limits,
                        std::string& why) {
  Stop();
  name_ = name;
  limits_ = limits;
  const MusicKind kind = MusicKindOfName(hostPath);
  if (kind == MusicKind::None) {
    why = name + " is no music file (.CMF or .MUS)";
    return false;
  }
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) {
    why = "cannot start the music renderer: " + std::string(strerror(errno));
    return false;
  }
  // Everything the child needs is made before the fork: after it, only the exec.
  const std::string renderer = RendererPath();
  std::vector<std::string> args = {renderer, std::to_string(format_.rate), hostPath};
  if (kind == MusicKind::Mus && findBeside) {
    // The names AdPlug tries for a MUS song's bank, and the instrument bank it can be made from.
    std::string stem = hostPath.substr(hostPath.find_last_of('/') + 1);
    stem.erase(stem.size() - 4);
    for (const std::string& bank : {stem + ".SND", stem + ".TIM", stem + ".BNK",
                                    std::string("TIMBRES.SND"), std::string("TIMBRES.TIM")}) {
      const std::string found = findBeside(bank);
      if (!found.empty()) args.insert(args.end(), {"--beside", found});
    }
  }
  if (!limits.fault.empty()) args.insert(args.end(), {"--fault", limits.fault});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    why = "cannot start the music renderer: " + std::string(strerror(errno));
    close(p[0]);
    close(p[1]);
    return false;
  }
  if (pid == 0) {
    // Nothing of the editor's is left to the renderer but the pipe it writes into.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kRenderFailed);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(p[1], 1);
    dup2(null, 2);
    syscall(SYS_close_range, 3, ~0U, 0);
    if (!kSanitized) SetLimit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
    SetLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds),
             static_cast<rlim_t>(limits.cpuSeconds) + 1);
    SetLimit(RLIMIT_FSIZE, 0, 0);
    SetLimit(RLIMIT_CORE, 0, 0);
    SetLimit(RLIMIT_NPROC, 0, 0);
    execv(argv[0], argv.data());
    _exit(kRenderNotThere);
  }
  close(p[1]);
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = p[0];
  waiting_ = false;
  stalled_ = false;
  partial_.clear();
  return true;
}

void MusicSource::Stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

bool MusicSource::Finish(std::string& why) {
  int status = 0;
  if (pid_ > 0) {
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) break;
    }
  }
  pid_ = -1;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  const std::string who = "the music renderer for " + name_;
  if (stalled_) {
    why = who + " gave no sound for " + std::to_string(limits_.stallMs / 1000.0).substr(0, 3) +
          " s and was ended";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return true;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kRenderNotThere) {
    why = "the music renderer tessaly-render is not installed (it belongs beside tessaly)";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kRenderCannotLoad) {
    why = MusicKindOfName(name_) == MusicKind::Mus
              ? name_ +
                    " cannot be played: not a MUS song, or its instrument bank (.SND or .BNK "
                    "of the same name beside it) is missing or damaged"
              : name_ + " cannot be played: not a CMF song, or a damaged one";
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
    why = who + " took too much processor time and was ended";
  } else if (WIFSIGNALED(status)) {
    why = who + " failed (signal " + std::to_string(WTERMSIG(status)) + ", " +
          strsignal(WTERMSIG(status)) + "): the file may be damaged";
  } else {
    why = who + " failed (it ran out of memory or the file is damaged)";
  }
  return false;
}

SoundSource::Step MusicSource::Take(std::string& out, size_t maxBytes, std::string& why) {
  if (fd_ < 0) {
    why = "the music renderer is not running";
    return Step::Failed;
  }
  const size_t want = std::max<size_t>(2, maxBytes & ~static_cast<size_t>(1));
  const size_t before = out.size();
  out += partial_;
  partial_.clear();
  const size_t at = out.size();
  out.resize(before + want);
  ssize_t n;
  do {
    n = read(fd_, out.data() + at, before + want - at);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    out.resize(at + static_cast<size_t>(n));
    // Only whole samples go on; an odd byte waits for its other half.
    if ((out.size() - before) % 2 != 0) {
      partial_ = out.substr(out.size() - 1);
      out.pop_back();
    }
    waiting_ = false;
    return Step::More;
  }
  partial_ = out.substr(before, at - before);
  out.resize(before);
  if (n < 0 && errno == EAGAIN) {
    const auto now = Clock::now();
    if (!waiting_) {
      waiting_ = true;
      waitingSince_ = now;
    } else if (now - waitingSince_ > std::chrono::milliseconds(limits_.stallMs)) {
      stalled_ = true;
      kill(pid_, SIGKILL);
      Finish(why);
      return Step::Failed;
    }
    return Step::Waiting;
  }
  return Finish(why) ? Step::Ended : Step::Failed;
}

}  // namespace tessaly
