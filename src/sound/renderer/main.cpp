// tessaly-render: renders one CMF or MUS song with AdPlug's OPL2 emulator to signed 16-bit
// mono samples on its standard output, and ends. The editor starts it for each song, with its
// limits set, so that AdPlug is neither loaded into the editor nor trusted by it.
//
//   tessaly-render RATE SONG [--beside FILE]... [--fault loop|hang|crash|grow]
//
// --beside names the files AdPlug may open besides the song (its instrument bank), found by
// the editor through its drives; AdPlug's names for them are matched case-blind. A timbre bank
// (.SND) it asks for that is not there is made from an instrument bank (.BNK) of that name.
// --fault is the tests' hook: a renderer that loops, sleeps, crashes or grows.
// Exit status: 0 the song ended (or the reader went), 10 AdPlug cannot load it, 11 it failed.
#include <adplug/cmf.h>
#include <adplug/emuopl.h>
#include <adplug/mus.h>
#include <binfile.h>
#include <binstr.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sound/bank.h"
#include "sound/music.h"
#include "sound/source.h"

using namespace tessaly;

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegular(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

// AdPlug asks for files by names it makes from the song's; only the song and the files the
// editor named beside it are opened.
class BesideProvider : public CFileProvider {
 public:
  BesideProvider(std::string song, std::vector<std::string> beside)
      : song_(std::move(song)), beside_(std::move(beside)) {}
  binistream* open(std::string name) const override {
    std::string path = name == song_ ? song_ : Beside(BaseName(name));
    if (!IsRegular(path) && Upper(name).ends_with(".SND")) return FromBnk(BaseName(name));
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
  std::string Beside(const std::string& name) const {
    for (const std::string& p : beside_)
      if (Upper(BaseName(p)) == Upper(name)) return p;
    return "";
  }
  binistream* FromBnk(const std::string& name) const {
    const std::string bnk = Beside(name.substr(0, name.size() - 4) + ".BNK");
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
  std::vector<std::string> beside_;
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

void Fault(const std::string& fault) {
  if (fault == "loop") {
    volatile unsigned spins = 0;
    for (;;) spins = spins + 1;
  } else if (fault == "hang") {
    for (;;) pause();
  } else if (fault == "crash") {
    std::abort();
  } else if (fault == "grow") {
    // Four gigabytes, a page touched in each megabyte: a machine's worth without the limit.
    for (int i = 0; i < 4096; ++i) {
      char* p = static_cast<char*>(std::malloc(1 << 20));
      if (p == nullptr) throw std::bad_alloc();
      p[0] = 1;
    }
  }
}

int Render(const std::string& song, int rate, const std::vector<std::string>& beside) {
  CEmuopl opl(rate, true, false);
  const MusicKind kind = MusicKindOfName(song);
  std::unique_ptr<CPlayer> player(kind == MusicKind::Cmf   ? CcmfPlayer::factory(&opl)
                                  : kind == MusicKind::Mus ? CmusPlayer::factory(&opl)
                                                           : nullptr);
  BesideProvider provider(song, beside);
  if (!player || !player->load(song, provider)) return kRenderCannotLoad;
  const long long limit = static_cast<long long>(kMaxPlaySeconds) * rate;
  long long made = 0;
  long long due = 0;  // frames still to make before the next step of the song
  short buf[2048];
  while (made < limit) {
    if (due == 0) {
      // A song at its end has already gone back to its start: what the player would make now
      // is its beginning again.
      if (!player->update()) break;
      const float refresh = player->getrefresh();
      // A song that asks for no time between its steps would make no sound at all.
      due = refresh > 0.01f ? static_cast<long long>(rate / refresh) : rate;
      if (due < 1) due = 1;
    }
    const int n = static_cast<int>(std::min<long long>({due, 2048, limit - made}));
    opl.update(buf, n);
    // A reader that went away wants no more: that is no failure.
    if (!WriteAll(1, reinterpret_cast<const char*>(buf), static_cast<size_t>(n) * 2)) return 0;
    made += n;
    due -= n;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return kRenderFailed;
  const int rate = std::atoi(argv[1]);
  const std::string song = argv[2];
  std::vector<std::string> beside;
  std::string fault;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--beside") == 0) beside.push_back(argv[i + 1]);
    if (std::strcmp(argv[i], "--fault") == 0) fault = argv[i + 1];
  }
  if (rate < 8000 || rate > 192000) return kRenderFailed;
  try {
    Fault(fault);
    return Render(song, rate, beside);
  } catch (...) {
    return kRenderFailed;
  }
}
