// The headless backend: no terminal at all. A test scripts the input (keys, mouse presses,
// releases and moves at cells, waits), runs real code, and reads the cell grid directly. Its
// clock is virtual: it moves only when the program waits, so timing runs instantly and
// deterministically. When the script is used up and the program waits for more input, it throws
// InputExhausted, which ends a run of the real loops.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/screen.h"

namespace tessaly {

class HeadlessBackend : public Display, public InputSource {
 public:
  // The virtual clock starts at 10:00 local time unless told otherwise.
  explicit HeadlessBackend(int64_t startMs = 10LL * 3600 * 1000) : nowMs_(startMs) {}

  // ---- the input script ----
  HeadlessBackend& Key(const std::string& keyString, bool shift = false, bool alt = false);
  HeadlessBackend& Ext(int scanCode, bool shift = false, bool alt = false);
  // Each byte one ordinary key (code page 437 bytes).
  HeadlessBackend& Type(const std::string& text);
  // Mouse events at a cell; button is a button bit (1 left, 2 right, 4 middle).
  HeadlessBackend& Press(int row, int col, int button = 1);
  HeadlessBackend& Release(int row, int col, int button = 7);
  HeadlessBackend& Move(int row, int col);
  HeadlessBackend& Click(int row, int col, int button = 1);
  // A step of the mouse wheel at a cell: -1 up, 1 down.
  HeadlessBackend& Wheel(int row, int col, int step);
  // A paste of text (code page 437 bytes), as the decoder gives it.
  HeadlessBackend& Paste(const std::string& text, int replaced = 0, bool tooLong = false);
  // The events after this one arrive only when the program has waited this long.
  HeadlessBackend& Wait(int ticks);
  HeadlessBackend& WaitMs(int ms);
  // The terminal hangs up here (or SIGTERM comes): from then on reading input throws
  // InputClosed, as the terminal backend does.
  HeadlessBackend& HangUp();
  bool ScriptEmpty() const { return script_.empty(); }
  size_t ScriptLeft() const { return script_.size(); }

  void SetMousePresent(bool present) { mousePresent_ = present; }

  // ---- Display ----
  void Present(Screen& screen) override {
    ++presents_;
    if (onPresent_) onPresent_(screen);
    // Taken, as a terminal takes them.
    screen.ClearMoves();
    for (int r = 1; r <= screen.rows(); ++r) screen.ClearDirty(r);
  }
  // Called with the grid at every Present: what had reached the terminal at that moment.
  void OnPresent(std::function<void(const Screen&)> observer) { onPresent_ = std::move(observer); }
  void Bell() override { ++bells_; }
  void Suspend() override { ++suspends_; }
  void Resume(Screen&) override { ++resumes_; }
  void WriteNote(const std::string& text, int attr) override {
    notes_.push_back({text, attr, suspends_ > resumes_});
  }
  // A note written while the terminal was given back: its text, attribute and whether the
  // terminal was away then.
  struct Note {
    std::string text;
    int attr = 0;
    bool suspended = false;
  };
  const std::vector<Note>& notes() const { return notes_; }

  // Graphics: the ability the test gives, and the overlays shown (with the grid as it was
  // presented just before each).
  void SetGraphics(const GraphicsAbility& ability) { graphics_ = ability; }
  GraphicsAbility Graphics() override { return graphics_; }
  void ShowGraphics(Screen& screen, const GraphicsOverlay& overlay) override {
    // The grid presented with it is the one under the picture.
    overlays_.push_back(overlay);
    overlayShown_ = true;
    Present(screen);
  }
  void HideGraphics(Screen& screen) override {
    overlayShown_ = false;
    ++hides_;
    Present(screen);
  }
  const std::vector<GraphicsOverlay>& overlays() const { return overlays_; }
  bool overlayShown() const { return overlayShown_; }
  int hides() const { return hides_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int waits() const { return waits_; }  // calls of WaitForInput
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }

  // ---- InputSource ----
  bool NextEvent(InputEvent& ev) override;
  void WaitForInput(int ms) override;
  int64_t NowMs() override { return nowMs_ % kMsPerDay; }  // as the real clock
  void SleepMs(int ms) override { nowMs_ += ms > 0 ? ms : 0; }
  bool HasMouse() override { return mousePresent_; }

 private:
  struct Item {
    bool isWait = false;
    bool isHangUp = false;
    int waitMs = 0;
    int64_t deadline = -1;
    InputEvent ev;
  };
  bool FrontWaiting();
  // A mouse event at a cell with the buttons now held; pressed is the bit this event pressed.
  HeadlessBackend& MouseEvent(int row, int col, int pressed);

  std::deque<Item> script_;
  std::function<void(const Screen&)> onPresent_;
  int64_t nowMs_;
  int heldButtons_ = 0;
  bool mousePresent_ = true;
  bool hungUp_ = false;
  std::vector<Note> notes_;
  GraphicsAbility graphics_;
  std::vector<GraphicsOverlay> overlays_;
  bool overlayShown_ = false;
  int hides_ = 0;
  int bells_ = 0, presents_ = 0, suspends_ = 0, resumes_ = 0, waits_ = 0;
  int idleWaits_ = 0;  // waits in a row with input there to be read, none of it read
};

// A console on the headless backend, ready for tests.
struct HeadlessConsole {
  explicit HeadlessConsole(int rows = 25, ConsoleOptions options = {})
      : screen(rows), io(), con(screen, io, io, options) {}
  Screen screen;
  HeadlessBackend io;
  Console con;
};

// A screen row's characters from column c1 to c2 as UTF-8 (code page 437 glyphs).
std::string ScreenText(const Screen& screen, int row, int c1 = 1, int c2 = Screen::kColumns);
// The same as raw code page 437 bytes.
std::string ScreenBytes(const Screen& screen, int row, int c1 = 1, int c2 = Screen::kColumns);

}  // namespace tessaly
