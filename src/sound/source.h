// Sound as a stream of samples: what a decoder or a renderer gives, in pieces, to whatever
// sends it on (the sound command's standard input).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tessaly {

// Every sample is signed 16-bit little-endian; frames hold one sample per channel.
struct PcmFormat {
  int rate = 22050;  // frames per second
  int channels = 1;  // 1 or 2
  int FrameBytes() const { return 2 * channels; }
};

// The longest sound a preview plays: an endless loop or a song that never ends stops here.
constexpr int kMaxPlaySeconds = 15 * 60;

class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual PcmFormat Format() const = 0;
  enum class Step {
    More,     // bytes were appended (or may be on the next call)
    Waiting,  // nothing yet: WaitFd becomes readable when there is
    Ended,    // the sound is over; nothing was appended
    Failed,   // the sound cannot go on; why says so as the user should read it
  };
  // Appends up to maxBytes (whole frames) to out.
  virtual Step Take(std::string& out, size_t maxBytes, std::string& why) = 0;
  // A descriptor that is readable when Take has more after Waiting; -1 for one that never waits.
  virtual int WaitFd() const { return -1; }
};

// The 44-byte header of a WAV stream of format whose length is not known in advance: the sizes
// are the largest a reader takes, so that it plays until the stream ends.
std::string WavStreamHeader(const PcmFormat& format);

}  // namespace tessaly
