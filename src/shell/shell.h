// The application shell: start-up, the main loop around the editor, the hot keys and menus, the
// F2 colour chart, the F10 hand-over to the player, the script files and the shell's own files.
//
// One Shell object lives for the whole run. It owns the shell's state (ShellState: the script,
// the editor's record, the key and action variables, the menu tables, the picture mask, ...),
// the editor, the dialog engine and the menu objects, and the Commands object that performs
// every menu command; the commands get a CommandContext (their part of all this) from it.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "dialogs/dialog.h"
#include "dialogs/pulldown.h"
#include "editor/editor.h"
#include "editor/history.h"
#include "host/programs.h"
#include "journal/journal.h"
#include "picker/picker.h"
#include "shell/commands.h"
#include "shell/dosbox.h"
#include "shell/lines_snapshot.h"
#include "shell/preview.h"
#include "shell/script_file.h"
#include "shell/shell_state.h"

namespace tessaly {

class Dos;
class Commands;
namespace script {
class Checker;
}

// What the shell takes from the command line.
struct ShellOptions {
  std::vector<std::string> arguments;  // the non-option arguments, in order
  bool anyArgument = false;            // any argument at all, options included: no title screen
  // The player F10 starts in this program's place: a program name or path and its arguments,
  // split at blanks, no shell. Empty: the file "KV4.EXE" of the current directory.
  std::string player;
  // The DOSBox that runs a DOS player: a command split as player is. Empty: "dosbox" on PATH.
  std::string dosbox{};
  // The sound command: a WAV stream goes to its standard input. Empty: aplay.
  std::string sound{};
  // The program's own command line and the directory it was started in: after DOSBox it starts
  // again with them, as a new start that finds the hand-over file.
  std::vector<std::string> commandLine{};
  std::string startDir{};
  // The journal of unsaved changes; off only for measuring what it costs.
  bool journal = true;
  // Its writes made by a thread of their own, so that a slow disk (a flush to disk that takes
  // long) never holds up a key; tests on the headless clock write in the loop's own thread.
  bool journalThread = false;
};

// Starts the player in this process's place: argv[0] is the program (a path, or a name looked
// up in PATH). Returns only when it could not be started, with errno set. Tests replace it.
using PlayerLauncher = ExecRunner;

// Starts this program again in its own place with commandLine, in directory dir. Returns only
// when that failed, with errno set. Tests replace it.
using Restarter =
    std::function<void(const std::vector<std::string>& commandLine, const std::string& dir)>;
void RestartProgram(const std::vector<std::string>& commandLine, const std::string& dir);

class Shell {
 public:
  Shell(Console& con, Dos& dos, ShellOptions options);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // ---- The run ----
  // Start-up: the mouse, the monitor type, the hand-over file, the title screen, the colours,
  // StartDir, "TS.CFG", the script named on the command line, rows 1, 2 and 25, the cursor at
  // row 3 column 1, ActionCode 1.
  void StartUp();
  // The loop around the editor. Returns when the program is to end (Alt+F1, Quit), with the
  // screen cleared; F10 ends the process by starting the player in its place.
  void MainLoop();
  // Performs menu command (menu, item) through its row of the command table.
  void RunMenuCommand(int menu, int item);
  // What the commands work on: this shell's state, console, drives, dialogs, picker, runners
  // and services.
  CommandContext commandContext();

  // ---- Services for the commands ----
  ShellState& state() { return state_; }
  Console& console() { return con_; }
  Dos& dos() { return dos_; }
  Editor& editor() { return *editor_; }
  // The script's undo history, fed by the editor's keys and by the commands.
  History& history() { return history_; }
  DialogEngine& dialogs() { return *dialogs_; }
  PullDown& pullDown() { return *pullDown_; }
  // Shows a topic of the help file (the menus' and dialogs' F1).
  void ShowHelpTopic(const std::string& topic);

  // Rows 1 and 25: the title line with the picture type, the script path and the key hints.
  void DrawTitleLines();
  // Writes "TS.CFG" in the current directory: textColour, ChartColour, PictureMask. False (and
  // the reason on row 25) when it cannot be written.
  bool WriteConfig();

