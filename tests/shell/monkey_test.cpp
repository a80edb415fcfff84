// The monkey test: the whole program, headless, on a temporary tree, fed many thousands of random
// keys and mouse events in chunks. After every chunk the run ends with InputExhausted and the
// invariants are checked: nothing crashed or hung, the editor's record still describes the script,
// and no file outside the tree was touched.
//
// Only the tree is reachable: C: and Z: are both mounted inside it, the player is a recorder that
// reports a failed start, the printer is `tee` appending to a file in the tree, and the DOS
// Shell's runner is one that comes back at once.
//
// A failure prints the seed, the chunk and the last events, so that it can be replayed:
//   TESSALY_MONKEY_SEED=<seed> TESSALY_MONKEY_CHUNKS=<n> build/tessaly_tests
//       --gtest_filter='MonkeyReplay.*'
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "command_fixture.h"
#include "console/backend.h"
#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "shell/shell.h"
#include "support/vterm_check.h"
#include "terminal/writer.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::StartDirectory;
using testing::TempTree;

// Ends a run from inside the program: a hang found by the step counter, or an invariant broken
// while events were being read. Not a std::exception, so no handler in the program can eat it.
struct MonkeyStop {
  std::string why;
};

// Events a chunk may consume from one idle poll to the next before the program counts as hung:
// every poll, wait, sleep or clock reading without an event in between is one step.
constexpr long kMaxIdleSteps = 500000;
// Virtual time the program may let pass without consuming an event (the longest scripted wait
// is a few seconds; the longest tune far less).
constexpr int64_t kMaxIdleMs = 30LL * 60 * 1000;
// A chunk that runs this long on the wall clock is stuck outside every input call (a loop that
// neither polls nor waits); the watchdog then prints the replay data and aborts. Generous: it
// exists to turn a hang into a report, never to time anything.
constexpr int kWatchdogSeconds = 240;

// What a consumed event was, for the replay report.
std::string Describe(const InputEvent& ev) {
  std::ostringstream o;
  if (ev.kind == InputEvent::Kind::Mouse) {
    o << "mouse(" << ev.row << "," << ev.col << " held=" << ev.buttons;
    if (ev.pressed) o << " press=" << ev.pressed;
    o << ")";
    return o.str();
  }
  const std::string& k = ev.key;
  if (k.size() == 2 && k[0] == '\0') {
    o << "ext(" << static_cast<int>(static_cast<unsigned char>(k[1]));
    if (ev.shift) o << " shift";
    if (ev.alt) o << " alt";
    o << ")";
  } else if (k.size() == 1) {
    const unsigned char c = static_cast<unsigned char>(k[0]);
    if (c >= 32 && c < 127) {
      o << "'" << k << "'";
    } else {
      o << "chr(" << static_cast<int>(c) << ")";
    }
  } else {
    o << "key?(" << k.size() << " bytes)";
  }
  return o.str();
}

// The input source the console reads through: the headless script, with a step counter that
// turns a loop that stops consuming input into MonkeyStop, a record of the last events, and a
// hook that checks the invariants that must hold whenever the program reads an event.
class GuardedInput : public InputSource {
 public:
  explicit GuardedInput(HeadlessBackend& io) : io_(io) {}

  std::function<void()> onEvent;  // runs before each event is handed over

  bool NextEvent(InputEvent& ev) override {
    if (!io_.NextEvent(ev)) {
      Step();
      return false;
    }
    idleSteps_ = 0;
    lastEventMs_ = io_.NowMs();
    ++consumed_;
    last_.push_back(Describe(ev));
    if (last_.size() > 40) last_.pop_front();
    if (onEvent) onEvent();
    return true;
  }
  void WaitForInput(int ms) override {
    Step();
    io_.WaitForInput(ms);
  }
  int64_t NowMs() override {
    Step();
    return io_.NowMs();
  }
  void SleepMs(int ms) override {
    Step();
    io_.SleepMs(ms);
  }
  bool HasMouse() override { return io_.HasMouse(); }

  void StartChunk() {
    idleSteps_ = 0;
    lastEventMs_ = io_.NowMs();
  }
  long consumed() const { return consumed_; }
  std::string LastEvents() const {
    std::string s;
    for (const std::string& e : last_) s += "  " + e + "\n";
    return s;
  }

