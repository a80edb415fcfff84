#define NCURSES_WIDECHAR 1
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "console/cp437.h"
#include "console/screen.h"

namespace tessaly {
namespace {

// Mouse reports with drags (button-event tracking) in SGR coordinates.
constexpr char kMouseOn[] = "\033[?1002h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1002l\033[?1000l";

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// What the signal handlers need. A handler can reach nothing but a static, so the one backend
// that owns the terminal registers this block while it does; it is filled before registration
// and read only afterwards, apart from the two flags.
struct SignalBlock {
  int outFd = -1;
  int pipeWrite = -1;
  std::string restore;  // the bytes that give the terminal back its normal modes
  termios saved{};
  bool haveSaved = false;
  volatile sig_atomic_t hangUp = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t stopAsked = 0;  // SIGTSTP: give the terminal back, then stop
  volatile sig_atomic_t continued = 0;  // SIGCONT: take the terminal again
  volatile sig_atomic_t givenAway = 0;  // another program has the terminal (Suspend)
};
SignalBlock* g_signals = nullptr;

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Signals that end the program the way a hang-up does: the edit kept, the terminal given back.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGPWR};
// Caught and dropped, so that the write that caused them fails with EPIPE or EFBIG (a save that
// hits the file-size limit is then a failed save); caught rather than ignored, so a program
// started later gets the default back.
constexpr int kQuietSignals[] = {SIGPIPE, SIGXFSZ};
// Job control: the stop is the program's own SIGSTOP, since the kernel drops a default SIGTSTP
// in an orphaned process group (as under tmux).
constexpr int kJobSignals[] = {SIGTSTP, SIGCONT};

void RestoreFromHandler() {
  SignalBlock* b = g_signals;
  if (!b) return;
  WriteAll(b->outFd, b->restore.data(), b->restore.size());
  if (b->haveSaved) tcsetattr(b->outFd, TCSANOW, &b->saved);
}

void OnFatalSignal(int sig) {
  RestoreFromHandler();
  g_signals = nullptr;
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnEndSignal(int) {
  if (SignalBlock* b = g_signals) {
    b->hangUp = 1;
    const int saved = errno;
    char c = 'h';
    if (write(b->pipeWrite, &c, 1) < 0) {
    }
    errno = saved;
  }
}

void OnQuietSignal(int) {}

void OnStop(int) {
  SignalBlock* b = g_signals;
  const int saved = errno;
  if (!b || b->givenAway) {
    // The terminal is not ours at the moment: nothing to give back first.
    raise(SIGSTOP);
  } else {
    b->stopAsked = 1;
    char c = 's';
    if (write(b->pipeWrite, &c, 1) < 0) {
    }
  }
  errno = saved;
}

void OnContinue(int) {
  if (SignalBlock* b = g_signals) {
    b->continued = 1;
    const int saved = errno;
    char c = 'c';
    if (write(b->pipeWrite, &c, 1) < 0) {
    }
    errno = saved;
  }
}

void OnResize(int) {
  if (SignalBlock* b = g_signals) {
    b->resized = 1;
    const int saved = errno;
    char c = 'w';
    if (write(b->pipeWrite, &c, 1) < 0) {
    }
    errno = saved;
  }
}

// PC colour numbers to ANSI ones: bits 0 and 2 swap (PC 1 is blue, ANSI 4).
int AnsiOf(int pc) {
  return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

std::string TerminfoString(const char* cap) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

}  // namespace

bool UseUtf8Locale() {
  auto isUtf8 = [] {
    const char* cs = nl_langinfo(CODESET);
    return cs && (strcmp(cs, "UTF-8") == 0 || strcmp(cs, "utf8") == 0);
  };
  setlocale(LC_ALL, "");
  // Numbers and string order stay the PC's whatever the user's language.
  setlocale(LC_NUMERIC, "C");
  setlocale(LC_COLLATE, "C");
  if (isUtf8()) return true;
  if (setlocale(LC_CTYPE, "C.UTF-8") && isUtf8()) return true;
  if (setlocale(LC_CTYPE, "C.utf8") && isUtf8()) return true;
  if (setlocale(LC_CTYPE, "en_US.UTF-8") && isUtf8()) return true;
  return false;
}

struct TerminalBackend::Impl {
  TerminalConfig config;
  SCREEN* scr = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int pipe[2] = {-1, -1};
  SignalBlock signals;
  struct sigaction oldActions[NSIG] {};
  bool handlersInstalled = false;
  std::string cursorShape;  // terminfo Ss, empty when the terminal has none
  std::string cursorReset;  // terminfo Se
  short pairOf[128]{};
  attr_t attrsOf[128]{};
  std::chrono::steady_clock::time_point start;
  int64_t startMsOfDay = 0;
  bool closed = false;  // the terminal went away (read gave end of file or an error)
};

std::unique_ptr<TerminalBackend> TerminalBackend::Open(const TerminalConfig& config,
                                                       std::string& error) {
  if (!isatty(config.inFd) || !isatty(config.outFd)) {
    error = "tessaly needs a terminal (its input and output are not one)";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  impl->out = fdopen(dup(config.outFd), "w");
  impl->in = fdopen(dup(config.inFd), "r");
  if (!impl->out || !impl->in) {
    error = std::string("tessaly cannot open the terminal: ") + strerror(errno);
    if (impl->out) fclose(impl->out);
    if (impl->in) fclose(impl->in);
    return nullptr;
  }
  impl->signals.haveSaved = tcgetattr(config.outFd, &impl->signals.saved) == 0;
  impl->scr = newterm(config.term, impl->out, impl->in);
  if (!impl->scr) {
    const char* t = config.term ? config.term : getenv("TERM");
    error = std::string("tessaly does not know the terminal type \"") + (t ? t : "") + "\"";
    fclose(impl->out);
    fclose(impl->in);
    return nullptr;
  }
  if (pipe2(impl->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    impl->pipe[0] = impl->pipe[1] = -1;
  }
  impl->start = std::chrono::steady_clock::now();
  {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    impl->startMsOfDay =
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ts.tv_nsec / 1000000;
  }
  return std::unique_ptr<TerminalBackend>(new TerminalBackend(std::move(impl)));
}

TerminalBackend::TerminalBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  Impl& m = *impl_;
  set_term(m.scr);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);  // the program reads the keys itself; ncurses must never look at them
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (has_colors()) {
    start_color();
    sixteenColours_ = COLORS >= 16;
    // 16 foregrounds x 8 backgrounds. Pair 0 is the one ncurses returns to after every update;
    // it is given the colours of the editor's position numbers (bright white on cyan, attribute
    // 63), the cells an editor step writes last, so that most updates end without a reset. The
    // other pairs are numbered by exclusive-or with it so that 128 pairs (64 with 8 colours)
    // suffice.
    const int fgCount = sixteenColours_ ? 16 : 8;
    constexpr int kNormalAttr = 63;
    const int normalFg = sixteenColours_ ? kNormalAttr & 15 : kNormalAttr & 7;
    const int base = (kNormalAttr >> 4) * fgCount + normalFg;
    assume_default_colors(
        sixteenColours_ ? AnsiOf(normalFg & 7) + (normalFg & 8) : AnsiOf(normalFg),
        AnsiOf(kNormalAttr >> 4));
    for (int attr = 0; attr < 128; ++attr) {
      const int fg = attr & 15, bg = (attr >> 4) & 7;
      const int fgColour = sixteenColours_ ? AnsiOf(fg & 7) + (fg & 8) : AnsiOf(fg & 7);
      const int index = bg * fgCount + (sixteenColours_ ? fg : (fg & 7));
      const int pair = index ^ base;
      if (pair != 0 && pair < COLOR_PAIRS) init_pair(pair, fgColour, AnsiOf(bg));
      m.pairOf[attr] = static_cast<short>(pair < COLOR_PAIRS ? pair : 0);
      m.attrsOf[attr] = (!sixteenColours_ && (fg & 8)) ? A_BOLD : A_NORMAL;
    }
  } else {
    sixteenColours_ = false;
    for (int attr = 0; attr < 128; ++attr) {
      const int fg = attr & 15, bg = (attr >> 4) & 7;
      m.attrsOf[attr] = (bg != 0 && (fg & 7) == 0) ? A_REVERSE : A_NORMAL;
      if (fg & 8) m.attrsOf[attr] |= A_BOLD;
    }
  }

  m.cursorShape = TerminfoString("Ss");
  m.cursorReset = TerminfoString("Se");

  // The bytes that give the terminal back, for the signal handlers (which cannot call ncurses).
  std::string& r = m.signals.restore;
  r = kMouseOff;
  r += TerminfoString("rmkx");
  r += m.cursorReset;
  r += TerminfoString("sgr0");
  r += TerminfoString("cnorm");
  r += TerminfoString("rmcup");
  m.signals.outFd = m.config.outFd;
  m.signals.pipeWrite = m.pipe[1];

  WriteAll(m.config.outFd, kMouseOn, sizeof kMouseOn - 1);

  if (m.config.handleSignals && g_signals == nullptr) {
    g_signals = &m.signals;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnFatalSignal;
    for (int s : kFatalSignals) sigaction(s, &sa, &m.oldActions[s]);
    sa.sa_handler = OnEndSignal;
    for (int s : kEndSignals) sigaction(s, &sa, &m.oldActions[s]);
    sa.sa_handler = OnQuietSignal;
    for (int s : kQuietSignals) sigaction(s, &sa, &m.oldActions[s]);
    sa.sa_handler = OnStop;
    sigaction(SIGTSTP, &sa, &m.oldActions[SIGTSTP]);
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, &m.oldActions[SIGCONT]);
    sa.sa_handler = OnResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &m.oldActions[SIGWINCH]);
    m.handlersInstalled = true;
  }
  CheckSize();
}

