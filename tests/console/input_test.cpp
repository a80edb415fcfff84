// Keyboard, mouse and timer services on the headless console.
#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"

namespace tessaly {
namespace {

// ---- Keyboard ----

TEST(Keyboard, PeekThenPoll) {
  HeadlessConsole h;
  h.io.Ext(scan::Down).Key("a");
  EXPECT_EQ(h.con.PeekKey(), -80);
  EXPECT_EQ(h.con.PeekKey(), -80);  // still there
  EXPECT_EQ(h.con.PollKey(), std::string("\0P", 2));
  EXPECT_EQ(h.con.PeekKey(), 'a');
  EXPECT_EQ(h.con.PollKey(), "a");
  EXPECT_EQ(h.con.PollKey(), "");  // nothing waiting: empty, no wait
  EXPECT_EQ(h.con.PeekKey(), 0);
}

TEST(Keyboard, StuffKeys) {
  struct Case {
    std::string stuffed;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {std::string("\0;", 2), {ExtKey(59)}},
      {std::string("ab\0H", 4), {"a", "b", ExtKey(72)}},
      {std::string(20, 'x'), std::vector<std::string>(15, "x")},  // at most 15
      {std::string("\0", 1) + "\x50\r", {ExtKey(80), "\r"}},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    h.io.Key("q");
    h.con.PeekKey();  // "q" is in the queue now: stuffing replaces it
    h.con.StuffKeys(c.stuffed);
    std::vector<std::string> got;
    for (std::string k; !(k = h.con.PollKey()).empty();) got.push_back(k);
    EXPECT_EQ(got, c.keys);
  }
  HeadlessConsole h;
  h.io.Key("q");
  h.con.PeekKey();
  h.con.StuffKeys("");  // leaves the queue alone
  EXPECT_EQ(h.con.PollKey(), "q");
}

TEST(Keyboard, FlushAndReadKeyDiscardsWhatWaits) {
  HeadlessConsole h;
  h.io.Key("a").Key("b").Wait(1).Key("c");
  EXPECT_EQ(h.con.FlushAndReadKey(), 'c');
}

TEST(Keyboard, FlushDiscardsKeysBehindAMouseReport) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Click(3, 3).Key("a").Wait(1).Key("c");
  EXPECT_EQ(h.con.FlushAndReadKey(), 'c');
}

// An input source with a flood of keys waiting: it counts what the console takes from it, and
// ends a run once the flood is used up, as the headless script does.
class FloodSource : public InputSource {
 public:
  explicit FloodSource(long keys) : left_(keys) {}
  bool NextEvent(InputEvent& ev) override {
    if (left_ == 0) return false;
    --left_;
    ++taken_;
    ev = InputEvent{};
    ev.key = "x";
    return true;
  }
  void WaitForInput(int) override {
    if (left_ == 0) throw InputExhausted();
  }
  int64_t NowMs() override { return 0; }
  void SleepMs(int) override {}
  long taken() const { return taken_; }
  long left() const { return left_; }