 private:
  void Step() {
    if (++idleSteps_ > kMaxIdleSteps) {
      throw MonkeyStop{"hang: " + std::to_string(kMaxIdleSteps) +
                       " polls, waits or clock readings without consuming an event"};
    }
    if (io_.NowMs() - lastEventMs_ > kMaxIdleMs) {
      throw MonkeyStop{"hang: the virtual clock ran " + std::to_string(kMaxIdleMs / 60000) +
                       " minutes without an event being consumed"};
    }
  }

  HeadlessBackend& io_;
  long idleSteps_ = 0;
  int64_t lastEventMs_ = 0;
  long consumed_ = 0;
  std::deque<std::string> last_;
};

// Aborts the process with the replay data when one chunk runs too long on the wall clock.
class Watchdog {
 public:
  Watchdog() : thread_([this] { Run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Arm(std::string what) {
    std::lock_guard<std::mutex> lock(m_);
    what_ = std::move(what);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kWatchdogSeconds);
    armed_ = true;
    cv_.notify_all();
  }
  void Disarm() {
    std::lock_guard<std::mutex> lock(m_);
    armed_ = false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!done_) {
      if (armed_ && std::chrono::steady_clock::now() > deadline_) {
        fprintf(stderr, "monkey: a chunk ran past %d s without returning: %s\n", kWatchdogSeconds,
                what_.c_str());
        std::abort();
      }
      cv_.wait_for(lock, std::chrono::milliseconds(200));
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false, armed_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::string what_;
  std::thread thread_;
};

// A file's identity for the "nothing outside was touched" check.
struct FileMark {
  uintmax_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileMark&) const = default;
};

std::map<std::string, FileMark> Snapshot(const fs::path& dir, bool recursive) {
  std::map<std::string, FileMark> out;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& e) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) return;
    out[e.path().string()] = {
        static_cast<uintmax_t>(st.st_size),
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      add(*it);
    }
  } else {
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec)) add(*it);
    }
  }
  return out;
}

std::string SnapshotDiff(const std::map<std::string, FileMark>& before,
                         const std::map<std::string, FileMark>& after) {
  std::string d;
  for (const auto& [p, m] : after) {
    auto it = before.find(p);
    if (it == before.end()) {
      d += "  created " + p + "\n";
    } else if (!(it->second == m)) {
      d += "  changed " + p + "\n";
    }
  }
  for (const auto& [p, m] : before)
    if (!after.count(p)) d += "  removed " + p + "\n";
  return d;
}

// A few lines of real script text.
std::string SampleScript(int lines) {
  static const char* kLines[] = {"SHOW @ 100,50 PIC1.PCX 14",
                                 "CLR 1,10,0,0,639,479",
                                 "DELAY 30",
                                 ":START",
                                 "TEXTFADE 2,3,15,HELLO",
                                 "FONT BIG.FNT",
                                 "GOTO START",
                                 "",
                                 "   ; a comment",
                                 "PALETTE PAL1.PCX",
                                 "SOUND LOOP.VOC",
                                 "\xb0\xb1\xb2 box \xdb\xdb"};
  std::string s;
  for (int i = 0; i < lines; ++i) s += std::string(kLines[i % std::size(kLines)]) + "\r\n";
  return s;
}