  // Script files, with the DOS path ScriptPath mapped through Dos.
  // LoadScript: reads ScriptPath into ScriptLines (at most 2000 lines). When the file cannot be
  // read, ScriptLines stays as it was, row 25 says why and false comes back (a caller that
  // changed ScriptPath or the cursor first puts them back).
  bool LoadScript();
  // SaveScript: writes lines 1..L+1 (L the last non-empty line, never past 2000) with CR LF,
  // through a temporary file renamed over the old one. On success the path is shown in yellow
  // on row 25; on failure the old file is untouched and row 25 says why. ActionCode = 2.
  bool SaveScript();
  // MergeScript: appends the lines of the DOS file after the last non-empty line, never past
  // line 2000. False (nothing changed, row 25 says why) when it cannot be read.
  bool MergeScript(const std::string& file);

  // True when ScriptLines differ from the script as it was last loaded, saved or started
  // anew (what a recovery copy is for). Undoing back to that text makes it false again.
  bool ScriptChanged() const { return !cleanLines_.Same(state_.ScriptLines); }
  // Before unsaved changes would be dropped (Quit, New Script, Load Script): asks Save, Discard
  // or Cancel. True when the caller may go on: the script was unchanged, the user chose
  // Discard, or the save worked. False after Cancel (or Escape) and after a failed save.
  bool ConfirmDropChanges();

  // The journal: while the script has unsaved changes it is kept on disk, written while the
  // program waits for input, at most kJournalDelayMs after a change and at the latest after
  // kJournalKeys typed characters. It is the recovery file ScriptPath + ".SAV" beside the
  // script (an older one found there is kept under a numbered name first); when the script's
  // directory takes none (full, read-only), it goes to $XDG_STATE_HOME/tessaly, else
  // ~/.local/state/tessaly, else /tmp, named after the script and a short hash of its host
  // directory. Mode 0600, never through a link. A save or a discard removes it.
  static constexpr int kJournalDelayMs = 1000;
  static constexpr int kJournalKeys = 200;
  // Recovery after a hang-up or termination: the journal written now. Returns its DOS path
  // beside the script, or its host path elsewhere (*error then says why it is not beside the
  // script); "" when nothing needed writing or it failed (*error says why).
  std::string WriteRecoveryFile(std::string* error = nullptr);
  // Where the newest recovery file of scriptPath is, when there is one: its DOS path beside
  // the script, else its host path in one of the places above; else "".
  std::string RecoveryFileFor(const std::string& scriptPath);

  // The host path of a DOS path (through the drive mapping).
  std::string HostPath(const std::string& dosPath);

  FilePicker& picker() { return *picker_; }

  // A short note in a double frame, centred, at the cursor's row (Loading, Saving, Merging).
  void ProgressBox(const std::string& text, int width);

  // Shows msg on row 25 in place of the script path, beside the key hints when it fits the
  // path's 40 columns, else over the whole row (see ShellState::statusMessage).
  void ShowStatusMessage(const std::string& msg);
  // Row 25's message and key hints as they are drawn.
  void PrintStatusMessage(const std::string& msg);
  void DrawKeyHints();
  // Shows msg on row 25 now, or after the note shown there when there is one.
  void QueueStatusMessage(const std::string& msg);

  // How host programs are started: the player (in this process's place), the command shell
  // and the printer. Tests put their own in.
  ProgramRunners& runners() { return runners_; }
  // Replaces the real exec of the player (tests).
  void SetPlayerLauncher(PlayerLauncher launcher) { runners_.exec = std::move(launcher); }
  // Replaces the start again after DOSBox (tests).
  void SetRestarter(Restarter restarter) { restarter_ = std::move(restarter); }

