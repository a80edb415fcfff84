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
//   ESC ] ... BEL      a terminal's reply string (or ended by ESC \): dropped whole; so is
//   ESC P ... ESC \    a device control string. Past kMaxControlString the rest is dropped as it
//                      comes, up to the string's end or a pause
//   UTF-8              characters mapped to code page 437 (one without a form there is refused);
//                      in a terminal of an 8-bit character set, its bytes through a table
//   CSI < b;x;y M/m    SGR mouse reports, the wheel among them; CSI M b x y, the old form
//   CSI 200~ .. 201~   bracketed paste: everything between is one Paste event, never keys
// An unknown or broken sequence is dropped whole: none of its bytes ever becomes a typed key.
//
// Keypad: the program leaves the keypad in its normal mode, where the terminal sends the
// keypad's digits as digits and its cursor keys as cursor keys, as a PC keyboard does with Num
// Lock on and off. Where a terminal is in application keypad mode anyway, ESC O p..y and ESC O n
// are taken as the digits 0..9 and "."; Shift with them is reported as Shift, as the PC reports
// Shift with a keypad digit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace tessaly {

// How long a lone ESC (or any unfinished sequence) is held back waiting for the rest of it.
constexpr int kEscapeTimeoutMs = 25;

// How long a paste may pause before it counts as ended: a terminal that never sends the end
// mark must not swallow the keys typed after it.
constexpr int kPasteTimeoutMs = 500;
// The longest paste kept (more than any script holds); the rest is dropped and the paste marked
// as too long.
constexpr size_t kMaxPasteBytes = 1 << 20;
// The longest control string (ESC ] or ESC P) held back whole.
constexpr size_t kMaxControlString = 64 * 1024;

// The character set of the terminal's keyboard beyond ASCII: UTF-8, or one byte a character,
// with each byte 0x80..0xFF mapped to its code page 437 byte (0: none there).
struct KeyCharset {
  bool utf8 = true;
  std::array<uint8_t, 128> high{};
};

// What the decoder remembers between events: the mouse buttons held (the old mouse report does
// not say which button was released), and the keyboard's character set (null: UTF-8).
struct DecoderState {
  int heldButtons = 0;
  const KeyCharset* charset = nullptr;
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
// a lone ESC as Escape, anything else unfinished dropped. The paste marks come out as Dropped;
// InputDecoder gives them their meaning.
DecodeStep DecodeInput(std::string_view bytes, bool atEnd, DecoderState& state, InputEvent& ev);

// Pasted bytes in the keyboard's character set as code page 437 text: line ends and tabs are
// kept, a character without a form there (a control character too) becomes '?', counted in
// replaced.
std::string PastedToCp437(std::string_view bytes, const KeyCharset* charset, int& replaced);

// The decoder with its byte buffer and the escape timeout, for the terminal's input source.
// Time is passed in, so this too is tested without a terminal. Each byte is looked at a bounded
// number of times, so a flood of input costs time in proportion to its size; what it holds is
// what was fed and not yet decoded, plus a paste being gathered (at most kMaxPasteBytes).
class InputDecoder {
 public:
  explicit InputDecoder(const KeyCharset& charset = KeyCharset()) : charset_(charset) {
    state_.charset = &charset_;
  }
  InputDecoder(const InputDecoder&) = delete;
  InputDecoder& operator=(const InputDecoder&) = delete;
  // Forgets every byte and the paste being gathered (the terminal was away); keeps the charset.
  void Reset();
  void SetCharset(const KeyCharset& charset) { charset_ = charset; }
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
  bool HasPendingBytes() const { return pos_ < buffer_.size() || mode_ != Mode::Keys; }
  // The bytes of memory the decoder holds for input not yet handed out.
  size_t HeldBytes() const { return buffer_.capacity() + paste_.capacity(); }

 private:
  enum class Mode {
    Keys,       // decoding keys
    Paste,      // inside a bracketed paste: gathering its bytes
    SkipString  // inside a control string or sequence too long to hold: dropping to its end
  };
  bool PasteStep(InputEvent& ev, int64_t nowMs);
  void SkipStep(int64_t nowMs);
  void KeepPasted(std::string_view bytes);
  void EndPaste(InputEvent& ev);

  KeyCharset charset_;
  std::string buffer_;
  size_t pos_ = 0;  // bytes of buffer_ already decoded
  int64_t lastFeedMs_ = 0;
  DecoderState state_;
  int refusals_ = 0;
  Mode mode_ = Mode::Keys;
  std::string paste_;  // the raw bytes of the paste being gathered
  bool pasteTooLong_ = false;
  bool skipCsi_ = false;  // SkipString: the string is a control sequence (CSI), not ESC ] or P
};

}  // namespace tessaly