TerminalBackend::~TerminalBackend() {
  Restore();
  Impl& m = *impl_;
  if (m.scr) {
    delscreen(m.scr);
    m.scr = nullptr;
  }
  if (m.out) fclose(m.out);
  if (m.in) fclose(m.in);
  for (int fd : m.pipe)
    if (fd >= 0) close(fd);
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  Impl& m = *impl_;
  if (!suspended_) {
    WriteAll(m.config.outFd, kMouseOff, sizeof kMouseOff - 1);
    if (!m.cursorReset.empty())
      WriteAll(m.config.outFd, m.cursorReset.data(), m.cursorReset.size());
    set_term(m.scr);
    endwin();
  }
  if (m.signals.haveSaved) tcsetattr(m.config.outFd, TCSANOW, &m.signals.saved);
  if (m.handlersInstalled) {
    for (int s : kFatalSignals) sigaction(s, &m.oldActions[s], nullptr);
    for (int s : kEndSignals) sigaction(s, &m.oldActions[s], nullptr);
    for (int s : kQuietSignals) sigaction(s, &m.oldActions[s], nullptr);
    for (int s : kJobSignals) sigaction(s, &m.oldActions[s], nullptr);
    sigaction(SIGWINCH, &m.oldActions[SIGWINCH], nullptr);
    m.handlersInstalled = false;
    if (g_signals == &m.signals) g_signals = nullptr;
  }
}

