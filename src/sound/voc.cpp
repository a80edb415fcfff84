#include "sound/voc.h"

#include <algorithm>
#include <cstdint>

namespace tessaly {
namespace {

constexpr char kSignature[] = "Creative Voice File";
constexpr size_t kSignatureLength = sizeof kSignature - 1;
// Rates outside this are no sound a card ever played: a lying header.
constexpr int kMinRate = 1000, kMaxRate = 200000;
// Loops inside loops this deep are no real file's.
constexpr size_t kMaxLoopDepth = 16;

uint32_t Get16(const std::string& s, size_t at) {
  return static_cast<uint8_t>(s[at]) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}

uint32_t Get24(const std::string& s, size_t at) {
  return Get16(s, at) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16;
}

uint32_t Get32(const std::string& s, size_t at) {
  return Get16(s, at) | Get16(s, at + 2) << 16;
}

std::string At(size_t offset) {
  return "at byte " + std::to_string(offset);
}

// The one-byte time constant of sound and silence blocks.
int RateOfTimeConstant(uint8_t tc) {
  return 1000000 / (256 - tc);
}

// The name of a codec the blocks may give, for a message.
std::string CodecName(uint32_t codec) {
  switch (codec) {
    case 1: return "4-bit ADPCM";
    case 2: return "2.6-bit ADPCM";
    case 3: return "2-bit ADPCM";
    case 6: return "a-law";
    case 7: return "mu-law";
    case 0x200: return "16-bit ADPCM";
    default: return "codec " + std::to_string(codec);
  }
}

// Fills in a sound block's form from its codec; false with the reason when it is not played.
bool SetCodec(VocBlock& b, uint32_t codec, int bits, size_t offset, std::string& why) {
  using Encoding = VocBlock::Encoding;
  if (codec == 0 && bits == 8) {
    b.encoding = Encoding::kUnsigned8;
  } else if (codec == 4 && bits == 16) {
    b.encoding = Encoding::kSigned16;
  } else if (codec == 6 && bits == 8) {
    b.encoding = Encoding::kALaw;
  } else if (codec == 7 && bits == 8) {
    b.encoding = Encoding::kMuLaw;
  } else if (codec == 0 || codec == 4 || codec == 6 || codec == 7) {
    why = "the sound block " + At(offset) + " says " + std::to_string(bits) +
          "-bit samples for its codec";
    return false;
  } else {
    why = "the sound block " + At(offset) + " is " + CodecName(codec) +
          ", which is not played here (only PCM, a-law and mu-law)";
    return false;
  }
  return true;
}

// G.711's expansions of a logarithmic byte to a 16-bit sample.
int16_t FromALaw(uint8_t byte) {
  const int a = byte ^ 0x55;
  const int exponent = (a >> 4) & 7, mantissa = a & 0x0F;
  const int magnitude =
      exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

int16_t FromMuLaw(uint8_t byte) {
  const int u = ~byte & 0xFF;
  const int exponent = (u >> 4) & 7, mantissa = u & 0x0F;
  const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>((u & 0x80) ? -magnitude : magnitude);
}

bool CheckRate(int rate, size_t offset, std::string& why) {
  if (rate >= kMinRate && rate <= kMaxRate) return true;
  why = "the block " + At(offset) + " gives a sample rate of " + std::to_string(rate) + " Hz";
  return false;
}

}  // namespace

bool ParseVoc(std::string bytes, VocSound& sound, std::string& why) {
  sound = VocSound{};
  if (bytes.size() < 26 || bytes.compare(0, kSignatureLength, kSignature) != 0) {
    why = "not a Creative Voice file";
    return false;
  }
  const size_t first = Get16(bytes, 20);
  if (first < 26 || first > bytes.size()) {
    why = "the header puts the first block " + At(first) + ", outside the file";
    return false;
  }
  std::vector<VocBlock>& blocks = sound.blocks;
  bool haveExtended = false;
  VocBlock extended;  // the form a type 8 block gives the next sound block
  // The sound block a continuation goes on with (an index: the vector grows).
  size_t last = SIZE_MAX;
  size_t depth = 0;
  bool haveSound = false;
  size_t at = first;
  while (at < bytes.size()) {
    const uint8_t type = static_cast<uint8_t>(bytes[at]);
    if (type == 0) break;  // the terminator; a file may also just end
    if (bytes.size() - at < 4) {
      why = "the file is cut short in the block header " + At(at);
      return false;
    }
    const size_t length = Get24(bytes, at + 1);
    const size_t body = at + 4;
    if (length > bytes.size() - body) {
      why = "the block " + At(at) + " says " + std::to_string(length) + " bytes but " +
            std::to_string(bytes.size() - body) + " are left: the file is cut short";
      return false;
    }
    auto tooShort = [&](size_t need) {
      if (length >= need) return false;
      why = "the block " + At(at) + " (type " + std::to_string(type) + ") is too short";
      return true;
    };
    VocBlock b;
    switch (type) {
      case 1: {  // sound data: time constant, codec, samples
        if (tooShort(2)) return false;
        if (haveExtended) {
          b = extended;
          haveExtended = false;
        } else {
          b.rate = RateOfTimeConstant(static_cast<uint8_t>(bytes[body]));
          const uint32_t codec = static_cast<uint8_t>(bytes[body + 1]);
          if (!SetCodec(b, codec, codec == 4 ? 16 : 8, at, why)) return false;
        }
        b.offset = body + 2;
        b.length = length - 2;
        break;
      }
      case 2:  // more samples in the form of the sound block before
        if (last == SIZE_MAX) {
          why = "the block " + At(at) + " continues a sound that never began";
          return false;
        }
        b = blocks[last];
        b.offset = body;
        b.length = length;
        break;
      case 3:  // silence: frames - 1, time constant
        if (tooShort(3)) return false;
        b.kind = VocBlock::Kind::Silence;
        b.frames = Get16(bytes, body) + 1;
        b.rate = RateOfTimeConstant(static_cast<uint8_t>(bytes[body + 2]));
        break;
      case 6:  // repeat start: how many more times
        if (tooShort(2)) return false;
        if (++depth > kMaxLoopDepth) {
          why = "the repeats at " + At(at) + " nest too deep";
          return false;
        }
        b.kind = VocBlock::Kind::RepeatStart;
        b.repeats = Get16(bytes, body);
        break;
      case 7:  // repeat end; one without a start is passed over as the driver did
        if (depth == 0) break;
        --depth;
        b.kind = VocBlock::Kind::RepeatEnd;
        break;
      case 8: {  // extended: the next sound block's real rate, codec and channels
        if (tooShort(4)) return false;
        const uint32_t tc = Get16(bytes, body);
        const uint32_t codec = static_cast<uint8_t>(bytes[body + 2]);
        const int channels = static_cast<uint8_t>(bytes[body + 3]) == 0 ? 1 : 2;
        extended = VocBlock{};
        extended.channels = channels;
        extended.rate =
            static_cast<int>(256000000u / (static_cast<uint32_t>(channels) * (65536 - tc)));
        if (!SetCodec(extended, codec, 8, at, why)) return false;
        haveExtended = true;
        break;
      }
      case 9: {  // sound data with its rate, bits, channels and codec written out
        if (tooShort(12)) return false;
        const uint32_t rate = Get32(bytes, body);
        b.rate = rate > static_cast<uint32_t>(kMaxRate) ? kMaxRate + 1 : static_cast<int>(rate);
        const int bits = static_cast<uint8_t>(bytes[body + 4]);
        const int channels = static_cast<uint8_t>(bytes[body + 5]);
        if (channels != 1 && channels != 2) {
          why = "the sound block " + At(at) + " has " + std::to_string(channels) +
                " channels (1 or 2 are played)";
          return false;
        }
        b.channels = channels;
        if (!SetCodec(b, Get16(bytes, body + 6), bits, at, why)) return false;
        b.offset = body + 12;
        b.length = length - 12;
        break;
      }
      default:  // markers, text and kinds unknown here carry nothing to hear
        break;
    }
    if ((type == 1 || type == 2 || type == 3 || type == 9) && !CheckRate(b.rate, at, why))
      return false;
    const bool keep = type == 1 || type == 2 || type == 3 || type == 9 ||
                      b.kind == VocBlock::Kind::RepeatStart || b.kind == VocBlock::Kind::RepeatEnd;
    if (keep) {
      if (b.kind == VocBlock::Kind::Sound && !haveSound) {
        sound.format.rate = b.rate;
        sound.format.channels = b.channels;
        haveSound = true;
      }
      blocks.push_back(b);
      if (b.kind == VocBlock::Kind::Sound) last = blocks.size() - 1;
    }
    at = body + length;
  }
  if (!haveSound) {
    // Silence alone is still a sound of its length, at the silence's rate.
    for (const VocBlock& b : blocks) {
      if (b.kind == VocBlock::Kind::Silence) {
        sound.format.rate = b.rate;
        haveSound = true;
        break;
      }
    }
  }
  if (!haveSound) {
    why = "the file holds no sound";
    return false;
  }
  sound.bytes = std::move(bytes);
  return true;
}

VocSource::VocSource(VocSound sound) : sound_(std::move(sound)) {}

int16_t VocSource::SampleAt(const VocBlock& b, uint64_t frame, int channel) const {
  const int c = std::min(channel, b.channels - 1);
  const size_t at = b.offset + (frame * static_cast<uint64_t>(b.channels) + c) * b.SampleBytes();
  const uint8_t byte = static_cast<uint8_t>(sound_.bytes[at]);
  switch (b.encoding) {
    case VocBlock::Encoding::kSigned16: return static_cast<int16_t>(Get16(sound_.bytes, at));
    case VocBlock::Encoding::kALaw: return FromALaw(byte);
    case VocBlock::Encoding::kMuLaw: return FromMuLaw(byte);
    case VocBlock::Encoding::kUnsigned8: break;
  }
  return static_cast<int16_t>((byte - 128) * 256);
}

bool VocSource::NextBlock() {
  inBlock_ = 0;
  for (;;) {
    if (!started_) {
      started_ = true;
    } else {
      ++block_;
    }
    if (block_ >= sound_.blocks.size()) return false;
    const VocBlock& b = sound_.blocks[block_];
    if (b.kind == VocBlock::Kind::RepeatStart) {
      loops_.push_back({block_ + 1, b.repeats, made_});
      continue;
    }
    if (b.kind == VocBlock::Kind::RepeatEnd) {
      if (loops_.empty()) continue;
      Loop& loop = loops_.back();
      // A pass that made nothing would go round forever without a sound.
      if (loop.left == 0 || made_ == loop.framesAt) {
        loops_.pop_back();
        continue;
      }
      if (loop.left != VocBlock::kEndless) --loop.left;
      loop.framesAt = made_;
      block_ = loop.start - 1;
      continue;
    }
    return true;
  }
}

SoundSource::Step VocSource::Take(std::string& out, size_t maxBytes, std::string& /*why*/) {
  const PcmFormat& f = sound_.format;
  const uint64_t limit = static_cast<uint64_t>(kMaxPlaySeconds) * f.rate;
  size_t frames = maxBytes / f.FrameBytes();
  if (!started_ && !NextBlock()) return Step::Ended;
  bool any = false;
  while (frames > 0 && made_ < limit) {
    if (block_ >= sound_.blocks.size()) break;
    const VocBlock& b = sound_.blocks[block_];
    // The block's length in output frames, at the output's rate.
    const uint64_t inFrames =
        b.kind == VocBlock::Kind::Silence
            ? b.frames
            : b.length / (static_cast<uint64_t>(b.channels) * b.SampleBytes());
    const uint64_t outFrames = inFrames * static_cast<uint64_t>(f.rate) / b.rate;
    const uint64_t n = std::min<uint64_t>({outFrames - inBlock_, frames, limit - made_});
    for (uint64_t k = 0; k < n; ++k) {
      const uint64_t src = (inBlock_ + k) * static_cast<uint64_t>(b.rate) / f.rate;
      for (int c = 0; c < f.channels; ++c) {
        int16_t s = 0;
        if (b.kind == VocBlock::Kind::Sound) {
          // A stereo block played as mono: both channels mixed.
          s = f.channels == 1 && b.channels == 2
                  ? static_cast<int16_t>((SampleAt(b, src, 0) + SampleAt(b, src, 1)) / 2)
                  : SampleAt(b, src, c);
        }
        out += static_cast<char>(s & 0xFF);
        out += static_cast<char>((s >> 8) & 0xFF);
      }
    }
    inBlock_ += n;
    made_ += n;
    frames -= n;
    any = any || n > 0;
    if (inBlock_ >= outFrames && !NextBlock()) break;
  }
  return any ? Step::More : Step::Ended;
}

}  // namespace tessaly
