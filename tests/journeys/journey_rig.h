// The rig of the user journeys: the real binary in a real terminal (a tmux pane on a server of
// its own), in a temporary tree of its own, with a test player and a test printer.
//
// The tree is <tmp>/SHOWS (the start directory, C:\SHOWS\) with pictures, a font and a text
// file, <tmp>/ZDRIVE (drive Z:, so that no drive entry of the picker leads out of the tree),
// <tmp>/played (what the test player found) and the player, printer and launcher scripts. The
// launcher notes the program's process id, its exit status and the terminal's line settings
// before and after it, in the tree, and keeps the pane open afterwards so that the modes the
// program left behind can be read.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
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
#include <vector>

namespace journeys {

namespace fs = std::filesystem;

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

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// Polls until done() holds, for up to 30 s: the tests run beside many others, so the bound is
// generous; it only limits how long a broken program can hold a test up.
inline bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
}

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

// The text of an editor window row: the cells between the frame on the left and the scroll bar
// on the right, trailing blanks removed.
inline std::string WindowText(const std::string& screen, int r) {
  std::string row = Row(screen, r);
  const std::string frame = "\xE2\x94\x82";  // │
  if (row.compare(0, frame.size(), frame) != 0) return "<no window row: " + row + ">";
  row = row.substr(frame.size());
  // The scroll bar is the last glyph: drop it with its continuation bytes.
  size_t last = row.size();
  while (last > 0 && (static_cast<unsigned char>(row[last - 1]) & 0xC0) == 0x80) --last;
  if (last > 0) --last;
  row.erase(last);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The temporary tree of one journey, removed with everything in it at the end.
class Tree {
 public:
  Tree() {
    std::string pattern = (fs::temp_directory_path() / "tessaly-journey-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(pattern);
    WriteFile(shows() / "PIC1.PCX", "picture one");
    WriteFile(shows() / "PIC2.PCX", "picture two");
    WriteFile(shows() / "PIC3.GIF", "picture three");
    WriteFile(shows() / "BIG.FNT", "font");
    WriteFile(shows() / "NOTES.TXT", "Notes for the show\r\n");
    fs::create_directories(root_ / "ZDRIVE");
    fs::create_directories(root_ / "played");
    // The player: notes where it ran, with which arguments, the hand-over file and the script
    // that file names, then ends.
    Script("player.sh",
           "#!/bin/sh\n"
           "out=" +
               Quote((root_ / "played").string()) +
               "\n"
               "pwd > \"$out/cwd.txt\"\n"
               "echo \"$#\" > \"$out/args.txt\"\n"
               "cp 'A_TEMP.$$$' \"$out/A_TEMP.txt\"\n"
               "name=$(head -n 1 'A_TEMP.$$$' | tr -d '\\r')\n"
               "cp \"${name##*\\\\}\" \"$out/script.spt\"\n");
    // The printer: keeps what it is fed.
    Script("printer.sh", "#!/bin/sh\ncat > " + Quote((root_ / "printout.prn").string()) + "\n");
    // The launcher: the program's pid (the inner shell execs it), its exit status and the
    // terminal's line settings before and after.
    Script("launch.sh",
           "#!/bin/sh\n"
           "d=" +
               Quote(root_.string()) +
               "\n"
               "stty -g > \"$d/stty.before\"\n"
               "sh -c 'echo $$ > \"$0\"; exec \"$@\"' \"$d/pid.txt\" \"$@\"\n"
               "st=$?\n"
               "stty -g > \"$d/stty.after\"\n"
               "echo $st > \"$d/status.txt\"\n"
               // The pane stays open (a dead pane reports no modes) until the test lets it go.
               "while [ ! -e \"$d/release\" ]; do sleep 0.1; done\n");
  }
  ~Tree() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const fs::path& root() const { return root_; }
  fs::path shows() const { return root_ / "SHOWS"; }
  fs::path player() const { return root_ / "player.sh"; }
  fs::path printer() const { return root_ / "printer.sh"; }
  fs::path launcher() const { return root_ / "launch.sh"; }

  // The program's command line with the test player, printer and drives, then extra.
  std::string Program(const std::string& extra = "") const {
    std::string cmd = Quote(TESSALY_BINARY) + " --player " + Quote(player().string()) +
                      " --printer " + Quote(printer().string()) + " --drive " +
                      Quote("Z=" + (root_ / "ZDRIVE").string());
    return extra.empty() ? cmd : cmd + " " + extra;
  }

 private:
  void Script(const std::string& name, const std::string& text) const {
    WriteFile(root_ / name, text);
    fs::permissions(root_ / name, fs::perms::owner_all);
  }
  fs::path root_;
};

// A tmux server of its own for each start of the program, killed at the end.
class Tmux {
 public:
  explicit Tmux(std::string term) : term_(std::move(term)) {}
  ~Tmux() { Stop(); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Base() const { return "tmux -L " + name_ + " -f /dev/null"; }
  // A tmux command on this server; none once it is stopped (an empty name would reach the
  // user's own server).
  std::string Tm(const std::string& args) const { return name_.empty() ? "" : Sh(Base() + args); }
  // Kills the server and removes its socket (tmux leaves the socket file behind).
  void Stop() {
    if (name_.empty()) return;
    const std::string socket = Format("#{socket_path}");
    Tm(" kill-server");
    if (socket.find(name_) != std::string::npos) unlink(socket.c_str());
    name_.clear();
  }

  // Starts program (a command line) through the tree's launcher in the start directory, in a
  // fresh server with an 80 x 25 pane (or the size given).
  void Start(const Tree& tree, const std::string& program, int width = 80, int height = 25) {
    Stop();
    for (const char* f : {"pid.txt", "status.txt", "stty.before", "stty.after", "release"})
      fs::remove(tree.root() / f);
    static int starts = 0;
    name_ = "tessaly-journey-" + std::to_string(getpid()) + "-" + std::to_string(++starts);
    Tm(" start-server \\; set -g default-terminal " + term_ +
       " \\; set -s escape-time 10 \\; set -g remain-on-exit on \\; new-session -d -x " +
       std::to_string(width) + " -y " + std::to_string(height) + " -c " +
       Quote(tree.shows().string()) + " " + Quote(Quote(tree.launcher().string()) + " " + program));
  }
  std::string Capture(bool escapes = false) const {
    return Tm(" capture-pane -p" + std::string(escapes ? " -e" : "") + " -t 0");
  }
  std::string Format(const std::string& f) const {
    std::string s = Tm(" display-message -p -t 0 " + Quote(f));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) const { Tm(" send-keys -t 0 " + keys); }
  void Literal(const std::string& text) const { Tm(" send-keys -t 0 -l " + Quote(text)); }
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
  // Waits until row r (1-based) of the editor window holds exactly text.
  bool WaitWindow(int r, const std::string& text) const {
    return Eventually([&] { return WindowText(Capture(), r) == text; });
  }
  // Waits until the cursor stands at screen column x, row y (1-based).
  bool WaitCursor(int x, int y) const {
    const std::string want = std::to_string(x - 1) + "," + std::to_string(y - 1);
    return Eventually([&] { return Format("#{cursor_x},#{cursor_y}") == want; });
  }
  std::string Cursor() const {
    const std::string s = Format("#{cursor_x},#{cursor_y}");
    const size_t comma = s.find(',');
    if (comma == std::string::npos) return "?";
    return std::to_string(std::stoi(s.substr(0, comma)) + 1) + "," +
           std::to_string(std::stoi(s.substr(comma + 1)) + 1);
  }
  bool WaitDead() const {
    return Eventually([&] { return Format("#{pane_dead}") == "1"; });
  }

  // The terminal modes a full-screen program switches on, as the pane reports them.
  std::string Modes() const {
    return Format(
        "alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag}"
        " keypad_cursor=#{keypad_cursor_flag} insert=#{insert_flag} mouse=#{mouse_any_flag}"
        "#{mouse_button_flag}#{mouse_all_flag}#{mouse_standard_flag}#{mouse_sgr_flag}");
  }

 private:
  std::string term_;
  std::string name_;
};

constexpr char kModesOff[] = "alt=0 cursor=1 keypad=0 keypad_cursor=0 insert=0 mouse=00000";

inline bool WaitExists(const fs::path& p) {
  return Eventually([&] { return fs::exists(p); });
}

// Waits until the launcher has written the exit status; returns it ("" if it never came).
inline std::string WaitStatus(const Tree& tree) {
  std::string status;
  Eventually([&] {
    status = ReadFile(tree.root() / "status.txt");
    return !status.empty() && status.back() == '\n';
  });
  return status;
}

inline std::string Fixture(const std::string& name) {
  return ReadFile(fs::path(TESSALY_SOURCE_DIR) / "tests" / "journeys" / "fixtures" / name);
}

inline std::string TermName(const ::testing::TestParamInfo<const char*>& info) {
  std::string n = info.param;
  for (char& c : n)
    if (c == '-') c = '_';
  return n;
}

}  // namespace journeys