bool TerminalBackend::TerminationRequested() const {
  return impl_->signals.hangUp != 0 || impl_->closed;
}

int TerminalBackend::TerminalRows() const {
  return LINES;
}
int TerminalBackend::TerminalColumns() const {
  return COLS;
}

// ---------------------------------------------------------------- output

void TerminalBackend::CheckSize() {
  winsize ws{};
  if (ioctl(impl_->config.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    if (ws.ws_row != LINES || ws.ws_col != COLS) resizeterm(ws.ws_row, ws.ws_col);
  }
  const bool small = LINES < impl_->config.rows || COLS < Screen::kColumns;
  if (small) {
    ShowTooSmallNotice();
  } else if (tooSmall_) {
    repaintAll_ = true;
  }
  tooSmall_ = small;
  repaintAll_ = true;
}

void TerminalBackend::ShowTooSmallNotice() {
  char text[160];
  snprintf(text, sizeof text, "Tessaly IV needs a terminal of %d x %d; this one is %d x %d.",
           Screen::kColumns, impl_->config.rows, COLS, LINES);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, text, std::max(COLS, 1));
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
  shownShape_ = -1;
}

void TerminalBackend::PutRow(const Screen& screen, int row) {
  Impl& m = *impl_;
  cchar_t cells[Screen::kColumns + 1];
  for (int c = 1; c <= Screen::kColumns; ++c) {
    const uint8_t ch = screen.Char(row, c);
    const uint8_t attr = screen.Attr(row, c);
    wchar_t wch[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), 0};
    if (ch == 0 || ch == 255) wch[0] = L' ';
    attr_t a = m.attrsOf[attr & 0x7F];
    if (attr & 0x80) a |= A_BLINK;
    setcchar(&cells[c - 1], wch, a, m.pairOf[attr & 0x7F], nullptr);
  }
  mvwadd_wchnstr(stdscr, row - 1, 0, cells, Screen::kColumns);
}