 private:
  long left_, taken_ = 0;
};

// A megabyte of keys waiting: the console reads a bounded way ahead of what is used, so the
// flood waits at its source; a flush still discards every key of it.
TEST(Keyboard, AFloodIsReadOnlyAsFarAsItIsUsed) {
  Screen screen(25);
  HeadlessBackend display;
  FloodSource source(1 << 20);
  Console con(screen, display, source);
  for (long i = 1; i <= 1000; ++i) {
    ASSERT_EQ(con.PollKey(), "x");
    EXPECT_LE(source.taken(), i + static_cast<long>(Console::kReadAhead));
  }
  EXPECT_THROW(con.FlushAndReadKey(), InputExhausted);
  EXPECT_EQ(source.left(), 0);
}

TEST(Keyboard, ShiftAndAltFollowTheLastKeyRead) {
  HeadlessConsole h;
  h.io.Ext(scan::Right, true).Ext(scan::AltS, false, true).Key("x");
  EXPECT_EQ(h.con.ShiftKeyDown(), 0);
  h.con.PollKey();
  EXPECT_EQ(h.con.ShiftKeyDown(), -1);
  EXPECT_EQ(h.con.AltKeyDown(), 0);
  h.con.PollKey();
  EXPECT_EQ(h.con.ShiftKeyDown(), 0);
  EXPECT_EQ(h.con.AltKeyDown(), -1);
  h.con.PeekKey();  // a look does not change it
  EXPECT_EQ(h.con.AltKeyDown(), -1);
  h.con.PollKey();
  EXPECT_EQ(h.con.AltKeyDown(), 0);
}

TEST(Keyboard, PollingLoopsBlockInsteadOfSpinning) {
  HeadlessConsole h;
  h.io.Wait(10).Key("k");
  int polls = 0;
  while (h.con.PollKey().empty()) ++polls;
  EXPECT_LT(polls, 200);          // each empty poll after the first few waits
  EXPECT_GT(h.io.presents(), 0);  // and the screen was shown before waiting
}

// The poll that waits answers with what ended the wait: the caller does not go round its loop
// once more for a key that is already here.
TEST(Keyboard, APollThatWaitsReturnsTheKeyThatEndedTheWait) {
  HeadlessConsole h;
  h.io.Wait(10).Key("k").Wait(10).Key("j");
  EXPECT_EQ(h.con.PollKey(), "");
  EXPECT_EQ(h.con.PollKey(), "");  // shows the screen
  EXPECT_EQ(h.io.waits(), 0);
  EXPECT_EQ(h.con.PollKey(), "k");
  EXPECT_EQ(h.io.waits(), 1);
  EXPECT_EQ(h.con.PeekKey(), 0);
  EXPECT_EQ(h.con.PeekKey(), 0);
  EXPECT_EQ(h.con.PeekKey(), 'j');
  EXPECT_EQ(h.io.waits(), 2);
  EXPECT_EQ(h.con.PollKey(), "j");
}

// Mouse reports the program never looks at must not hold up the keys behind them.
TEST(Keyboard, UnobservedMouseReportsDoNotDelayKeys) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Press(5, 5);
  for (int c = 6; c < 30; ++c) h.io.Move(5, c);
  h.io.Release(5, 30).Key("a");
  std::string k;
  for (int i = 0; i < 1000 && (k = h.con.PollKey()).empty(); ++i) {
  }
  EXPECT_EQ(k, "a");
  EXPECT_EQ(h.io.waits(), 0);
}

TEST(Keyboard, ExhaustedScriptEndsTheRun) {
  HeadlessConsole h;
  h.io.Wait(1).Key("a");
  EXPECT_EQ(h.con.FlushAndReadKey(), 'a');
  EXPECT_THROW(h.con.FlushAndReadKey(), InputExhausted);
}

TEST(Keyboard, AHangUpEndsReadingForGood) {
  HeadlessConsole h;
  h.io.Key("a").HangUp().Key("b");
  EXPECT_THROW(
      {
        for (int i = 0; i < 10; ++i) h.con.PollKey();
      },
      InputClosed);
  EXPECT_THROW(h.con.FlushAndReadKey(), InputClosed);
}

// ---- Mouse ----

TEST(Mouse, InitShowAndHide) {
  HeadlessConsole h;
  int present = 0;
  h.con.InitMouse(present);
  EXPECT_EQ(present, -1);
  EXPECT_EQ(h.con.MouseHideCount(), 1);  // hidden after InitMouse
  h.con.ShowMouse();
  EXPECT_EQ(h.con.MouseHideCount(), 0);
  h.con.ShowMouse();  // already visible: no change
  EXPECT_EQ(h.con.MouseHideCount(), 0);
  h.con.HideMouse();
  h.con.HideMouse();
  EXPECT_EQ(h.con.MouseHideCount(), 2);
  h.con.ShowMouse();
  EXPECT_EQ(h.con.MouseHideCount(), 1);
  int x, y, b;
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x, 320);  // the screen's centre
  EXPECT_EQ(y, 96);
  EXPECT_EQ(b, 0);
}

