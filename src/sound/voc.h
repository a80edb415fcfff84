// Creative Voice (.VOC) files: the block structure read into a plan of what to play, then the
// samples made from it as they are asked for.
//
// The decoder is our own: libsndfile reads only a file of a single sound block; it refuses
// continuation, silence, marker and text blocks, reads the bytes of a repeat block or of a
// second sound block's header as samples, and takes ADPCM data for plain 8-bit samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sound/source.h"

namespace tessaly {

struct VocBlock {
  enum class Kind { Sound, Silence, RepeatStart, RepeatEnd };
  Kind kind = Kind::Sound;
  // Sound: where its samples are in the file, and their form.
  size_t offset = 0, length = 0;
  int rate = 0, channels = 1;
  enum class Encoding {
    kUnsigned8,  // 8-bit PCM, 128 the middle
    kSigned16,   // 16-bit PCM, little-endian
    kALaw,       // 8-bit logarithmic (G.711 A-law)
    kMuLaw,      // 8-bit logarithmic (G.711 mu-law)
  };
  Encoding encoding = Encoding::kUnsigned8;
  int SampleBytes() const { return encoding == Encoding::kSigned16 ? 2 : 1; }
  // Silence: how many frames at rate.
  uint32_t frames = 0;
  // RepeatStart: how many more times the blocks up to its RepeatEnd play (kEndless: until
  // stopped).
  uint32_t repeats = 0;
  static constexpr uint32_t kEndless = 0xFFFF;
};

struct VocSound {
  std::string bytes;  // the whole file
  std::vector<VocBlock> blocks;
  PcmFormat format;  // that of the first sound block: what every block is played as
};

// Reads a VOC file's blocks. False with the reason (naming the block and its offset) for what
// is not a VOC file, is cut short, says what cannot be, or holds a kind of data that is not
// played (Creative's ADPCM forms: no library here decodes them).
bool ParseVoc(std::string bytes, VocSound& sound, std::string& why);

// The samples of a parsed VOC file, blocks of other rates or channel counts converted to the
// format of the first one, repeats played out, at most kMaxPlaySeconds.
class VocSource : public SoundSource {
 public:
  explicit VocSource(VocSound sound);
  PcmFormat Format() const override { return sound_.format; }
  Step Take(std::string& out, size_t maxBytes, std::string& why) override;

 private:
  struct Loop {
    size_t start;       // the block after its RepeatStart
    uint32_t left;      // passes still to come (kEndless: no end)
    uint64_t framesAt;  // frames made when this pass began: a pass that makes none ends it
  };
  // Moves to the next block, through repeats; false at the end.
  bool NextBlock();
  int16_t SampleAt(const VocBlock& b, uint64_t frame, int channel) const;

  VocSound sound_;
  size_t block_ = 0;
  uint64_t inBlock_ = 0;  // output frames already made of the current block
  uint64_t made_ = 0;     // output frames made in all
  std::vector<Loop> loops_;
  bool started_ = false;
};

}  // namespace tessaly
