// The two seams between the console and the world: where the cell grid is shown, and where input
// and time come from. The terminal backend implements both for the real program; the headless
// backend implements both for tests.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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

// Thrown by the headless backend when the program keeps waiting for input that is there and
// never reads it: a loop that spins (on a terminal, at 100 % CPU for ever). A test fails on it
// instead of hanging.
struct InputSpinning : std::runtime_error {
  InputSpinning() : std::runtime_error("the program waits for input it never reads: it spins") {}
};

// Thrown by a terminal's input source when the terminal hung up or the program was asked to end
// (SIGHUP, SIGTERM): the program saves what it can and ends.
struct InputClosed : std::runtime_error {
  InputClosed() : std::runtime_error("the terminal hung up or the program was asked to end") {}
};

// How a terminal can show a picture, as it answered when asked: its own graphics (sixel, the
// kitty protocol) or coloured character cells.
enum class GraphicsKind { kBlocks, kSixel, kKitty };
struct GraphicsAbility {
  GraphicsKind kind = GraphicsKind::kBlocks;
  // Cells: 16 (or 8) palette colours, 256, or 1 << 24 for direct RGB; and whether half blocks
  // can be had (a UTF-8 terminal), else whole cells of a background colour.
  int colours = 16;
  bool halfBlocks = true;
  int cellWidth = 0, cellHeight = 0;  // a cell's size in pixels; 0 where not known
};

// A picture over the text screen, on a rectangle of cells (1-based, inclusive of top and left,
// rows x cols of them). The grid under it is not touched: taking the picture away shows the
// grid again exactly.
struct GraphicsOverlay {
  GraphicsKind kind = GraphicsKind::kBlocks;
  int top = 1, left = 1, rows = 0, cols = 0;
  // Sixel or kitty: the sequence that draws the picture from the top-left cell.
  std::string image;
  // Blocks: rows x cols cells, row by row. Colours as the ability's: 0xRRGGBB for direct RGB,
  // else a palette index.
  struct Cell {
    char32_t glyph = U' ';
    uint32_t fg = 0, bg = 0;
  };
  std::vector<Cell> cells;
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

  // What pictures can be shown with. The terminal asks at its start without waiting; the
  // first call may wait a moment for an answer that has not come yet.
  virtual GraphicsAbility Graphics() { return {}; }
  // Brings the grid up to date, then shows the overlay over it (replacing one shown before).
  virtual void ShowGraphics(Screen& screen, const GraphicsOverlay& /*overlay*/) { Present(screen); }
  // Takes a shown overlay away: the grid as it is, exactly, and no graphics left behind.
  virtual void HideGraphics(Screen& screen) { Present(screen); }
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
