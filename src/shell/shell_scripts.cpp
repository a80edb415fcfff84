// The script files: load, save, merge, new, and the questions before any of them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "shell/progress_box.h"
#include "shell/shell.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

// The widest question a message box shows whole.
constexpr size_t kQuestionWidth = 70;

// Whether host is the file of the cut load (by name, or as the same file under another name).
template <typename Cut>
bool SameFile(const std::string& host, const Cut& loaded) {
  if (host == loaded.host) return true;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && loaded.inode != 0 &&
         static_cast<uint64_t>(st.st_dev) == loaded.device &&
         static_cast<uint64_t>(st.st_ino) == loaded.inode;
}

// Row 25's note after a load that found lines the editor does not type into; "" for none.
std::string LongLinesNote(const ScriptLines& lines) {
  int n = 0;
  for (int i = 1; i <= kScriptMaxLines; ++i)
    n += static_cast<int>(lines[i].size()) > kLongestTypedLine ? 1 : 0;
  if (n == 0) return "";
  const std::string limit = std::to_string(kLongestTypedLine);
  if (n == 1)
    return "1 line is longer than " + limit + " characters: it is kept whole, but takes no typing";
  return std::to_string(n) + " lines are longer than " + limit +
         " characters: they are kept whole, but take no typing";
}

// Row 25's note after a load that left text out.
std::string CutNote(const LoadCut& cut) {
  std::string where = cut.column > 1 ? "Cut at line " + std::to_string(cut.line) + ", column " +
                                           std::to_string(cut.column) + ": the rest is"
                                     : "Cut after line " + std::to_string(cut.line - 1) + ": ";
  if (cut.column <= 1) {
    if (cut.lastLine > cut.line) {
      where += "lines " + std::to_string(cut.line) + " to " + std::to_string(cut.lastLine) + " are";
    } else if (cut.lastLine == cut.line) {
      where += "line " + std::to_string(cut.line) + " is";
    } else {
      where += "the rest is";
    }
  }
  return where + " left out; a save asks first";
}

}  // namespace

bool Shell::LoadScript() {
  ShellState& s = state_;
  con_.PrintAt(std::string(40, ' '), kStatusRow, 1, kLoadingAttr);
  con_.PrintAt(" Loading . . . ", kStatusRow, 1, kLoadingAttr);
  con_.Flush();  // in view while the file is read
  std::string bytes;
  bool more = false;
  const std::string host = HostPath(s.ScriptPath);
  // At a start the question comes once the screen is drawn; at a load, before the script in
  // memory is replaced.
  if (s.ExitKey != "NOPE" && !ConfirmNoOtherEditor(false)) {
    ShowStatusMessage("Not loaded (another Tessaly is editing it): " + s.ScriptPath);
    s.ActionCode = 2;
    return false;
  }
  if (!ReadHostFile(host, bytes, &more)) {
    ShowStatusMessage("Not loaded (" + ErrorReason(errno, host) + "): " + s.ScriptPath);
    if (s.ExitKey == "NOPE") {
      s.ExitKey.clear();
    } else {
      s.ActionCode = 2;
    }
    return false;
  }
  // The lines go straight into the script, and the bytes are let go before the clean copy is
  // made, so that no two copies of the text beside the script are ever held at once.
  s.ScriptLines = MakeScriptLines();
  bool textAfter = false;
  SplitScriptTextInto(bytes, kScriptMaxLines, s.ScriptLines.Raw().data() + 1, &textAfter);
  const bool cut = more || textAfter;
  // What is left out is not kept, and a save over the file would drop it: say where the cut
  // is, and have a save there ask first.
  loadedCut_ = LoadedCut{};
  if (cut) {
    loadedCut_.host = host;
    loadedCut_.cut = FindLoadCut(bytes, more);
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      loadedCut_.device = static_cast<uint64_t>(st.st_dev);
      loadedCut_.inode = static_cast<uint64_t>(st.st_ino);
    }
  }
  std::string().swap(bytes);
  cleanLines_ = s.ScriptLines;
  NoteOwnFile(host);
  // Another script: what was done to the last one cannot be undone into this one.
  history_.Reset();
  const std::string cutNote = cut ? CutNote(loadedCut_.cut) : "";
  const std::string longNote = LongLinesNote(s.ScriptLines);
  if (s.ExitKey == "NOPE") {
    s.ExitKey.clear();
    if (cut) ShowStatusMessage(cutNote);
    if (!longNote.empty()) ShowStatusMessage(longNote);
    return true;
  }
  EditorState& st = s.EditorState;
  if (st.topLine > 0) st.cursorColumn = st.firstColumn = 1;
  // A note still waiting for row 25 was about the script just replaced.
  s.statusMessage.clear();
  laterNotes_.clear();
  con_.PrintAt(PathForRow(s.ScriptPath), kStatusRow, 1, kYellow);
  if (cut) ShowStatusMessage(cutNote);
  if (!longNote.empty()) QueueStatusMessage(longNote);
  OfferRecovery();
  s.ActionCode = 2;
  return true;
}

