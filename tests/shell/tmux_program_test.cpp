// End-to-end: the real program in a real terminal (a tmux pane of its own server). Type a line,
// F10 with a test player, start again: the line and the cursor are back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

const std::string kBinary = TESSALY_BINARY;

std::string Sh(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// A tmux server of its own for each start of the program, killed at the end (a server that is
// still going away must not take the next start's commands).
class Tmux {
 public:
  ~Tmux() { Stop(); }
  std::string Base() const { return "tmux -L " + name_ + " -f /dev/null"; }
  void Stop() {
    if (!name_.empty()) Sh(Base() + " kill-server");
  }

  // Starts command in dir in a server of its own; its exit status goes to dir/status.txt.
  void Start(const std::string& dir, const std::string& command) {
    Stop();
    static int starts = 0;
    name_ = "tessaly-program-" + std::to_string(getpid()) + "-" + std::to_string(++starts);
    Sh(Base() + " start-server \\; set -g default-terminal tmux-256color \\; set -s " +
       "escape-time 10 \\; set -g remain-on-exit on \\; new-session -d -x 80 -y 25 -c " +
       Quote(dir) + " " + Quote(command + "; echo $? > status.txt"));
  }
  std::string Capture() const { return Sh(Base() + " capture-pane -p -t 0"); }
  std::string Format(const std::string& f) const {
    std::string s = Sh(Base() + " display-message -p -t 0 " + Quote(f));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) const { Sh(Base() + " send-keys -t 0 " + keys); }
  void Literal(const std::string& text) const { Sh(Base() + " send-keys -t 0 -l " + Quote(text)); }
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the pane's program has ended. (Its exit status is taken by the wrapper shell
  // of Start: tmux here does not always collect it.)
  bool WaitDead() const {
    for (int i = 0; i < 100; ++i) {
      if (Format("#{pane_dead}") == "1") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the cursor stands at (x, y), 0-based.
  bool WaitCursor(int x, int y) const {
    const std::string want = std::to_string(x) + "," + std::to_string(y);
    for (int i = 0; i < 100; ++i) {
      if (Format("#{cursor_x},#{cursor_y}") == want) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string name_;
};

TEST(TmuxProgramTest, F10HandsOverAndTheNextStartResumes) {
  if (system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  char tmpl[] = "/tmp/tessaly-tmux-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl, dir = root + "/SHOWS";
  mkdir(dir.c_str(), 0755);
  // The test player notes what it was handed and ends.
  const std::string player = root + "/player.sh";
  { std::ofstream(player) << "#!/bin/sh\ncp 'A_TEMP.$$$' handed.txt\necho \"$#\" > args.txt\n"; }
  chmod(player.c_str(), 0755);

  Tmux t;
  t.Start(dir, kBinary + " --player " + player + " show1");
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  EXPECT_NE(t.Capture().find("C:\\SHOWS\\WORKING.SPT"), std::string::npos) << t.Capture();
  t.Literal("SHOW @ 100,50 PIC1.PCX 14");
  t.Keys("Enter");
  t.Literal("CLR 1");
  ASSERT_TRUE(t.WaitFor("CLR 1")) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(ReadFile(dir + "/status.txt"), "0\n");  // the player's
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");      // the terminal was given back first
  EXPECT_EQ(ReadFile(dir + "/WORKING.SPT"), "SHOW @ 100,50 PIC1.PCX 14\r\nCLR 1\r\n\r\n");
  EXPECT_EQ(ReadFile(dir + "/args.txt"), "0\n");  // no arguments: not even the script path
  const std::string handed = ReadFile(dir + "/handed.txt");
  EXPECT_EQ(handed.substr(0, 25), "C:\\SHOWS\\WORKING.SPT\r\n 1 ") << handed;
  EXPECT_NE(handed.find("\r\n 2 \r\n*.PCX\r\n"), std::string::npos) << handed;
  ASSERT_TRUE(Exists(dir + "/A_TEMP.$$$"));

  // Start again with no argument: no title screen, the same script, the cursor on line 2.
  t.Start(dir, kBinary);
  ASSERT_TRUE(t.WaitFor("CLR 1")) << t.Capture();
  EXPECT_NE(t.Capture().find("SHOW @ 100,50 PIC1.PCX 14"), std::string::npos);
  EXPECT_NE(t.Capture().find("C:\\SHOWS\\WORKING.SPT"), std::string::npos) << t.Capture();
  // Line 2 is screen row 5, text column 1 screen column 2 (0-based 4 and 1).
  EXPECT_TRUE(t.WaitCursor(1, 4)) << t.Format("#{cursor_x},#{cursor_y}");
  EXPECT_FALSE(Exists(dir + "/A_TEMP.$$$"));
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitDead()) << t.Capture();
  EXPECT_EQ(ReadFile(dir + "/status.txt"), "0\n");
  EXPECT_EQ(ReadFile(dir + "/WORKING.SPT"), "SHOW @ 100,50 PIC1.PCX 14\r\nCLR 1\r\n\r\n");

  std::string cmd = "rm -rf '" + root + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
