// The two seams between the console and the world: where the cell grid is shown, and where input
// and time come from. The terminal backend implements both for the real program; the headless
// backend implements both for tests.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaly {

constexpr int64_t kMsPerDay = 24LL * 3600 * 1000;

class Screen;

// One decoded input event, in the order the terminal (or a test script) delivered it.
struct InputEvent {
  // Key: a key. Mouse: a press, release or move. Wheel: one step of the mouse wheel, which the
  // PC's mouse did not have (it leaves the buttons and press counters alone). Paste: text the
  // terminal pasted, which is never taken as keys.
  enum class Kind { Key, Mouse, Wheel, Paste };
  Kind kind = Kind::Key;
  std::string key;  // Key: the key string (one character, or 0 and the scan code)
  bool shift = false, alt = false, ctrl = false;  // Key: the modifiers reported with it
  int row = 1, col = 1;  // Mouse, Wheel: the cell under the pointer, 1-based
  int buttons = 0;       // Mouse: buttons held after this event (1 left, 2 right, 4 middle)
  int pressed = 0;       // Mouse: the button bit this event pressed, 0 for a release or a move
  int wheel = 0;         // Wheel: -1 a step up (away from the user), 1 a step down
  // Paste: the text in code page 437 bytes, line ends as they came (CR LF, LF or CR); replaced
  // counts the characters without a code page form, stored as '?'; tooLong says that more came
  // than the decoder keeps, so text is only its start.
  std::string text;
  int replaced = 0;
  bool tooLong = false;
};

// Thrown by the headless backend when a test's input script is used up and the program waits
// for more input; a test catches it to end a run of the real loops.
struct InputExhausted : std::runtime_error {
  InputExhausted() : std::runtime_error("input script exhausted") {}
};

// Thrown by a terminal's input source when the terminal hung up or the program was asked to end
// (SIGHUP, SIGTERM): the program saves what it can and ends.
struct InputClosed : std::runtime_error {
  InputClosed() : std::runtime_error("the terminal hung up or the program was asked to end") {}
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings what the user sees up to date with the grid and the text cursor. Called when the
  // program is about to wait, so one step of work costs one update.
  virtual void Present(Screen& screen) = 0;
  // One bell (the PC speaker's beep).
  virtual void Bell() = 0;
  // Gives the terminal back in its normal modes (DOS shell, player); Resume takes it again and
  // repaints everything on the next Present.
  virtual void Suspend() {}
  virtual void Resume(Screen& /*screen*/) {}
  // While the terminal is given back: clears it and writes text (printable ASCII) on its first
  // row in the PC colours of attr, then the terminal's normal colours on the next row.
  virtual void WriteNote(const std::string& /*text*/, int /*attr*/) {}
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The next decoded event, if one is there; never blocks.
  virtual bool NextEvent(InputEvent& ev) = 0;
  // Blocks until input may be there, or ms milliseconds have passed.
  // kForever: no time limit.
  static constexpr int kForever = -1;
  virtual void WaitForInput(int ms) = 0;
  // Milliseconds since local midnight (the source of the tick count), below kMsPerDay.
  virtual int64_t NowMs() = 0;
  // Sleeps; the headless clock just moves on.
  virtual void SleepMs(int ms) = 0;
  // Whether a pointing device can report at all.
  virtual bool HasMouse() { return true; }
};

}  // namespace tessaly
