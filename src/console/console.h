// The console services: the PC text screen, keyboard, mouse, timer and speaker that every other
// part of the program uses. Nothing above this layer talks to a terminal.
//
// Rows and columns are 1-based; rectangles are (r1, c1, r2, c2), inclusive. An attribute of 255
// given to a writing operation means "write the characters only, keep the colours". Arguments
// outside the screen are clipped: nothing is ever written outside the grid.
#pragma once
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/screen.h"

namespace tessaly {

// A mouse hot spot: a rectangle of cells and the code it reports (negative: its record number).
struct HotSpot {
  int r1, c1, r2, c2, code;
};

// The text of a paste, in code page 437 bytes (see InputEvent).
struct PastedText {
  std::string text;
  int replaced = 0;      // characters without a code page form, stored as '?'
  bool tooLong = false;  // more came than is kept: text is only its start
};

// What a caller of PollKey and PeekKey takes besides the PC's keys; the others never see a
// paste or a wheel step (one waiting at the front of the queue is dropped for them).
enum KeyKinds : int { kPcKeys = 0, kTakesPaste = 1, kTakesWheel = 2 };

struct ConsoleOptions {
  int monitorType = 7;  // 7 colour VGA, 1 monochrome (--mono)
  bool quiet = false;   // no bell and no tunes (they still take their time)
};

class Console {
 public:
  static constexpr int kKeep = INT_MIN;  // "leave this part of the cursor as it is"
  static constexpr int kMaxQueuedKeys = 15;
  // Events taken from the input source ahead of their use at most: a flood of input waits in
  // the terminal, not here.
  static constexpr size_t kReadAhead = 64;

  Console(Screen& screen, Display& display, InputSource& input, ConsoleOptions options = {});

  Screen& screen() { return screen_; }
  Display& display() { return display_; }

  // ---- Writing text ----
  void PrintAt(std::string_view s, int row, int col, int attr);
  void PrintHere(const std::string& s, int attr);
  void PrintHere0(const std::string& s, int attr);
  // kind: 1 mono memory, 2 colour with retrace wait, 3 colour; -t maps from monitor type t.
  void PrintDirect(const std::string& s, int attr, int kind, int row, int col);
  // Draws n elements of lines from `first` on n rows from the cursor: characters
  // start..start+width-1 of each, padded with blanks.
  void PrintLines(const std::vector<std::string>& lines, int first, int n, int start, int width,
                  int attr);
  void PrintLinesOnPage(const std::vector<std::string>& lines, int first, int n, int start,
                        int width, int attr, int page);
  // As PrintLines over n fixed-length records lying one after another in buffer.
  void PrintRecords(const std::string& buffer, int recordLength, int n, int start, int width,
                    int attr);

  // ---- Rectangles ----
  void ClearRect(int r1, int c1, int r2, int c2, int attr);
  void PaintRect(int r1, int c1, int r2, int c2, int attr);
  void PaintRect0(int r1, int c1, int r2, int c2, int attr);
  void DrawBox(int r1, int c1, int r2, int c2, int style, int attr);
  // Screen images: cells row by row, character in the low byte, attribute in the high byte.
  void SaveRect(int r1, int c1, int r2, int c2, std::vector<uint16_t>& image);
  void RestoreRect(int r1, int c1, int r2, int c2, const std::vector<uint16_t>& image);
  void SaveRect0(int r1, int c1, int r2, int c2, std::vector<uint16_t>& image);
  void RestoreRect0(int r1, int c1, int r2, int c2, const std::vector<uint16_t>& image);
  void RestoreRectPart(int r1, int c1, int r2, int c2, int imageWidth,
                       const std::vector<uint16_t>& image);
  static int RectCellCount(int r1, int c1, int r2, int c2) { return (r2 - r1 + 1) * (c2 - c1 + 1); }
  void ScrollRectUp(int r1, int c1, int r2, int c2, int n, int page = -1);
  void ScrollRectDown(int r1, int c1, int r2, int c2, int n, int page = -1);
  void ScrollRectLeft(int r1, int c1, int r2, int c2, int n, int page = -1);
  void ScrollRectRight(int r1, int c1, int r2, int c2, int n, int page = -1);
  // ScrollRectLeft (n > 0) or ScrollRectRight (n < 0) of the rectangle, with the columns that
  // came free written as PrintLines would, in the cells' own colours: row r1 + k shows element
  // first + k of lines from character `start` on. One pass over the rows; the cursor stays.
  void ScrollLinesSideways(const std::vector<std::string>& lines, int first, int start, int r1,
                           int c1, int r2, int c2, int n);

