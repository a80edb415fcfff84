#include "sound/playback.h"

#include <cstring>

namespace tessaly {
namespace {

// The WAV header, then the source's samples, as the command takes them.
class SoundFeed : public InputFeed {
 public:
  explicit SoundFeed(SoundSource& source) : source_(source) {}
  bool More(std::string& out, size_t maxBytes) override {
    if (!headerSent_) {
      out += WavStreamHeader(source_.Format());
      headerSent_ = true;
      // The header reaches the command at once; samples follow on the next call.
      return true;
    }
    switch (source_.Take(out, maxBytes, why_)) {
      case SoundSource::Step::More:
      case SoundSource::Step::Waiting: return true;
      case SoundSource::Step::Ended: return false;
      case SoundSource::Step::Failed: failed_ = true; return false;
    }
    return false;
  }
  int WaitFd() const override { return source_.WaitFd(); }
  bool failed() const { return failed_; }
  const std::string& why() const { return why_; }

 private:
  SoundSource& source_;
  bool headerSent_ = false;
  bool failed_ = false;
  std::string why_;
};

}  // namespace

PlayOutcome PlaySound(const std::vector<std::string>& command, SoundSource& source,
                      const WaitCheck& stop) {
  PlayOutcome outcome;
  if (command.empty()) {
    outcome.why = "no sound command is set";
    return outcome;
  }
  SoundFeed feed(source);
  const ProgramResult r = RunWithFeed(command, feed, stop);
  // The program's own name says enough on a row of 80 columns.
  const std::string name = command[0].substr(command[0].find_last_of('/') + 1);
  if (!r.Started()) {
    outcome.why = r.startError == ENOENT ? "the sound command " + name + " was not found"
                                         : "cannot start " + name + ": " + strerror(r.startError);
    return outcome;
  }
  if (r.gaveUp) {
    outcome.ok = outcome.stopped = true;
    return outcome;
  }
  if (feed.failed()) {
    outcome.why = feed.why();
    outcome.sourceFailed = true;
  } else if (r.Signal() != 0) {
    outcome.why = name + " was ended by signal " + std::to_string(r.Signal());
  } else if (r.ExitStatus() != 0) {
    outcome.why = name + " failed (exit status " + std::to_string(r.ExitStatus()) + ")";
  } else if (r.inputError != 0) {
    outcome.why = name + " stopped taking the sound: " + strerror(r.inputError);
  } else {
    outcome.ok = true;
  }
  if (!outcome.ok && !r.said.empty() && !feed.failed()) outcome.why += ": " + r.said;
  return outcome;
}

}  // namespace tessaly
