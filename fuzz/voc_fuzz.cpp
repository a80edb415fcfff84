// VOC decoder: any bytes are refused with a reason or played as whole frames, and playing
// ends (a file of endless repeats is cut off here, after a bounded amount of sound).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/voc.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VocSound sound;
  std::string why;
  if (!ParseVoc(std::string(reinterpret_cast<const char*>(data), size), sound, why)) {
    if (why.empty()) abort();
    return 0;
  }
  const PcmFormat f = sound.format;
  if (f.channels < 1 || f.channels > 2 || f.rate < 1000 || f.rate > 200000) abort();
  VocSource src(std::move(sound));
  std::string out;
  for (int pieces = 0; pieces < 64; ++pieces) {
    const size_t before = out.size();
    const auto step = src.Take(out, 4000, why);
    if (step == SoundSource::Step::Ended) break;
    if (step != SoundSource::Step::More) abort();
    const size_t got = out.size() - before;
    if (got > 4000 || got % static_cast<size_t>(f.FrameBytes()) != 0) abort();
    out.clear();
  }
  return 0;
}