  // ---- State and colours ----
  int MonitorType() const { return options_.monitorType; }
  // True for the monitor types the program treats as colour.
  bool IsColour() const;
  void VideoState(int& mode, int& page, int& pageSize, int& rows, int& columns) const;
  int Rows() const { return screen_.rows(); }
  static int MakeAttr(int fg, int bg);
  static void SplitAttr(int attr, int& fg, int& bg);

  // ---- Cursor and plain output ----
  void Locate(int row = kKeep, int col = kKeep, int visible = kKeep, int start = kKeep,
              int end = kKeep);
  int CursorRow() const { return screen_.cursorRow; }
  int CursorCol() const { return screen_.cursorCol; }
  bool CursorVisible() const { return screen_.cursorVisible; }
  int CursorStart() const { return screen_.cursorStart; }
  int CursorEnd() const { return screen_.cursorEnd; }
  void SetColour(int fg, int bg);
  void ClearScreen();
  void PrintText(const std::string& s, bool newLine);
  void SetTextMode(int columns, int rows);

  // ---- Keyboard ----
  // Next key string, removed; "" when none (never waits). kinds: KeyKinds it takes.
  std::string PollKey(int kinds = kPcKeys);
  int PeekKey(int kinds = kPcKeys);  // next key's code, left in the queue; 0 when none
  // The text of the paste whose key (0, scan::Paste) PollKey returned last; taken once.
  PastedText TakePaste();
  // Removes the first queued key equal to key, the others staying in order; true when there
  // was one. For a loop that waits on something else (a child program) and looks at the keys
  // in between: it never waits and does not count as an idle poll.
  bool TakeQueuedKey(const std::string& key);
  // True when a key of kinds is queued, left in the queue. Like TakeQueuedKey it never waits
  // and is no idle poll: for a loop that waits on something else (a sound playing).
  bool KeyQueued(int kinds = kPcKeys);
  int FlushAndReadKey();  // discards waiting keys, then waits for one; its key code
  int ShiftKeyDown();     // -1 while Shift is held (as reported with the last key read)
  int AltKeyDown();       // -1 while Alt is held (as reported with the last key read)
  void StuffKeys(const std::string& keys);  // replaces the queue; at most 15 keys

  // ---- Mouse ----
  void InitMouse(int& present);
  bool MousePresent() const { return mousePresent_; }
  void ShowMouse();
  void HideMouse();
  int MouseHideCount() const { return hideCount_; }
  void MouseState(int& x, int& y, int& buttons);
  void MouseButtonPresses(int button, int& status, int& count, int& x, int& y);
  void SetMousePos(int x, int y);
  void MouseLimits(int r1, int c1, int r2, int c2);
  // table[0] is record 1; records n down to 1 are searched.
  void MouseHotSpot(const std::vector<HotSpot>& table, int n, int& row, int& col, int& button,
                    int& hit);
  int WaitKeyOrClick(int& row, int& col);
  // Waits until the buttons of mask (bits: 1 left, 2 right, 4 middle) are up, reading the input
  // all the while (blocking, never spinning). A key or a paste that comes meanwhile ends the
  // wait as the release would: those buttons count as up from then on (a release lost outside
  // the window must not leave every loop waiting for it), and the key stays queued for the
  // caller. Returns the buttons still held.
  int WaitButtonsUp(int mask = 7);
  static constexpr int kCellWidth = 8, kCellHeight = 8;

  // ---- Timer and sound ----
  int32_t TickCount();
  void WaitTicks(int n);
  int32_t CalibrateDelay();
  void Pause(int n, int32_t calibration);
  void PlayTune(int n);
  void Bell();
  void SleepMs(int ms);

