// The journal's costs on a full script: 2000 lines of 255 characters.
//   BM_JournalWrite: one journal write as the program makes it while it waits (the script's text
//     joined, written to a temporary file, flushed, renamed over the journal, the directory
//     flushed), in $TMPDIR or /tmp; set TMPDIR to measure another disk.
//   BM_JournalLook: the look the program takes at the script before it blocks for input, with
//     nothing to write (the script compared with what the journal holds).
//   BM_TypingMinute: a minute of steady typing (5 characters a second) on the headless clock,
//     through the real main loop; counter: the journal writes it made.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "console/headless.h"
#include "dos/dos.h"
#include "journal/journal.h"
#include "shell/lines_snapshot.h"
#include "shell/script_file.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

std::vector<std::string> FullScript() {
  std::vector<std::string> lines(kScriptLastLine + 1);
  for (int i = 1; i <= kScriptMaxLines; ++i) {
    lines[i] = "SHOW @ " + std::to_string(i) + ",50 PIC.PCX ";
    lines[i].resize(255, static_cast<char>('a' + i % 26));
  }
  return lines;
}

std::string TempDir() {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaly-journal-bench-XXXXXX";
  if (!mkdtemp(dir.data())) return "";
  return dir;
}

void BM_JournalWrite(benchmark::State& state) {
  const std::string dir = TempDir();
  const std::vector<std::string> lines = FullScript();
  {
    Journal journal(dir + "/BENCH.SPT");
    std::string why;
    for (auto _ : state) {
      const std::string bytes = JoinScriptText(lines, 1, kScriptMaxLines);
      if (!journal.Write(bytes, why)) state.SkipWithError(why.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2000 * 257);
    journal.Remove();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_JournalWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JournalLook(benchmark::State& state) {
  const std::vector<std::string> lines = FullScript();
  const LinesSnapshot journaled(lines);
  for (auto _ : state) benchmark::DoNotOptimize(journaled.Same(lines));
}
BENCHMARK(BM_JournalLook)->Unit(benchmark::kMicrosecond);

void BM_TypingMinute(benchmark::State& state) {
  const std::string dir = TempDir();
  const std::string shows = dir + "/SHOWS";
  mkdir(shows.c_str(), 0700);
  const std::string script = shows + "/BENCH.SPT";
  WriteHostFileSafely(script, "REM\r\n");
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(shows.c_str()) != 0) {
    state.SkipWithError("no directory");
    return;
  }
  int writes = 0;
  for (auto _ : state) {
    HeadlessConsole h;
    Dos dos(shows);
    ShellOptions o;
    o.arguments = {"BENCH"};
    o.anyArgument = true;
    Shell shell(h.con, dos, o);
    // A key every 200 ms; each time the screen is shown, the journal's inode is looked at (every
    // write renames a new file into its place).
    for (int i = 0; i < 300; ++i)
      h.io.Type(std::string(1, static_cast<char>('a' + i % 26))).WaitMs(200);
    ino_t last = 0;
    h.io.OnPresent([&](const Screen&) {
      struct stat st;
      if (stat((script + ".SAV").c_str(), &st) == 0 && st.st_ino != last) {
        last = st.st_ino;
        ++writes;
      }
    });
    try {
      shell.StartUp();
      shell.MainLoop();
    } catch (const InputExhausted&) {
    }
  }
  state.counters["journal_writes_per_minute"] =
      benchmark::Counter(writes, benchmark::Counter::kAvgIterations);
  if (chdir(old) != 0) {
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TypingMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tessaly

BENCHMARK_MAIN();