 private:
  // The journal's step while the program waits: writes it when it is due; the ms until it
  // wants to look again (InputSource::kForever: nothing to do).
  int JournalIdle(int64_t nowMs);
  // A key the main loop saw: the script may change with it.
  void NoteKeyForJournal(const std::string& key);
  // The changes were saved or discarded: the journal goes.
  void DropJournal();
  // Waits for a write the journal's thread is making, and takes its outcome.
  void AwaitJournalWrite();
  // A write's outcome: what the journal holds now, and row 25's word when that changes.
  void TakeJournalOutcome(bool ok, const std::string& why, const std::string& path, int64_t nowMs);
  // The script's text as a save writes it.
  std::string ScriptBytes() const;
  // The journal of the script in ScriptPath (made anew when the script changed); null when the
  // path names no host file.
  Journal* ScriptJournal();
  // Another live Tessaly keeping a journal of the script is asked about: Edit anyway, or Quit
  // at a start (Cancel at a load). False when the user chose not to edit the script.
  bool ConfirmNoOtherEditor(bool atStart);
  // The recovery files of the script just opened, offered newest first: Recover (the text
  // becomes the script, unsaved; the older ones stay), Discard (the file goes) or Later (it
  // stays); Escape leaves it and the older ones. One that holds the script's own text goes
  // unasked.
  void OfferRecovery();
  void TitleScreen();
  // Reads one of the program's own files ("TS.CFG", "A_TEMP.$$$"). When it cannot be read,
  // row 25 says why and false comes back: it counts as missing.
  bool ReadOwnFile(const std::string& name, std::string& bytes);
  // ErrorReason for the program's own files, which name a link or a FIFO in their place.
  std::string OwnFileReason(int err, const std::string& hostPath);
  void ReadHandOver(const std::string& bytes);
  // The steps of StartUp: the command tail (upper-cased into the state; the argument as typed
  // is returned), the empty script and the editor's settings, the script the argument names,
  // its load, and the notes row 25 shows in turn.
  struct StartScript {
    std::string wanted;  // the script the hand-over file or the argument names
    bool fromHandOver = false, setAside = false, loaded = false;
    std::string notEdited;  // why the script named is not the one edited
  };
  std::string TakeCommandTail();
  void SetUpScript(bool handOver);
  std::string ArgumentScriptPath(const std::string& argument);
  void LoadStartScript(StartScript& start);
  void ShowStartNotes(const StartScript& start, const std::string& argument);
  void ReadConfig();
  void SetMenuColours();
  void FillMenuTables();
  void DrawMenuBarNow();
  void RunPullDownMenu();
  // The player F10 starts: argv[0] its host path, the name the user knows it by, its kind.
  struct Player {
    std::vector<std::string> argv;
    std::string name;
    PlayerKind kind = PlayerKind::kNotRunnable;
  };
  // False with the reason in why when there is none; here is the current directory's host path.
  bool FindPlayer(const std::string& here, Player& player, std::string& why);
  // Runs a DOS player in DOSBox and then starts this program again; returns only when it is
  // back in the editor (the reason on row 25, the hand-over file removed).
  void RunInDosbox(const Player& player, const std::string& here, const std::string& handOver);
  // The steps of RunInDosbox: its command line and configuration file (false with the reason in
  // why), the request that names the drives and the player, and the run itself in here.
  bool PrepareDosbox(const Player& player, const std::string& here, std::vector<std::string>& argv,
                     std::string& conf, std::string& why);
  DosboxRequest DosboxRequestFor(const Player& player, const std::string& here);
  bool WriteDosboxConfig(const DosboxPlan& plan, std::string& conf, std::string& why);
  // DOSBox's standard output and error go to output (-1: the terminal).
  ProgramResult RunDosboxIn(const std::string& here, const std::vector<std::string>& argv,
                            const std::string& conf, int output);
  // The message of the error a host operation on hostPath failed with (errno err).
  std::string ErrorReason(int err, const std::string& hostPath);
  void HandleExtendedKey();
  void F2Handler();
  void F10Handler();
  void OpenPullDown(bool byMouse = false);
  void NewScript();
  // A message box centred on the screen; the chosen button 1..3, 0 for Escape.
  // focus: the button Enter chooses (Cancel where the other answer would destroy a file).
  int Ask(const std::string& message, const std::string& label1, const std::string& label2,
          const std::string& label3 = "", int focus = 1);
  // Before a save over host: asks when the file exists but was neither loaded nor saved by
  // this run, or when it changed or went since then. True: write it.
  bool ConfirmWriteOver(const std::string& host, const std::string& dosPath);
  // Before a save over the file the script was loaded from when that load left text out: asks,
  // naming what the save would drop. True: write it.
  bool ConfirmDropUnloaded(const std::string& host, const std::string& dosPath);
  // Remembers host as loaded or saved by this run, as it is on disk now.
  void NoteOwnFile(const std::string& host);
  // Ctrl-Z and Alt+Backspace undo, Ctrl-R redoes; true when key is one of them.
  bool UndoKey(const std::string& key);
  // Ctrl-O shows the picture (or plays the sound) the cursor line names; true when key is it.
  bool PreviewKey(const std::string& key);
  // F3 in the picker on the file of DOS path `path`.
  bool PreviewPicked(const std::string& path, std::string& why);
  // Pixel Locate's F3 on the picture of DOS path `picture` ("" none); see Preview::LocatePixel.
  bool LocatePixel(const std::string& picture, int& x, int& y);

