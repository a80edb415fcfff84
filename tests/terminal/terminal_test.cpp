// The terminal backend on a pseudo-terminal: what it writes, what it reads, its modes.
#include "terminal/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>

#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "support/need.h"

// libtinfo keeps the block it sets up before a terminal type is known when the type turns out
// to be unknown; nothing can free it. Under LeakSanitizer that one block is expected.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:new_prescr\n";
}

namespace tessaly {
namespace {

class Pty {
 public:
  Pty(int rows = 25, int cols = 80) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    CloseMaster();
  }
  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the pty";
  }
  // Everything written to the terminal so far (waits until it stops coming).
  std::string Output() {
    std::string out;
    char buf[8192];
    for (;;) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 60) <= 0) break;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  bool Canonical() const {
    termios t{};
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
  }

 private:
  int master_ = -1, slave_ = -1;
  bool ok_ = false;
};

TerminalConfig ConfigFor(const Pty& pty, const char* term = "xterm-256color") {
  TerminalConfig c;
  c.inFd = pty.slave();
  c.outFd = pty.slave();
  c.term = term;
  c.handleSignals = false;  // the test process keeps its own handlers
  return c;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseUtf8Locale();
    TESSALY_NEED(pty_.ok(), "no pseudo-terminal available");
  }
  std::unique_ptr<TerminalBackend> Open(const char* term = "xterm-256color") {
    std::string error;
    auto b = TerminalBackend::Open(ConfigFor(pty_, term), error);
    EXPECT_TRUE(b) << error;
    return b;
  }
  // Waits for the next event (up to about a second).
  bool Next(TerminalBackend& b, InputEvent& ev) {
    for (int i = 0; i < 40; ++i) {
      if (b.NextEvent(ev)) return true;
      b.WaitForInput(25);
    }
    return false;
  }
  // Types a, an answer of the terminal's in two pieces (the second read with b), then nothing:
  // both keys come, the answer is never typed.
  void TypeSplitBetweenKeys(TerminalBackend& b, const std::string& first, const std::string& rest) {
    pty_.Type("a" + first);
    InputEvent ev;
    ASSERT_TRUE(Next(b, ev));
    EXPECT_EQ(ev.key, "a");
    pty_.Type(rest + "b");
    ASSERT_TRUE(Next(b, ev));
    EXPECT_EQ(ev.key, "b");
    EXPECT_FALSE(Next(b, ev));
  }
  Pty pty_;
};

TEST_F(TerminalTest, RefusesWhatIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalConfig c;
  c.inFd = fds[0];
  c.outFd = fds[1];
  c.handleSignals = false;
  std::string error;
  EXPECT_FALSE(TerminalBackend::Open(c, error));
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  close(fds[0]);
  close(fds[1]);
}

TEST_F(TerminalTest, RefusesAnUnknownTerminalType) {
  std::string error;
  EXPECT_FALSE(TerminalBackend::Open(ConfigFor(pty_, "no-such-terminal-here"), error));
  EXPECT_NE(error.find("no-such-terminal-here"), std::string::npos) << error;
  EXPECT_TRUE(pty_.Canonical());  // nothing was changed
}

TEST_F(TerminalTest, TakesTheTerminalAndGivesItBack) {
  {
    auto b = Open();
    const std::string start = pty_.Output();
    EXPECT_NE(start.find("\x1B[?1049h"), std::string::npos);             // the alternate screen
    EXPECT_NE(start.find("\x1B[?1002h\x1B[?1006h"), std::string::npos);  // mouse reports
    EXPECT_FALSE(pty_.Canonical());
  }
  const std::string end = pty_.Output();
  EXPECT_NE(end.find("\x1B[?1006l"), std::string::npos);
  EXPECT_NE(end.find("\x1B[?1002l"), std::string::npos);
  EXPECT_NE(end.find("\x1B[?1049l"), std::string::npos);
  EXPECT_TRUE(pty_.Canonical());
}

// Meta and Alt as ESC (the terminal's own setting saved first), bracketed paste and the mouse
// are asked for at the start, and given back on every way out: the end, a program run in
// between (the DOS shell, the player) and the restore of a deadly signal.
constexpr const char* kModesAskedFor[] = {"\x1B[?1036;1039s", "\x1B[?1036h", "\x1B[?1039h",
                                          "\x1B[?2004h", "\x1B[?1002h\x1B[?1006h"};
constexpr const char* kModesGivenBack[] = {"\x1B[?2004l", "\x1B[?1006l", "\x1B[?1002l",
                                           "\x1B[?1036;1039r"};

