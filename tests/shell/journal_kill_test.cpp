// Editing sessions killed with SIGKILL at random moments. Each session is the real program (the
// shell, the editor, the console and its idle wait, the journal) in a child process, fed keys in
// real time; it logs the script's text each time it looks at its input. After the kill, the next
// start must offer a text the script had at some moment no more than two seconds before the kill
// (or, with nothing to offer, the script file must be such a text), and the script file must be
// one of the texts the session had.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

#include "shell/loop_fixture.h"
#include "shell/script_file.h"

namespace tessaly::testing {
namespace {

constexpr int kRuns = 200;
constexpr int kParallel = 32;  // mostly asleep: they wait for their keys
// How long the text the next start offers may be older than the kill.
constexpr int64_t kMostLostMs = 2000;
// A state still seen is logged again after this long, so that its last moment is known.
constexpr int64_t kLogEveryMs = 50;

int64_t MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint64_t Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The script as a save (and the journal) writes it.
std::string TextOf(const StringArray& lines) {
  const int last = LastNonEmpty(lines, kScriptMaxLines);
  return JoinScriptText(lines, 1, std::min(last + 1, kScriptMaxLines));
}

struct Timed {
  int64_t atMs;  // after the session's start
  InputEvent ev;
};

// A random editing session: typing, Enter and Backspace, cursor keys, pastes, a block marked and
// cut, the paste buffer, undo and redo, CLR written by its menu command, saves, and pauses long
// enough for the journal to be written in between.
std::vector<Timed> RandomSession(std::mt19937& random) {
  std::vector<Timed> out;
  int64_t t = 300;
  const auto key = [&](const std::string& k, int gap, bool shift = false) {
    InputEvent ev;
    ev.key = k;
    ev.shift = shift;
    t += gap;
    out.push_back({t, ev});
  };
  const auto ext = [&](int scanCode, int gap, bool shift = false) {
    key(ExtKey(scanCode), gap, shift);
  };
  const auto between = [&](int lo, int hi) { return lo + static_cast<int>(random() % (hi - lo)); };
  const int actions = between(6, 24);
  for (int a = 0; a < actions; ++a) {
    switch (random() % 12) {
      case 0:
      case 1:
      case 2: {
        const int n = between(1, 12);
        for (int i = 0; i < n; ++i)
          key(std::string(1, static_cast<char>('A' + random() % 26)), between(20, 150));
        break;
      }
      case 3: key("\r", between(50, 200)); break;
      case 4: key("\b", between(50, 200)); break;
      case 5: {
        static const int moves[] = {scan::Up,    scan::Down, scan::Left,
                                    scan::Right, scan::Home, scan::End};
        ext(moves[random() % 6], between(30, 150));
        break;
      }
      case 6: {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Paste;
        ev.text = "PASTED " + std::to_string(a) + "\r\nAND MORE\r\n";
        t += between(100, 300);
        out.push_back({t, ev});
        break;
      }
      case 7:
        ext(scan::Down, between(100, 200), true);
        ext(scan::Del, between(100, 200));
        break;
      case 8: key(CharKey(22), between(100, 300)); break;  // Ctrl-V: the paste buffer
      case 9: key(CharKey(random() % 2 ? 26 : 18), between(100, 300)); break;
      case 10:
        if (random() % 2) {
          ext(scan::AltF, between(100, 300));
          key("\r", 600);
        } else {
          ext(scan::AltC, between(100, 300));
          key("\r", 600);
          key("\r", 600);
        }
        break;
      case 11: t += between(1000, 2500); break;  // a pause
    }
  }
  return out;
}

// Keys released at their times, on the real clock; each look at the input logs the script.
class TimedInput : public InputSource {
 public:
  TimedInput(std::vector<Timed> events, int logFd)
      : events_(std::move(events)), logFd_(logFd), start_(MonotonicMs()) {}
  void Watch(const Shell* shell) { shell_ = shell; }

  bool NextEvent(InputEvent& ev) override {
    Look();
    if (next_ >= events_.size() || MonotonicMs() - start_ < events_[next_].atMs) return false;
    ev = events_[next_++].ev;
    return true;
  }
  void WaitForInput(int ms) override {
    Look();
    int64_t until = next_ < events_.size() ? start_ + events_[next_].atMs : INT64_MAX;
    if (ms >= 0) until = std::min(until, MonotonicMs() + ms);
    while (MonotonicMs() < until) {
      std::this_thread::sleep_for(
          std::chrono::milliseconds(std::min<int64_t>(until - MonotonicMs(), 1000)));
    }
  }
  int64_t NowMs() override { return MonotonicMs() % kMsPerDay; }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  bool HasMouse() override { return false; }

 private:
  void Look() {
    if (!shell_) return;
    const int64_t now = MonotonicMs();
    const uint64_t h = Hash(TextOf(const_cast<Shell*>(shell_)->state().ScriptLines));
    if (h == lastHash_ && now - lastLog_ < kLogEveryMs) return;
    char line[64];
    const int n = snprintf(line, sizeof line, "%" PRId64 " %" PRIx64 "\n", now, h);
    if (write(logFd_, line, static_cast<size_t>(n)) != n) _exit(4);
    lastHash_ = h;
    lastLog_ = now;
  }

