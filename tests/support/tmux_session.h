// A real terminal for end-to-end tests: a tmux pane on a tmux server of the test's own, driven
// and read with tmux commands (send-keys, capture-pane, display-message).
//
// The rules the session keeps, because each of them once went wrong:
// - every start gets a fresh server name (a server still going away must not take the next
//   start's commands), and no command is sent without one: `tmux -L ""` reaches the user's own
//   server;
// - the server is killed and its socket file removed at the end (tmux 3.3a leaves the socket
//   behind, and the stale ones pile up in the socket directory);
// - waits poll with a generous bound and never measure time: the tests run beside many others;
// - the exit status is noted by the wrapper shell in the pane, since tmux does not always record
//   a dead pane's status.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"

namespace tessaly::testing {

// Runs a shell command and returns what it wrote to standard output (its errors are dropped).
inline std::string Sh(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

inline bool HaveTmux() {
  return system("command -v tmux >/dev/null 2>&1") == 0;
}

// s as one word for the shell.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Polls until done() holds, for up to 30 s: the bound only limits how long a broken program can
// hold a test up, so it is generous.
inline bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

// Waits until a file holds a whole line (another process writes it) and returns what it holds;
// "" if it never came.
inline std::string WaitForLine(const std::filesystem::path& p) {
  std::string text;
  Eventually([&] {
    text = ReadFile(p);
    return !text.empty() && text.back() == '\n';
  });
  return text;
}

// The lines of a text (a captured screen), without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) out.push_back(line);
  return out;
}

// Row r (1-based) of a captured screen, or "" when there is no such row.
inline std::string Row(const std::string& screen, int r) {
  const std::vector<std::string> rows = Lines(screen);
  return r >= 1 && r <= static_cast<int>(rows.size()) ? rows[r - 1] : "";
}

// The terminal modes a full-screen program switches on, as Modes() reports them when all are off.
constexpr char kModesOff[] = "alt=0 cursor=1 keypad=0 keypad_cursor=0 insert=0 mouse=00000";

// The name of a test parameterised by terminal type ("xterm-256color" gives xterm_256color).
inline std::string TermName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
}

// How the pane is made: its size and the directory its command starts in ("" for the test's).
struct PaneSpec {
  int width = 80;
  int height = 25;
  std::string dir{};
};

