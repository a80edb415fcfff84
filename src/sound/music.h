// Music files (.CMF, .MUS) rendered to samples by AdPlug's OPL2 emulator in a child process.
//
// AdPlug's loaders trust what a file says, so the renderer runs apart from the editor, with
// limits on its memory and processor time, and is ended when it stops giving samples; whatever
// it does (loops, crashes, runs out of memory) this side reads a message, never a hang. The
// renderer is a program of its own, tessaly-render (src/sound/renderer/), found beside this
// program or in the installed helpers' directory: the editor itself does not load AdPlug, nor
// the shared C++ library that comes with it, at every start.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

#include "sound/source.h"

namespace tessaly {

enum class MusicKind { None, Cmf, Mus };

// How the renderer says what went wrong: its exit status.
constexpr int kRenderCannotLoad = 10;  // AdPlug cannot load the song
constexpr int kRenderFailed = 11;      // it failed otherwise (out of memory, say)
constexpr int kRenderNotThere = 12;    // the renderer program could not be started

// The kind a file's name says (.CMF, .MUS, any case); None for others.
MusicKind MusicKindOfName(const std::string& name);

// The host path of a file of this name (any case) beside the song, or "" when there is none.
// A MUS song's instrument bank (.SND, .BNK) is found through it.
using FindBeside = std::function<std::string(const std::string& name)>;

struct RenderLimits {
  size_t memoryBytes = 256u << 20;  // the renderer's address space
  int cpuSeconds = 60;              // its processor time, a backstop: a stall ends it first
  // How long the renderer may leave a reader waiting for samples before it is ended.
  int stallMs = 3000;
  // Tests: what the renderer does instead of rendering well ("loop", "hang", "crash", "grow").
  std::string fault;
};

class MusicSource : public SoundSource {
 public:
  MusicSource() = default;
  ~MusicSource() override;
  MusicSource(const MusicSource&) = delete;
  MusicSource& operator=(const MusicSource&) = delete;

  // Starts the renderer on the song at hostPath; name is how messages call it. A MUS song's
  // bank is looked for with findBeside. False with the reason when the song's kind is not known
  // or the renderer cannot be started.
  bool Start(const std::string& hostPath, const std::string& name, const FindBeside& findBeside,
             const RenderLimits& limits, std::string& why);

  PcmFormat Format() const override { return format_; }
  Step Take(std::string& out, size_t maxBytes, std::string& why) override;
  int WaitFd() const override { return fd_; }

  // Ends the renderer if it still runs.
  void Stop();

 private:
  using Clock = std::chrono::steady_clock;
  // Reaps the ended renderer and says how it ended; false with the reason for a failure.
  bool Finish(std::string& why);

  PcmFormat format_{44100, 1};
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string name_;
  RenderLimits limits_;
  bool waiting_ = false;  // the last Take found nothing
  Clock::time_point waitingSince_;
  bool stalled_ = false;
  std::string partial_;  // a frame's first byte when a read ended inside it
};

}  // namespace tessaly
