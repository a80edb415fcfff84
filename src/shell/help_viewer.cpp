#include "shell/help_viewer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "console/console.h"
#include "console/keys.h"
#include "console/strings.h"

#ifndef TESSALY_DATA_DIR
#define TESSALY_DATA_DIR "/usr/local/share/tessaly"
#endif

namespace tessaly {
namespace {

namespace fs = std::filesystem;

constexpr int kStoreLines = 30;  // text lines a topic keeps
constexpr int kHeight = 10;      // text lines shown at most (plus one)
constexpr int kWidth = 52;       // characters of each line shown
const std::string kEndLine = std::string(20, ' ') + "-End of Help-";

// The help file in dir, its name matched case-blind (an exact match first); "" when none.
std::string FindIn(const std::string& dir) {
  std::error_code ec;
  const fs::path exact = fs::path(dir) / kHelpFileName;
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (UpperAscii(it->path().filename().string()) == kHelpFileName &&
        fs::is_regular_file(it->path(), ec)) {
      return it->path().string();
    }
  }
  return "";
}

struct Topic {
  std::vector<std::string> store;  // element 0 unused; never read beyond its size
  int count = 0;
};

Topic LoadTopic(Console& con, const std::string& topic, const std::vector<std::string>& dirs) {
  Topic t;
  t.store.assign(2, "");
  std::string path;
  for (const std::string& d : dirs) {
    path = FindIn(d);
    if (!path.empty()) break;
  }
  std::ifstream in;
  if (!path.empty()) in.open(path, std::ios::binary);
  if (path.empty() || !in) {
    t.store[1] = "    Korvala Help File (TS4.HLP) not found!";
    return t;
  }
  auto readLine = [&](std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  std::string line;
  bool found = false;
  while (readLine(line)) {
    if (!line.empty() && line.compare(1, std::string::npos, topic) == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    t.store[1] = " Help on " + topic + " not found!";
    t.count = 1;
    con.Bell();
    return t;
  }
  // The topic's lines, at most the store's 30; a longer topic is cut there.
  t.store.assign(1, "");
  while (t.count < kStoreLines && readLine(line)) {
    ++t.count;
    if (line == "<") {
      t.store.push_back("");
      t.store.push_back(kEndLine);
      return t;
    }
    t.store.push_back(line);
  }
  return t;
}

}  // namespace

std::vector<std::string> HelpDirs(const std::string& programDir, const std::string& dataDir,
                                  const char* xdgDataDirs) {
  std::vector<std::string> dirs = {"."};
  auto add = [&dirs](const std::string& d) {
    if (!d.empty() && std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(d);
  };
  add(programDir);
  add(dataDir);
  const std::string xdg = xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= xdg.size()) {
    size_t end = xdg.find(':', start);
    if (end == std::string::npos) end = xdg.size();
    std::string d = xdg.substr(start, end - start);
    // Relative entries are not allowed there; a stray one would make the lookup depend on
    // the directory the user happens to be in.
    if (!d.empty() && d[0] == '/') {
      while (d.size() > 1 && d.back() == '/') d.pop_back();
      add(d + "/tessaly");
    }
    start = end + 1;
  }
  return dirs;
}

std::vector<std::string> DefaultHelpDirs() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return HelpDirs(ec ? "" : exe.parent_path().string(), TESSALY_DATA_DIR,
                  std::getenv("XDG_DATA_DIRS"));
}

void ShowHelp(Console& con, const std::string& topic, const std::vector<std::string>& dirs) {
  // The window lies within rows 10..24 of any text screen, so the screen mode is left alone:
  // changing it would wipe the dialog or menu that asked for help.
  con.Locate(Console::kKeep, Console::kKeep, 0);
  Topic t = LoadTopic(con, topic, dirs);
  const int count = t.count;
  const int shown = std::min(count, kHeight);
  int top = 1, left = 1;

  std::vector<uint16_t> saved;
  con.SaveRect0(10, 12, 24, 70, saved);
  con.PaintRect0(11, 12, shown + 13, 65, 3);
  con.DrawBox(10, 14, shown + 12, 67, 3, 48);
  std::string title = "[Help on: " + topic + "]";
  if (title.size() > 52) title.resize(52);  // stays inside the frame
  con.PrintAt(title, 10, 15, Console::MakeAttr(4, 3));
  if (count > kHeight) {
    con.PrintAt("\xB9 Use Cursor Keys to read or Esc to Exit \xCC", shown + 12, 20,
                Console::MakeAttr(0, 3));
  } else {
    con.PrintAt("\xB9 Press Esc to Exit Help \xCC", shown + 12, 28, Console::MakeAttr(0, 3));
  }

  auto show = [&] {
    for (int k = 0; k <= shown; ++k) {
      const size_t i = static_cast<size_t>(top + k);
      const std::string& s = i < t.store.size() ? t.store[i] : std::string();
      std::string text;
      if (static_cast<size_t>(left) <= s.size()) text = s.substr(left - 1, kWidth);
      text.resize(kWidth, ' ');
      con.PrintAt(text, 11 + k, 15, 49);
    }
  };
  show();

  for (;;) {
    const int key = KeyCodeOf(con.PollKey());
    if (key == 0) continue;
    switch (key) {
      case kEscape:
        con.RestoreRect0(10, 12, 24, 70, saved);
        con.Locate(Console::kKeep, Console::kKeep, 1);
        return;
      case -scan::Down:
        if (top + 9 > count) continue;
        ++top;
        break;
      case -scan::Up:
        if (top < 2) continue;
        --top;
        break;
      case -scan::Left:
        if (left < 2) continue;
        --left;
        break;
      case -scan::Right: ++left; break;
      case -scan::Home: top = left = 1; break;
      case -scan::PgUp: top = std::max(1, top - 10); break;
      case -scan::PgDn:
        top += 10;
        if (top > count) top = count - 8;
        top = std::max(1, top);
        break;
      case -scan::End: top = std::max(1, count - 8); break;
      default: continue;
    }
    show();
  }
}

}  // namespace tessaly