// The tree: <root>/C holds the start directory SHOWS and is drive C:, <root>/Z is drive Z:,
// <root>/OUTSIDE is mounted nowhere and must stay as it is.
void SeedTree(const TempTree& t) {
  for (const char* f :
       {"C/SHOWS/PIC1.PCX", "C/SHOWS/PIC2.PCX", "C/SHOWS/LOGO.GIF", "C/SHOWS/PAL1.PCX",
        "C/SHOWS/BIG.FNT", "C/SHOWS/SMALL.FNT", "C/SHOWS/NOTES.TXT", "C/SHOWS/LOOP.VOC",
        "C/SHOWS/TUNE.MUS", "C/SHOWS/SONG.CMF", "C/SHOWS/a rather long picture name.pcx",
        "C/SHOWS/SUB/A.PCX", "C/SHOWS/SUB/B.GIF", "C/SHOWS/SUB/DEEP/C.VOC", "C/OTHER/B.PCX",
        "Z/ROOT.PCX", "Z/DATA/X.FNT", "OUTSIDE/KEEP.SPT", "OUTSIDE/KEEP.PCX"}) {
    t.Write(f, "monkey seed file\r\n");
  }
  t.Write("C/SHOWS/SHOW1.SPT", SampleScript(60));
  t.Write("C/SHOWS/SUB/B.SPT", SampleScript(7));
  t.Write("C/SHOWS/BIG.SPT", SampleScript(1995));
  t.Write("C/SHOWS/LONGLINE.SPT",
          std::string(300, 'L') + "\r\nSHORT\r\n" + std::string(250, 'M') + "\r\n");
  t.Write("C/SHOWS/EMPTY.SPT", "");
  const fs::path help = fs::path(TESSALY_SOURCE_DIR) / "data" / "TS4.HLP";
  std::error_code ec;
  fs::copy_file(help, t.root() / "C/SHOWS/TS4.HLP", ec);
}

// One random event (or a short run of them) appended to the script and to the list of what
// was generated.
class EventMaker {
 public:
  EventMaker(HeadlessBackend& io, unsigned seed) : io_(io), rng_(seed) {}

  void Chunk(int events) {
    for (int i = 0; i < events; ++i) One();
    // Back to the editor: buttons up, then enough Escapes to close every menu, dialog, picker,
    // message box and help window that may be open, one inside the other.
    io_.Release(13, 40, 7);
    for (int i = 0; i < 8; ++i) io_.Wait(1).Key("\x1b");
  }

