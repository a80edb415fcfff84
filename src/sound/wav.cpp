#include "sound/source.h"

namespace tessaly {
namespace {

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::string WavStreamHeader(const PcmFormat& format) {
  // A stream's length is unknown when its header goes out; readers of pipes (aplay, sox) take
  // these sizes as "until the end of the input".
  constexpr uint32_t kUnknownData = 0x7FFFF000;
  const uint32_t frameBytes = static_cast<uint32_t>(format.FrameBytes());
  std::string h = "RIFF";
  Put32(h, kUnknownData + 36);
  h += "WAVEfmt ";
  Put32(h, 16);
  Put16(h, 1);  // integer PCM
  Put16(h, static_cast<uint32_t>(format.channels));
  Put32(h, static_cast<uint32_t>(format.rate));
  Put32(h, static_cast<uint32_t>(format.rate) * frameBytes);
  Put16(h, frameBytes);
  Put16(h, 16);
  h += "data";
  Put32(h, kUnknownData);
  return h;
}

}  // namespace tessaly
