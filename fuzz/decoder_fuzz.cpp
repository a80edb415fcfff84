// Terminal input decoder: arbitrary bytes, fed in arbitrary chunks, never crash it, never stall
// it, and never come out as anything but well-formed keys and mouse events.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/decoder.h"

using namespace tessaly;

static void Check(const InputEvent& ev) {
  if (ev.kind == InputEvent::Kind::Key) {
    const std::string& k = ev.key;
    bool ok = k.size() == 1 || (k.size() == 2 && k[0] == '\0');
    if (!ok) abort();
  } else if (ev.kind == InputEvent::Kind::Paste) {
    if (ev.text.size() > kMaxPasteBytes || ev.replaced < 0) abort();
    for (char c : ev.text) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 32 && b != 13 && b != 10 && b != 9) || b == 127) abort();  // no control code
    }
  } else if (ev.kind == InputEvent::Kind::Wheel) {
    if (ev.row < 1 || ev.col < 1 || (ev.wheel != 1 && ev.wheel != -1)) abort();
  } else {
    if (ev.row < 1 || ev.col < 1) abort();
    if (ev.buttons & ~7) abort();
  }
}

// The long input below costs as much as a hundred short ones, so under libFuzzer it runs on one
// input in kLongInputShare, chosen by a hash of the bytes: the same input always takes the same
// path, and a crash replays. The seeds replayed by ctest each take it.
#ifdef TESSALY_FUZZ_REPLAY
constexpr uint32_t kLongInputShare = 1;
#else
constexpr uint32_t kLongInputShare = 32;
#endif

static uint32_t Fnv1a(std::string_view bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Whole-buffer decoding, as when one read brings everything.
  DecoderState state;
  size_t pos = 0;
  while (pos < bytes.size()) {
    InputEvent ev;
    DecodeStep step = DecodeInput(bytes.substr(pos), true, state, ev);
    if (step.status == DecodeStatus::Incomplete) abort();  // atEnd settles everything
    if (step.used == 0 || step.used > bytes.size() - pos) abort();
    if (step.status == DecodeStatus::Event) Check(ev);
    pos += step.used;
  }
  // The same bytes in small chunks, with time passing between them.
  InputDecoder dec;
  int64_t now = 0;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = 1 + (static_cast<unsigned char>(bytes[i]) % 7);
    if (n > bytes.size() - i) n = bytes.size() - i;
    dec.Feed(bytes.substr(i, n), now);
    i += n;
    InputEvent ev;
    while (dec.Next(ev, now)) Check(ev);
    now += 10;
  }
  now += 1000;
  InputEvent ev;
  while (dec.Next(ev, now)) Check(ev);
  if (dec.HasPendingBytes()) abort();  // after the timeout nothing may stay held back

  // Long input: the same bytes over and over, just past the longest control string held, read 4 KB
  // at a time as the terminal does. The decoder must keep up and hold no more than a paste and a
  // capped string.
  if (size > 0 && Fnv1a(bytes) % kLongInputShare == 0) {
    std::string flood;
    while (flood.size() < kMaxControlString + 8192) flood.append(bytes);
    InputDecoder longDec;
    for (size_t at = 0; at < flood.size(); at += 4096) {
      longDec.Feed(std::string_view(flood).substr(at, 4096), 0);
      while (longDec.Next(ev, 0)) Check(ev);
      if (longDec.HeldBytes() > 2 * flood.size() + 4 * kMaxControlString) abort();
    }
    while (longDec.Next(ev, kPasteTimeoutMs)) Check(ev);
    if (longDec.HasPendingBytes()) abort();
  }
  return 0;
}
