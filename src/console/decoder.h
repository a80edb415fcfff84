// The terminal's input bytes turned into PC keys and mouse events.
//
// Terminals send keys as escape sequences that differ between xterm, tmux, screen and the Linux
// console; the decoder knows every form they send and gives one result for all of them: the PC
// key string (a character, or 0 and the scan code) with the Shift/Alt/Ctrl state reported with
// it, or a mouse event at a cell. It never reads anything itself: it works on the bytes it is
// given, so it is tested as a table.
//
// What it understands:
//   ESC O x            cursor keys, F1..F4, application-keypad keys
//   CSI n ~, CSI n;m ~ the editing block (Home Ins Del End PgUp PgDn), F1..F12
//   CSI 1;m x          cursor keys and F1..F4 with modifiers (m = 1 + Shift 1 + Alt 2 + Ctrl 4)
//   CSI [ A..E         F1..F5 on the Linux console
//   CSI Z              Shift+Tab
//   CSI cp;m u         a character key with modifiers (also CSI 27;m;cp ~)
//   ESC key            Alt+key (ESC followed by a whole sequence: that key with Alt)
//   ESC alone          Escape, once kEscapeTimeoutMs passed without a following byte
//   ESC ] ... BEL      a terminal's reply string (or ended by ESC \): dropped whole
//   UTF-8              characters mapped to code page 437 (one without a form there is refused)
//   CSI < b;x;y M/m    SGR mouse reports; CSI M b x y, the old form
// An unknown or broken sequence is dropped whole: none of its bytes ever becomes a typed key.
//
// Keypad: the program leaves the keypad in its normal mode, where the terminal sends the
// keypad's digits as digits and its cursor keys as cursor keys, as a PC keyboard does with Num
// Lock on and off. Where a terminal is in application keypad mode anyway, ESC O p..y and ESC O n
// are taken as the digits 0..9 and "."; Shift with them is reported as Shift, as the PC reports
// Shift with a keypad digit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace tessaly {

// How long a lone ESC (or any unfinished sequence) is held back waiting for the rest of it.
constexpr int kEscapeTimeoutMs = 25;

// What the decoder remembers between events: the mouse buttons held (the old mouse report does
// not say which button was released).
struct DecoderState {
  int heldButtons = 0;
};

enum class DecodeStatus {
  Event,       // ev holds a key or mouse event
  Dropped,     // the bytes were an unknown or broken sequence, or something the PC has no key for
  Incomplete,  // more bytes are needed; wait kEscapeTimeoutMs, then decode with atEnd
  Refused,     // a character with no code page 437 form: the caller rings the bell
};

struct DecodeStep {
  DecodeStatus status;
  size_t used;  // bytes consumed (0 only when Incomplete)
};

// Decodes the first event at the front of bytes (which must not be empty). atEnd says that no
// more bytes are coming for now (the timeout passed): an unfinished sequence is then settled,
// a lone ESC as Escape, anything else unfinished dropped.
DecodeStep DecodeInput(std::string_view bytes, bool atEnd, DecoderState& state, InputEvent& ev);

// The decoder with its byte buffer and the escape timeout, for the terminal's input source.
// Time is passed in, so this too is tested without a terminal.
class InputDecoder {
 public:
  void Feed(std::string_view bytes, int64_t nowMs);
  // The next complete event; false when there is none (yet).
  bool Next(InputEvent& ev, int64_t nowMs);
  // Milliseconds until held-back bytes must be settled; -1 when nothing is held back.
  int MsUntilTimeout(int64_t nowMs) const;
  // Characters refused since the last call (each deserves a bell).
  int TakeRefusals() {
    int n = refusals_;
    refusals_ = 0;
    return n;
  }
  bool HasPendingBytes() const { return !buffer_.empty(); }

 private:
  std::string buffer_;
  int64_t lastFeedMs_ = 0;
  DecoderState state_;
  int refusals_ = 0;
};

}  // namespace tessaly