  // ---- Terminal ----
  // Brings the terminal up to date now.
  void Flush();
  // Gives the terminal back (DOS shell, player) and takes it again.
  void Suspend();
  void Resume();
  // After Suspend: the terminal cleared and text on its first row in the colours of attr.
  void NoteOnTerminal(const std::string& text, int attr);

  // ---- Diagnostics ----
  // Called with every input event as the console takes it in (a key when it is queued, a mouse
  // report when it is applied), in the order they came; the key test screen logs them. An
  // empty function ends it.
  void SetInputObserver(std::function<void(const InputEvent&)> observer) {
    observer_ = std::move(observer);
  }

  // Called by every loop that found nothing to do and is about to poll again: after a couple of
  // empty polls it shows the screen and then blocks until input comes (a key, the mouse, a
  // signal), so polling loops neither spin nor delay a key nor wake while nothing happens. Any
  // input resets it.
  void Idle();
  // A loop that waits for a time as well as for input says when: the next idle wait ends by
  // that tick count even when no input comes.
  void WakeAtTick(int32_t tick) { wakeTick_ = tick; }
  // Work done only while the program waits for input (the journal), never between a key and
  // its screen: called with the time (ms since midnight, as NowMs) each time an idle wait is
  // about to block; it returns how many ms from now it wants to be called again, or
  // InputSource::kForever. An empty function ends it. Before the terminal is given to another
  // program (Suspend) it is called with kIdleTaskNow: what is waiting is done at once, since the
  // program may wait on that program for long.
  static constexpr int64_t kIdleTaskNow = -1;
  void SetIdleTask(std::function<int(int64_t nowMs)> task) { idleTask_ = std::move(task); }
  // Does what the idle task has waiting at once, as before Suspend: for a wait on another
  // program that may be long and reads no input meanwhile (a sound playing).
  void FinishIdleWork() {
    if (idleTask_) idleTask_(kIdleTaskNow);
  }
  // Milliseconds since local midnight, the clock of TickCount.
  int64_t NowMs() { return input_.NowMs(); }

 private:
  struct QueuedKey {
    std::string key;
    bool shift = false, alt = false;
    PastedText paste;  // the text of a paste key
  };
  void DropUnwanted(int kinds);
  void WriteChars(std::string_view s, int row, int col, int attr);
  // Rows r1..r2 of columns c1..c2 take the cells of the row `by` rows further down (up for a
  // negative by); rows with none there become blanks of their own colours.
  void ShiftRows(int r1, int c1, int r2, int c2, int by);
  void PumpInput();
  void DiscardKeys();
  void NotePoll(bool foundSomething);
  // Idle's step; true when it waited for input.
  bool IdleStep();
  // Pumps the input; true when a key of kinds is queued. An empty look counts as an idle poll.
  bool KeyWaiting(int kinds);
  void ApplyMouse(const InputEvent& ev);
  void ObserveMouse();
  int MouseX() const;
  int MouseY() const;

  Screen& screen_;
  Display& display_;
  InputSource& input_;
  ConsoleOptions options_;

  int colourFg_ = 7, colourBg_ = 0;
  std::string windowText_;  // PrintLines' row text, kept to spare an allocation per row

  std::deque<QueuedKey> keys_;
  PastedText lastPaste_;
  std::deque<InputEvent> pending_;  // events read but not yet applied, in order
  bool lastShift_ = false, lastAlt_ = false;
  int emptyPolls_ = 0;
  int64_t wakeTick_ = -1;  // the tick an idle wait must end by; -1 none
  std::function<void(const InputEvent&)> observer_;
  std::function<int(int64_t)> idleTask_;

  bool mousePresent_ = false;
  int hideCount_ = 1;
  int mouseX_ = 0, mouseY_ = 0, mouseButtons_ = 0;
  int pressCount_[3] = {0, 0, 0};
  int pressX_[3] = {0, 0, 0}, pressY_[3] = {0, 0, 0};
  int limitX1_ = 0, limitY1_ = 0, limitX2_ = 79 * 8, limitY2_ = 24 * 8;
  bool mouseUnobserved_ = false;  // the last applied mouse change has not been looked at yet
  bool justLooked_ = false;       // the last look at the input was a poll that found no key
  int unobservedPumps_ = 0;
};

}  // namespace tessaly
