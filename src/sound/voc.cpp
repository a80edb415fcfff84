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

// The state of a walk over the blocks: what a type 8 block says of the next sound block, the
// sound block a continuation goes on with, and how deep the repeats are.
class BlockWalk {
 public:
  BlockWalk(const std::string& bytes, VocSound& sound) : bytes_(bytes), sound_(sound) {}

  // Reads the block of this type whose body of length bytes starts at body. keep: the block
  // goes into the sound's list as b.
  bool Read(uint8_t type, size_t at, size_t body, size_t length, VocBlock& b, bool& keep,
            std::string& why) {
    at_ = at, body_ = body, length_ = length, type_ = type;
    keep = type == 1 || type == 2 || type == 3 || type == 9;
    bool ok = true;
    switch (type) {
      case 1: ok = Sound(b, why); break;
      case 2: ok = Continuation(b, why); break;
      case 3: ok = Silence(b, why); break;
      case 6: ok = RepeatStart(b, why), keep = ok; break;
      case 7:  // repeat end; one without a start is passed over as the driver did
        if (depth_ > 0) {
          --depth_;
          b.kind = VocBlock::Kind::RepeatEnd;
          keep = true;
        }
        break;
      case 8: ok = Extended(why); break;
      case 9: ok = NewSound(b, why); break;
      default: break;  // markers, text and kinds unknown here carry nothing to hear
    }
    if (!ok) return false;
    return !(keep && b.kind != VocBlock::Kind::RepeatStart && b.kind != VocBlock::Kind::RepeatEnd &&
             !CheckRate(b.rate, at, why));
  }

  // The block just kept is the one a continuation would go on with, if it is sound.
  void Kept(const VocBlock& b) {
    if (b.kind == VocBlock::Kind::Sound) last_ = sound_.blocks.size() - 1;
  }

 private:
  bool TooShort(size_t need, std::string& why) const {
    if (length_ >= need) return false;
    why = "the block " + At(at_) + " (type " + std::to_string(type_) + ") is too short";
    return true;
  }

  // Sound data: time constant, codec, samples (in the form a type 8 block gave, if one did).
  bool Sound(VocBlock& b, std::string& why) {
    if (TooShort(2, why)) return false;
    if (haveExtended_) {
      b = extended_;
      haveExtended_ = false;
    } else {
      b.rate = RateOfTimeConstant(static_cast<uint8_t>(bytes_[body_]));
      const uint32_t codec = static_cast<uint8_t>(bytes_[body_ + 1]);
      if (!SetCodec(b, codec, codec == 4 ? 16 : 8, at_, why)) return false;
    }
    b.offset = body_ + 2;
    b.length = length_ - 2;
    return true;
  }

  // More samples in the form of the sound block before.
  bool Continuation(VocBlock& b, std::string& why) {
    if (last_ == SIZE_MAX) {
      why = "the block " + At(at_) + " continues a sound that never began";
      return false;
    }
    b = sound_.blocks[last_];
    b.offset = body_;
    b.length = length_;
    return true;
  }

  // Silence: frames - 1, time constant.
  bool Silence(VocBlock& b, std::string& why) {
    if (TooShort(3, why)) return false;
    b.kind = VocBlock::Kind::Silence;
    b.frames = Get16(bytes_, body_) + 1;
    b.rate = RateOfTimeConstant(static_cast<uint8_t>(bytes_[body_ + 2]));
    return true;
  }

  // Repeat start: how many more times.
  bool RepeatStart(VocBlock& b, std::string& why) {
    if (TooShort(2, why)) return false;
    if (++depth_ > kMaxLoopDepth) {
      why = "the repeats at " + At(at_) + " nest too deep";
      return false;
    }
    b.kind = VocBlock::Kind::RepeatStart;
    b.repeats = Get16(bytes_, body_);
    return true;
  }

  // Extended: the next sound block's real rate, codec and channels.
  bool Extended(std::string& why) {
    if (TooShort(4, why)) return false;
    const uint32_t tc = Get16(bytes_, body_);
    const uint32_t codec = static_cast<uint8_t>(bytes_[body_ + 2]);
    const int channels = static_cast<uint8_t>(bytes_[body_ + 3]) == 0 ? 1 : 2;
    extended_ = VocBlock{};
    extended_.channels = channels;
    extended_.rate =
        static_cast<int>(256000000u / (static_cast<uint32_t>(channels) * (65536 - tc)));
    if (!SetCodec(extended_, codec, 8, at_, why)) return false;
    haveExtended_ = true;
    return true;
  }

  // Sound data with its rate, bits, channels and codec written out.
  bool NewSound(VocBlock& b, std::string& why) {
    if (TooShort(12, why)) return false;
    const uint32_t rate = Get32(bytes_, body_);
    b.rate = rate > static_cast<uint32_t>(kMaxRate) ? kMaxRate + 1 : static_cast<int>(rate);
    const int bits = static_cast<uint8_t>(bytes_[body_ + 4]);
    const int channels = static_cast<uint8_t>(bytes_[body_ + 5]);
    if (channels != 1 && channels != 2) {
      why = "the sound block " + At(at_) + " has " + std::to_string(channels) +
            " channels (1 or 2 are played)";
      return false;
    }
    b.channels = channels;
    if (!SetCodec(b, Get16(bytes_, body_ + 6), bits, at_, why)) return false;
    b.offset = body_ + 12;
    b.length = length_ - 12;
    return true;
  }

  const std::string& bytes_;
  VocSound& sound_;
  bool haveExtended_ = false;
  VocBlock extended_;
  size_t last_ = SIZE_MAX;  // an index: the vector grows
  size_t depth_ = 0;
  size_t at_ = 0, body_ = 0, length_ = 0;
  uint8_t type_ = 0;
};

// The sound's format from its first sound block, else from a silence: silence alone is still a
// sound of its length, at the silence's rate.
bool TakeFormat(VocSound& sound) {
  for (const VocBlock& b : sound.blocks) {
    if (b.kind == VocBlock::Kind::Sound) {
      sound.format.rate = b.rate;
      sound.format.channels = b.channels;
      return true;
    }
  }
  for (const VocBlock& b : sound.blocks) {
    if (b.kind == VocBlock::Kind::Silence) {
      sound.format.rate = b.rate;
      return true;
    }
  }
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
  BlockWalk walk(bytes, sound);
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
    VocBlock b;
    bool keep = false;
    if (!walk.Read(type, at, body, length, b, keep, why)) return false;
    if (keep) {
      sound.blocks.push_back(b);
      walk.Kept(b);
    }
    at = body + length;
  }
  if (!TakeFormat(sound)) {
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
