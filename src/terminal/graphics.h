// Pictures on the terminal: what it can show them with, found by asking it (never from TERM),
// and the bytes that put a picture over the screen.
//
// The questions go out at the start without waiting for the answers, which come in with the
// keys: the cell size in pixels (CSI 16 t) and the primary device attributes (DA1), whose 4
// means sixel graphics. A terminal of the VT220 family or later (DA1 62 and up) is asked the
// kitty graphics query next, fenced by a second DA1: an answer before the fence means the kitty
// protocol. Older terminals (the Linux console, tmux 3.3) are not asked it, as they may print
// what they do not know; no answer at all means coloured half blocks.
#pragma once
#include <string>
#include <string_view>

#include "console/backend.h"

namespace tessaly {

class GraphicsProbe {
 public:
  // The first questions, written at the start.
  static std::string FirstQuestion();
  // Looks at bytes the terminal sent (the answers among keys, split anywhere). Returns bytes
  // to write to the terminal now (the kitty query), else "".
  std::string Note(std::string_view bytes);
  // Still waiting for an answer.
  bool Open() const { return stage_ != Stage::kDone; }
  // No answer came in time: what is known so far stands.
  void GiveUp() { stage_ = Stage::kDone; }

  GraphicsKind Kind() const;
  bool Sixel() const { return sixel_; }
  bool Kitty() const { return kitty_; }
  // The cell size the terminal reported (CSI 6 ; height ; width t); 0 where it did not.
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

 private:
  enum class Stage { kAskedAttributes, kAskedKitty, kDone };
  // Acts on one complete answer (a CSI or APC sequence).
  void Answer(std::string_view seq);

  Stage stage_ = Stage::kAskedAttributes;
  std::string tail_;   // the start of an answer split across reads
  std::string write_;  // what Answer wants written
  bool sixel_ = false, kitty_ = false;
  int cellWidth_ = 0, cellHeight_ = 0;
};

// The bytes that show overlay on a terminal of the given ability: the cursor and pen saved,
// the picture from its top-left cell (a sixel or kitty sequence, or cells with their colours),
// the cursor and pen brought back, so that the screen writer's idea of them stays true.
std::string OverlayBytes(const GraphicsOverlay& overlay, const GraphicsAbility& ability);
// The bytes that take pictures of the given kind off the terminal before the screen is drawn
// again (a kitty picture lies on a layer of its own that clearing does not touch).
std::string ClearGraphicsBytes(GraphicsKind kind);

}  // namespace tessaly
