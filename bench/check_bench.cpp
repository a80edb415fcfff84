// The checker's cost: a whole check of a 2000-line script naming 1000 files of a directory of
// 2000 (as tessaly --check does it), and the re-check after one key (a character typed into
// a line, a line inserted) as the editor's loop does it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dos/dos.h"
#include "script/checker.h"
#include "shell/check_run.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// <tmp>/SHOWS with 2000 pictures, and a script of 2000 lines: 1000 that name one of them each
// (every other), labels and jumps, timing lines.
struct Show {
  fs::path root;
  StringArray lines{""};
  Show() {
    char pattern[] = "/tmp/tessaly-check-bench-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "SHOWS");
    for (int i = 0; i < 2000; ++i) std::ofstream(root / "SHOWS" / Name(i)) << "x";
    for (int i = 1; i <= 2000; ++i) {
      if (i % 2 == 1) {
        lines.push_back("SHOW @ 100,50 " + Name(i - 1) + " 14");
      } else if (i % 100 == 0) {
        lines.push_back(":L" + std::to_string(i));
      } else if (i % 100 == 2) {
        lines.push_back("GOTO :L" + std::to_string(i - 2 + 100 > 2000 ? 100 : i - 2 + 100));
      } else {
        lines.push_back("Delay " + std::to_string(i));
      }
    }
    std::ofstream script(root / "SHOWS" / "BIG.SPT", std::ios::binary);
    for (size_t i = 1; i < lines.size(); ++i) script << lines[i] << "\r\n";
  }
  ~Show() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  static std::string Name(int i) {
    char buf[16];
    snprintf(buf, sizeof buf, "P%05d.PCX", i);
    return buf;
  }
  std::string Shows() const { return (root / "SHOWS").string(); }
};

Show& TheShow() {
  static Show show;
  return show;
}

// tessaly --check BIG.SPT without the process: read, split, check, print.
void BM_CheckCommand(benchmark::State& state) {
  Show& show = TheShow();
  Options options;
  options.check = true;
  options.arguments = {show.Shows() + "/BIG.SPT"};
  FILE* out = fopen("/dev/null", "w");
  for (auto _ : state) {
    const int status = RunCheck(options, show.Shows(), stdin, out, out);
    if (status != 0) state.SkipWithError("the script is not clean");
  }
  fclose(out);
}
BENCHMARK(BM_CheckCommand)->Unit(benchmark::kMillisecond);

// A whole check in the editor (after a command): every line and file looked at again.
void BM_CheckAll(benchmark::State& state) {
  Show& show = TheShow();
  Dos dos(show.Shows());
  script::Checker checker(dos);
  for (auto _ : state) {
    checker.Check(show.lines);
    benchmark::DoNotOptimize(checker.ErrorCount());
  }
}
BENCHMARK(BM_CheckAll)->Unit(benchmark::kMillisecond);

// One character typed into line 1001 (a SHOW @ line): the line's change, then the re-check of
// that line alone, as the editor's watch hands it over.
void BM_RecheckAfterAKey(benchmark::State& state) {
  Show& show = TheShow();
  Dos dos(show.Shows());
  script::Checker checker(dos);
  StringArray lines = show.lines;
  lines.resize(2001);
  checker.Check(lines);
  const std::vector<int> changed = {1001};
  bool odd = false;
  for (auto _ : state) {
    lines[1001][7] = (odd = !odd) ? '2' : '1';  // SHOW @ 100 / SHOW @ 200
    checker.Update(lines, changed);
    benchmark::DoNotOptimize(checker.ErrorCount());
  }
}
BENCHMARK(BM_RecheckAfterAKey)->Unit(benchmark::kMicrosecond);

// A label line typed into (its jump loses and finds its label): the lines related anew.
void BM_RecheckAfterALabelKey(benchmark::State& state) {
  Show& show = TheShow();
  Dos dos(show.Shows());
  script::Checker checker(dos);
  StringArray lines = show.lines;
  checker.Check(lines);
  const std::vector<int> changed = {1000};
  bool odd = false;
  for (auto _ : state) {
    lines[1000] = (odd = !odd) ? ":L1000X" : ":L1000";
    checker.Update(lines, changed);
    benchmark::DoNotOptimize(checker.ErrorCount());
  }
}
BENCHMARK(BM_RecheckAfterALabelKey)->Unit(benchmark::kMicrosecond);

// Enter in the middle: a line inserted, every line below moved one down (the editor's script
// keeps its length), found by comparing the script with the lines last checked.
void BM_RecheckAfterALineInserted(benchmark::State& state) {
  Show& show = TheShow();
  Dos dos(show.Shows());
  script::Checker checker(dos);
  StringArray with = show.lines, without = show.lines;
  with.insert(with.begin() + 1001, "Delay 7");
  without.push_back("");
  checker.Check(without);
  bool odd = false;
  for (auto _ : state) {
    checker.Update((odd = !odd) ? with : without);
    benchmark::DoNotOptimize(checker.ErrorCount());
  }
}
BENCHMARK(BM_RecheckAfterALineInserted)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessaly

BENCHMARK_MAIN();