TEST(Mouse, WithoutAMouseEverythingIsHarmless) {
  HeadlessConsole h;
  h.io.SetMousePresent(false);
  int present = 5;
  h.con.InitMouse(present);
  EXPECT_EQ(present, 0);
  h.io.Press(3, 3).Wait(1).Key("k");
  int x = 9, y = 9, b = 9;
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x + y + b, 0);
  int status = 9, count = 9;
  h.con.MouseButtonPresses(1, status, count, x, y);
  EXPECT_EQ(status + count + x + y, 0);
  int row = 7, col = 8, button = 9, hit = 10;
  h.con.MouseHotSpot({{1, 1, 25, 80, 5}}, 1, row, col, button, hit);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 8);
  EXPECT_EQ(button, 9);
  EXPECT_EQ(hit, 10);
  EXPECT_EQ(h.con.WaitKeyOrClick(row, col), 'k');
}

TEST(Mouse, CellRuleAndAQuickClickIsSeenHeld) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Click(5, 10);  // press and release arrive together
  int x, y, b;
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x, 72);  // (10 - 1) * 8
  EXPECT_EQ(y, 32);  // (5 - 1) * 8
  EXPECT_EQ(b, 1);
  h.con.MouseState(x, y, b);
  EXPECT_EQ(b, 0);
}

TEST(Mouse, ButtonPressCounters) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Click(2, 2).Click(3, 4).Click(9, 9, 2).Press(10, 11, 4);
  int x, y, b;
  for (int i = 0; i < 8; ++i) h.con.MouseState(x, y, b);  // let every report in
  int status, count;
  h.con.MouseButtonPresses(1, status, count, x, y);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x, 24);  // at the last left press: row 3, column 4
  EXPECT_EQ(y, 16);
  EXPECT_EQ(status, 4);  // the middle button is held now
  h.con.MouseButtonPresses(1, status, count, x, y);
  EXPECT_EQ(count, 0);  // the query reset it
  h.con.MouseButtonPresses(2, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 64);
  h.con.MouseButtonPresses(3, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(y, 72);
}

TEST(Mouse, LimitsAndSetPosition) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.con.MouseLimits(5, 10, 8, 20);
  int x, y, b;
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x, 152);  // the centre was outside: pulled to column 20
  EXPECT_EQ(y, 56);   // row 8
  h.con.SetMousePos(0, 0);
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x, 72);
  EXPECT_EQ(y, 32);
  h.io.Press(1, 1);
  h.con.MouseState(x, y, b);
  EXPECT_EQ(x, 72);  // the terminal's pointer is kept inside too
  EXPECT_EQ(y, 32);
  EXPECT_EQ(b, 1);
}

TEST(Mouse, HotSpots) {
  const std::vector<HotSpot> table = {
      {1, 1, 10, 40, 7}, {5, 5, 6, 20, 8}, {20, 1, 20, 80, -1}, {5, 5, 5, 5, 9}};
  struct Case {
    int row, col, button, n;
    int hit, gotButton;
  };
  const Case cases[] = {
      {2, 2, 1, 3, 7, 1},   {5, 6, 1, 3, 8, 1},  // overlapping: the later one
      {20, 50, 1, 3, 3, 1},                      // code -1: its record number
      {5, 5, 2, 4, 9, 2},   {5, 5, 2, 3, 8, 2},  // n leaves later records out
      {15, 60, 1, 4, 0, 1},                      // none: 0
      {5, 6, 5, 3, 8, 1},                        // left and middle: left
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    int present;
    h.con.InitMouse(present);
    h.io.Press(c.row, c.col, c.button);
    int row = 0, col = 0, button = -5, hit = -5;
    h.con.MouseHotSpot(table, c.n, row, col, button, hit);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
    EXPECT_EQ(button, c.gotButton) << c.row << "," << c.col;
    EXPECT_EQ(hit, c.hit) << c.row << "," << c.col << " n " << c.n;
  }
  // No button: the cell is reported, button and hit stay.
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Move(3, 4);
  int row = 0, col = 0, button = -5, hit = -5;
  h.con.MouseHotSpot(table, 4, row, col, button, hit);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(button, -5);
  EXPECT_EQ(hit, -5);
}

