// End-to-end: the real binary's key test in a real terminal (a tmux pane of its own server),
// keys and a mouse click sent through tmux, the screen read back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

bool HaveTmux() {
  return system("command -v tmux >/dev/null 2>&1") == 0;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return out;
}

// A tmux server of its own, killed at the end.
class Tmux {
 public:
  explicit Tmux(const std::string& term) {
    static int counter = 0;
    name_ = "tessaly-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    term_ = term;
  }
  ~Tmux() { Shell(Base() + " kill-server"); }

  std::string Base() const { return "tmux -L " + name_ + " -f /dev/null"; }

  // The command runs in the pane's place (exec), so pane_pid is its process.
  void Start(const std::string& command, int width = 80, int height = 25) {
    StartShell("exec " + command, width, height);
  }
  void StartShell(const std::string& command, int width = 80, int height = 25) {
    Shell(Base() + " start-server \\; set -g default-terminal " + term_ +
          " \\; set -s escape-time 10 \\; set -g remain-on-exit on \\; new-session -d -x " +
          std::to_string(width) + " -y " + std::to_string(height) + " " + Quote(command));
  }
  std::string Capture(bool escapes = false) const {
    return Shell(Base() + " capture-pane -p" + (escapes ? " -e" : "") + " -t 0");
  }
  std::string Format(const std::string& f) const {
    std::string s = Shell(Base() + " display-message -p -t 0 " + Quote(f));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) const { Shell(Base() + " send-keys -t 0 " + keys); }
  void Literal(const std::string& text) const {
    Shell(Base() + " send-keys -t 0 -l " + Quote(text));
  }
  void Resize(int w, int h) const {
    Shell(Base() + " resize-window -t 0 -x " + std::to_string(w) + " -y " + std::to_string(h));
  }
  // Waits until the screen holds text (up to about 5 s).
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitDead() const {
    for (int i = 0; i < 100; ++i) {
      if (Format("#{pane_dead}") == "1") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string name_, term_;
};

// The log's lines (columns 53..79 of rows 13..23), blank ones left out.
std::vector<std::string> LogLines(const std::string& screen) {
  std::vector<std::string> out;
  std::vector<std::string> rows = Lines(screen);
  for (int r = 13; r <= 23 && r - 1 < static_cast<int>(rows.size()); ++r) {
    // Column 53 is past 52 cells, each of one or more bytes: walk the UTF-8.
    const std::string& row = rows[r - 1];
    size_t i = 0;
    for (int col = 1; col < 53 && i < row.size(); ++col) {
      ++i;
      while (i < row.size() && (static_cast<unsigned char>(row[i]) & 0xC0) == 0x80) ++i;
    }
    std::string text = row.substr(i);
    size_t bar = text.find("\xE2\x94\x82");  // the frame on the right
    if (bar != std::string::npos) text = text.substr(0, bar);
    text.erase(text.find_last_not_of(' ') + 1);
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

const std::string kBinary = TESSALY_BINARY;

class TmuxKeyTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_P(TmuxKeyTest, KeysMouseAndColoursComeThrough) {
  Tmux t(GetParam());
  // tmux does not always keep a dead pane's exit status: the shell writes it down.
  const std::string statusFile =
      ::testing::TempDir() + "tessaly-keytest-status-" + std::to_string(getpid()) + GetParam();
  std::remove(statusFile.c_str());
  t.StartShell(kBinary + " --keytest; echo $? >" + statusFile);
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test.")) << t.Capture();
  EXPECT_EQ(t.Format("#{pane_height}x#{pane_width}"), "25x80");
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");
  EXPECT_EQ(t.Format("#{mouse_button_flag}#{mouse_sgr_flag}"), "11");
  t.Keys("F3");
  t.Keys("M-s");
  t.Keys("S-Right");
  t.Keys("C-Left");
  t.Keys("BTab");
  t.Keys("S-IC");
  // A left click at row 5, column 10, as the terminal reports it.
  t.Literal("\x1B[<0;10;5M\x1B[<0;10;5m");
  ASSERT_TRUE(t.WaitFor("MOUSE 5,10 0")) << t.Capture();
  EXPECT_EQ(LogLines(t.Capture()),
            (std::vector<std::string>{"KEY 0,61", "KEY 0,31 ALT", "KEY 0,77 SHIFT", "KEY 0,115",
                                      "KEY 0,15 SHIFT", "KEY 0,82 SHIFT", "MOUSE 5,10 1",
                                      "MOUSE 5,10 0"}))
      << t.Capture();

  // The colour chart's frame corner: a box-drawing glyph in yellow on blue.
  std::vector<std::string> coloured = Lines(t.Capture(true));
  ASSERT_GE(coloured.size(), 12u);
  const std::string& row12 = coloured[11];
  const size_t corner = row12.find("\xE2\x94\x8C");  // ┌
  ASSERT_NE(corner, std::string::npos) << row12;
  const std::string before = row12.substr(0, corner);
  EXPECT_NE(before.find("44"), std::string::npos) << before;  // blue background
  EXPECT_TRUE(before.find("93") != std::string::npos || before.find("38;5;11") != std::string::npos)
      << before;  // bright yellow

  // Glyphs of the low codes are glyphs, not control codes.
  EXPECT_NE(
      t.Capture().find("  0   ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼ "),
      std::string::npos)
      << t.Capture();
  EXPECT_NE(t.Capture().find("224 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■"),
            std::string::npos);

  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(Shell("cat " + statusFile), "0\n");
  std::remove(statusFile.c_str());
  // The terminal is given back: main screen, no mouse reports.
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, EscapeAloneIsEscape) {
  Tmux t(GetParam());
  t.Start(kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitFor("KEY 27")) << t.Capture();
  t.Keys("Home End PPage NPage Up DC F10");
  ASSERT_TRUE(t.WaitFor("KEY 0,68")) << t.Capture();
  EXPECT_EQ(LogLines(t.Capture()),
            (std::vector<std::string>{"KEY 27", "KEY 0,71", "KEY 0,79", "KEY 0,73", "KEY 0,81",
                                      "KEY 0,72", "KEY 0,83", "KEY 0,68"}));
}

TEST_P(TmuxKeyTest, FatalSignalGivesTheTerminalBack) {
  Tmux t(GetParam());
  t.Start(kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  const std::string pid = t.Format("#{pane_pid}");
  ASSERT_FALSE(pid.empty());
  Shell("kill -SEGV " + pid);
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, TerminationEndsCleanly) {
  Tmux t(GetParam());
  t.Start(kBinary + " --keytest");
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test."));
  Shell("kill -TERM " + t.Format("#{pane_pid}"));
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");
  EXPECT_EQ(t.Format("#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}"), "000");
}

TEST_P(TmuxKeyTest, SmallTerminalShowsANoticeUntilLargeEnough) {
  Tmux t(GetParam());
  t.Start(kBinary + " --keytest", 70, 20);
  ASSERT_TRUE(t.WaitFor("needs a terminal of 80 x 25")) << t.Capture();
  EXPECT_EQ(t.Capture().find("Code page 437"), std::string::npos);
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor("Alt+F1 ends the key test.")) << t.Capture();
  EXPECT_EQ(t.Capture().find("needs a terminal"), std::string::npos);
  t.Keys("F3");
  EXPECT_TRUE(t.WaitFor("KEY 0,61")) << t.Capture();
}

INSTANTIATE_TEST_SUITE_P(Terms, TmuxKeyTest,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
