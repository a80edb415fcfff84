#include "sound/music.h"

#include <adplug/cmf.h>
#include <adplug/emuopl.h>
#include <adplug/mus.h>
#include <binfile.h>
#include <binstr.h>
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

#include "sound/bank.h"

namespace tessaly {
namespace {

// How the renderer says what went wrong: its exit status.
constexpr int kExitCannotLoad = 10;
constexpr int kExitFailed = 11;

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

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A stream over bytes it keeps.
class OwnedStringStream : public binisstream {
 public:
  explicit OwnedStringStream(std::string* bytes)
      : binsbase(bytes->data(), bytes->size()),
        binisstream(bytes->data(), bytes->size()),
        bytes_(bytes) {}
  ~OwnedStringStream() override { delete bytes_; }

 private:
  std::string* bytes_;
};

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// AdPlug asks for files by the names it makes from the song's (the song itself, its bank);
// each is looked for beside the song, in any case, and only a regular file is opened. A timbre
// bank (.SND) that is not there is made from an instrument bank (.BNK) of the same name.
class BesideProvider : public CFileProvider {
 public:
  BesideProvider(std::string song, FindBeside find)
      : song_(std::move(song)), find_(std::move(find)) {}
  binistream* open(std::string name) const override {
    std::string path = name == song_ ? song_ : (find_ ? find_(BaseName(name)) : "");
    if (!IsRegular(path) && find_ && Upper(name).ends_with(".SND")) return FromBnk(name);
    if (!IsRegular(path)) return nullptr;
    auto* f = new binifstream(path);
    if (f->error()) {
      delete f;
      return nullptr;
    }
    f->setFlag(binio::BigEndian, false);
    f->setFlag(binio::FloatIEEE);
    return f;
  }
  void close(binistream* f) const override { delete f; }

 private:
  binistream* FromBnk(const std::string& name) const {
    const std::string base = BaseName(name);
    const std::string bnk = find_(base.substr(0, base.size() - 4) + ".BNK");
    if (!IsRegular(bnk)) return nullptr;
    auto* snd = new std::string;
    std::string why;
    if (!TimbreBankFromBnk(ReadWhole(bnk), *snd, why)) {
      delete snd;
      return nullptr;
    }
    auto* f = new OwnedStringStream(snd);
    f->setFlag(binio::BigEndian, false);
    f->setFlag(binio::FloatIEEE);
    return f;
  }

  std::string song_;
  FindBeside find_;
};

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The child's whole life: render the song onto fd 1 and end.
[[noreturn]] void RenderInChild(const std::string& path, MusicKind kind, const FindBeside& find,
                                const RenderLimits& limits, const PcmFormat& format) {
  try {
    if (limits.childHook) limits.childHook();
    CEmuopl opl(format.rate, true, false);
    std::unique_ptr<CPlayer> player(kind == MusicKind::Cmf ? CcmfPlayer::factory(&opl)
                                                           : CmusPlayer::factory(&opl));
    BesideProvider provider(path, find);
    if (!player || !player->load(path, provider)) _exit(kExitCannotLoad);
    const long long limit = static_cast<long long>(kMaxPlaySeconds) * format.rate;
    long long made = 0;
    long long due = 0;  // frames still to make before the next step of the song
    short buf[2048];
    while (made < limit) {
      if (due == 0) {
        // A song at its end has already gone back to its start: what the player would make
        // now is its beginning again.
        if (!player->update()) break;
        const float refresh = player->getrefresh();
        // A song that asks for no time between its steps would make no sound at all.
        due = refresh > 0.01f ? static_cast<long long>(format.rate / refresh) : format.rate;
        if (due < 1) due = 1;
      }
      const int n = static_cast<int>(std::min<long long>({due, 2048, limit - made}));
      opl.update(buf, n);
      if (!WriteAll(1, reinterpret_cast<const char*>(buf), static_cast<size_t>(n) * 2)) _exit(0);
      made += n;
      due -= n;
    }
    _exit(0);
  } catch (...) {
    _exit(kExitFailed);
  }
}

// This process's address space now, in bytes (0 when it cannot be read).
size_t AddressSpaceBytes() {
  FILE* f = fopen("/proc/self/statm", "re");
  if (f == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = fscanf(f, "%lu", &pages) == 1;
  fclose(f);
  return read ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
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
  const pid_t parent = getpid();
  // The limit counts what the child shares with the editor too: it is given on top of that.
  const size_t memoryLimit = AddressSpaceBytes() + limits.memoryBytes;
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
    if (getppid() != parent) _exit(kExitFailed);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(p[1], 1);
    dup2(null, 2);
    syscall(SYS_close_range, 3, ~0U, 0);
    if (!kSanitized) SetLimit(RLIMIT_AS, memoryLimit, memoryLimit);
    SetLimit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpuSeconds),
             static_cast<rlim_t>(limits.cpuSeconds) + 1);
    SetLimit(RLIMIT_FSIZE, 0, 0);
    SetLimit(RLIMIT_CORE, 0, 0);
    SetLimit(RLIMIT_NPROC, 0, 0);
    RenderInChild(hostPath, kind, findBeside, limits, format_);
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
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kExitCannotLoad) {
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