TEST(Mouse, WaitKeyOrClick) {
  {  // a key typed before the call is discarded
    HeadlessConsole h;
    int present, row = 0, col = 0;
    h.con.InitMouse(present);
    h.io.Key("a").Wait(1).Key("b");
    EXPECT_EQ(h.con.WaitKeyOrClick(row, col), 'b');
  }
  {  // a button held at the call must be let go first
    HeadlessConsole h;
    int present, row = 0, col = 0;
    h.con.InitMouse(present);
    h.io.Press(3, 3);
    h.con.MouseHotSpot({}, 0, row, col, row, col);  // the press is seen
    h.io.Wait(2).Release(3, 3).Wait(2).Press(7, 9, 2);
    row = col = 0;
    EXPECT_EQ(h.con.WaitKeyOrClick(row, col), kMouseRight);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(col, 9);
  }
  {  // the middle button
    HeadlessConsole h;
    int present, row = 0, col = 0;
    h.con.InitMouse(present);
    h.io.Wait(1).Press(4, 5, 4);
    EXPECT_EQ(h.con.WaitKeyOrClick(row, col), kMouseMiddle);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 5);
  }
  {  // left
    HeadlessConsole h;
    int present, row = 0, col = 0;
    h.con.InitMouse(present);
    h.io.Wait(1).Click(12, 40);
    EXPECT_EQ(h.con.WaitKeyOrClick(row, col), kMouseLeft);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(col, 40);
  }
  {  // an extended key's code
    HeadlessConsole h;
    int present, row = 0, col = 0;
    h.con.InitMouse(present);
    h.io.Wait(1).Ext(scan::F1);
    EXPECT_EQ(h.con.WaitKeyOrClick(row, col), -59);
  }
}

// ---- Timer and sound ----

TEST(Timer, TickCountFromTheVirtualClock) {
  HeadlessConsole h;  // 10:00
  EXPECT_EQ(h.con.TickCount(), 655200);
  h.io.SleepMs(1000);
  EXPECT_EQ(h.con.TickCount(), 655218);
}

TEST(Timer, WaitTicks) {
  struct Case {
    int n;
    int64_t minMs, maxMs;
  };
  const Case cases[] = {{0, 0, 0}, {-3, 0, 0}, {1, 1, 55}, {5, 220, 275}, {18, 935, 990}};
  for (const Case& c : cases) {
    HeadlessConsole h;
    const int64_t start = h.io.NowMs();
    h.con.WaitTicks(c.n);
    const int64_t took = h.io.NowMs() - start;
    EXPECT_GE(took, c.minMs) << c.n;
    EXPECT_LE(took, c.maxMs) << c.n;
  }
}

TEST(Timer, WaitTicksEndsAtMidnight) {
  HeadlessBackend io(kMsPerDay - 30);
  Screen s;
  Console con(s, io, io);
  con.WaitTicks(100);  // 100 ticks would run 5.5 s past midnight: the tick count starts again
  EXPECT_EQ(io.NowMs(), 0);
}

TEST(Timer, Pause) {
  HeadlessConsole h;
  const int64_t start = h.io.NowMs();
  h.con.Pause(44, h.con.CalibrateDelay());  // 44 units of 1/44 tick: one tick
  EXPECT_NEAR(static_cast<double>(h.io.NowMs() - start), 1000.0 / 18.2, 2.0);
  h.con.Pause(0, 1000);
  h.con.Pause(-5, 1000);
  EXPECT_NEAR(static_cast<double>(h.io.NowMs() - start), 1000.0 / 18.2, 2.0);
}

TEST(Sound, PlayTuneTakesItsTimeAndRingsOnce) {
  struct Case {
    int n, bells, ticks;
  };
  const Case cases[] = {{0, 0, 0}, {11, 0, 0}, {-1, 0, 0}, {1, 1, 5}, {5, 1, 5},
                        {6, 1, 4}, {7, 1, 10}, {8, 1, 8},  {9, 1, 6}, {10, 1, 7}};
  for (const Case& c : cases) {
    for (bool quiet : {false, true}) {
      ConsoleOptions o;
      o.quiet = quiet;
      HeadlessConsole h(25, o);
      const int32_t start = h.con.TickCount();
      h.con.PlayTune(c.n);
      EXPECT_EQ(h.io.bells(), quiet ? 0 : c.bells) << c.n;
      const int32_t took = h.con.TickCount() - start;
      if (c.ticks == 0) {
        EXPECT_EQ(took, 0) << c.n;
      } else {  // one tick to align with the clock, then the notes
        EXPECT_GE(took, c.ticks) << c.n;
        EXPECT_LE(took, c.ticks + 1) << c.n;
      }
    }
  }
}

}  // namespace
}  // namespace tessaly
