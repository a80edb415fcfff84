// Start-up: the title screen, the hand-over file and the configuration file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/dos.h"
#include "shell/shell.h"
#include "shell/shell_files.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

// The notice lines of the title screen.
constexpr const char* kTitleNotice[3] = {"Script Editor", "for presentation scripts",
                                         "Version 4.0"};

}  // namespace

// ---------------------------------------------------------------- start-up

void Shell::StartUp() {
  ShellState& s = state_;
  // Row 25 has room for one note at a time: the notes of the start are gathered and shown in
  // turn at its end.
  gatheringNotes_ = true;
  startNotes_.clear();
  // Should start-up be left early (the terminal hangs up in a question), later notes show.
  struct StopGathering {
    bool& gathering;
    ~StopGathering() { gathering = false; }
  } stopGathering{gatheringNotes_};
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
  const std::string argument = TakeCommandTail();

  if (!options_.anyArgument && !handOver) {
    TitleScreen();
  } else if (handOver) {
    ReadHandOver(handOverBytes);
  }
  SetMenuColours();
  SetUpScript(handOver);
  if (dos_.FileExists(kConfigFileName)) ReadConfig();

  // The hand-over file names the script, and the argument gives way; the user is told when it
  // named another one.
  const std::string argumentPath = ArgumentScriptPath(argument);
  StartScript start;
  start.fromHandOver = !s.ScriptPath.empty();
  start.setAside = start.fromHandOver && !argumentPath.empty() &&
                   HostPath(argumentPath) != HostPath(s.ScriptPath);
  if (s.ScriptPath.empty()) s.ScriptPath = argumentPath;
  start.wanted = s.ScriptPath;
  LoadStartScript(start);

  DrawTitleLines();
  FillMenuTables();
  DrawMenuBarNow();
  // What an earlier run left of its unsaved changes is offered before anything is typed.
  if (ConfirmNoOtherEditor(true)) {
    OfferRecovery();
  } else {
    quitAtStart_ = true;
  }
  ShowStartNotes(start, argument);
  con_.Locate(3, 1);
  s.ActionCode = 1;
}

std::string Shell::TakeCommandTail() {
  std::string tail;
  for (const std::string& a : options_.arguments) tail += (tail.empty() ? "" : " ") + a;
  size_t lead = 0;
  while (lead < tail.size() && tail[lead] == ' ') ++lead;
  state_.commandTail = UpperAscii(tail.substr(lead));
  return tail.substr(lead);
}

void Shell::SetUpScript(bool handOver) {
  ShellState& s = state_;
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
}

std::string Shell::ArgumentScriptPath(const std::string& argument) {
  if (argument.find('/') != std::string::npos) {
    // A host path (~/shows/SHOW1.SPT, ../SHOW1.SPT): found on the host, in its own spelling, and
    // named through the drives; the extension goes on a last component without a dot.
    std::string host = argument;
    if (host.find('.', host.find_last_of('/') + 1) == std::string::npos) host += ".SPT";
    return dos_.DosPath(host);
  }
  if (state_.commandTail.empty()) return "";
  std::string path = state_.StartDir + state_.commandTail;
  if (path.find('.') == std::string::npos) path += ".SPT";
  return path;
}

void Shell::LoadStartScript(StartScript& start) {
  ShellState& s = state_;
  const std::string& wanted = start.wanted;
  if (!wanted.empty() && dos_.FileExists(wanted)) {
    s.ExitKey = "NOPE";
    start.loaded = LoadScript();
    s.ExitKey.clear();
  } else if (!wanted.empty()) {
    // A directory on the way that cannot be read (a link loop, no permission) is no missing
    // script: say why it was not loaded.
    const int err = dos_.DosErrorCode();
    struct stat there;
    if (err != doserr::kNone && err != doserr::kFileNotFound && err != doserr::kPathNotFound) {
      ShowStatusMessage("Not loaded (" + ErrorText(err) + "): " + wanted);
    } else if (stat(HostPath(wanted).c_str(), &there) == 0 && S_ISDIR(there.st_mode)) {
      start.notEdited = " is a directory";
    } else {
      start.notEdited = " not found";
    }
  }
  // A script that is missing (or could not be read) is not taken over: editing starts on an
  // empty WORKING.SPT, so a later save cannot replace the unread file with an empty one.
  if (!start.loaded) s.ScriptPath = s.StartDir + "WORKING.SPT";
}

void Shell::ShowStartNotes(const StartScript& start, const std::string& argument) {
  // Which script this is comes first; then, in the order they arose, what went wrong on the
  // way and what the load left out or cannot change.
  gatheringNotes_ = false;
  std::vector<std::string> notes;
  const std::string& wanted = start.wanted;
  const std::string name = wanted.substr(wanted.find_last_of("\\/:") + 1);
  const std::string handOverNote =
      start.fromHandOver ? std::string(" (") + kHandOverFileName + ")" : "";
  const std::string asideNote =
      start.setAside ? "; the argument " + argument + " was set aside" : "";
  if (!start.notEdited.empty()) {
    notes.push_back(name + handOverNote + start.notEdited + ": editing WORKING.SPT" + asideNote);
  } else if (start.loaded && start.setAside) {
    notes.push_back("Resumed " + name + " from " + kHandOverFileName + asideNote);
  }
  notes.insert(notes.end(), startNotes_.begin(), startNotes_.end());
  startNotes_.clear();
  laterNotes_.clear();
  if (!notes.empty()) {
    ShowStatusMessage(notes.front());
    laterNotes_.assign(notes.begin() + 1, notes.end());
  }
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

}  // namespace tessaly