// One pane on a tmux server of its own, with the given terminal type; the server is killed when
// the session ends or starts again.
class TmuxSession {
 public:
  // tag becomes part of the server's name, to tell the tests' servers apart.
  explicit TmuxSession(std::string term = "tmux-256color", std::string tag = "test")
      : term_(std::move(term)), tag_(std::move(tag)) {}
  ~TmuxSession() { Stop(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts command (a shell command line) in a fresh server. The wrapper shell notes its exit
  // status for ExitStatus(); a command that execs leaves the pane's process to the program (then
  // #{pane_pid} is the program's) and notes none.
  void Start(const std::string& command, const PaneSpec& pane = {}) {
    Stop();
    static int starts = 0;
    name_ = "tessaly-" + tag_ + "-" + std::to_string(getpid()) + "-" + std::to_string(++starts);
    std::error_code ec;
    std::filesystem::remove(StatusFile(), ec);
    const std::string dir = pane.dir.empty() ? "" : " -c " + Quote(pane.dir);
    Tm(" start-server \\; set -g default-terminal " + term_ +
       " \\; set -g default-shell /bin/sh \\; set -s escape-time 10 \\; set -g remain-on-exit on" +
       " \\; new-session -d -x " + std::to_string(pane.width) + " -y " +
       std::to_string(pane.height) + dir + " " +
       Quote(command + "\necho $? > " + Quote(StatusFile().string())));
  }

  // Kills the server and removes its socket; after this no command reaches any server.
  void Stop() {
    if (name_.empty()) return;
    std::string socket = Format("#{socket_path}");
    if (!EndsWithName(socket)) socket = DefaultSocket();
    Tm(" kill-server");
    if (EndsWithName(socket)) unlink(socket.c_str());
    std::error_code ec;
    std::filesystem::remove(StatusFile(), ec);
    name_.clear();
  }

  // The screen as text, one line a row; with escapes, with its colours and attributes.
  std::string Capture(bool escapes = false) const {
    return Tm(" capture-pane -p" + std::string(escapes ? " -e" : "") + " -t 0");
  }
  // A display-message format, such as "#{cursor_x}", filled in for the pane.
  std::string Format(const std::string& f) const {
    std::string s = Tm(" display-message -p -t 0 " + Quote(f));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Keys by tmux's names ("F10", "M-s", "Up Up"); Literal sends text as it is.
  void Keys(const std::string& keys) const { Tm(" send-keys -t 0 " + keys); }
  void Literal(const std::string& text) const { Tm(" send-keys -t 0 -l " + Quote(text)); }
  // Pastes text as the terminal pastes the clipboard: bracketed when the program asked for it.
  void Paste(const std::string& text) const {
    const std::filesystem::path f = std::filesystem::temp_directory_path() / (name_ + ".paste");
    std::ofstream(f, std::ios::binary) << text;
    Tm(" load-buffer " + Quote(f.string()) + " \\; paste-buffer -p -d -t 0");
    std::filesystem::remove(f);
  }
  void Repeat(const std::string& key, int times) const {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += (i ? " " : "") + key;
    Keys(keys);
  }
  void Resize(int w, int h) const {
    Tm(" resize-window -t 0 -x " + std::to_string(w) + " -y " + std::to_string(h));
  }

  bool WaitFor(const std::string& text) const {
    return Eventually([&] { return Capture().find(text) != std::string::npos; });
  }
  bool WaitGone(const std::string& text) const {
    return Eventually([&] { return Capture().find(text) == std::string::npos; });
  }
  // Waits until the cursor stands at screen column x, row y (1-based).
  bool WaitCursor(int x, int y) const {
    const std::string want = std::to_string(x - 1) + "," + std::to_string(y - 1);
    return Eventually([&] { return Format("#{cursor_x},#{cursor_y}") == want; });
  }
  // The cursor as "column,row" (1-based), "?" when the pane does not answer.
  std::string Cursor() const {
    const std::string s = Format("#{cursor_x},#{cursor_y}");
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return "?";
    return std::to_string(std::stoi(s.substr(0, comma)) + 1) + "," +
           std::to_string(std::stoi(s.substr(comma + 1)) + 1);
  }
  // Waits until the pane's command has ended (the pane stays, dead, for reading).
  bool WaitDead() const {
    return Eventually([&] { return Format("#{pane_dead}") == "1"; });
  }
  // Waits until the wrapper shell has noted the command's exit status and returns it with its
  // line end ("0\n"); "" if it never came.
  std::string ExitStatus() const { return WaitForLine(StatusFile()); }

  // The terminal modes a full-screen program switches on, as the pane reports them.
  std::string Modes() const {
    return Format(
        "alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag}"
        " keypad_cursor=#{keypad_cursor_flag} insert=#{insert_flag} mouse=#{mouse_any_flag}"
        "#{mouse_button_flag}#{mouse_all_flag}#{mouse_standard_flag}#{mouse_sgr_flag}");
  }

 private:
  // A tmux command on this server; none without a server name.
  std::string Tm(const std::string& args) const {
    return name_.empty() ? "" : Sh("tmux -L " + name_ + " -f /dev/null" + args);
  }
  std::filesystem::path StatusFile() const {
    return std::filesystem::temp_directory_path() / (name_ + ".status");
  }
  bool EndsWithName(const std::string& path) const {
    const std::string tail = "/" + name_;
    return path.size() > tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
  }
  // Where tmux puts the socket of a named server, for a server that no longer answers.
  std::string DefaultSocket() const {
    const char* dir = getenv("TMUX_TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tmux-" + std::to_string(getuid()) + "/" +
           name_;
  }

  std::string term_;
  std::string tag_;
  std::string name_;
};

}  // namespace tessaly::testing