void ExpectModes(const std::string& out, const char* const* modes, size_t n, const char* when) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_NE(out.find(modes[i]), std::string::npos)
        << when << ": " << ::testing::PrintToString(modes[i]) << " in "
        << ::testing::PrintToString(out);
}

TEST_F(TerminalTest, InputModesAreAskedForAndGivenBackOnEveryWayOut) {
  Screen screen(25);
  {
    auto b = Open();
    ExpectModes(pty_.Output(), kModesAskedFor, std::size(kModesAskedFor), "start");
    b->Present(screen);
    pty_.Output();
    b->Suspend();
    ExpectModes(pty_.Output(), kModesGivenBack, std::size(kModesGivenBack), "suspend");
    b->Resume(screen);
    ExpectModes(pty_.Output(), kModesAskedFor, std::size(kModesAskedFor), "resume");
  }
  ExpectModes(pty_.Output(), kModesGivenBack, std::size(kModesGivenBack), "end");

  // A deadly signal: the handler writes the restore string before the program dies.
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TerminalConfig c = ConfigFor(pty);
    c.handleSignals = true;
    std::string error;
    auto b = TerminalBackend::Open(c, error);
    if (!b) _exit(2);
    raise(SIGFPE);
    _exit(3);
  }
  int status = 0;
  std::string out;
  for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) out += pty.Output();
  out += pty.Output();
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  ExpectModes(out, kModesAskedFor, std::size(kModesAskedFor), "signal start");
  const size_t started = out.find("\x1B[?2004h");
  ASSERT_NE(started, std::string::npos);
  ExpectModes(out.substr(started), kModesGivenBack, std::size(kModesGivenBack), "signal");
}

TEST_F(TerminalTest, DecodesTheTerminalsBytes) {
  auto b = Open();
  pty_.Type(
      "\x1B[1;2C"
      "a"
      "\x1B[<0;10;5M");
  InputEvent ev;
  ASSERT_TRUE(Next(*b, ev));
  EXPECT_EQ(ev.key, ExtKey(scan::Right));
  EXPECT_TRUE(ev.shift);
  ASSERT_TRUE(Next(*b, ev));
  EXPECT_EQ(ev.key, "a");
  ASSERT_TRUE(Next(*b, ev));
  EXPECT_EQ(ev.kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(ev.row, 5);
  EXPECT_EQ(ev.col, 10);
  EXPECT_EQ(ev.buttons, 1);
  // A lone ESC: Escape once its timeout has run out.
  pty_.Type("\x1B");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(Next(*b, ev));
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(ev.key, "\x1B");
  EXPECT_GE(took, std::chrono::milliseconds(kEscapeTimeoutMs - 5));
}

TEST_F(TerminalTest, ACharacterWithoutACodePageFormRingsTheBell) {
  auto b = Open();
  pty_.Output();
  pty_.Type("\xE2\x82\xAC");  // the euro sign
  InputEvent ev;
  EXPECT_FALSE(Next(*b, ev));
  EXPECT_EQ(pty_.Output(), "\a");
}

// A paste full of characters the code page lacks rings once, not once a character.
TEST_F(TerminalTest, RefusedCharactersRingAtMostOnceASecond) {
  auto b = Open();
  pty_.Output();
  std::string euros;
  for (int i = 0; i < 200; ++i) euros += "\xE2\x82\xAC";
  InputEvent ev;
  for (int burst = 0; burst < 3; ++burst) {
    pty_.Type(euros);
    while (b->NextEvent(ev)) {
    }
    b->WaitForInput(20);
    while (b->NextEvent(ev)) {
    }
  }
  const std::string out = pty_.Output();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1) << ::testing::PrintToString(out);
}

// Keys are read in the character set of the user's locale: é from a Latin-1 terminal (the C
// locale) and from a UTF-8 one are both code page 437's 0x82.
TEST_F(TerminalTest, KeysComeInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::string typed;
  };
  const Case cases[] = {{"C", "\xE9"}, {"C.UTF-8", "\xC3\xA9"}};
  const char* was = getenv("LC_ALL");
  const std::string saved = was ? was : "";
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    setenv("LC_ALL", c.locale, 1);
    std::string error;
    auto b = TerminalBackend::Open(ConfigFor(pty), error);
    if (was) {
      setenv("LC_ALL", saved.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    ASSERT_TRUE(b) << error;
    pty.Type(c.typed);
    InputEvent ev;
    bool got = false;
    for (int i = 0; i < 40 && !got; ++i) {
      got = b->NextEvent(ev);
      if (!got) b->WaitForInput(25);
    }
    ASSERT_TRUE(got) << c.locale;
    EXPECT_EQ(ev.key, "\x82") << c.locale;
  }
}