 private:
  int Any(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(int percent) { return Any(100) < percent; }

  void Mouse() {
    // Rows where the menus, dialogs and the picker live are the likeliest.
    const int roll = Any(100);
    const int row = roll < 20 ? 2 : roll < 90 ? 3 + Any(22) : (Chance(50) ? 1 : 25);
    const int col = 1 + Any(80);
    const int button = Chance(80) ? 1 : Chance(50) ? 2 : 4;
    const int kind = Any(100);
    if (kind < 55) {
      io_.Click(row, col, button);
    } else if (kind < 70) {
      io_.Click(row, col, button).Click(row, col, button);  // a double click
    } else if (kind < 90) {
      io_.Press(row, col, button);
      int r = row, c = col;
      for (int n = 1 + Any(6); n > 0; --n) {
        r = std::clamp(r + Any(5) - 2, 1, 25);
        c = std::clamp(c + Any(11) - 5, 1, 80);
        io_.Move(r, c);
        if (Chance(30)) io_.Wait(1 + Any(3));
      }
      io_.Release(r, c, button);
    } else {
      io_.Move(row, col);
    }
  }

  void One() {
    static const int kCursor[] = {scan::Up,       scan::Down,    scan::Left,     scan::Right,
                                  scan::Home,     scan::End,     scan::PgUp,     scan::PgDn,
                                  scan::CtrlHome, scan::CtrlEnd, scan::CtrlLeft, scan::CtrlRight,
                                  scan::CtrlPgUp, scan::CtrlPgDn};
    static const int kHotKeys[] = {scan::AltN,  scan::AltL,  scan::AltF, scan::AltM, scan::AltF2,
                                   scan::AltF3, scan::AltF9, scan::AltS, scan::AltC, scan::AltA,
                                   scan::AltZ,  scan::AltQ,  scan::AltX};
    static const int kOtherAlt[] = {scan::AltV, scan::AltT, scan::AltP, scan::AltE, scan::AltR,
                                    scan::AltO, scan::AltB, scan::Alt1, scan::Alt0, scan::AltF10};
    const int roll = Any(1000);
    if (roll < 220) {  // printable text, now and then a code page 437 byte
      io_.Key(std::string(1, static_cast<char>(Chance(90) ? 32 + Any(95) : 128 + Any(127))));
    } else if (roll < 380) {
      io_.Ext(kCursor[Any(std::size(kCursor))], Chance(35));
    } else if (roll < 440) {
      io_.Key("\r");
    } else if (roll < 480) {
      io_.Key("\x1b");
    } else if (roll < 510) {
      io_.Key("\t");
    } else if (roll < 525) {
      io_.Ext(scan::ShiftTab, true);
    } else if (roll < 555) {
      io_.Key("\x08");
    } else if (roll < 575) {
      io_.Ext(scan::Del, Chance(20));
    } else if (roll < 590) {
      io_.Ext(scan::Ins, Chance(50));  // Shift+Ins pastes
    } else if (roll < 620) {
      io_.Key(std::string(1, static_cast<char>(1 + Any(26))));  // Ctrl+letter
    } else if (roll < 700) {
      io_.Ext(scan::F3 + Any(7));  // the menus
    } else if (roll < 760) {
      io_.Ext(kHotKeys[Any(std::size(kHotKeys))], false, true);
    } else if (roll < 775) {
      io_.Ext(kOtherAlt[Any(std::size(kOtherAlt))], false, true);
    } else if (roll < 790) {
      io_.Ext(scan::F1);
    } else if (roll < 800) {
      io_.Ext(scan::F2);
    } else if (roll < 805) {
      io_.Ext(scan::F10);
    } else if (roll < 807) {
      io_.Ext(scan::AltF1, false, true);  // the program ends; the test starts it again
    } else if (roll < 900) {
      Mouse();
    } else if (roll < 950) {
      io_.Wait(1 + Any(Chance(80) ? 4 : 40));
    } else {
      // A command with its steps answered: a hot key or a menu item, then the likeliest
      // answers (Enter takes the default, Down moves in lists, Tab to the next control).
      if (Chance(50)) {
        io_.Ext(kHotKeys[Any(std::size(kHotKeys))], false, true);
      } else {
        io_.Ext(scan::F3 + Any(7));
        for (int n = Any(8); n > 0; --n) io_.Ext(scan::Down);
        io_.Key("\r");
      }
      for (int n = 1 + Any(6); n > 0; --n) {
        const int a = Any(10);
        if (a < 5) {
          io_.Key("\r");
        } else if (a < 7) {
          io_.Ext(scan::Down);
        } else if (a < 8) {
          io_.Key("\t");
        } else {
          io_.Type(std::to_string(Any(700)));
        }
      }
    }
  }

  HeadlessBackend& io_;
  std::mt19937 rng_;
};

// One run: the seed of its random events, and its length: chunks of events, the program's
// state checked after each.
struct MonkeyParams {
  unsigned seed;
  int chunks = 30;
  int eventsPerChunk = 600;
};

std::string PrintSeed(const ::testing::TestParamInfo<MonkeyParams>& info) {
  return "Seed" + std::to_string(info.param.seed);
}

class Monkey : public ::testing::TestWithParam<MonkeyParams> {
 protected:
  void RunMonkey(const MonkeyParams& p);
};

// One start of the program: its console (on the long-lived input), drives and shell.
struct Program {
  Screen screen{25};
  Console con;
  Dos dos;
  Shell shell;
  Program(HeadlessBackend& io, GuardedInput& in, const fs::path& root, ShellOptions o)
      : con(screen, io, in),
        dos((root / "C/SHOWS").string(),
            {{'C', (root / "C").string()}, {'Z', (root / "Z").string()}}),
        shell(con, dos, std::move(o)) {}
};

void Monkey::RunMonkey(const MonkeyParams& p) {
  TempTree tree;
  SeedTree(tree);
  const fs::path root = fs::canonical(tree.root());
  StartDirectory cwd(root / "C/SHOWS");
  const fs::path startDir = fs::current_path();

  const char* home = std::getenv("HOME");
  const fs::path outside = root / "OUTSIDE";
  const auto outsideBefore = Snapshot(outside, true);
  const auto homeBefore = home ? Snapshot(home, false) : std::map<std::string, FileMark>{};

  HeadlessBackend io;
  GuardedInput in(io);
  EventMaker maker(io, p.seed);
  Watchdog watchdog;

  int playerCalls = 0, restarts = 0, chunkNo = 0;
  std::string failure;
  std::unique_ptr<Program> prog;

  auto start = [&](bool withScript) {
    ShellOptions o;
    if (withScript) o.arguments = {"SHOW1"};
    o.anyArgument = withScript;
    o.player = "/bin/true --test";
    prog = std::make_unique<Program>(io, in, root, o);
    Dos& dos = prog->dos;
    ASSERT_EQ(dos.StartupError(), "");
    ASSERT_EQ(dos.MountedDrives(), (std::vector<char>{'C', 'Z'}));
    dos.SetPrinterCommand("tee -a " + (root / "C/SHOWS/PRINTOUT.TXT").string());
    prog->shell.SetPlayerLauncher([&](const std::vector<std::string>& argv) {
      ++playerCalls;
      // The hand-over file is written before the player is started, in the current directory.
      if (argv.empty() || argv[0] != "/bin/true") failure += "player started as ?\n";
      if (!fs::exists("A_TEMP.$$$")) failure += "player started without A_TEMP.$$$\n";
      errno = ENOENT;  // as a failed exec: the program goes on
    });
    // DOS Shell: a shell that ends at once.
    prog->shell.runners().interactive = [](const std::vector<std::string>&, const EnvAdditions&,
                                           const WaitCheck&, int) { return ProgramResult{}; };
    ++restarts;
  };

  // Checked whenever the program reads an event: true at every moment, not only in the editor.
  in.onEvent = [&] {
    if (!prog) return;
    const ShellState& s = prog->shell.state();
    if (s.ScriptLines.size() != kScriptLastLine + 1)
      throw MonkeyStop{"the script has " + std::to_string(s.ScriptLines.size()) + " elements"};
    for (size_t i = 1; i < s.ScriptLines.size(); ++i) {
      // Columns are 16-bit: a longer line could not be reached with the cursor.
      if (s.ScriptLines[i].size() > 32767)
        throw MonkeyStop{"line " + std::to_string(i) + " is " +
                         std::to_string(s.ScriptLines[i].size()) + " characters long"};
    }
    const EditorState& st = s.EditorState;
    if (st.cursorLine < 0 || st.cursorLine > kScriptLastLine || st.lastLine < 0 ||
        st.lastLine > kScriptLastLine)
      throw MonkeyStop{"cursorLine " + std::to_string(st.cursorLine) + ", lastLine " +
                       std::to_string(st.lastLine)};
  };

  // Every update also goes through the terminal writer to an emulated xterm (with margins, and
  // taller than the screen) that must show the grid after each one.
  TerminalCaps caps;
  std::string capsError;
  ASSERT_TRUE(TerminalCaps::Load("xterm-256color", -1, caps, capsError)) << capsError;
  const int colours = caps.colors;
  TerminalWriter writer(std::move(caps), WriterOptions{});
  writer.SetSize(52, 80);
  writer.SetHasMargins(true);
  Emulator vt(52, 80);
  std::string shownWrong;
  io.OnPresent([&](const Screen& grid) {
    std::string bytes;
    writer.Frame(grid, bytes);
    vt.Feed(bytes);
    if (!shownWrong.empty()) return;
    const std::string diff = Differences(grid, vt, colours, false);
    if (!diff.empty()) shownWrong = diff + "\nafter " + Printable(bytes).substr(0, 2000);
  });

  auto report = [&](const std::string& what) {
    return "seed " + std::to_string(p.seed) + ", chunk " + std::to_string(chunkNo) + " (" +
           std::to_string(in.consumed()) + " events consumed): " + what +
           "\nlast events, oldest first:\n" + in.LastEvents();
  };

  start(p.seed % 2 == 0);
  bool fresh = true;  // StartUp still to run
  for (chunkNo = 1; chunkNo <= p.chunks; ++chunkNo) {
    maker.Chunk(p.eventsPerChunk);
    in.StartChunk();
    watchdog.Arm(report("still running"));
    try {
      for (;;) {
        if (fresh) {
          prog->shell.StartUp();
          fresh = false;
        }
        prog->shell.MainLoop();
        // Alt+F1 or Quit ended the program: start it again on the same tree, with no argument
        // (the title screen) or with the hand-over file it may have left.
        if (!prog->shell.state().quit) failure += "MainLoop returned without quit set\n";
        start(false);
        if (::testing::Test::HasFatalFailure()) return;
        fresh = true;
      }
    } catch (const InputExhausted&) {
    } catch (const MonkeyStop& stop) {
      watchdog.Disarm();
      FAIL() << report(stop.why);
    }
    watchdog.Disarm();
    if (!failure.empty()) FAIL() << report(failure);
    if (!shownWrong.empty()) FAIL() << report("the terminal shows another screen: " + shownWrong);

    // The editor's record, as the program waits for the next key in the editor.
    const ShellState& s = prog->shell.state();
    const EditorState& st = s.EditorState;
    ASSERT_EQ(s.ScriptLines.size(), static_cast<size_t>(kScriptLastLine + 1)) << report("");
    int last = 0;
    for (int i = kScriptLastLine; i >= 1; --i) {
      if (!s.ScriptLines[i].empty()) {
        last = i;
        break;
      }
    }
    if (!fresh) {
      EXPECT_EQ(st.lastLine, last) << report("lastLine is not the last non-empty line");
      EXPECT_GE(st.topLine, 1) << report("");
      EXPECT_GE(st.firstColumn, 1) << report("");
      EXPECT_TRUE(st.cursorLine >= st.topLine && st.cursorLine < st.topLine + st.height &&
                  st.cursorLine <= kScriptLastLine)
          << report("the cursor line is outside the window: cursorLine " +
                    std::to_string(st.cursorLine) + ", topLine " + std::to_string(st.topLine) +
                    ", height " + std::to_string(st.height));
      EXPECT_TRUE(st.cursorColumn >= st.firstColumn && st.cursorColumn < st.firstColumn + st.width)
          << report("the cursor column is outside the window: cursorColumn " +
                    std::to_string(st.cursorColumn) + ", firstColumn " +
                    std::to_string(st.firstColumn) + ", width " + std::to_string(st.width));
      EXPECT_TRUE(st.insertMode == -1 || st.insertMode == 1) << report("insertMode");
    }
    // Nothing outside the tree; the process is still in the start directory.
    EXPECT_EQ(fs::current_path(), startDir) << report("the current directory moved");
    EXPECT_EQ(SnapshotDiff(outsideBefore, Snapshot(outside, true)), "")
        << report("files outside the mounted drives were touched");
    if (home) {
      EXPECT_EQ(SnapshotDiff(homeBefore, Snapshot(home, false)), "")
          << report("files in $HOME were touched");
    }
    if (::testing::Test::HasFailure()) return;

    // Go on with the same shell: the key the editor had performed is not performed again, and
    // the editor sets up afresh as after a command.
    if (!fresh) {
      prog->shell.state().ExitKey.clear();
      prog->shell.state().ActionCode = 2;
    }
  }
  RecordProperty("events", std::to_string(in.consumed()));
  printf("[ monkey   ] seed %u: %ld events, %d starts, %d player starts\n", p.seed, in.consumed(),
         restarts, playerCalls);
}

TEST_P(Monkey, RandomKeysAndMouseKeepTheProgramSound) {
  RunMonkey(GetParam());
}

// Eight seeds of 30 chunks of 600 scripted events each (a click or a drag is several).
INSTANTIATE_TEST_SUITE_P(Seeds, Monkey,
                         ::testing::Values(MonkeyParams{.seed = 1}, MonkeyParams{.seed = 2},
                                           MonkeyParams{.seed = 3}, MonkeyParams{.seed = 4},
                                           MonkeyParams{.seed = 5}, MonkeyParams{.seed = 6},
                                           MonkeyParams{.seed = 7}, MonkeyParams{.seed = 8}),
                         PrintSeed);

// Replays one seed given in the environment (skipped otherwise).
class MonkeyReplay : public Monkey {};
TEST_F(MonkeyReplay, SeedFromTheEnvironment) {
  const char* seed = std::getenv("TESSALY_MONKEY_SEED");
  if (!seed) GTEST_SKIP() << "set TESSALY_MONKEY_SEED (and TESSALY_MONKEY_CHUNKS) to replay";
  const char* chunks = std::getenv("TESSALY_MONKEY_CHUNKS");
  MonkeyParams run{.seed = static_cast<unsigned>(std::strtoul(seed, nullptr, 10))};
  if (chunks) run.chunks = std::atoi(chunks);
  RunMonkey(run);
}

}  // namespace
}  // namespace tessaly
