// Playing a sound: its samples as a WAV stream on the standard input of the sound command
// (aplay, or what the user chose), so that no audio library is linked and a test can stand in
// for the sound card.
#pragma once
#include <string>
#include <vector>

#include "host/programs.h"
#include "sound/source.h"

namespace tessaly {

// The sound command when none is chosen.
constexpr const char* kDefaultSoundCommand = "aplay -q -";

struct PlayOutcome {
  bool ok = false;       // it played to its end, or stop asked for the end
  bool stopped = false;  // stop asked for the end
  std::string why;       // when not ok: what went wrong, as the user should read it
  bool sourceFailed =
      false;  // the fault was the sound's (its file, its renderer), not the command's
};

// Plays source through command (a program and its arguments) until the source ends, stop
// asks for the end (it is asked again and again; it may throw: the command is ended first), or
// something fails: the command cannot be started, fails, or the source fails.
PlayOutcome PlaySound(const std::vector<std::string>& command, SoundSource& source,
                      const WaitCheck& stop);

}  // namespace tessaly
