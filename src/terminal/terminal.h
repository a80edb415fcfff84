// The terminal backend: the cell grid shown on a real terminal through the program's own
// diffing writer (writer.h), and the terminal's keys and mouse read through the
// program's own decoder.
//
// Output: one write() per Present of what changed, in the terminal's terminfo language. Input:
// raw mode, the terminal's bytes read with poll/read and decoded by InputDecoder. The terminal is
// given back in its normal modes on every way out: normal end, exceptions, Suspend, and fatal
// signals.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "terminal/decoder.h"

namespace tessaly {

// Makes the program's locale the user's, and UTF-8 (C.UTF-8 when the user's is not), since the
// terminal is written in UTF-8; numbers and string order stay those of the "C" locale. False
// when no UTF-8 locale could be had.
bool UseUtf8Locale();

struct TerminalConfig {
  int inFd = 0;                // where keys come from
  int outFd = 1;               // where the screen goes (also the terminal whose modes are set)
  const char* term = nullptr;  // terminfo name; nullptr: $TERM
  int rows = 25;               // the text screen's rows
  bool quiet = false;          // no bell for refused characters either
  bool handleSignals = true;   // restore the terminal on fatal signals; note hang-ups
  bool mono = false;           // the monochrome look whatever the terminal's colours
  std::string codeset;         // the character set the terminal shows; "" UTF-8
};

class TerminalBackend : public Display, public InputSource {
 public:
  // Takes the terminal. Returns nullptr with a message in error when it cannot (not a
  // terminal, unknown TERM).
  static std::unique_ptr<TerminalBackend> Open(const TerminalConfig& config, std::string& error);
  ~TerminalBackend() override;  // gives the terminal back
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // ---- Display ----
  void Present(Screen& screen) override;
  void Bell() override;
  void Suspend() override;
  void Resume(Screen& screen) override;
  void WriteNote(const std::string& text, int attr) override;
  // Pictures (terminal/graphics.h): what the terminal answered it can show them with, waiting
  // a moment at the first call for answers still on their way.
  GraphicsAbility Graphics() override;
  void ShowGraphics(Screen& screen, const GraphicsOverlay& overlay) override;
  void HideGraphics(Screen& screen) override;

  // ---- InputSource ----
  // Both throw InputClosed once a hang-up or termination was asked for, or the terminal is gone.
  bool NextEvent(InputEvent& ev) override;
  void WaitForInput(int ms) override;
  int64_t NowMs() override;
  void SleepMs(int ms) override;
  bool HasMouse() override { return true; }

  // True once SIGHUP or SIGTERM came (or the terminal went away): the program should save what
  // it can and end.
  bool TerminationRequested() const;
  // The terminal's size as last seen.
  int TerminalRows() const;
  int TerminalColumns() const;
  // Whether the terminal is too small for the screen and shows the notice instead.
  bool TooSmall() const { return tooSmall_; }
  bool HasSixteenColours() const { return sixteenColours_; }

  // Gives the terminal back at once (also done by the destructor); idempotent.
  void Restore();

 private:
  struct Impl;
  explicit TerminalBackend(std::unique_ptr<Impl> impl);
  // Reads what the terminal has (waiting up to timeoutMs); false when nothing came.
  bool ReadAvailable(int timeoutMs);
  // A look at the terminal without waiting, at most once a tick of the coarse clock while the
  // looks find nothing: a key's handling asks several times before its frame goes out.
  void LookForInput();
  // Acts on the signals noted by the handlers: a resize, a stop (SIGTSTP) and a continue.
  void HandleSignals();
  // The terminal's normal modes back (mouse off, main screen, the settings from before the
  // start), and the program's modes again, with everything repainted at the next Present.
  void GiveBack();
  void TakeAgain();
  void CheckSize();
  void ShowTooSmallNotice();
  void TakeTerminal();
  void UpdateRestoreString();
  void NoteMarginAnswer(std::string_view bytes);
  void NoteCursorReport(std::string_view bytes);
  void NoteGraphicsAnswer(std::string_view bytes);

  std::unique_ptr<Impl> impl_;
  InputDecoder decoder_;
  bool tooSmall_ = false;
  bool sixteenColours_ = true;
  bool suspended_ = false;
  bool restored_ = false;
  // Rings for input that was refused or dropped, once a second at most.
  void RefusalBell();
  int64_t lastRefusalBellMs_ = -1;
  int64_t emptyLookTick_ = -1;  // the coarse clock's tick of the last look that found nothing
};

// Sets the terminal up, builds the screen and the console on it, runs body, and gives the
// terminal back on every way out. A message goes to stderr when the terminal cannot be had or
// body throws; the result is body's, or 1 then.
int RunOnTerminal(const TerminalConfig& config, const ConsoleOptions& options,
                  const std::function<int(Console&, TerminalBackend&)>& body);

}  // namespace tessaly