bool Shell::SaveScript() {
  ShellState& s = state_;
  const std::string target = HostPath(s.ScriptPath);
  if (!target.empty() &&
      (!ConfirmWriteOver(target, s.ScriptPath) || !ConfirmDropUnloaded(target, s.ScriptPath))) {
    s.ActionCode = 2;
    ShowStatusMessage("Not saved: " + s.ScriptPath);
    return false;
  }
  con_.Locate(12, 1);
  ProgressBox("Saving. . .", 11);
  con_.PrintAt(std::string(40, ' '), kStatusRow, 1, kGrey);
  // The last line with text, counted afresh so that no line is ever left out.
  int last = LastNonEmpty(s.ScriptLines, kScriptMaxLines);
  const std::string bytes = JoinScriptText(s.ScriptLines, 1, std::min(last + 1, kScriptMaxLines));
  s.ActionCode = 2;
  const std::string host = HostPath(s.ScriptPath);
  if (!WriteHostFileSafely(host, bytes)) {
    ShowStatusMessage("Not saved (" + ErrorReason(errno, host) + "): " + s.ScriptPath);
    return false;
  }
  cleanLines_ = s.ScriptLines;
  NoteOwnFile(host);
  // The file now holds what is in memory: nothing of it is left out any more.
  if (loadedCut_.cut.line != 0 && SameFile(host, loadedCut_)) loadedCut_ = LoadedCut{};
  DropJournal();  // the changes are in the script now
  con_.PrintAt(PathForRow(s.ScriptPath), kStatusRow, 1, kYellow);
  return true;
}

namespace {
// The last component of a DOS path, for a question that must fit one line.
std::string FileNameOf(const std::string& dosPath) {
  const size_t cut = dosPath.find_last_of("\\/:");
  return cut == std::string::npos ? dosPath : dosPath.substr(cut + 1);
}
}  // namespace

int Shell::Ask(const std::string& message, const std::string& label1, const std::string& label2,
               const std::string& label3, int focus) {
  const int row = con_.CursorRow(), col = con_.CursorCol();
  con_.Locate(con_.Rows() / 2 - 2, 1);
  const int choice = picker_->controls().MessageBox(message, label1, label2, label3, focus);
  con_.Locate(row, col);
  return choice;
}

void Shell::NoteOwnFile(const std::string& host) {
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0) return;
  ownFiles_[host] =
      FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

