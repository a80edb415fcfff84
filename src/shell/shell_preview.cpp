// The files a picker entry or the cursor line names, shown (or played) where the user is.
#include <cctype>

#include "console/keys.h"
#include "picker/picker.h"
#include "script/language.h"
#include "shell/shell.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

// The X,Y after the "@" of a line such as SHOW @ 100,50 PIC1.PCX 14, blanks allowed around
// the numbers; none when the line has no such place.
PreviewPlace PlaceOnLine(const std::string& line) {
  PreviewPlace p;
  const size_t at = line.find('@');
  if (at == std::string::npos) return p;
  size_t i = at + 1;
  auto blanks = [&] {
    while (i < line.size() && line[i] == ' ') ++i;
  };
  auto number = [&](int& v) {
    blanks();
    const size_t first = i;
    v = 0;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && i - first < 5)
      v = v * 10 + (line[i++] - '0');
    return i > first;
  };
  if (!number(p.x)) return p;
  blanks();
  if (i >= line.size() || line[i] != ',') return p;
  ++i;
  p.given = number(p.y);
  return p;
}

}  // namespace

bool Shell::PreviewKey(const std::string& key) {
  if (key != CharKey(kCtrlO) || editor_->LiteralNext()) return false;
  ShellState& s = state_;
  const int line = s.EditorState.cursorLine;
  if (line < 1 || line >= static_cast<int>(s.ScriptLines.size())) return true;
  const std::string& text = s.ScriptLines[line];
  const auto refs = script::FileReferences(text, script::ContextOf(s.ScriptLines, line));
  // The file under the cursor, else the first on the line that can be shown.
  const script::FileReference* chosen = nullptr;
  for (const auto& r : refs) {
    if (!Preview::Previewable(r.name)) continue;
    const int col = s.EditorState.cursorColumn;
    if (col >= r.column && col < r.column + static_cast<int>(r.name.size())) {
      chosen = &r;
      break;
    }
    if (!chosen) chosen = &r;
  }
  if (!chosen) {
    con_.Bell();
    ShowStatusMessage("Ctrl-O: this line names no picture to show or sound to play");
    return true;
  }
  std::string why;
  if (!preview_.PreviewFile(HostPath(chosen->name), chosen->name, PlaceOnLine(text), why)) {
    ShowStatusMessage(why);
  }
  return true;
}

bool Shell::LocatePixel(const std::string& picture, int& x, int& y) {
  std::string why;
  const std::string host = picture.empty() ? "" : HostPath(picture);
  if (preview_.LocatePixel(host, NamePart(picture), x, y, why)) return true;
  if (!why.empty()) {
    con_.Bell();
    ShowStatusMessage(why);
  }
  return false;
}

bool Shell::PreviewPicked(const std::string& path, std::string& why) {
  const std::string name = NamePart(path);
  if (preview_.PreviewFile(HostPath(path), name, {}, why)) return true;
  // Why a sound did not play goes where it does from a line, on row 25, which the picker
  // leaves in sight; the picker goes on without a box to close.
  if (SoundPreview::Playable(name)) {
    con_.Bell();
    ShowStatusMessage(why);
    why.clear();
  }
  return false;
}

}  // namespace tessaly
