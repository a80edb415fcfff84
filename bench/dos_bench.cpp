// The file-system services on a directory of 10,000 files: counting, listing, a literal
// FileExists, and mapping a DOS name to its host entry (exact spelling, another case, a name
// that does not exist), plus the search with long names and a long literal pattern.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos.h"

using namespace tessaly;
namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 10000;

// root/Shows/Big holds kFiles names "F100000.PCX" ...; root/Shows/Long holds kFiles names of
// 200 characters. Made once, removed at exit.
struct Tree {
  std::string root;
  Tree() {
    char tmpl[] = "/tmp/tessaly-dos-bench-XXXXXX";
    root = mkdtemp(tmpl);
    fs::create_directories(root + "/Shows/Big");
    fs::create_directories(root + "/Shows/Long");
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(root + "/Shows/Big/F" + std::to_string(100000 + i) + ".PCX");
      std::ofstream(root + "/Shows/Long/" + std::string(190, 'n') + std::to_string(1000000 + i) +
                    ".x");
    }
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

void BM_CountFiles(benchmark::State& state) {
  Dos dos(TheTree().root + "/Shows");
  for (auto _ : state) benchmark::DoNotOptimize(dos.CountFiles("BIG\\*.PCX"));
}
BENCHMARK(BM_CountFiles)->Unit(benchmark::kMillisecond);

void BM_ListFiles(benchmark::State& state) {
  Dos dos(TheTree().root + "/Shows");
  StringArray listing(kFiles + 1, std::string(12, ' '));
  listing[0] = "BIG\\*.*";
  for (auto _ : state) {
    dos.ListFiles(listing);
    benchmark::DoNotOptimize(listing[kFiles]);
  }
}
BENCHMARK(BM_ListFiles)->Unit(benchmark::kMillisecond);

void BM_FileExistsLiteral(benchmark::State& state) {
  Dos dos(TheTree().root + "/Shows");
  for (auto _ : state) benchmark::DoNotOptimize(dos.FileExists("BIG\\F105000.PCX"));
}
BENCHMARK(BM_FileExistsLiteral)->Unit(benchmark::kMillisecond);

void BM_HostPath(benchmark::State& state) {
  Dos dos(TheTree().root + "/Shows");
  const char* names[] = {"BIG\\F105000.PCX", "big\\f105000.pcx", "big\\new.spt"};
  const char* name = names[state.range(0)];
  for (auto _ : state) benchmark::DoNotOptimize(dos.HostPath(name));
}
// 0: exact spelling, 1: another case, 2: a new name.
BENCHMARK(BM_HostPath)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_LongNames(benchmark::State& state) {
  Dos dos(TheTree().root + "/Shows");
  const std::string spec =
      state.range(0) ? "LONG\\" + std::string(190, 'N') + "1005000.X" : std::string("LONG\\*N?.x");
  for (auto _ : state) benchmark::DoNotOptimize(dos.CountFiles(spec));
}
// 0: a pattern with wildcards, 1: a long literal name.
BENCHMARK(BM_LongNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
