// A megabyte pasted into the terminal, decoded as the terminal backend reads it (4 KB reads,
// each decoded before the next): as keys (a terminal without bracketed paste), as one bracketed
// paste, and as an endless control string. Goal: each under one second, the decoder holding at
// most a few MB (counter held_bytes, the most it held at once).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "terminal/decoder.h"

namespace tessaly {
namespace {

std::string Megabyte(const std::string& head, const std::string& tail) {
  const std::string line = "    SHOW @ 100,50 PIC1.PCX 14\r\n";
  std::string s = head;
  while (s.size() + line.size() + tail.size() <= (1u << 20)) s += line;
  return s + tail;
}

void Decode(benchmark::State& state, const std::string& input) {
  size_t held = 0, events = 0;
  for (auto _ : state) {
    InputDecoder d;
    InputEvent ev;
    int64_t now = 0;
    for (size_t at = 0; at < input.size(); at += 4096) {
      d.Feed(std::string_view(input).substr(at, 4096), now);
      while (d.Next(ev, now)) ++events;
      held = std::max(held, d.HeldBytes());
    }
    now += kPasteTimeoutMs;
    while (d.Next(ev, now)) ++events;
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["held_bytes"] = static_cast<double>(held);
  state.counters["events"] = static_cast<double>(events / std::max<size_t>(state.iterations(), 1));
}

void BM_MegabyteTypedAsKeys(benchmark::State& state) {
  static const std::string input = Megabyte("", "");
  Decode(state, input);
}
BENCHMARK(BM_MegabyteTypedAsKeys)->Unit(benchmark::kMillisecond);

void BM_MegabyteBracketedPaste(benchmark::State& state) {
  static const std::string input = Megabyte("\x1B[200~", "\x1B[201~");
  Decode(state, input);
}
BENCHMARK(BM_MegabyteBracketedPaste)->Unit(benchmark::kMillisecond);

void BM_MegabyteUnterminatedString(benchmark::State& state) {
  static const std::string input = std::string("\x1B]") + std::string((1u << 20) - 2, 'a');
  Decode(state, input);
}
BENCHMARK(BM_MegabyteUnterminatedString)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaly

BENCHMARK_MAIN();