void TerminalBackend::PutCursor(const Screen& screen) {
  if (screen.cursorVisible) {
    wmove(stdscr, screen.cursorRow - 1, screen.cursorCol - 1);
    curs_set(1);
  } else {
    curs_set(0);
  }
}

void TerminalBackend::Present(Screen& screen) {
  if (suspended_ || restored_) return;
  HandleSignals();
  if (screen.rows() != impl_->config.rows) {
    // The text mode changed (25 rows for the help viewer): the size needed changes with it.
    impl_->config.rows = screen.rows();
    CheckSize();
  }
  if (tooSmall_) return;
  if (repaintAll_) {
    screen.MarkAllDirty();
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  bool changed = repaintAll_;
  repaintAll_ = false;
  const int rows = std::min(screen.rows(), LINES);
  for (int r = 1; r <= rows; ++r) {
    if (!screen.RowDirty(r)) continue;
    PutRow(screen, r);
    screen.ClearDirty(r);
    changed = true;
  }
  int y, x;
  getyx(stdscr, y, x);
  const bool cursorMoved =
      screen.cursorVisible && (y != screen.cursorRow - 1 || x != screen.cursorCol - 1);
  // DECSCUSR: 2 a steady block, 4 a steady underline.
  const int scanLines = screen.cursorEnd > 7 || screen.cursorStart > 7 ? 14 : 8;
  const int height = screen.cursorEnd - screen.cursorStart + 1;
  const int shape = screen.cursorVisible ? (height * 2 >= scanLines ? 2 : 4) : 0;
  if (!changed && !cursorMoved && shape == shownShape_) return;
  PutCursor(screen);
  wnoutrefresh(stdscr);
  doupdate();
  if (shape != shownShape_ && shape != 0 && !impl_->cursorShape.empty()) {
    const char* s = tiparm(impl_->cursorShape.c_str(), shape);
    if (s) WriteAll(impl_->config.outFd, s, strlen(s));
  }
  shownShape_ = shape;
}

void TerminalBackend::Bell() {
  if (suspended_ || restored_) return;
  WriteAll(impl_->config.outFd, "\a", 1);
}

void TerminalBackend::GiveBack() {
  Impl& m = *impl_;
  WriteAll(m.config.outFd, kMouseOff, sizeof kMouseOff - 1);
  if (!m.cursorReset.empty()) WriteAll(m.config.outFd, m.cursorReset.data(), m.cursorReset.size());
  endwin();
  if (m.signals.haveSaved) tcsetattr(m.config.outFd, TCSANOW, &m.signals.saved);
}

void TerminalBackend::WriteNote(const std::string& text, int attr) {
  if (!suspended_ || restored_) return;
  // With the terminal's own sequences, as it stands in its normal mode.
  std::string out = TerminfoString("clear");
  if (out.empty()) out = "\r\n";
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  const std::string setaf = TerminfoString("setaf"), setab = TerminfoString("setab");
  if (!setaf.empty() && !setab.empty()) {
    if ((fg & 8) && !sixteenColours_) out += TerminfoString("bold");
    out += tiparm(setaf.c_str(), AnsiOf(fg & 7) + (sixteenColours_ ? fg & 8 : 0));
    out += tiparm(setab.c_str(), AnsiOf(bg));
  }
  for (char c : text) out += c >= ' ' && c < 127 ? c : '?';
  out += TerminfoString("sgr0") + "\r\n";
  WriteAll(impl_->config.outFd, out.data(), out.size());
}

void TerminalBackend::TakeAgain() {
  reset_prog_mode();
  raw();
  noecho();
  nonl();
  WriteAll(impl_->config.outFd, kMouseOn, sizeof kMouseOn - 1);
  shownShape_ = -1;
  CheckSize();
  repaintAll_ = true;
}

void TerminalBackend::Suspend() {
  if (suspended_ || restored_) return;
  GiveBack();
  suspended_ = true;
  impl_->signals.givenAway = 1;
}

void TerminalBackend::Resume(Screen& screen) {
  if (!suspended_ || restored_) return;
  suspended_ = false;
  impl_->signals.givenAway = 0;
  impl_->signals.continued = 0;  // the terminal is taken again here anyway
  TakeAgain();
  screen.MarkAllDirty();
  // Bytes typed while the terminal was away were meant for the other program.
  decoder_.Reset();
  tcflush(impl_->config.inFd, TCIFLUSH);
}

// ---------------------------------------------------------------- input

void TerminalBackend::HandleSignals() {
  Impl& m = *impl_;
  if (m.pipe[0] >= 0) {
    char buf[64];
    while (read(m.pipe[0], buf, sizeof buf) > 0) {
    }
  }
  if (m.signals.resized) {
    m.signals.resized = 0;
    if (!suspended_ && !restored_) CheckSize();
  }
  if (suspended_ || restored_) return;
  if (m.signals.stopAsked) {
    m.signals.stopAsked = 0;
    GiveBack();
    m.signals.givenAway = 1;
    raise(SIGSTOP);
    // Continued: the shell may have changed the modes meanwhile.
    m.signals.givenAway = 0;
    m.signals.continued = 1;
  }
  if (m.signals.continued) {
    m.signals.continued = 0;
    TakeAgain();  // the next Present repaints everything
  }
}

void TerminalBackend::ReadAvailable(int timeoutMs) {
  Impl& m = *impl_;
  pollfd fds[2] = {{m.config.inFd, POLLIN, 0}, {m.pipe[0], POLLIN, 0}};
  const int n = poll(fds, m.pipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (n <= 0) return;
  if (fds[1].revents) HandleSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t got = read(m.config.inFd, buf, sizeof buf);
    if (got > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      m.closed = true;
    }
  }
}

bool TerminalBackend::NextEvent(InputEvent& ev) {
  if (TerminationRequested()) throw InputClosed();
  if (suspended_) return false;
  // More is read only when what was read is used up, so a flood waits in the terminal rather
  // than in memory.
  bool got = decoder_.Next(ev, NowMs());
  if (!got) {
    ReadAvailable(0);
    if (TerminationRequested()) throw InputClosed();
    got = decoder_.Next(ev, NowMs());
  }
  if (decoder_.TakeRefusals() > 0 && !impl_->config.quiet) {
    // One bell a second at most, however many refused characters a paste brings.
    const int64_t now = NowMs();
    if (lastRefusalBellMs_ < 0 || now - lastRefusalBellMs_ >= 1000 || now < lastRefusalBellMs_) {
      Bell();
      lastRefusalBellMs_ = now;
    }
  }
  return got;
}

void TerminalBackend::WaitForInput(int ms) {
  if (TerminationRequested()) throw InputClosed();
  int wait = std::max(ms, 0);
  // Held-back bytes (a lone ESC) are settled when their timeout runs out, not later.
  const int settle = decoder_.MsUntilTimeout(NowMs());
  if (settle >= 0) wait = std::min(wait, settle);
  if (wait == 0 && settle == 0) return;
  ReadAvailable(wait);
  if (TerminationRequested()) throw InputClosed();
}

int64_t TerminalBackend::NowMs() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - impl_->start);
  return (impl_->startMsOfDay + elapsed.count()) % kMsPerDay;
}

