#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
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

#include "console/screen.h"
#include "terminal/graphics.h"
#include "terminal/key_charset.h"
#include "terminal/writer.h"

namespace tessaly {
namespace {

// The input modes the program sets while it has the terminal, and how it gives them back:
// XTSAVE keeps the terminal's own Meta and Alt settings for XTRESTORE, then Meta and Alt send
// ESC first (1036, 1039: Alt+L as ESC l rather than as the eighth bit), mouse reports with drags
// (button-event tracking, 1002) in SGR coordinates (1006), and bracketed paste (2004).
constexpr char kModesOn[] =
    "\033[?1036;1039s\033[?1036h\033[?1039h\033[?1002h\033[?1006h\033[?2004h";
constexpr char kModesOff[] = "\033[?2004l\033[?1006l\033[?1002l\033[?1000l\033[?1036;1039r";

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

// Notes a signal for the main flow and wakes it from its poll.
void NoteSignal(volatile sig_atomic_t SignalBlock::*flag, char tag) {
  SignalBlock* b = g_signals;
  if (!b) return;
  b->*flag = 1;
  const int saved = errno;
  if (write(b->pipeWrite, &tag, 1) < 0) {
  }
  errno = saved;
}

void OnEndSignal(int) {
  NoteSignal(&SignalBlock::hangUp, 'h');
}

void OnQuietSignal(int) {}

void OnStop(int) {
  SignalBlock* b = g_signals;
  if (b && !b->givenAway) {
    NoteSignal(&SignalBlock::stopAsked, 's');
    return;
  }
  // The terminal is not ours at the moment: nothing to give back first.
  const int saved = errno;
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) {
  NoteSignal(&SignalBlock::continued, 'c');
}

void OnResize(int) {
  NoteSignal(&SignalBlock::resized, 'w');
}

// DECRQM for left/right margin mode; the answer is CSI ? 69 ; Ps $ y (1 or 2: the terminal
// has the mode). Terminals that do not know it stay silent or answer 0.
constexpr char kMarginProbe[] = "\033[?69$p";
constexpr char kMarginAnswer[] = "\033[?69;";

// The terminal's modes for the program: bytes as typed, no echo, no signals from keys, and
// output as written (no newline translation).
termios RawModes(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

bool UseUtf8Locale() {
  auto isUtf8 = [] {
    const char* cs = nl_langinfo(CODESET);
    return cs && (strcmp(cs, "UTF-8") == 0 || strcmp(cs, "utf8") == 0);
  };
  // Only the character set and the system's messages (in error texts) are the user's: the
  // other categories would be read from disk at every start for nothing. Numbers and string
  // order stay the PC's whatever the user's language.
  setlocale(LC_CTYPE, "");
  setlocale(LC_MESSAGES, "");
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
  std::unique_ptr<TerminalWriter> writer;
  std::string frame;          // one update's bytes, written with one write()
  int rows = 0, columns = 0;  // the terminal's size
  std::string probeTail;      // the start of a margin answer split across reads
  bool probing = false;       // the margin question is still open
  std::string reportTail;     // the start of a cursor position report split across reads
  bool asking = false;        // the question about the last column is still open
  GraphicsProbe graphics;     // what pictures can be shown with; asked at the start
  GraphicsKind shownKind = GraphicsKind::kBlocks;  // of the picture on the terminal
  bool graphicsShown = false;
  int pipe[2] = {-1, -1};
  SignalBlock signals;
  struct sigaction oldActions[NSIG] {};
  bool handlersInstalled = false;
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
  TerminalCaps caps;
  if (!TerminalCaps::Load(config.term, config.outFd, caps, error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->config = config;
  impl->signals.haveSaved = tcgetattr(config.outFd, &impl->signals.saved) == 0;
  WriterOptions wo;
  wo.mono = config.mono;
  wo.glyphs = config.codeset.empty() ? GlyphSet::kUtf8 : GlyphSetOf(config.codeset);
  impl->writer = std::make_unique<TerminalWriter>(std::move(caps), wo);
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
  sixteenColours_ = m.writer->SixteenColours();
  // Keys come in the character set of the user's locale.
  decoder_.SetCharset(KeyCharsetOfLocale());
  TakeTerminal();
  m.signals.outFd = m.config.outFd;
  m.signals.pipeWrite = m.pipe[1];
  // Whether the terminal has left/right margins; the answer comes in with the keys.
  WriteAll(m.config.outFd, kMarginProbe, sizeof kMarginProbe - 1);
  m.probing = true;
  // What pictures can be shown with; the answers come in with the keys as well.
  const std::string graphicsQuestion = GraphicsProbe::FirstQuestion();
  WriteAll(m.config.outFd, graphicsQuestion.data(), graphicsQuestion.size());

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
  // Whether the cursor stays in the last column; the answer comes in with the keys too.
  const std::string ask = m.writer->LastColumnProbe();
  if (!ask.empty()) {
    WriteAll(m.config.outFd, ask.data(), ask.size());
    m.asking = true;
  }
}

void TerminalBackend::TakeTerminal() {
  Impl& m = *impl_;
  if (m.signals.haveSaved) {
    const termios raw = RawModes(m.signals.saved);
    tcsetattr(m.config.outFd, TCSANOW, &raw);
  }
  std::string start = m.writer->StartString();
  start += kModesOn;
  WriteAll(m.config.outFd, start.data(), start.size());
  m.writer->Invalidate();
}

void TerminalBackend::GiveBack() {
  Impl& m = *impl_;
  std::string end = kModesOff;
  end += m.writer->RestoreString();
  WriteAll(m.config.outFd, end.data(), end.size());
  if (m.signals.haveSaved) tcsetattr(m.config.outFd, TCSANOW, &m.signals.saved);
}

void TerminalBackend::UpdateRestoreString() {
  Impl& m = *impl_;
  std::string r = kModesOff;
  r += m.writer->RestoreString();
  if (r == m.signals.restore) return;
  // A handler reads the string: it must not come while it changes.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  m.signals.restore = std::move(r);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

TerminalBackend::~TerminalBackend() {
  Restore();
  Impl& m = *impl_;
  for (int fd : m.pipe)
    if (fd >= 0) close(fd);
}

void TerminalBackend::Restore() {
  if (restored_) return;
  restored_ = true;
  Impl& m = *impl_;
  if (!suspended_) GiveBack();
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
  return impl_->rows;
}
int TerminalBackend::TerminalColumns() const {
  return impl_->columns;
}

// ---------------------------------------------------------------- output

void TerminalBackend::CheckSize() {
  Impl& m = *impl_;
  winsize ws{};
  if (ioctl(m.config.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    m.rows = ws.ws_row;
    m.columns = ws.ws_col;
  } else if (m.rows == 0) {
    m.rows = 25;
    m.columns = 80;
  }
  m.writer->SetSize(m.rows, m.columns);
  UpdateRestoreString();
  tooSmall_ = m.rows < m.config.rows || m.columns < Screen::kColumns;
  if (tooSmall_) ShowTooSmallNotice();
}

void TerminalBackend::ShowTooSmallNotice() {
  Impl& m = *impl_;
  char text[160];
  snprintf(text, sizeof text, "Tessaly IV needs a terminal of %d x %d; this one is %d x %d.",
           Screen::kColumns, m.config.rows, m.columns, m.rows);
  m.frame.clear();
  m.writer->Notice(text, m.frame);
  WriteAll(m.config.outFd, m.frame.data(), m.frame.size());
}

void TerminalBackend::Present(Screen& screen) {
  if (suspended_ || restored_) return;
  // A signal sets its flag before it writes to the pipe: with no flag set there is nothing to
  // handle, and a byte on its way is seen by the next look at the input.
  const SignalBlock& sb = impl_->signals;
  if (sb.resized || sb.stopAsked || sb.continued) HandleSignals();
  Impl& m = *impl_;
  if (screen.rows() != m.config.rows) {
    // The text mode changed (25 rows for the help viewer): the size needed changes with it.
    m.config.rows = screen.rows();
    CheckSize();
  }
  if (tooSmall_) {
    screen.ClearMoves();
    return;
  }
  m.frame.clear();
  m.writer->Frame(screen, m.frame);
  screen.ClearMoves();
  for (int r = 1; r <= screen.rows(); ++r) screen.ClearDirty(r);
  if (!m.frame.empty()) WriteAll(m.config.outFd, m.frame.data(), m.frame.size());
}

void TerminalBackend::Bell() {
  if (suspended_ || restored_) return;
  WriteAll(impl_->config.outFd, "\a", 1);
}

void TerminalBackend::Suspend() {
  if (suspended_ || restored_) return;
  GiveBack();
  suspended_ = true;
  impl_->signals.givenAway = 1;
}

void TerminalBackend::WriteNote(const std::string& text, int attr) {
  if (!suspended_ || restored_) return;
  // With the terminal's own sequences, as it stands in its normal mode.
  std::string out;
  impl_->writer->PlainNote(text, attr, out);
  WriteAll(impl_->config.outFd, out.data(), out.size());
}

// ---------------------------------------------------------------- pictures

GraphicsAbility TerminalBackend::Graphics() {
  Impl& m = *impl_;
  // The answers were asked for at the start and are nearly always in by now; a terminal
  // that gives none is given this long once.
  constexpr int kAnswerWaitMs = 300;
  const int64_t until = NowMs() + kAnswerWaitMs;
  while (m.graphics.Open() && !restored_ && !suspended_) {
    const int64_t left = until - NowMs();
    if (left <= 0) break;
    ReadAvailable(static_cast<int>(left));
  }
  m.graphics.GiveUp();
  GraphicsAbility a;
  a.kind = m.graphics.Kind();
  const char* colorterm = getenv("COLORTERM");
  if (colorterm && (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0)) {
    a.colours = 1 << 24;
  } else {
    a.colours = m.writer->Colours() >= 256 ? 256 : m.writer->Colours() >= 16 ? 16 : 8;
  }
  a.halfBlocks = m.config.codeset.empty() || GlyphSetOf(m.config.codeset) == GlyphSet::kUtf8;
  winsize ws{};
  if (ioctl(m.config.outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 &&
      ws.ws_col > 0 && ws.ws_row > 0) {
    a.cellWidth = ws.ws_xpixel / ws.ws_col;
    a.cellHeight = ws.ws_ypixel / ws.ws_row;
  } else {
    a.cellWidth = m.graphics.CellWidth();
    a.cellHeight = m.graphics.CellHeight();
  }
  return a;
}

void TerminalBackend::ShowGraphics(Screen& screen, const GraphicsOverlay& overlay) {
  Present(screen);
  if (suspended_ || restored_ || tooSmall_) return;
  Impl& m = *impl_;
  if (m.graphicsShown && m.shownKind == GraphicsKind::kKitty) {
    const std::string clear = ClearGraphicsBytes(m.shownKind);
    WriteAll(m.config.outFd, clear.data(), clear.size());
  }
  const std::string bytes = OverlayBytes(overlay, Graphics());
  WriteAll(m.config.outFd, bytes.data(), bytes.size());
  m.graphicsShown = true;
  m.shownKind = overlay.kind;
}

void TerminalBackend::HideGraphics(Screen& screen) {
  Impl& m = *impl_;
  if (m.graphicsShown && !suspended_ && !restored_) {
    const std::string clear = ClearGraphicsBytes(m.shownKind);
    WriteAll(m.config.outFd, clear.data(), clear.size());
    // What the picture covered is drawn again from the grid, every cell.
    m.writer->Invalidate();
  }
  m.graphicsShown = false;
  Present(screen);
}

void TerminalBackend::TakeAgain() {
  TakeTerminal();
  CheckSize();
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

void TerminalBackend::LookForInput() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  const int64_t tick = static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
  if (tick == emptyLookTick_) return;
  emptyLookTick_ = ReadAvailable(0) ? -1 : tick;
}

bool TerminalBackend::ReadAvailable(int timeoutMs) {
  Impl& m = *impl_;
  pollfd fds[2] = {{m.config.inFd, POLLIN, 0}, {m.pipe[0], POLLIN, 0}};
  const int n = poll(fds, m.pipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (n <= 0) return false;
  if (fds[1].revents) HandleSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t got = read(m.config.inFd, buf, sizeof buf);
    if (got > 0) {
      if (m.probing) NoteMarginAnswer(std::string_view(buf, static_cast<size_t>(got)));
      if (m.asking) NoteCursorReport(std::string_view(buf, static_cast<size_t>(got)));
      if (m.graphics.Open()) NoteGraphicsAnswer(std::string_view(buf, static_cast<size_t>(got)));
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(got)), NowMs());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      m.closed = true;
    }
  }
  return true;
}

// Looks for the terminal's answer about margins among the bytes read; the decoder drops the
// answer itself as a sequence it does not know.
void TerminalBackend::NoteMarginAnswer(std::string_view bytes) {
  Impl& m = *impl_;
  std::string seen = m.probeTail;
  seen.append(bytes);
  const size_t at = seen.find(kMarginAnswer);
  if (at != std::string::npos) {
    const size_t code = at + sizeof kMarginAnswer - 1;
    if (seen.size() >= code + 3) {
      const bool has = (seen[code] == '1' || seen[code] == '2') && seen[code + 1] == '$' &&
                       seen[code + 2] == 'y';
      m.writer->SetHasMargins(has);
      m.probing = false;
      m.probeTail.clear();
      UpdateRestoreString();
      return;
    }
    m.probeTail = seen.substr(at);
    return;
  }
  // Keep what could be the start of the answer.
  const size_t keep = std::min(seen.size(), sizeof kMarginAnswer - 2);
  m.probeTail = seen.substr(seen.size() - keep);
}

// Looks for the cursor position report (CSI row ; column R) that answers the question about
// the last column among the bytes read; the decoder drops it as a key it does not know, as its
// row is never 1.
void TerminalBackend::NoteCursorReport(std::string_view bytes) {
  Impl& m = *impl_;
  std::string seen = m.reportTail;
  seen.append(bytes);
  m.reportTail.clear();
  for (size_t at = seen.find("\033["); at != std::string::npos; at = seen.find("\033[", at + 1)) {
    int number[2] = {0, 0};
    size_t i = at + 2;
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const size_t first = i;
      while (i < seen.size() && i - first < 5 && seen[i] >= '0' && seen[i] <= '9')
        number[k] = number[k] * 10 + (seen[i++] - '0');
      if (i == seen.size()) {
        m.reportTail = seen.substr(at);  // the rest is still to come
        return;
      }
      ok = i > first && seen[i++] == (k == 0 ? ';' : 'R');
    }
    if (ok) {
      m.writer->NoteCursorReport(number[0], number[1]);
      m.asking = false;
      return;
    }
  }
  if (!seen.empty() && seen.back() == '\033') m.reportTail = "\033";
}

void TerminalBackend::NoteGraphicsAnswer(std::string_view bytes) {
  const std::string more = impl_->graphics.Note(bytes);
  if (!more.empty()) WriteAll(impl_->config.outFd, more.data(), more.size());
}

bool TerminalBackend::NextEvent(InputEvent& ev) {
  if (TerminationRequested()) throw InputClosed();
  if (suspended_) return false;
  // More is read only when what was read is used up, so a flood waits in the terminal rather
  // than in memory.
  // The clock is read only for bytes held back: an empty decoder has nothing to settle.
  bool got = decoder_.HasPendingBytes() && decoder_.Next(ev, NowMs());
  if (!got) {
    LookForInput();
    if (TerminationRequested()) throw InputClosed();
    got = decoder_.HasPendingBytes() && decoder_.Next(ev, NowMs());
  }
  // While the notice stands in for the screen, input would act on what the user cannot see:
  // it is dropped, with a bell a second at most for keys.
  while (got && tooSmall_) {
    if (ev.kind == InputEvent::Kind::Key || ev.kind == InputEvent::Kind::Paste) RefusalBell();
    got = decoder_.Next(ev, NowMs());
    if (!got) {
      LookForInput();
      if (TerminationRequested()) throw InputClosed();
      got = decoder_.Next(ev, NowMs());
    }
  }
  if (decoder_.TakeRefusals() > 0) RefusalBell();
  return got;
}

void TerminalBackend::RefusalBell() {
  if (impl_->config.quiet) return;
  // One bell a second at most, however many refused characters a paste brings.
  const int64_t now = NowMs();
  if (lastRefusalBellMs_ < 0 || now - lastRefusalBellMs_ >= 1000 || now < lastRefusalBellMs_) {
    Bell();
    lastRefusalBellMs_ = now;
  }
}

void TerminalBackend::WaitForInput(int ms) {
  if (TerminationRequested()) throw InputClosed();
  int wait = ms < 0 ? -1 : ms;  // poll's -1: until a key or a signal
  // Held-back bytes (a lone ESC) are settled when their timeout runs out, not later.
  const int settle = decoder_.HasPendingBytes() ? decoder_.MsUntilTimeout(NowMs()) : -1;
  if (settle >= 0) wait = wait < 0 ? settle : std::min(wait, settle);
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
  // The terminal shows the user's character set, whatever the program uses inside.
  setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const std::string userCodeset = codeset ? codeset : "";
  if (!UseUtf8Locale()) {
    fprintf(stderr, "tessaly: no UTF-8 locale is available; the screen may show wrong glyphs\n");
  }
  std::string error;
  TerminalConfig c = config;
  c.mono = c.mono || options.monitorType == 1;
  if (c.codeset.empty()) c.codeset = userCodeset;
  std::unique_ptr<TerminalBackend> term = TerminalBackend::Open(c, error);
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