  // ---- The checker in the editor (shell_check.cpp) ----
  // Before each editor call: the findings brought up to date with the script (every line, and
  // every file looked at again, when full), the marks beside the window's lines and row 25
  // naming the finding under the cursor.
  void FollowFindings(bool full);
  // F11 / Shift+F11: the cursor to the next / previous finding, wrapping; F12 on a jump: to its
  // label. Row 25 says when there is nowhere to go.
  void GoToFinding(bool forward);
  void GoToLabel();
  // F10 with errors in the script asks first. True: run anyway; false: cancelled, the cursor
  // on the first error.
  bool ConfirmRunWithErrors();
  void MoveCursorTo(int line, int column);
  std::unique_ptr<script::Checker> checker_;
  std::string findingShown_;     // the text row 25 shows for a finding, "" none
  bool messageOnRow25_ = false;  // a status message stands on row 25 until it is drawn anew
  std::vector<int> checkMarked_;
  // The main loop's rounds so far, up to the one that checks first: the setup, the step that
  // reads the first key and the one that shows the screen.
  static constexpr int kRoundsBeforeFirstCheck = 3;
  int startRounds_ = 0;

  Console& con_;
  Dos& dos_;
  ShellOptions options_;
  ShellState state_;
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<FilePicker> picker_;
  std::unique_ptr<DialogEngine> dialogs_;
  std::unique_ptr<PullDown> pullDown_;
  std::unique_ptr<Commands> commands_;
  ProgramRunners runners_;
  std::unique_ptr<Journal> journal_;  // of the script at its scriptHost()
  LinesSnapshot journaled_;           // what the journal holds, when journalWritten_
  bool journalWritten_ = false;
  int64_t journalDueFrom_ = -1;  // ms: the first change not in the journal, -1 none seen
  int typedSinceJournal_ = 0;
  // The journal's thread and the one write it is given at a time.
  struct JournalThread;
  std::shared_ptr<JournalThread> journalThread_;  // shared: its type is complete in one file
  LinesSnapshot writing_;                         // the text of the write in flight
  enum class Protection { kUnknown, kProtected, kUnprotected };
  Protection protection_ = Protection::kUnknown;  // as row 25 last said
  bool quitAtStart_ = false;
  // Notes for row 25 waiting their turn: each redraw of row 25 with no message of its own
  // shows the next (several notes at start, a cut and long lines at a load).
  std::deque<std::string> laterNotes_;
  // While start-up runs, the notes for row 25 are gathered here and shown in turn at its end.
  bool gatheringNotes_ = false;
  std::vector<std::string> startNotes_;
  History history_;
  SoundPreview soundPreview_{con_, dos_, options_.sound};
  Preview preview_{con_, soundPreview_};
  // What a file this run loaded or saved looked like on disk then: a save compares it with
  // the file as it is, so that a change made by another program is not written over unasked.
  struct FileStamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  std::map<std::string, FileStamp> ownFiles_;  // by host path
  // The file the script in memory was loaded from, when that load left part of it out.
  struct LoadedCut {
    std::string host;
    uint64_t device = 0, inode = 0;
    LoadCut cut;
  };
  LoadedCut loadedCut_;
  Restarter restarter_;
  LinesSnapshot cleanLines_ = LinesSnapshot::Empty(kScriptLastLine + 1);  // as last loaded or saved
  // Rows as DrawTitleLines and DrawMenuBarNow last drew them, with what they drew from: a
  // call with the same inputs over rows that still show those cells would change nothing, and
  // leaves them (most keys). The cells are compared with the screen itself, so whatever was
  // drawn over them meanwhile (a dialog, a cleared screen, another text mode) is drawn over
  // again.
  struct DrawnRows {
    bool valid = false;
    int screenRows = 0;
    std::vector<uint16_t> cells;
  };
  DrawnRows titleDrawn_, barDrawn_;
  std::string titleMask_, titlePath_;   // the inputs of titleDrawn_
  std::vector<std::string> barTitles_;  // the inputs of barDrawn_
  int barColour_ = -1;
};

}  // namespace tessaly