void TerminalBackend::SleepMs(int ms) {
  if (ms <= 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || TerminationRequested()) return;
    // Keys typed meanwhile stay queued in the terminal; only signals end the sleep early.
    pollfd fd = {impl_->pipe[0], POLLIN, 0};
    if (poll(&fd, impl_->pipe[0] >= 0 ? 1 : 0, static_cast<int>(left.count())) > 0) {
      HandleSignals();
    }
  }
}

// ---------------------------------------------------------------- running on the terminal

int RunOnTerminal(const TerminalConfig& config, const ConsoleOptions& options,
                  const std::function<int(Console&, TerminalBackend&)>& body) {
  if (!UseUtf8Locale()) {
    fprintf(stderr, "tessaly: no UTF-8 locale is available; the screen may show wrong glyphs\n");
  }
  std::string error;
  std::unique_ptr<TerminalBackend> term = TerminalBackend::Open(config, error);
  if (!term) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string failure;
  int status = 1;
  try {
    Screen screen(config.rows);
    Console console(screen, *term, *term, options);
    status = body(console, *term);
  } catch (const InputClosed&) {
    status = 1;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "an unexpected error";
  }
  term->Restore();
  term.reset();
  if (!failure.empty()) fprintf(stderr, "tessaly: %s\n", failure.c_str());
  return status;
}

}  // namespace tessaly