TEST_F(TerminalTest, CellsGoOutAsGlyphsNeverAsControlCodes) {
  auto b = Open();
  Screen screen(25);
  for (int c = 0; c < 32; ++c) screen.SetCell(1, c + 1, static_cast<uint16_t>(c | (0x1E << 8)));
  screen.SetCell(2, 1, static_cast<uint16_t>(127 | (0x07 << 8)));
  screen.SetCell(2, 2, static_cast<uint16_t>(219 | (0x07 << 8)));
  screen.SetCell(2, 3, static_cast<uint16_t>(0x9B | (0x07 << 8)));  // "¢", C1 CSI in Latin-1
  pty_.Output();
  b->Present(screen);
  const std::string out = pty_.Output();
  EXPECT_NE(out.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"), std::string::npos);
  EXPECT_NE(out.find("⌂█¢"), std::string::npos);
  for (unsigned char c : out) {
    const bool motion = c == 0x1B || c == '\r' || c == '\n' || c == '\b' || c == '\t';
    EXPECT_TRUE(c >= 0x20 || motion) << "control byte " << static_cast<int>(c);
  }
  // Nothing changed: nothing goes out.
  b->Present(screen);
  EXPECT_EQ(pty_.Output(), "");
  // One cell changed: a few bytes, not a repaint.
  screen.SetCell(10, 10, static_cast<uint16_t>('x' | (0x4F << 8)));
  b->Present(screen);
  const std::string one = pty_.Output();
  EXPECT_NE(one.find('x'), std::string::npos);
  EXPECT_LT(one.size(), 50u);
}

TEST_F(TerminalTest, PcColoursAsTerminalColours) {
  struct Case {
    const char* term;
    const char* yellowOnBlue;   // attribute 0x1E
    const char* blinkLightRed;  // attribute 0x9C: light red, blinking, on blue (kept)
  };
  // PC colour numbers swap bits 0 and 2 to become ANSI ones (PC 1 blue is ANSI 4); bright
  // foregrounds are real colours with 16 colours, bold with 8.
  const Case cases[] = {
      {"xterm-256color", "\x1B[93m\x1B[44mA", "\x1B[5m\x1B[91mB"},
      {"tmux-256color", "\x1B[93m\x1B[44mA", "\x1B[5m\x1B[91mB"},
      {"xterm", "\x1B[1m\x1B[33m\x1B[44mA", "\x1B[5m\x1B[31mB"},
  };
  for (const Case& c : cases) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto b = TerminalBackend::Open(ConfigFor(pty, c.term), error);
    ASSERT_TRUE(b) << error;
    Screen screen(25);
    b->Present(screen);
    pty.Output();
    screen.SetCell(3, 3, static_cast<uint16_t>('A' | (0x1E << 8)));
    screen.SetCell(3, 4, static_cast<uint16_t>('B' | (0x9C << 8)));
    b->Present(screen);
    const std::string out = pty.Output();
    EXPECT_NE(out.find(c.yellowOnBlue), std::string::npos)
        << c.term << ::testing::PrintToString(out);
    EXPECT_NE(out.find(c.blinkLightRed), std::string::npos)
        << c.term << ::testing::PrintToString(out);
  }
}

TEST_F(TerminalTest, CursorPositionVisibilityAndShape) {
  auto b = Open();
  Screen screen(25);
  screen.cursorRow = 5;
  screen.cursorCol = 7;
  b->Present(screen);
  std::string out = pty_.Output();
  EXPECT_NE(out.find("\x1B[5;7H"), std::string::npos) << ::testing::PrintToString(out);
  EXPECT_NE(out.find("\x1B[4 q"), std::string::npos);  // lines 6..7: an underline
  screen.cursorStart = 0;
  screen.cursorEnd = 7;
  b->Present(screen);
  out = pty_.Output();
  EXPECT_NE(out.find("\x1B[2 q"), std::string::npos) << ::testing::PrintToString(out);  // block
  screen.cursorVisible = false;
  b->Present(screen);
  out = pty_.Output();
  EXPECT_NE(out.find("\x1B[?25l"), std::string::npos) << ::testing::PrintToString(out);
}

