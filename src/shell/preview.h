// Seeing or hearing the file a picker entry or a script line names, without leaving for the
// player: one place that takes a file by its kind. A picture is shown over the screen until a
// key or a click, and the screen is then exactly as before; a sound plays until it ends or a
// key stops it.
#pragma once
#include <string>

#include "pictures/picture.h"
#include "pictures/render.h"
#include "shell/sound_preview.h"

namespace tessaly {

class Console;

// Where on the player's screen a line puts its picture (SHOW @ X,Y): the picture is drawn
// there and the place is marked.
struct PreviewPlace {
  bool given = false;
  int x = 0, y = 0;
};

class Preview {
 public:
  Preview(Console& con, SoundPreview& sound) : con_(con), sound_(sound) {}

  // Shows (or plays) the host file by its kind. False with the reason in why for a file of no
  // kind it knows, or one that cannot be read; nothing is shown then.
  bool PreviewFile(const std::string& hostPath, const std::string& shownName,
                   const PreviewPlace& place, std::string& why);
  // True for the names PreviewFile takes.
  static bool Previewable(const std::string& name);

  // Pixel Locate: the picture (or the player's empty screen for "") with a cross at x, y, which
  // the arrows move a pixel (ten with Shift) and a click puts under the pointer. Enter gives
  // back the cross's place in x and y and true; Escape (or the right button) false with x and
  // y as they were. False with the reason in why, and nothing shown, for a file it cannot read.
  bool LocatePixel(const std::string& hostPath, const std::string& shownName, int& x, int& y,
                   std::string& why);

 private:
  // The screen saved, cleared and the picture shown; the destructor puts everything back.
  class Showing;
  bool ShowPicture(const std::string& hostPath, const std::string& shownName,
                   const PreviewPlace& place, std::string& why);

  Console& con_;
  SoundPreview& sound_;
};

}  // namespace tessaly