bool Shell::ConfirmWriteOver(const std::string& host, const std::string& dosPath) {
  struct stat st;
  const bool exists = stat(host.c_str(), &st) == 0;
  const std::string name = FileNameOf(dosPath);
  const auto own = ownFiles_.find(host);
  if (own == ownFiles_.end()) {
    if (!exists) return true;
    // A file this run never read: an existing WORKING.SPT on a fresh start, or another script
    // chosen as the name to save under.
    if (Ask(name + " exists. Replace it?", "Replace", "Cancel", "", 2) != 1) return false;
    NoteOwnFile(host);
    return true;
  }
  if (!exists) {
    if (Ask(name + " was deleted by another program. Save it?", "Save", "Cancel") != 1)
      return false;
    ownFiles_.erase(own);
    return true;
  }
  const FileStamp now{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                      static_cast<int64_t>(st.st_mtim.tv_nsec)};
  if (now == own->second) return true;
  if (Ask(name + " was changed by another program. Overwrite it?", "Overwrite", "Cancel", "", 2) !=
      1)
    return false;
  own->second = now;
  return true;
}

bool Shell::ConfirmDropUnloaded(const std::string& host, const std::string& dosPath) {
  if (loadedCut_.cut.line == 0 || !SameFile(host, loadedCut_)) return true;
  const std::string what = ": a save drops " + LeftOutText(loadedCut_.cut) + ". Save?";
  std::string name = FileNameOf(dosPath);
  // The question fits its box whole: a long name gives way, never what would be lost.
  if (name.size() + what.size() > kQuestionWidth)
    name = name.substr(0, kQuestionWidth - std::min(kQuestionWidth, what.size() + 1)) + "~";
  return Ask(name + what, "Save", "Cancel", "", 2) == 1;
}

bool Shell::ConfirmDropChanges() {
  if (!ScriptChanged()) {
    DropJournal();  // one left from changes undone since it was written
    return true;
  }
  switch (Ask("Save the changes to " + FileNameOf(state_.ScriptPath) + "?", "Save", "Discard",
              "Cancel")) {
    case 1: return SaveScript();
    case 2: DropJournal(); return true;
    default: return false;
  }
}

bool Shell::MergeScript(const std::string& file) {
  ShellState& s = state_;
  con_.PrintAt(std::string(40, ' '), kStatusRow, 1, kGrey);
  std::string bytes;
  bool more = false;
  const std::string host = HostPath(file);
  if (!ReadHostFile(host, bytes, &more)) {
    ShowStatusMessage("Not merged (" + ErrorReason(errno, host) + "): " + file);
    return false;
  }
  int next = LastNonEmpty(s.ScriptLines, kScriptMaxLines) + 1;
  const int room = kScriptMaxLines - next + 1;
  for (std::string& line : SplitScriptText(bytes, room)) s.ScriptLines[next++] = std::move(line);
  s.EditorState.lastLine = static_cast<int16_t>(LastNonEmpty(s.ScriptLines, kScriptMaxLines));
  // What stayed out, in the file's own lines: the script's 2000 lines filled up, or the file
  // was bigger than is read.
  if (more || TextAfterLine(bytes, room))
    ShowStatusMessage("Merged without " + LeftOutText(FindLoadCut(bytes, more, room)) +
                      " of the file: " + file);
  return true;
}

void Shell::ProgressBox(const std::string& text, int width) {
  DrawProgressBox(con_, text, width, state_.MenuColours[menu_word::kFrame],
                  state_.MenuColours[menu_word::kText]);
}

void Shell::NewScript() {
  if (!ConfirmDropChanges()) {
    con_.HideMouse();
    state_.ActionCode = 2;
    return;
  }
  const std::string path = state_.StartDir + "WORKING.SPT";
  // Undoing New Script brings the old script back under its own name.
  history_.NoteName(state_.ScriptPath, path, !ScriptChanged());
  state_.ScriptLines = MakeScriptLines();
  cleanLines_ = LinesSnapshot::Empty(state_.ScriptLines.size());
  state_.ScriptPath = path;
  state_.statusMessage.clear();  // a note still waiting was about the old script
  laterNotes_.clear();
  EditorState& st = state_.EditorState;
  st.cursorLine = st.cursorColumn = st.topLine = st.firstColumn = 1;
  con_.HideMouse();
  state_.ActionCode = 2;
}

}  // namespace tessaly
