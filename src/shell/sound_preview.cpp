#include "shell/sound_preview.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "console/console.h"
#include "console/strings.h"
#include "dos/dos.h"
#include "shell/shell_rows.h"
#include "sound/playback.h"
#include "sound/voc.h"

namespace tessaly {

using namespace shell_rows;

namespace {

// Row 25 while a sound plays: bright white on blue, apart from messages and failures.
constexpr int kPlayingAttr = 31;
// No VOC a card ever played comes near this; a bigger file is no sound to read whole.
constexpr off_t kMaxVocBytes = 64 << 20;

bool EndsWith(const std::string& upper, const char* ext) {
  const std::string e = ext;
  return upper.size() > e.size() && upper.compare(upper.size() - e.size(), e.size(), e) == 0;
}

// The file's stem: its name without the extension.
std::string Stem(const std::string& name) {
  const size_t slash = name.find_last_of("/\\:");
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

bool IsRegularFile(const std::string& path, off_t* size = nullptr) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (size) *size = st.st_size;
  return true;
}

// What a failure of the sound command itself ends with, however long its reason: how to
// choose another.
constexpr const char* kChooseCommand = " (--sound CMD chooses one)";

std::string WithChoice(const std::string& reason) {
  const std::string hint = kChooseCommand;
  std::string text = reason;
  const size_t room = Screen::kColumns - hint.size();
  if (text.size() > room) text = text.substr(0, room - 3) + "...";
  return text + hint;
}

}  // namespace

SoundPreview::SoundPreview(Console& con, Dos& dos, std::string command)
    : con_(con), dos_(dos), command_(std::move(command)) {}

bool SoundPreview::Playable(const std::string& name) {
  const std::string up = UpperAscii(name);
  return EndsWith(up, ".VOC") || EndsWith(up, ".CMF") || EndsWith(up, ".MUS");
}

std::string SoundPreview::Beside(const std::string& hostPath, const std::string& name) const {
  // Through the drives, as the player on the show's machine would find it: any case.
  const std::string dosPath = dos_.DosPath(hostPath);
  const size_t cut = dosPath.find_last_of("\\:");
  if (dosPath.empty() || cut == std::string::npos) return "";
  const std::string found = dos_.HostPath(dosPath.substr(0, cut + 1) + name);
  return IsRegularFile(found) ? found : "";
}

bool SoundPreview::Play(const std::string& hostPath, const std::string& shownName,
                        std::string& why) {
  off_t size = 0;
  if (!IsRegularFile(hostPath, &size)) {
    why = shownName + " cannot be played: there is no such file";
    return false;
  }
  const std::string up = UpperAscii(hostPath);
  std::unique_ptr<SoundSource> source;
  if (EndsWith(up, ".VOC")) {
    if (size > kMaxVocBytes) {
      why = shownName + " is too large for a sound file";
      return false;
    }
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
      why = shownName + " cannot be read";
      return false;
    }
    VocSound sound;
    std::string reason;
    if (!ParseVoc(bytes.str(), sound, reason)) {
      why = shownName + ": " + reason;
      return false;
    }
    source = std::make_unique<VocSource>(std::move(sound));
  } else if (EndsWith(up, ".CMF") || EndsWith(up, ".MUS")) {
    const bool mus = EndsWith(up, ".MUS");
    // The renderer looks for the bank by the names the player's driver tried: the song's own
    // timbre bank (.SND, or .TIM) or instrument bank (.BNK), else the common TIMBRES.SND.
    if (mus) {
      const std::string stem = Stem(hostPath);
      bool bank = false;
      for (const std::string& name :
           {stem + ".SND", stem + ".TIM", stem + ".BNK", std::string("TIMBRES.SND")})
        bank = bank || !Beside(hostPath, name).empty();
      if (!bank) {
        why = shownName + " needs its instrument bank: " + UpperAscii(stem) + ".SND or " +
              UpperAscii(stem) + ".BNK (or TIMBRES.SND) beside it";
        return false;
      }
    }
    auto music = std::make_unique<MusicSource>();
    const FindBeside find = [this, hostPath](const std::string& name) {
      return Beside(hostPath, name);
    };
    if (!music->Start(hostPath, shownName, find, limits_, why)) return false;
    source = std::move(music);
  } else {
    why = shownName + " is no sound file (.VOC, .CMF or .MUS)";
    return false;
  }

  const std::vector<std::string> command =
      SplitCommandLine(command_.empty() ? std::string(kDefaultSoundCommand) : command_);
  // A song may play for minutes with no idle wait: the journal is brought up to date first.
  con_.FinishIdleWork();
  std::vector<uint16_t> saved;
  con_.SaveRect(kStatusRow, 1, kStatusRow, Screen::kColumns, saved);
  con_.PrintAt(Fit(" Playing " + shownName + "  -  any key stops it", Screen::kColumns), kStatusRow,
               1, kPlayingAttr);
  con_.Flush();
  // The key that stops the sound stays queued: it goes on to do what it does.
  PlayOutcome outcome;
  try {
    outcome = PlaySound(command, *source, [this] { return con_.KeyQueued(); });
  } catch (...) {
    con_.RestoreRect(kStatusRow, 1, kStatusRow, Screen::kColumns, saved);
    throw;
  }
  con_.RestoreRect(kStatusRow, 1, kStatusRow, Screen::kColumns, saved);
  if (outcome.ok) return true;
  why = outcome.why;
  // A failure of the command (not of the file) says how to choose another one.
  if (!outcome.sourceFailed) why = WithChoice(why);
  return false;
}

}  // namespace tessaly
