// The shell: its parts, rows 1 and 25, the menu bar and the command context.
#include "shell/shell.h"

#include <cstring>

#include "dos/dos.h"
#include "script/checker.h"
#include "shell/help_viewer.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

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
  checker_ = std::make_unique<script::Checker>(dos_);
  con_.SetIdleTask([this](int64_t nowMs) { return JournalIdle(nowMs); });
  picker_->SetPreview(
      [this](const std::string& path, std::string& why) { return PreviewPicked(path, why); });
}

Shell::~Shell() {
  con_.SetIdleTask(nullptr);
}

// ---------------------------------------------------------------- rows 1 and 25

void Shell::DrawTitleLines() {
  const ShellState& s = state_;
  const Screen& screen = con_.screen();
  const std::string mask = LastChars(s.PictureMask, 3);
  if (state_.statusMessage.empty() && !laterNotes_.empty()) {
    state_.statusMessage = std::move(laterNotes_.front());
    laterNotes_.pop_front();
  }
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
  con_.PrintAt(PathForRow(s.ScriptPath), kStatusRow, 1, kLightGreen);
  DrawKeyHints();
  if (message) {
    PrintStatusMessage(state_.statusMessage);
    state_.statusMessage.clear();
  }
  messageOnRow25_ = message;
  d.valid = !message && screen.Contains(kStatusRow, 1);
  if (!d.valid) return;
  d.screenRows = screen.rows();
  TakeRows(screen, kTitleRows, d.cells);
  titleMask_ = mask;
  titlePath_ = s.ScriptPath;
}

void Shell::ShowStatusMessage(const std::string& msg) {
  if (gatheringNotes_) {
    startNotes_.push_back(msg);
    return;
  }
  state_.statusMessage = msg;
  messageOnRow25_ = true;
  PrintStatusMessage(msg);
  // A short message leaves the hints in view: they are put back, should a longer one have
  // covered them.
  if (msg.size() <= kPathColumns) DrawKeyHints();
}

void Shell::DrawKeyHints() {
  con_.PrintAt("F2=Colors  F10=Run Script  Alt+F1=Quit", kStatusRow, 41, kWhite);
  // The hints end at column 78: the last two columns are put back too, or a message's red
  // stays there.
  con_.PrintAt("  ", kStatusRow, 79, kGrey);
}

void Shell::PrintStatusMessage(const std::string& msg) {
  // One that fits the path's columns stands in its place beside the key hints; a longer one
  // takes the whole row.
  con_.PrintAt(Fit(msg, msg.size() <= kPathColumns ? kPathColumns : Screen::kColumns), kStatusRow,
               1, kMessageAttr);
}

void Shell::QueueStatusMessage(const std::string& msg) {
  if (gatheringNotes_ || state_.statusMessage.empty()) {
    ShowStatusMessage(msg);
  } else {
    laterNotes_.push_back(msg);
  }
}

std::string Shell::ErrorReason(int err, const std::string& hostPath) {
  if (hostPath.empty()) return ErrorText(doserr::kBadFilename);
  return HostErrorText(err, hostPath);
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
      .locatePixel = [this](const std::string& picture, int& x,
                            int& y) { return LocatePixel(picture, x, y); },
  };
}

}  // namespace tessaly
