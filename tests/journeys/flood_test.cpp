// Random bytes into the real program's terminal, then Alt+F1: it must still end the usual way,
// with status 0 and the terminal given back as it was. The flood is mostly bytes at random,
// with keys, mouse presses, drags and releases (and presses never released), pastes and
// Alt keys mixed in, so that menus, dialogs, pickers and message boxes are opened and driven
// too. It once found a file picker spinning for ever on a release it could no longer read.
//
// It lasts TESSALY_FLOOD_SECONDS seconds (5 unless set; CI runs it at 30 once). The seed is
// printed; TESSALY_FLOOD_SEED replays one. The program cannot reach anything outside the test's
// tree: no player (F10 only says so), a DOS shell that ends at once, the tree's printer, drive Z:
// inside the tree, and HOME and the state directory in it too. Should the flood itself end the
// program (Quit and Discard can be typed at random), that end must be a normal one as well,
// and the program is started again for the rest of the time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

int EnvNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// One burst of the flood.
std::string Burst(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto mouse = [&](int button, char end) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(1 + pick(80)) + ";" +
           std::to_string(1 + pick(25)) + end;
  };
  // Keys the program acts on. F10 and Alt+F1 are left to chance: the one starts no player
  // here, the other would only end the flood early.
  static const char* const kKeys[] = {
      "\x1b[A",   "\x1b[B",    "\x1b[C",    "\x1b[D",    "\x1b[H",     "\x1b[F",   "\x1b[5~",
      "\x1b[6~",  "\x1b[2~",   "\x1b[3~",   "\x1b[Z",    "\t",         "\r",       "\x7f",
      "\x1bOQ",   "\x1bOR",    "\x1bOS",    "\x1b[15~",  "\x1b[17~",   "\x1b[18~", "\x1b[19~",
      "\x1b[20~", "\x1b[1;2A", "\x1b[1;5C", "\x1b[1;3Q", "\x1b[12;3~", " ",        "\x1b"};
  std::string out;
  for (int i = 0; i < 96; ++i) {
    const int kind = pick(100);
    if (kind < 70) {
      out += static_cast<char>(pick(256));
    } else if (kind < 82) {
      out += kKeys[pick(static_cast<int>(std::size(kKeys)))];
    } else if (kind < 88) {
      out += "\x1b" + std::string(1, static_cast<char>('a' + pick(26)));  // Alt+letter
    } else if (kind < 93) {
      const int button = pick(3);
      out += mouse(button, 'M');                         // a press ...
      if (pick(3) != 0) out += mouse(32 + button, 'M');  // ... perhaps a drag ...
      if (pick(4) != 0) out += mouse(button, 'm');       // ... and mostly its release
    } else if (kind < 95) {
      out += mouse(64 + pick(2), 'M');  // the wheel
    } else if (kind < 97) {
      out +=
          "\x1b[200~" + std::string(1 + pick(20), static_cast<char>('A' + pick(26))) + "\x1b[201~";
    } else {
      // Printable text in a run, as typing would give.
      for (int n = 1 + pick(12); n > 0; --n) out += static_cast<char>(' ' + pick(95));
    }
  }
  return out;
}

// The state and CPU time of the program's process, for a program that does not end.
std::string ProcessState(const Tree& tree) {
  const std::string pid = ReadFile(tree.root() / "pid.txt");
  if (pid.empty()) return "no pid";
  std::string stat = ReadFile("/proc/" + pid.substr(0, pid.find('\n')) + "/stat");
  // Fields after the name: state (3), ..., utime (14), stime (15).
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return "gone";
  std::istringstream in(stat.substr(close + 2));
  std::string field, state, utime, stime;
  in >> state;
  for (int i = 4; i <= 13; ++i) in >> field;
  in >> utime >> stime;
  return "state " + state + ", utime " + utime + ", stime " + stime + " ticks";
}

std::string Hex(const std::string& bytes) {
  std::string out = "-H";
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, " %02x", c);
    out += b;
  }
  return out;
}

TEST(FloodJourney, RandomInputThenAltF1EndsTheProgramNormally) {
  TESSALY_NEED(HaveTmux(), "tmux is not installed");
  const int seconds = EnvNumber("TESSALY_FLOOD_SECONDS", 5);
  const unsigned seed = static_cast<unsigned>(
      EnvNumber("TESSALY_FLOOD_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
  std::printf("flood: %d s, TESSALY_FLOOD_SEED=%u\n", seconds, seed);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 rng(seed);

  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
  fs::create_directories(tree.root() / "home");
  const std::string program =
      "env SHELL=/bin/true HOME=" + Quote((tree.root() / "home").string()) +
      " XDG_STATE_HOME=" + Quote((tree.root() / "home" / "state").string()) + " " +
      Quote(TESSALY_BINARY) + " --player " + Quote((tree.root() / "no-player").string()) +
      " --printer " + Quote(tree.printer().string()) + " --drive " +
      Quote("Z=" + (tree.root() / "ZDRIVE").string()) + " SHOW1";
  const fs::path status = tree.root() / "status.txt";
  Tmux t("xterm-256color");
  // The program has ended: the way it ended must be the normal one.
  auto expectNormalEnd = [&](const char* when) {
    EXPECT_EQ(WaitStatus(tree), "0\n") << when << "\n" << t.Capture();
    EXPECT_EQ(t.Modes(), kModesOff) << when;
    EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before")) << when;
  };
  auto start = [&] {
    t.Start(tree, program);
    ASSERT_TRUE(t.WaitFor("F10=Run Script")) << t.Capture();
  };
  start();

  int restarts = 0;
  size_t sent = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(status)) {
      expectNormalEnd("ended by the flood");
      if (HasFailure()) return;
      ++restarts;
      start();
    }
    const std::string burst = Burst(rng);
    t.Keys(Hex(burst));
    sent += burst.size();
    usleep(30 * 1000);
  }

  // Whatever is open is closed with Escape (each alone, so not taken for an Alt key), then
  // Alt+F1 as ESC and F1; unsaved changes are given up when asked. Repeated while the program
  // is still working through the flood.
  for (int attempt = 0; attempt < 40 && !fs::exists(status); ++attempt) {
    for (int i = 0; i < 3; ++i) {
      t.Keys("-H 1b");
      usleep(120 * 1000);
    }
    t.Keys(Hex("\x1b\x1bOP"));
    usleep(600 * 1000);
    if (t.Capture().find("Save the changes") != std::string::npos) t.Keys("d");
    usleep(300 * 1000);
  }
  ASSERT_TRUE(fs::exists(status)) << "Alt+F1 did not end the program after " << sent
                                  << " bytes (seed " << seed << "; " << ProcessState(tree) << ")\n"
                                  << t.Capture();
  expectNormalEnd("ended by Alt+F1");
  std::printf("flood: %zu bytes, %d restarts\n", sent, restarts);
}

}  // namespace
}  // namespace journeys