// The editor's scroll goes out as the terminal's own scrolling, not as 20 repainted rows.
TEST_F(TerminalTest, AScrolledWindowGoesOutAsScrolling) {
  for (const char* term : {"xterm-256color", "tmux-256color"}) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    std::string error;
    auto b = TerminalBackend::Open(ConfigFor(pty, term), error);
    ASSERT_TRUE(b) << error;
    Screen screen(25);
    HeadlessBackend io;  // only for the console's input side
    Console con(screen, *b, io);
    con.DrawBox(3, 1, 24, 80, 1, 0x1B);
    for (int r = 4; r <= 23; ++r) {
      con.ClearRect(r, 2, r, 79, 0x1E);
      con.PrintAt("SHOW @ " + std::to_string(r * 7) + ",50 PIC" + std::to_string(r) + ".PCX 14", r,
                  2, 0x1E);
      con.PrintAt(std::string(1, static_cast<char>(r == 10 ? 254 : 176)), r, 80, 0x1B);
    }
    con.Flush();
    pty.Output();
    con.ScrollRectUp(4, 2, 23, 79, 1);
    con.PrintAt("FADE 12 PIC99.PCX 7", 23, 2, 0x1E);
    con.PrintAt(std::string(1, static_cast<char>(176)), 10, 80, 0x1B);
    con.PrintAt(std::string(1, static_cast<char>(254)), 11, 80, 0x1B);
    con.Flush();
    const std::string out = pty.Output();
    EXPECT_LT(out.size(), 400u) << term << ::testing::PrintToString(out);
    EXPECT_NE(out.find("FADE 12 PIC99.PCX 7"), std::string::npos) << term;
  }
}

TEST_F(TerminalTest, SuspendGivesNormalModesAndResumeTakesThemBack) {
  auto b = Open();
  Screen screen(25);
  b->Present(screen);
  pty_.Output();
  b->Suspend();
  EXPECT_TRUE(pty_.Canonical());
  const std::string off = pty_.Output();
  EXPECT_NE(off.find("\x1B[?1002l"), std::string::npos);
  EXPECT_NE(off.find("\x1B[?1049l"), std::string::npos);
  b->Bell();  // not while the other program has the terminal
  pty_.Type("typed for the shell");
  b->Resume(screen);
  b->Present(screen);
  EXPECT_FALSE(pty_.Canonical());
  const std::string on = pty_.Output();
  EXPECT_NE(on.find("\x1B[?1002h\x1B[?1006h"), std::string::npos);
  EXPECT_NE(on.find("\x1B[?1049h"), std::string::npos);
  // No bell (a BEL that ends an OSC sequence of a terminfo string is not one).
  std::string bells = on;
  for (size_t p; (p = bells.find("\x1B]104\a")) != std::string::npos;) bells.erase(p, 6);
  EXPECT_EQ(bells.find('\a'), std::string::npos) << ::testing::PrintToString(on);
  EXPECT_NE(on.find("\x1B[4 q"), std::string::npos);  // the cursor shape: an underline
  InputEvent ev;
  EXPECT_FALSE(b->NextEvent(ev));  // what was typed meanwhile was not for this program
}

TEST_F(TerminalTest, AHangUpEndsTheInput) {
  auto b = Open();
  EXPECT_FALSE(b->TerminationRequested());
  pty_.CloseMaster();
  InputEvent ev;
  EXPECT_THROW(
      {
        for (int i = 0; i < 10; ++i) {
          b->NextEvent(ev);
          b->WaitForInput(20);
        }
      },
      InputClosed);
  EXPECT_TRUE(b->TerminationRequested());
}

// Looks that find nothing are not all made (a key's handling asks several times in a row), but a
// loop that only looks, never waits (one watching for Esc during long work), still sees a key
// typed after an empty look, within a tick of the clock.
TEST_F(TerminalTest, ALoopThatOnlyLooksSeesAKeyTypedAfterAnEmptyLook) {
  auto b = Open();
  InputEvent ev;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(b->NextEvent(ev));
  pty_.Type("q");
  bool got = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!got && std::chrono::steady_clock::now() < until) got = b->NextEvent(ev);
  ASSERT_TRUE(got);
  EXPECT_EQ(ev.key, "q");
  EXPECT_FALSE(b->NextEvent(ev));
}

TEST_F(TerminalTest, ASmallTerminalShowsTheNotice) {
  Pty small(20, 70);
  ASSERT_TRUE(small.ok());
  std::string error;
  auto b = TerminalBackend::Open(ConfigFor(small), error);
  ASSERT_TRUE(b) << error;
  EXPECT_TRUE(b->TooSmall());
  Screen screen(25);
  screen.SetCell(1, 1, static_cast<uint16_t>('Q' | (0x07 << 8)));
  b->Present(screen);
  const std::string out = small.Output();
  EXPECT_NE(out.find("needs a terminal of 80 x 25; this one is 70 x 20"), std::string::npos);
  EXPECT_EQ(out.find('Q'), std::string::npos);
}