  std::vector<Timed> events_;
  size_t next_ = 0;
  int logFd_;
  int64_t start_;
  const Shell* shell_ = nullptr;
  uint64_t lastHash_ = 0;
  int64_t lastLog_ = -1;
};

class NoDisplay : public Display {
 public:
  void Present(Screen& screen) override {
    screen.ClearMoves();
    for (int r = 1; r <= screen.rows(); ++r) screen.ClearDirty(r);
  }
  void Bell() override {}
};

const std::string kOpening = "SHOW @ 1,2 A.PCX 3\r\nCLR 0,0,0,0,639,479\r\nPAUSE 5\r\n\r\n";

struct Session {
  std::unique_ptr<TempTree> tree;
  pid_t pid = -1;
  int64_t killAt = 0;
};

// The session in this process (a child), until it is killed.
[[noreturn]] void RunSession(const TempTree& tree, std::vector<Timed> events) {
  const std::string shows = (tree.root() / "SHOWS").string();
  if (chdir(shows.c_str()) != 0) _exit(5);
  const int logFd = open(tree.Path("states.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (logFd < 0) _exit(6);
  Screen screen(25);
  NoDisplay display;
  TimedInput input(std::move(events), logFd);
  Console con(screen, display, input);
  Dos dos(shows);
  ShellOptions o;
  o.arguments = {"A.SPT"};
  o.anyArgument = true;
  o.journalThread = true;  // as the program writes it, on the real clock
  Shell shell(con, dos, o);
  input.Watch(&shell);
  shell.StartUp();
  shell.MainLoop();
  for (;;) pause();
}

struct Verdict {
  std::string error;  // empty: the run holds
  int64_t lostMs = 0;
  bool asked = false;  // the start offered a recovery file
};

// What the next start offers after the kill, checked against the session's log.
Verdict Check(const Session& run) {
  Verdict v;
  // The states the session had: hash -> the last moment it was seen.
  std::map<uint64_t, int64_t> lastSeen;
  uint64_t lastState = Hash(kOpening);
  lastSeen[lastState] = 0;
  {
    std::ifstream log(run.tree->root() / "states.log");
    int64_t t;
    std::string hex;
    while (log >> t >> hex) {
      lastState = std::stoull(hex, nullptr, 16);
      lastSeen[lastState] = t;
    }
  }
  const uint64_t saved = Hash(run.tree->Read("SHOWS/A.SPT"));
  if (!lastSeen.count(saved)) v.error = "the script file is none of the session's texts";

  StartDirectory cwd(run.tree->root() / "SHOWS");
  HeadlessConsole h;
  Dos dos((run.tree->root() / "SHOWS").string());
  ShellOptions o;
  o.arguments = {"A.SPT"};
  o.anyArgument = true;
  Shell shell(h.con, dos, o);
  h.io.Wait(50).Key("r");  // Recover, when the start asks
  h.io.OnPresent([&](const Screen& screen) {
    for (int r = 1; r <= screen.rows(); ++r)
      if (ScreenText(screen, r).find("unsaved changes of") != std::string::npos) v.asked = true;
  });
  try {
    shell.StartUp();
  } catch (const InputExhausted&) {
    v.error += "; the start asked more than once";
    return v;
  }
  const uint64_t offered = Hash(TextOf(shell.state().ScriptLines));
  const auto seen = lastSeen.find(offered);
  if (seen == lastSeen.end()) {
    v.error += "; the start offers a text the session never had";
  } else if (offered != lastState) {
    v.lostMs = run.killAt - seen->second;
    if (v.lostMs > kMostLostMs)
      v.error += "; the text offered is " + std::to_string(v.lostMs) + " ms older than the kill";
  }
  return v;
}

TEST(JournalKill, EditingSessionsKilledAtRandomMomentsLoseAtMostTwoSeconds) {
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed() + 26);
  std::vector<Session> running;
  int started = 0, checked = 0, asked = 0;
  int64_t worst = 0;
  while (checked < kRuns) {
    while (started < kRuns && static_cast<int>(running.size()) < kParallel) {
      Session run;
      run.tree = std::make_unique<TempTree>("kill");
      run.tree->Write("SHOWS/A.SPT", kOpening);
      std::vector<Timed> events = RandomSession(random);
      const int64_t length = events.back().atMs + 1500;
      const int64_t killAfter = 200 + static_cast<int64_t>(random() % length);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) RunSession(*run.tree, std::move(events));
      run.pid = pid;
      run.killAt = MonotonicMs() + killAfter;
      running.push_back(std::move(run));
      ++started;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (auto it = running.begin(); it != running.end();) {
      if (MonotonicMs() < it->killAt) {
        ++it;
        continue;
      }
      kill(it->pid, SIGKILL);
      it->killAt = MonotonicMs();
      int status = 0;
      waitpid(it->pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status)) << "the session ended before its kill, status " << status;
      const Verdict v = Check(*it);
      EXPECT_EQ(v.error, "") << "run " << checked;
      worst = std::max(worst, v.lostMs);
      asked += v.asked ? 1 : 0;
      ++checked;
      it = running.erase(it);
    }
  }
  RecordProperty("worst_lost_ms", static_cast<int>(worst));
  printf("%d runs killed, %d with a recovery file offered; the most work lost: %" PRId64 " ms\n",
         checked, asked, worst);
}

}  // namespace
}  // namespace tessaly::testing
