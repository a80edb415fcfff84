#include "shell/shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "console/keys.h"
#include "controls/colour_chart.h"
#include "dos/dos.h"
#include "shell/command_table.h"
#include "shell/commands.h"
#include "shell/help_viewer.h"
#include "shell/progress_box.h"
#include "shell/script_file.h"
#include "shell/shell_files.h"

namespace tessaly {

namespace {

// Screen rows of the shell.
constexpr int kTitleRow = 1, kStatusRow = 25;
constexpr int kMenuBarRow = 2;
constexpr int kCtrlZ = 26, kCtrlR = 18;

// The program's own files are never written through a link that stands in their place.
constexpr WriteOptions kOwnFile = {.followLinks = false};

// Colours of rows 1 and 25.
constexpr int kWhite = 15, kYellow = 14, kLightRed = 12, kLightGreen = 10, kGrey = 7;
constexpr int kMessageAttr = 79;   // bright white on red: a failure, never mistaken for "saved"
constexpr int kLoadingAttr = 143;  // blinking bright white on black

// The notice lines of the title screen.
constexpr const char* kTitleNotice[3] = {"Script Editor", "for presentation scripts",
                                         "Version 4.0"};

std::string LastChars(const std::string& s, size_t n) {
  return s.size() <= n ? s : s.substr(s.size() - n);
}

// The rows of the screen, one after another.
template <size_t N>
bool RowsShow(const Screen& screen, const int (&rows)[N], const std::vector<uint16_t>& cells) {
  if (cells.size() != N * Screen::kColumns) return false;
  for (size_t i = 0; i < N; ++i) {
    if (std::memcmp(screen.CellsAt(rows[i], 1), &cells[i * Screen::kColumns],
                    Screen::kColumns * sizeof(uint16_t)) != 0)
      return false;
  }
  return true;
}

template <size_t N>
void TakeRows(const Screen& screen, const int (&rows)[N], std::vector<uint16_t>& cells) {
  cells.resize(N * Screen::kColumns);
  for (size_t i = 0; i < N; ++i)
    std::memcpy(&cells[i * Screen::kColumns], screen.CellsAt(rows[i], 1),
                Screen::kColumns * sizeof(uint16_t));
}

constexpr int kTitleRows[] = {kTitleRow, kStatusRow};
constexpr int kBarRows[] = {kMenuBarRow};

// The first bytes of a file, enough to tell what kind of program it is.
std::string FileHead(const std::string& path) {
  char head[4];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  const ssize_t n = read(fd, head, sizeof head);
  close(fd);
  return n > 0 ? std::string(head, static_cast<size_t>(n)) : "";
}

std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

std::string Fit(const std::string& s, size_t width) {
  return s.size() > width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
}

}  // namespace

Shell::Shell(Console& con, Dos& dos, ShellOptions options)
    : con_(con),
      dos_(dos),
      options_(std::move(options)),
      editor_(std::make_unique<Editor>(con)),
      picker_(std::make_unique<FilePicker>(con, dos)),
      dialogs_(std::make_unique<DialogEngine>(
          con, [this](const std::string& topic) { ShowHelpTopic(topic); })),
      pullDown_(std::make_unique<PullDown>(
          con, [this](const std::string& text) { ShowHelpTopic(MenuHelpTopic(text)); })),
      commands_(std::make_unique<Commands>(commandContext())),
      restarter_(RestartProgram) {
  editor_->AttachHistory(&history_);
}

Shell::~Shell() = default;

// ---------------------------------------------------------------- start-up

void Shell::StartUp() {
  ShellState& s = state_;
  int mouse = 0;
  con_.InitMouse(mouse);
  s.MenuColours[menu_word::kMouse] = mouse;
  s.MenuColours[menu_word::kMonitor] = con_.MonitorType();
  s.PictureMask = kDefaultPictureMask;

  // A hand-over file that cannot be read (a FIFO, a device in its place) counts as missing and
  // stays where it is.
  std::string handOverBytes;
  bool handOver = dos_.FileExists(kHandOverFileName) != 0;
  if (handOver && !ReadOwnFile(kHandOverFileName, handOverBytes)) handOver = false;
  std::string tail;
  for (const std::string& a : options_.arguments) tail += (tail.empty() ? "" : " ") + a;
  size_t lead = 0;
  while (lead < tail.size() && tail[lead] == ' ') ++lead;
  s.commandTail = UpperAscii(tail.substr(lead));

  if (!options_.anyArgument && !handOver) {
    TitleScreen();
  } else if (handOver) {
    ReadHandOver(handOverBytes);
  }

  SetMenuColours();

  const std::string dir = dos_.CurrentDir("");
  s.StartDir = std::string(1, static_cast<char>(dos_.CurrentDrive())) + ":" +
               (dir == "\\" ? dir : dir + "\\");

  s.ScriptLines = MakeScriptLines();
  cleanLines_ = LinesSnapshot::Empty(s.ScriptLines.size());
  EditorState& st = s.EditorState;
  st.height = 20;
  st.width = 80;
  st.tabWidth = 4;
  st.textColour = kDefaultTextColour;
  st.framed = -1;
  st.firstColumn = st.cursorColumn = 0;
  if (!handOver) st.topLine = st.cursorLine = 0;
  s.ChartColour = kDefaultTextColour;

  if (dos_.FileExists(kConfigFileName)) ReadConfig();

  const std::string argument = tail.substr(lead);
  if (s.ScriptPath.empty() && argument.find('/') != std::string::npos) {
    // A host path (~/shows/SHOW1.SPT, ../SHOW1.SPT): found on the host, in its own spelling, and
    // named through the drives; the extension goes on a last component without a dot.
    std::string host = argument;
    if (host.find('.', host.find_last_of('/') + 1) == std::string::npos) host += ".SPT";
    s.ScriptPath = dos_.DosPath(host);
  } else if (s.ScriptPath.empty() && !s.commandTail.empty()) {
    s.ScriptPath = s.StartDir + s.commandTail;
    if (s.ScriptPath.find('.') == std::string::npos) s.ScriptPath += ".SPT";
  }

  bool loaded = false;
  if (!s.ScriptPath.empty() && dos_.FileExists(s.ScriptPath)) {
    s.ExitKey = "NOPE";
    loaded = LoadScript();
    s.ExitKey.clear();
  } else if (!s.ScriptPath.empty()) {
    // A directory on the way that cannot be read (a link loop, no permission) is no missing
    // script: say why it was not loaded. Only a name that is simply not there goes unmentioned.
    const int err = dos_.DosErrorCode();
    if (err != doserr::kNone && err != doserr::kFileNotFound && err != doserr::kPathNotFound)
      ShowStatusMessage("Not loaded (" + ErrorText(err) + "): " + s.ScriptPath);
  }
  // A script that is missing (or could not be read) is not taken over: editing starts on an
  // empty WORKING.SPT, so a later save cannot replace the unread file with an empty one.
  if (!loaded) s.ScriptPath = s.StartDir + "WORKING.SPT";

  DrawTitleLines();
  // Work lost to a hang-up is waiting beside the script: say where, before anything is typed.
  const std::string recovery = RecoveryFileFor(s.ScriptPath);
  if (!recovery.empty()) ShowStatusMessage("Recovery file: " + recovery);

  FillMenuTables();
  DrawMenuBarNow();

  con_.Locate(3, 1);
  s.ActionCode = 1;
}

void Shell::TitleScreen() {
  con_.ClearScreen();
  con_.PaintRect0(7, 24, 14, 64, 40);
  con_.PaintRect0(8, 22, 15, 62, 30);
  con_.PaintRect0(9, 20, 16, 60, 79);
  con_.DrawBox(9, 20, 16, 60, 1, 79);
  con_.Locate(Console::kKeep, Console::kKeep, 0);
  con_.PrintAt("*  Tessaly IV  *", 11, 30, Console::MakeAttr(15, 4));
  const int noticeAttr = Console::MakeAttr(7, 4);
  con_.PrintAt(kTitleNotice[0], 13, 30, noticeAttr);
  con_.PrintAt(kTitleNotice[1], 14, 27, noticeAttr);
  con_.PrintAt(kTitleNotice[2], 15, 31, noticeAttr);
  con_.SetColour(7, 0);
  const int32_t start = con_.TickCount();
  const int32_t deadline = start + 20;
  for (;;) {
    const int32_t now = con_.TickCount();
    // A count that went back has passed midnight: the wait is over, not endless.
    if (now >= deadline || now < start) break;
    con_.WakeAtTick(deadline);
    if (!con_.PollKey().empty()) break;
  }
  con_.ClearScreen();
}

bool Shell::ReadOwnFile(const std::string& name, std::string& bytes) {
  const std::string host = HostPath(name);
  if (ReadHostFile(host, bytes, nullptr, kReadMaxBytes, /*followLinks=*/false)) return true;
  ShowStatusMessage(name + " not read (" + OwnFileReason(errno, host) + "); it is left as it is");
  return false;
}

std::string Shell::OwnFileReason(int err, const std::string& hostPath) {
  if (err == ELOOP) return "a symbolic link stands in its place";
  if (err == EBADF) return "not a regular file";
  return ErrorReason(err, hostPath);
}

void Shell::ReadHandOver(const std::string& bytes) {
  ShellState& s = state_;
  HandOverFile h = ParseHandOver(bytes);
  unlink(HostPath(kHandOverFileName).c_str());
  s.ScriptPath = h.scriptPath;
  s.EditorState.topLine = static_cast<int16_t>(h.topLine);
  s.EditorState.cursorLine = static_cast<int16_t>(h.cursorLine);
  s.PictureMask = LastChars(h.pictureMask, 5);
  s.carried = h.carried;
}

void Shell::ReadConfig() {
  ShellState& s = state_;
  std::string bytes;
  if (!ReadOwnFile(kConfigFileName, bytes)) return;  // the defaults stay
  ConfigFile defaults{s.EditorState.textColour, s.ChartColour, s.PictureMask};
  ConfigFile cfg = ParseConfig(bytes, defaults);
  s.EditorState.textColour = static_cast<int16_t>(cfg.textColour);
  s.ChartColour = cfg.chartColour;
  s.PictureMask = cfg.pictureMask;
}

bool Shell::WriteConfig() {
  ShellState& s = state_;
  ConfigFile cfg{s.EditorState.textColour, s.ChartColour, s.PictureMask};
  const std::string host = HostPath(kConfigFileName);
  if (WriteHostFileSafely(host, FormatConfig(cfg), kOwnFile)) return true;
  ShowStatusMessage(std::string("Not written (") + OwnFileReason(errno, host) +
                    "): " + kConfigFileName);
  return false;
}

// ---------------------------------------------------------------- rows 1 and 25

void Shell::DrawTitleLines() {
  const ShellState& s = state_;
  const Screen& screen = con_.screen();
  const std::string mask = LastChars(s.PictureMask, 3);
  const bool message = !state_.statusMessage.empty();
  DrawnRows& d = titleDrawn_;
  if (!message && d.valid && d.screenRows == screen.rows() && mask == titleMask_ &&
      s.ScriptPath == titlePath_ && RowsShow(screen, kTitleRows, d.cells))
    return;
  con_.PrintAt("\x04" + std::string(78, ' ') + "\x04", kTitleRow, 1, kWhite);
  con_.PrintAt(" Tessaly IV - ", kTitleRow, 2, kYellow);
  con_.PrintAt("[" + mask + " type active.]", kTitleRow, 16, kLightRed);
  con_.PrintAt("F1= Editor Help", kTitleRow, 64, kGrey);
  con_.PrintAt(std::string(40, ' '), kStatusRow, 1, kLightGreen);
  con_.PrintAt(s.ScriptPath, kStatusRow, 1, kLightGreen);
  con_.PrintAt("F2=Colors  F10=Run Script  Alt+F1=Quit", kStatusRow, 41, kWhite);
  if (message) {
    con_.PrintAt(Fit(state_.statusMessage, Screen::kColumns), kStatusRow, 1, kMessageAttr);
    state_.statusMessage.clear();
  }
  // A path that runs past row 25 would draw beyond the rows kept.
  d.valid = !message && s.ScriptPath.size() <= Screen::kColumns && screen.Contains(kStatusRow, 1);
  if (!d.valid) return;
  d.screenRows = screen.rows();
  TakeRows(screen, kTitleRows, d.cells);
  titleMask_ = mask;
  titlePath_ = s.ScriptPath;
}

void Shell::ShowStatusMessage(const std::string& msg) {
  state_.statusMessage = msg;
  con_.PrintAt(Fit(msg, Screen::kColumns), kStatusRow, 1, kMessageAttr);
}

std::string Shell::ErrorReason(int err, const std::string& hostPath) {
  if (hostPath.empty()) return ErrorText(doserr::kBadFilename);
  return ErrorText(HostErrorToDosError(err, hostPath));
}

// ---------------------------------------------------------------- script files

std::string Shell::HostPath(const std::string& dosPath) {
  return dos_.HostPath(dosPath);
}

void Shell::ShowHelpTopic(const std::string& topic) {
  ShowHelp(con_, topic);
}

// ---------------------------------------------------------------- the menus

void Shell::SetMenuColours() {
  MenuColours& c = state_.MenuColours;
  c[menu_word::kBar] = 112;
  c[menu_word::kFrame] = 112;
  c[menu_word::kText] = 112;
  c[menu_word::kInactive] = 120;
  c[menu_word::kHighlight] = 14;
}

void Shell::FillMenuTables() {
  tessaly::FillMenuTables(state_.MenuTable, state_.MenuStatus);
}

void Shell::DrawMenuBarNow() {
  const MenuTable& table = state_.MenuTable;
  const int colour = state_.MenuColours[menu_word::kBar];
  const Screen& screen = con_.screen();
  DrawnRows& d = barDrawn_;
  const auto sameTitles = [&] {
    if (static_cast<int>(barTitles_.size()) != table.lastMenu() + 1) return false;
    for (int m = 0; m <= table.lastMenu(); ++m)
      if (barTitles_[m] != table(0, m)) return false;
    return true;
  };
  if (d.valid && d.screenRows == screen.rows() && colour == barColour_ && sameTitles() &&
      RowsShow(screen, kBarRows, d.cells))
    return;
  DrawMenuBar(con_, table, colour);
  d.valid = screen.Contains(kMenuBarRow, 1);
  if (!d.valid) return;
  d.screenRows = screen.rows();
  TakeRows(screen, kBarRows, d.cells);
  barColour_ = colour;
  barTitles_.resize(table.lastMenu() + 1);
  for (int m = 0; m <= table.lastMenu(); ++m) barTitles_[m] = table(0, m);
}

void Shell::RunPullDownMenu() {
  ShellState& s = state_;
  pullDown_->PullDownMenu(s.MenuTable, s.MenuStatus, s.currentMenu, s.currentItem, s.MenuKey,
                          s.ActionCode, s.MenuColours);
}

bool Shell::LoadScript() {
  ShellState& s = state_;
  con_.PrintAt(std::string(40, ' '), kStatusRow, 1, kLoadingAttr);
  con_.PrintAt(" Loading . . . ", kStatusRow, 1, kLoadingAttr);
  con_.Flush();  // in view while the file is read
  std::string bytes;
  bool more = false;
  const std::string host = HostPath(s.ScriptPath);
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
  std::string().swap(bytes);
  cleanLines_ = s.ScriptLines;
  NoteOwnFile(host);
  // Another script: what was done to the last one cannot be undone into this one.
  history_.Reset();
  // The lines past the limit are not kept, and a save would write the script without them:
  // say so before anything is saved over the file.
  const std::string cutNote = "Only lines 1 to 2000 loaded; a save drops the rest: " + s.ScriptPath;
  if (s.ExitKey == "NOPE") {
    s.ExitKey.clear();
    if (cut) ShowStatusMessage(cutNote);
    return true;
  }
  EditorState& st = s.EditorState;
  if (st.topLine > 0) st.cursorColumn = st.firstColumn = 1;
  // A note still waiting for row 25 was about the script just replaced.
  s.statusMessage.clear();
  con_.PrintAt(s.ScriptPath, kStatusRow, 1, kYellow);
  if (cut) {
    ShowStatusMessage(cutNote);
  } else if (const std::string recovery = RecoveryFileFor(s.ScriptPath); !recovery.empty()) {
    ShowStatusMessage("Recovery file: " + recovery);
  }
  s.ActionCode = 2;
  return true;
}

bool Shell::SaveScript() {
  ShellState& s = state_;
  const std::string target = HostPath(s.ScriptPath);
  if (!target.empty() && !ConfirmWriteOver(target, s.ScriptPath)) {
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
  con_.PrintAt(s.ScriptPath, kStatusRow, 1, kYellow);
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
               const std::string& label3) {
  const int row = con_.CursorRow(), col = con_.CursorCol();
  con_.Locate(con_.Rows() / 2 - 2, 1);
  const int choice = picker_->controls().MessageBox(message, label1, label2, label3);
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
    if (Ask(name + " exists. Replace it?", "Replace", "Cancel") != 1) return false;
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
  if (Ask(name + " was changed by another program. Overwrite it?", "Overwrite", "Cancel") != 1)
    return false;
  own->second = now;
  return true;
}

bool Shell::ConfirmDropChanges() {
  if (!ScriptChanged()) return true;
  switch (Ask("Save the changes to " + FileNameOf(state_.ScriptPath) + "?", "Save", "Discard",
              "Cancel")) {
    case 1: return SaveScript();
    case 2: return true;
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
  if (more || TextAfterLine(bytes, room))
    ShowStatusMessage("Merged up to line 2000; the rest was left out: " + file);
  return true;
}

void Shell::ProgressBox(const std::string& text, int width) {
  DrawProgressBox(con_, text, width, state_.MenuColours[menu_word::kFrame],
                  state_.MenuColours[menu_word::kText]);
}

// ---------------------------------------------------------------- the main loop

void Shell::MainLoop() {
  ShellState& s = state_;
  for (;;) {
    editor_->RunEditor(s.ScriptLines, s.ExitKey, s.ActionCode, s.EditorState);
    if (std::string note = editor_->TakeNote(); !note.empty()) ShowStatusMessage(note);
    // A click on a title of the menu bar opens that menu, as its function key does.
    int clickRow = 0, clickCol = 0;
    if (editor_->TakeOutsideClick(clickRow, clickCol) && clickRow == kMenuBarRow) {
      if (const int menu = MenuTitleAt(s.MenuTable, clickCol); menu >= 0) {
        s.currentMenu = menu;
        OpenPullDown(true);
        if (s.ActionCode == 0) s.ActionCode = 2;
        DrawMenuBarNow();
        DrawTitleLines();
        continue;
      }
    }
    UndoKey(s.ExitKey);
    // A paste or a wheel step is the editor's alone.
    if (s.ExitKey.size() == 2 && !IsInputOnlyKey(s.ExitKey)) {
      do {
        HandleExtendedKey();
      } while (s.RedoKey == 1 && ((s.RedoKey = 0), true));
      // Nothing may hand the editor a code it does not know (a menu closed on an item without a
      // command leaves the menu's 0).
      if (s.ActionCode == 0) s.ActionCode = 2;
      DrawMenuBarNow();
      DrawTitleLines();
    }
    if (s.ExitKey == ExtKey(scan::AltF1)) {
      if (!ConfirmDropChanges()) {
        // Back to the editor, with whatever a failed save said on row 25.
        s.ExitKey.clear();
        s.ActionCode = 2;
        continue;
      }
      con_.SetColour(7, 0);
      con_.ClearScreen();
      s.quit = true;
      return;
    }
  }
}

void Shell::HandleExtendedKey() {
  ShellState& s = state_;
  if (s.ExitKey == ExtKey(scan::F2)) F2Handler();
  if (s.ExitKey == ExtKey(scan::F10)) F10Handler();
  const CommandRow* hot = s.ExitKey.size() == 2 && s.ExitKey[0] == '\0'
                              ? FindHotKey(static_cast<unsigned char>(s.ExitKey[1]))
                              : nullptr;
  const auto runHotKey = [&] {
    s.currentMenu = hot->menu;
    s.currentItem = hot->item;
    RunMenuCommand(hot->menu, hot->item);
  };
  // Alt+X alone is tested after the menu-help hint is drawn. The hint is drawn only where
  // something can show it before the main loop draws row 1 again: a command run after it, a
  // menu, or the next round of a key a command handed back.
  if (hot != nullptr && hot->hotKey != scan::AltX) runHotKey();
  bool hinted = false;
  const auto hint = [&] {
    if (!hinted) con_.PrintAt("F1= Menu Help  ", kTitleRow, 64, kLightGreen);
    hinted = true;
  };
  if (hot != nullptr && hot->hotKey == scan::AltX) {
    hint();
    runHotKey();
  }
  const int scanCode =
      s.ExitKey.size() == 2 && s.ExitKey[0] == '\0' ? static_cast<unsigned char>(s.ExitKey[1]) : 0;
  if (scanCode > scan::F2 && scanCode < scan::F10) {
    hint();
    s.currentMenu = scanCode - 60;
    OpenPullDown();
  }
  if (s.RedoKey == 1) hint();
}

void Shell::OpenPullDown(bool byMouse) {
  ShellState& s = state_;
  s.ActionCode = 0;
  s.currentItem = 1;
  // Opened by a click, the pointer stays where the user holds it.
  if (!byMouse) con_.SetMousePos(8, 8);
  con_.ShowMouse();
  RunPullDownMenu();
  if (s.MenuKey == CharKey(kEscape)) {
    con_.HideMouse();
    s.ActionCode = 2;
    return;
  }
  RunMenuCommand(s.currentMenu, s.currentItem);
}

void Shell::F2Handler() {
  ShellState& s = state_;
  con_.Locate(5, 18, 0);
  int status = 0;
  ColourChart(con_, s.ChartColour, 14, status);
  if (status != kChartCancelled) s.EditorState.textColour = static_cast<int16_t>(s.ChartColour);
  s.PictureMask = LastChars(s.PictureMask, 5);
  WriteConfig();
  s.ActionCode = 2;
}

bool Shell::FindPlayer(const std::string& here, Player& p, std::string& why) {
  std::string host;
  if (!options_.player.empty()) {
    p.argv = SplitCommandLine(options_.player);
    if (p.argv.empty()) {
      why = "the player command is empty";
      return false;
    }
    const std::string& program = p.argv[0];
    p.name = program.substr(program.rfind('/') + 1);
    if (program.find('/') == std::string::npos) {
      host = FindProgram(program);
    } else {
      // A relative path is taken from the current directory, where the player runs.
      host = program[0] == '/' ? program : here + "/" + program;
    }
  } else {
    // KV4.EXE of the current directory, whatever the case of its name.
    host = HostPath("KV4.EXE");
    p.name = "KV4.EXE";
    p.argv = {host};
  }
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = p.name + " not found";
    return false;
  }
  p.argv[0] = host;
  p.kind = ClassifyPlayer(host, FileHead(host), access(host.c_str(), X_OK) == 0);
  if (p.kind == PlayerKind::kNotRunnable) {
    why = p.name + " cannot be run (neither a DOS program nor a Linux one)";
    return false;
  }
  return true;
}

void Shell::F10Handler() {
  ShellState& s = state_;
  if (!SaveScript()) return;  // the reason is on row 25; nothing is handed over
  HandOverFile h;
  h.scriptPath = s.ScriptPath;
  h.topLine = s.EditorState.topLine;
  h.cursorLine = s.EditorState.cursorLine;
  h.pictureMask = s.PictureMask;
  h.carried = s.carried;
  const std::string handOver = HostPath(kHandOverFileName);
  if (!WriteHostFileSafely(handOver, FormatHandOver(h), kOwnFile)) {
    const int e = errno;
    // A stale hand-over file of ours would resume the wrong script; anything else is not ours.
    struct stat st;
    if (lstat(handOver.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(handOver.c_str());
    ShowStatusMessage(std::string("Player not started: ") + kHandOverFileName + " not written (" +
                      OwnFileReason(e, handOver) + ")");
    return;
  }
  // The player runs in the current directory, where it finds the hand-over file.
  const std::string here =
      HostPath(std::string(1, static_cast<char>(dos_.CurrentDrive())) + ":" + dos_.CurrentDir(""));
  Player player;
  std::string why;
  if (!FindPlayer(here, player, why)) {
    unlink(handOver.c_str());
    ShowStatusMessage("Player not started: " + why);
    return;
  }
  if (player.kind == PlayerKind::kDos) {
    RunInDosbox(player, here, handOver);
    return;
  }
  const std::vector<std::string>& argv = player.argv;
  char cwd[4096];
  const bool haveCwd = getcwd(cwd, sizeof cwd) != nullptr;
  con_.Suspend();
  int e = 0;
  if (chdir(here.c_str()) != 0) {
    e = errno;
  } else {
    runners_.exec(argv);  // returns only when the player could not be started
    e = errno;
    if (haveCwd && chdir(cwd) != 0) { /* the drive mapping holds absolute paths */
    }
  }
  con_.Resume();
  unlink(handOver.c_str());
  ShowStatusMessage("Player not started (" + ErrorReason(e, argv[0]) + "): " + argv[0]);
}

void Shell::RunInDosbox(const Player& player, const std::string& here,
                        const std::string& handOver) {
  auto fail = [&](const std::string& message) {
    unlink(handOver.c_str());
    ShowStatusMessage(message);
  };
  std::vector<std::string> dosbox = SplitCommandLine(options_.dosbox);
  if (dosbox.empty()) {
    if (FindProgram("dosbox").empty())
      return fail(player.name + " is a DOS program: install dosbox or give --player");
    dosbox = {"dosbox"};
  }
  int consoleMode = 0;
  const bool onConsole = ioctl(STDIN_FILENO, KDGETMODE, &consoleMode) == 0;
  if (!DosboxHasDisplay(getenv("DISPLAY"), getenv("WAYLAND_DISPLAY"), getenv("SDL_VIDEODRIVER"),
                        onConsole))
    return fail("Player not started: no display for DOSBox's window (DISPLAY is not set)");

  DosboxRequest request;
  for (char letter : dos_.MountedDrives())
    request.drives.push_back({letter, dos_.DriveHostDir(letter)});
  request.currentDrive = static_cast<char>(dos_.CurrentDrive());
  request.currentHostDir = here;
  // DOSBox is to find the player by this path on a drive: no "." or ".." in it, the directory
  // as the drives hold it (links resolved), the name as given.
  std::string host = player.argv[0];
  const size_t slash = host.rfind('/');
  if (char* dir = realpath(slash == 0 ? "/" : host.substr(0, slash).c_str(), nullptr)) {
    const std::string d = dir;
    free(dir);
    host = d + (d == "/" ? "" : "/") + host.substr(slash + 1);
  }
  request.playerHostPath = host;
  request.arguments.assign(player.argv.begin() + 1, player.argv.end());
  const DosboxPlan plan = PlanDosboxRun(request);
  if (!plan.error.empty()) return fail(plan.error);

  // Our lines in a configuration file of their own, read after the user's.
  const char* tmp = getenv("TMPDIR");
  std::string conf = std::string(tmp && *tmp ? tmp : "/tmp") + "/tessaly-dosbox-XXXXXX.conf";
  const int fd = mkstemps(conf.data(), 5);
  if (fd < 0) {
    const int e = errno;
    return fail("DOSBox not started (" + ErrorReason(e, conf) + "): " + conf);
  }
  const std::string text = DosboxConfigText(plan.autoexec);
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int writeError = errno;
  close(fd);
  if (!written) {
    unlink(conf.c_str());
    return fail("DOSBox not started (" + ErrorReason(writeError, conf) + "): " + conf);
  }
  // DOSBox, started alone in the show's directory, would read a dosbox.conf found there.
  const std::string local = here + "/dosbox.conf";
  struct stat st;
  const bool haveLocal = stat(local.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const std::vector<std::string> argv = DosboxCommandLine(dosbox, haveLocal ? local : "", conf);

  con_.Suspend();
  con_.NoteOnTerminal("Running the show in DOSBox: close its window to return",
                      Console::MakeAttr(10, 0));
  // DOSBox runs in the show's directory, as the player would. Our configuration goes and the
  // directory comes back on every way out, a hang-up included.
  struct Cleanup {
    const std::string& conf;
    char cwd[4096];
    bool haveCwd;
    explicit Cleanup(const std::string& c) : conf(c), haveCwd(getcwd(cwd, sizeof cwd) != nullptr) {}
    ~Cleanup() {
      unlink(conf.c_str());
      if (haveCwd && chdir(cwd) != 0) { /* the drive mapping holds absolute paths */
      }
    }
  };
  ProgramResult r;
  {
    Cleanup cleanup(conf);
    if (chdir(here.c_str()) != 0) {
      r.startError = errno;
    } else {
      // The terminal hanging up, or a request to end, stops DOSBox and ends this program the
      // usual way (InputClosed); the hand-over file stays for the next start. Taking the key ""
      // takes none: it only looks at the input source, which says so.
      r = runners_.interactive(argv, {}, [this] {
        con_.TakeQueuedKey("");
        return false;
      });
    }
  }
  if (r.Succeeded()) {
    // Back as a new start would be: the same command line, and the hand-over file as the
    // player left it.
    restarter_(options_.commandLine, options_.startDir);
    const int e = errno;
    con_.Resume();
    return fail("Back from DOSBox, but the editor could not start again (" +
                ErrorReason(e, "/proc/self/exe") + ")");
  }
  con_.Resume();
  if (!r.Started())
    return fail("DOSBox not started (" + ErrorReason(r.startError, argv[0]) + "): " + argv[0]);
  if (r.ExitStatus() > 0)
    return fail("DOSBox failed (exit status " + std::to_string(r.ExitStatus()) +
                "): run it in a terminal to see why");
  return fail("DOSBox was ended by signal " + std::to_string(r.Signal()));
}

// ---------------------------------------------------------------- commands

void Shell::RunMenuCommand(int menu, int item) {
  commands_->Run(menu, item);
}

CommandContext Shell::commandContext() {
  return CommandContext{
      .state = state_,
      .con = con_,
      .dos = dos_,
      .dialogs = *dialogs_,
      .picker = *picker_,
      .runners = runners_,
      .loadScript = [this] { return LoadScript(); },
      .saveScript = [this] { return SaveScript(); },
      .mergeScript = [this](const std::string& file) { return MergeScript(file); },
      .writeConfig = [this] { return WriteConfig(); },
      .drawTitleLines = [this] { DrawTitleLines(); },
      .showStatusMessage = [this](const std::string& message) { ShowStatusMessage(message); },
      .newScript = [this] { NewScript(); },
      .confirmDropChanges = [this] { return ConfirmDropChanges(); },
  };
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
  EditorState& st = state_.EditorState;
  st.cursorLine = st.cursorColumn = st.topLine = st.firstColumn = 1;
  con_.HideMouse();
  state_.ActionCode = 2;
}

bool Shell::UndoKey(const std::string& key) {
  const bool undo = key == CharKey(kCtrlZ) || key == ExtKey(scan::AltBackspace);
  const bool redo = key == CharKey(kCtrlR);
  // After Ctrl-P the key is typed into the text instead.
  if ((!undo && !redo) || editor_->LiteralNext()) return false;
  ShellState& s = state_;
  std::string name = s.ScriptPath;
  std::optional<bool> unchanged;
  const bool done = undo ? history_.Undo(s.ScriptLines, s.EditorState, name, &unchanged)
                         : history_.Redo(s.ScriptLines, s.EditorState, name, &unchanged);
  if (!done) {
    con_.Bell();
    return true;
  }
  if (unchanged.has_value()) {
    // New Script undone or redone: the script it brings back is as unsaved as it was then.
    s.ScriptPath = name;
    if (*unchanged) {
      cleanLines_ = s.ScriptLines;
    } else {
      cleanLines_ = LinesSnapshot::Empty(kScriptLastLine + 1);
    }
    DrawTitleLines();
  }
  // The editor sets up again: the window shows the restored cursor, redrawn whole.
  s.ActionCode = 2;
  return true;
}

void RestartProgram(const std::vector<std::string>& commandLine, const std::string& dir) {
  if (commandLine.empty()) {
    errno = EINVAL;
    return;
  }
  if (chdir(dir.c_str()) != 0) return;
  // Nothing of this run is left open in the next one.
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(fds)) {
      const int fd = atoi(e->d_name);
      if (fd > 2 && fd != dirfd(fds)) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    closedir(fds);
  }
  std::vector<char*> args = ArgvOf(commandLine);
  execv("/proc/self/exe", args.data());
  const int e = errno;
  execvp(args[0], args.data());  // no /proc: the name it was started by
  errno = e;
}

}  // namespace tessaly