TEST_F(TerminalTest, ClockIsTimeOfDay) {
  auto b = Open();
  const int64_t a = b->NowMs();
  EXPECT_GE(a, 0);
  EXPECT_LT(a, 24LL * 3600 * 1000);
  b->SleepMs(30);
  const int64_t d = b->NowMs() - a;
  EXPECT_TRUE((d >= 29 && d < 1000) || d < 0);  // d < 0 only across midnight
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The terminal's answer about left/right margins comes in with the keys: it is taken (also
// split across reads), never typed, and the margins are then used and given back at the end
// with the scroll region.
TEST_F(TerminalTest, TheMarginAnswerIsTakenNotTypedAndEverythingIsResetAtTheEnd) {
  {
    auto b = Open();
    ASSERT_NE(pty_.Output().find("\x1B[?69$p"), std::string::npos);  // the question
    TypeSplitBetweenKeys(*b, "\x1B[?69;", "2$y");
    Screen screen(25);
    HeadlessBackend io;
    Console con(screen, *b, io);
    con.DrawBox(3, 1, 24, 80, 1, 0x1B);
    for (int r = 4; r <= 23; ++r)
      con.PrintAt("SHOW @ " + std::to_string(r * 7) + ",50 PIC" + std::to_string(r) + ".PCX 14", r,
                  2, 0x1E);
    con.Flush();
    pty_.Output();
    con.ScrollRectUp(4, 2, 23, 79, 1);
    con.Flush();
    const std::string scroll = pty_.Output();
    EXPECT_NE(scroll.find("\x1B[?69h\x1B[2;79s"), std::string::npos)
        << ::testing::PrintToString(scroll);
    EXPECT_NE(scroll.find("\x1B[4;23r"), std::string::npos) << ::testing::PrintToString(scroll);
  }
  const std::string end = pty_.Output();
  EXPECT_NE(end.find("\x1B[?69l"), std::string::npos) << ::testing::PrintToString(end);
  EXPECT_NE(end.find("\x1B[1;25r"), std::string::npos) << ::testing::PrintToString(end);
  EXPECT_TRUE(pty_.Canonical());
}

// The question whether the cursor stays in the last column is answered with the cursor's place
// (also split across reads): taken, never typed; then the cells of the last column are reached
// by moving up and down.
TEST_F(TerminalTest, TheCursorReportIsTakenNotTypedAndTheLastColumnIsUsed) {
  auto b = Open("tmux-256color");
  const std::string ask = pty_.Output();
  ASSERT_NE(ask.find("\x1B[24;80H \x1B[1B\x1B[6n"), std::string::npos)
      << ::testing::PrintToString(ask);
  TypeSplitBetweenKeys(*b, "\x1B[25;8", "0R");
  Screen screen(25);
  HeadlessBackend io;
  Console con(screen, *b, io);
  for (int r = 4; r <= 23; ++r) {
    con.PrintAt("\xB3SHOW @ " + std::to_string(r * 7) + ",50 PIC" + std::to_string(r) + ".PCX 14",
                r, 1, 0x1E);
    con.PrintAt(r == 4 ? "\x18" : "\xB0", r, 80, 0x70);
  }
  con.Flush();
  pty_.Output();
  con.ScrollRectUp(4, 2, 23, 79, 1);
  con.PrintAt("\x18", 4, 80, 0x70);
  con.PrintAt("\x19", 22, 80, 0x70);
  con.Flush();
  const std::string scroll = pty_.Output();
  // From the arrow put back on row 4 down to row 22.
  EXPECT_NE(scroll.find("\x1B[18B"), std::string::npos) << ::testing::PrintToString(scroll);
}

// A terminal that does not answer (tmux) keeps full-width scrolling.
TEST_F(TerminalTest, WithoutAnAnswerNoMarginsAreUsed) {
  auto b = Open("tmux-256color");
  Screen screen(25);
  HeadlessBackend io;
  Console con(screen, *b, io);
  con.DrawBox(3, 1, 24, 80, 1, 0x1B);
  for (int r = 4; r <= 23; ++r)
    con.PrintAt("SHOW @ " + std::to_string(r * 7) + ",50 PIC" + std::to_string(r) + ".PCX 14", r, 2,
                0x1E);
  con.Flush();
  pty_.Output();
  con.ScrollRectUp(4, 2, 23, 79, 1);
  con.Flush();
  const std::string scroll = pty_.Output();
  EXPECT_EQ(scroll.find("\x1B[?69h"), std::string::npos) << ::testing::PrintToString(scroll);
  EXPECT_NE(scroll.find("\x1B[4;23r"), std::string::npos) << ::testing::PrintToString(scroll);
}

}  // namespace
}  // namespace tessaly
