// Hearing the sound file a picker entry or a script line names (.VOC, .CMF, .MUS): played
// through the sound command while row 25 says what plays; any key stops it and is left for
// whoever reads keys next.
#pragma once
#include <string>

#include "sound/music.h"

namespace tessaly {

class Console;
class Dos;

class SoundPreview {
 public:
  // command: the sound command (a program and its arguments, split at blanks); "" for the
  // default, aplay.
  SoundPreview(Console& con, Dos& dos, std::string command);

  // True for the names Play takes.
  static bool Playable(const std::string& name);

  // Plays the host file; shownName is what row 25 calls it. False with the reason, as row 25
  // should show it, when the file cannot be played or the sound command is missing or fails.
  bool Play(const std::string& hostPath, const std::string& shownName, std::string& why);

  // The music renderer's limits (tests set their own).
  RenderLimits& renderLimits() { return limits_; }

 private:
  // The host path of a file of this name (any case) in the directory of hostPath, or "".
  std::string Beside(const std::string& hostPath, const std::string& name) const;

  Console& con_;
  Dos& dos_;
  std::string command_;
  RenderLimits limits_;
};

}  // namespace tessaly
