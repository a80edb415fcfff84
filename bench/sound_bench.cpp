// A sound file played from the editor: from the call that a key makes (F3 in the picker,
// Ctrl-O on a line) to the first byte of the WAV stream, and to its first sample, reaching the
// sound command; for a VOC file and for a CMF song (rendered in a child). And the memory it
// takes: the editor's peak resident size before and after the plays, and the renderer's.
//
// The sound command is this program again (--standin), which notes the monotonic clock when its
// first byte and its first sample arrive and reads the rest.
//
//   sound_bench [runs]     (default 30)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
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
int StandIn(const char* out) {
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
  FILE* f = fopen(out, "w");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--standin") == 0) return StandIn(argv[2]);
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
  return 0;
}
