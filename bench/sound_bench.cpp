// A sound file played from the editor: from the call that a key makes (F3 in the picker,
// Ctrl-O on a line) to the first byte of the WAV stream, and to its first sample, reaching the
// sound command; for a VOC file and for a CMF song (rendered in a child). And the memory it
// takes: the editor's peak resident size before and after the plays, and the renderer's.
//
// The sound command is this program again (--standin), which notes the monotonic clock when its
// first byte and its first sample arrive and reads the rest.
//
// Then the same through the real program on a pseudo-terminal: from the Ctrl-O byte written to
// the terminal to the first byte and sample at the sound command.
//
//   sound_bench [runs] [tessaly binary]     (default 30, the tessaly beside this program)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/sound_files.h"
#include "../tests/support/temp_tree.h"
#include "console/headless.h"
#include "dos/dos.h"
#include "shell/sound_preview.h"

using namespace tessaly;

namespace {

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The stand-in sound command: the clock at its first byte and at the first sample's (after the
// 44-byte header), written to the file it is given, then everything else read and dropped.
int StandIn(const char* out, bool append) {
  char buf[65536];
  size_t seen = 0;
  int64_t first = 0, sample = 0;
  for (;;) {
    const ssize_t n = read(0, buf, sizeof buf);
    if (n <= 0) break;
    const int64_t now = NowNs();
    if (seen == 0) first = now;
    seen += static_cast<size_t>(n);
    if (sample == 0 && seen > 44) sample = now;
  }
  FILE* f = fopen(out, append ? "a" : "w");
  if (!f) return 1;
  fprintf(f, "%lld %lld\n", static_cast<long long>(first), static_cast<long long>(sample));
  fclose(f);
  return 0;
}

long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Figures {
  std::vector<double> firstMs, sampleMs;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Max(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

void Report(const char* what, const Figures& f) {
  printf(
      "%-28s first byte median %6.2f ms max %6.2f ms | first sample median %6.2f ms max %6.2f ms\n",
      what, Median(f.firstMs), Max(f.firstMs), Median(f.sampleMs), Max(f.sampleMs));
}

// The real program on a 25 x 80 pty in dir, a script of one line naming file; Ctrl-O played it
// runs times. False when the program could not be run.
bool ThroughTheProgram(const std::string& program, const std::string& dir, const std::string& self,
                       const std::string& stamps, const char* file, int runs) {
  {
    std::ofstream(dir + "/B.SPT", std::ios::binary)
        << (std::string(file).ends_with(".VOC") ? "SBPlay " : "CMFPlay ") << file << "\r\n";
  }
  std::remove(stamps.c_str());
  winsize size = {25, 80, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    const std::string sound = self + " --standin-append " + stamps;
    execl(program.c_str(), program.c_str(), "--sound", sound.c_str(), "B.SPT",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The screen's bytes are read all along (and dropped), as a terminal would take them.
  std::atomic<bool> reading = true;
  std::thread reader([&] {
    char buf[65536];
    while (reading) {
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
    }
  });
  auto lines = [&] {
    std::ifstream in(stamps);
    std::vector<std::pair<long long, long long>> out;
    long long a, b;
    while (in >> a >> b) out.emplace_back(a, b);
    return out;
  };
  // Ready when the first frame is out.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Figures f;
  bool ok = true;
  for (int i = 0; i < runs && ok; ++i) {
    const int64_t start = NowNs();
    if (write(master, "\x0F", 1) != 1) ok = false;
    // The stand-in notes its times when the stream has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::pair<long long, long long>> got;
    while ((got = lines()).size() < static_cast<size_t>(i + 1)) {
      if (std::chrono::steady_clock::now() > deadline) {
        fprintf(stderr, "%s: no sound reached the command\n", file);
        ok = false;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ok) break;
    f.firstMs.push_back((got[i].first - start) / 1e6);
    f.sampleMs.push_back((got[i].second - start) / 1e6);
    // The play is over once the command ended; a pause before the next key.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  long hwm = -1;
  {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) hwm = std::stol(line.substr(6));
  }
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  reading = false;
  reader.join();
  close(master);
  if (ok) {
    Report((std::string("Ctrl-O in tessaly, ") + file).c_str(), f);
    printf("tessaly's peak resident after %d plays of %s: %ld kB\n", runs, file, hwm);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--standin") == 0) return StandIn(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "--standin-append") == 0) return StandIn(argv[2], true);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  self[len] = '\0';

  testing::TempTree tree("soundbench");
  const std::string shows = tree.Dir("SHOWS");
  // Ten seconds of 22 kHz sound; a song of one note held two seconds.
  const std::string voc = tree.Write(
      "SHOWS/SPEECH.VOC",
      testing::VocMaker().NewSound(22050, 8, 1, 0, testing::Ramp8(220500)).End().bytes());
  const std::string cmf = tree.Write("SHOWS/TUNE.CMF", testing::OneNoteCmf(240));
  const std::string stamps = tree.Path("stamps");
  const std::string command = std::string(self) + " --standin " + stamps;

  HeadlessConsole h;
  Dos dos(shows);
  SoundPreview preview(h.con, dos, command);
  const long peakBefore = PeakKb();
  for (const auto& [path, name] : {std::pair{voc, "SPEECH.VOC"}, std::pair{cmf, "TUNE.CMF"}}) {
    Figures f;
    for (int i = 0; i < runs; ++i) {
      const int64_t start = NowNs();
      std::string why;
      if (!preview.Play(path, name, why)) {
        fprintf(stderr, "%s: %s\n", name, why.c_str());
        return 1;
      }
      long long first = 0, sample = 0;
      FILE* in = fopen(stamps.c_str(), "r");
      if (!in || fscanf(in, "%lld %lld", &first, &sample) != 2) return 1;
      fclose(in);
      f.firstMs.push_back((first - start) / 1e6);
      f.sampleMs.push_back((sample - start) / 1e6);
    }
    Report(name, f);
  }
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  printf("editor peak resident: %ld kB before the plays, %ld kB after (VOC of %ld kB)\n",
         peakBefore, PeakKb(), static_cast<long>(220500 / 1024));
  printf("largest child (renderer or stand-in) peak resident: %ld kB\n", children.ru_maxrss);

  std::string program = argc > 2 ? argv[2] : std::string(self);
  if (argc <= 2) program = program.substr(0, program.find_last_of('/') + 1) + "tessaly";
  for (const char* name : {"SPEECH.VOC", "TUNE.CMF"}) {
    if (!ThroughTheProgram(program, shows, std::string(self), tree.Path("keys"), name, runs))
      return 1;
  }
  return 0;
}
