// Cost of one editor step on a full 2000-line script, headless: the shell hands a key in, the
// editor performs it, updates the window and reads the next key.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "console/headless.h"
#include "console/keys.h"
#include "editor/editor.h"
#include "editor/history.h"

namespace tessaly {
namespace {

const std::string kNeutral = std::string(1, '\0') + '\x01';

struct Bench {
  explicit Bench(int lineCount = kScriptLastLine) : ed(h.con) {
    // The program always runs the editor with the undo history attached.
    ed.AttachHistory(&history);
    for (int i = 1; i <= lineCount; ++i) lines[i] = Text(i);
    h.con.Locate(3, 1);
    ed.RunEditor(lines, key, code, st);
  }
  static std::string Text(int i) {
    std::string s = "SHOW @ " + std::to_string(i) + ",50 PIC" + std::to_string(i % 97) + ".PCX 14 ";
    while (s.size() < 60) s += static_cast<char>('A' + (i + s.size()) % 26);
    return s;
  }
  // One step performing k; the key read afterwards is `next` (the neutral key by default).
  void Step(const std::string& k, const std::string& next = kNeutral, bool shift = false) {
    h.io.Key(next, shift);
    key = k;
    ed.RunEditor(lines, key, code, st);
  }
  void SetCursor(int line, int col, int top) {
    st.cursorLine = static_cast<int16_t>(line);
    st.cursorColumn = static_cast<int16_t>(col);
    st.topLine = static_cast<int16_t>(top);
    code = kEditorSetup;
    key.clear();
    ed.RunEditor(lines, key, code, st);
  }
  HeadlessConsole h;
  ScriptLines lines = MakeScriptLines();
  EditorState st;
  Editor ed;
  History history;
  std::string key;
  int code = kEditorFirstCall;
};

void BM_TypeCharacter(benchmark::State& state) {
  Bench b;
  b.st.insertMode = -1;
  b.SetCursor(1000, 10, 990);
  int typed = 0;
  for (auto _ : state) {
    b.Step("x");
    if (++typed == 150) {
      state.PauseTiming();
      b.lines[1000] = Bench::Text(1000);
      b.SetCursor(1000, 10, 990);
      typed = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TypeCharacter);

void BM_DownWithScrolling(benchmark::State& state) {
  Bench b;
  b.SetCursor(20, 1, 1);
  for (auto _ : state) {
    b.Step(ExtKey(scan::Down));
    if (b.st.cursorLine == kScriptLastLine) {
      state.PauseTiming();
      b.SetCursor(20, 1, 1);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_DownWithScrolling);

void BM_PageDown(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.Step(ExtKey(scan::PgDn));
    if (b.st.topLine >= kScriptLastLine - b.st.height + 1) {
      state.PauseTiming();
      b.SetCursor(1, 1, 1);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_PageDown);

// Marks 20 lines by 40 columns from line 500, column 5 (not timed).
void Mark20x40(Bench& b) {
  b.SetCursor(500, 5, 495);
  b.Step(kNeutral, ExtKey(scan::Right), true);
  for (int i = 0; i < 39; ++i) b.Step(b.key, ExtKey(scan::Right), true);
  for (int i = 0; i < 19; ++i) b.Step(b.key, ExtKey(scan::Down), true);
}

void BM_ColumnCapture20x40(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    state.PauseTiming();
    Mark20x40(b);
    state.ResumeTiming();
    b.Step(b.key, ExtKey(scan::Left));  // performs the last Shift-Down, captures on Left
    b.Step(b.key);                      // performs the Left and redraws without the highlight
  }
}
BENCHMARK(BM_ColumnCapture20x40);

void BM_ColumnPaste20x40(benchmark::State& state) {
  Bench b(kScriptLastLine - 100);  // room for the pasted rows' new lines
  Mark20x40(b);
  b.Step(b.key, ExtKey(scan::Left));
  b.Step(b.key);
  b.SetCursor(1200, 10, 1195);
  for (auto _ : state) {
    b.Step(kNeutral, ExtKey(scan::Ins), true);  // the paste: 20 new lines above line 1200
    b.Step(b.key);                              // its redraw
    state.PauseTiming();
    if (b.lines[1200].compare(0, 9, std::string(9, ' ')) != 0) state.SkipWithError("no paste");
    b.lines.erase(b.lines.begin() + 1200, b.lines.begin() + 1220);
    b.lines.resize(kScriptLastLine + 1);
    b.SetCursor(1200, 10, 1195);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColumnPaste20x40);

// For counting instructions: `editor_bench --keys=down|type|typeshift|pgdn N` performs N such
// keys in the benchmarks' settings (type: inside the window; typeshift: at its right edge, so
// that every key shifts it) and nothing else, each inside StepForCount, so that
//   valgrind --tool=callgrind --toggle-collect='*StepForCount*' build/editor_bench --keys=down 500
// counts the instructions of those keys alone (divide by N).
__attribute__((noinline)) void StepForCount(Bench& b, const std::string& k) {
  b.Step(k);
}

int CountKeys(const std::string& which, int n) {
  Bench b;
  std::string k;
  if (which == "down") {
    b.SetCursor(20, 1, 1);
    k = ExtKey(scan::Down);
  } else if (which == "type" || which == "typeshift") {
    b.st.insertMode = -1;
    b.SetCursor(1000, which == "type" ? 10 : 80, 990);
    k = "x";
  } else if (which == "pgdn") {
    k = ExtKey(scan::PgDn);
  } else {
    return 2;
  }
  for (int i = 0; i < n; ++i) {
    StepForCount(b, k);
    if (which == "pgdn" && b.st.topLine >= kScriptLastLine - b.st.height + 1) b.SetCursor(1, 1, 1);
    if (which == "down" && b.st.cursorLine == kScriptLastLine) b.SetCursor(20, 1, 1);
    if (which == "type" && i % 60 == 59) {
      b.lines[1000] = Bench::Text(1000);
      b.SetCursor(1000, 10, 990);
    }
  }
  return 0;
}

}  // namespace
}  // namespace tessaly

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]).rfind("--keys=", 0) == 0)
    return tessaly::CountKeys(std::string(argv[1]).substr(7), std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
