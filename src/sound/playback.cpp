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

// A program's last words as a row can show them: without its own name in front, nor the
// "function:line:" of its source that some put before the reason.
std::string Reason(std::string said, const std::string& name) {
  if (said.compare(0, name.size() + 2, name + ": ") == 0) said.erase(0, name.size() + 2);
  for (;;) {
    const size_t colon = said.find(':');
    if (colon == std::string::npos || colon + 1 >= said.size()) break;
    const size_t digits = said.find_first_not_of("0123456789", colon + 1);
    if (digits == colon + 1 || digits == std::string::npos || said.compare(digits, 2, ": ") != 0)
      break;
    if (said.find_first_of(" \t") < colon) break;  // a sentence, not a place in the source
    said.erase(0, digits + 2);
  }
  return said;
}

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
    outcome.why = r.startError == ENOENT ? "The sound command " + name + " was not found"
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
    return outcome;
  }
  const std::string reason = Reason(r.lastSaid, name);
  if (r.Signal() != 0) {
    outcome.why = name + " was ended by signal " + std::to_string(r.Signal());
  } else if (r.ExitStatus() != 0) {
    // What it said is the reason; its status only when it said nothing.
    outcome.why = reason.empty()
                      ? name + " failed (exit status " + std::to_string(r.ExitStatus()) + ")"
                      : name + ": " + reason;
  } else if (r.inputError != 0) {
    outcome.why = name + " stopped taking the sound: " + strerror(r.inputError);
  } else {
    outcome.ok = true;
  }
  return outcome;
}

}  // namespace tessaly
