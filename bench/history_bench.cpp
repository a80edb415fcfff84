// Memory and time of the undo history on a full script: 2000 lines of 255 characters.
//   BM_TenThousandLineSteps: 10,000 steps, each rewriting one whole line, noted one by one;
//     then all that are kept undone. Counters: the bytes the history counts, the heap it really
//     holds (malloc's own figure), the steps kept.
//   BM_TenThousandTypingSteps: 10,000 steps of a word typed into a long line.
//   BM_EditorKey*: one editor key step with and without the history attached (the cost of
//     comparing the script at the step's boundaries).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "console/headless.h"
#include "editor/editor.h"
#include "editor/history.h"

namespace tessaly {
namespace {

std::string FullLine(int n, char fill) {
  std::string s = "SHOW @ " + std::to_string(n) + ",50 PIC.PCX ";
  s.resize(255, fill);
  return s;
}

ScriptLines FullScript() {
  ScriptLines lines = MakeScriptLines();
  for (int i = 1; i <= kScriptLastLine; ++i) lines[i] = FullLine(i, 'a' + i % 26);
  return lines;
}

size_t HeapInUse() {
  return mallinfo2().uordblks;
}

void Run(benchmark::State& state, bool typing) {
  ScriptLines lines = FullScript();
  EditorState st;
  size_t bytes = 0, heap = 0, kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t heapBefore = HeapInUse();
    auto h = std::make_unique<History>();
    h->Note(lines, st, ChangeKind::kNone, 0);
    const size_t shadow = HeapInUse() - heapBefore;  // the history's copy of the script
    state.ResumeTiming();
    for (int step = 1; step <= 10000; ++step) {
      const int at = 1 + (step * 37) % kScriptLastLine;
      st.cursorLine = static_cast<int16_t>(at);
      if (typing) {
        lines[at].replace(100, 6, "w" + std::to_string(step % 100000));
      } else {
        lines[at] = FullLine(step, 'a' + step % 26);
      }
      h->Note(lines, st, ChangeKind::kOther, step);
    }
    state.PauseTiming();
    bytes = h->Bytes();
    heap = HeapInUse() - heapBefore - shadow;
    kept = h->UndoCount();
    state.ResumeTiming();
    std::string name;
    while (h->Undo(lines, st, name)) {
    }
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.counters["history_bytes"] = static_cast<double>(bytes);
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["steps_kept"] = static_cast<double>(kept);
}

void BM_TenThousandLineSteps(benchmark::State& state) {
  Run(state, false);
}
BENCHMARK(BM_TenThousandLineSteps)->Unit(benchmark::kMillisecond);

void BM_TenThousandTypingSteps(benchmark::State& state) {
  Run(state, true);
}
BENCHMARK(BM_TenThousandTypingSteps)->Unit(benchmark::kMillisecond);

void EditorKey(benchmark::State& state, bool withHistory) {
  HeadlessConsole h;
  Editor ed(h.con);
  History history;
  if (withHistory) ed.AttachHistory(&history);
  ScriptLines lines = FullScript();
  EditorState st;
  st.insertMode = -1;
  std::string key;
  int code = kEditorFirstCall;
  h.con.Locate(3, 1);
  ed.RunEditor(lines, key, code, st);
  int typed = 0;
  for (auto _ : state) {
    h.io.Key(std::string(1, '\0') + '\x01');  // the key read afterwards: the neutral key
    key = typed % 2 == 0 ? "x" : "\b";        // a character typed, then taken back: the line stays
    ++typed;
    ed.RunEditor(lines, key, code, st);
  }
}

void BM_EditorKeyWithoutHistory(benchmark::State& state) {
  EditorKey(state, false);
}
BENCHMARK(BM_EditorKeyWithoutHistory);

void BM_EditorKeyWithHistory(benchmark::State& state) {
  EditorKey(state, true);
}
BENCHMARK(BM_EditorKeyWithHistory);

}  // namespace
}  // namespace tessaly

BENCHMARK_MAIN();
