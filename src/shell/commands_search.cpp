// Search Script, Search/Replace and Print Script: the commands that work on the whole script.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "dos/dos.h"
#include "shell/commands.h"
#include "shell/shell.h"

extern char** environ;

namespace tessaly {

namespace {

// The 1-based position of the first occurrence of text in line (already in upper case), plain
// containment without wildcards; 0 when there is none. An empty text is found at column 1 of any
// line that is not empty.
int Contains(const std::string& upperLine, const std::string& text) {
  if (upperLine.empty()) return 0;
  const size_t p = upperLine.find(text);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// The last line searched, replaced in or printed: the line after the last non-empty one.
int RangeEnd(const EditorState& st, const ScriptLines& lines) {
  const int last = std::min<int>(kScriptLastLine, static_cast<int>(lines.size()) - 1);
  return std::clamp(st.lastLine + 1, 1, last);
}

// The first line of what the printer command wrote on its standard error.
std::string FirstLine(int fd) {
  std::string text;
  if (lseek(fd, 0, SEEK_SET) == 0) {
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) text.assign(buf, static_cast<size_t>(n));
  }
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

}  // namespace

// ---- Search Script ----

void Commands::SearchScript() {
  NewDialog(5, 5, 13);
  DialogText[0] = " Search Script File ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "{50} Word(s) To Find:";
  DialogText[5] = " ";
  DialogResult[4] = SearchText;
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  TrimResults();
  SearchText = UpperAscii(DialogResult[4]);

  auto& st = editorState();
  const auto& lines = state().ScriptLines;
  // From the line after the cursor line to the end; the search does not wrap around.
  const int end = RangeEnd(st, lines);
  for (int n = st.cursorLine + 1; n <= end; ++n) {
    const int p = Contains(UpperAscii(lines[n]), SearchText);
    if (p > 0) {
      st.cursorLine = st.topLine = static_cast<int16_t>(n);
      st.cursorColumn = static_cast<int16_t>(p);
      EndCommand();
      return;
    }
  }
  con().PlayTune(2);
  con().PlayTune(1);
  EndCommand();
}

// ---- Search/Replace ----

void Commands::ReplaceInLine(std::string& line, const std::string& find,
                             const std::string& replacement) {
  // An empty find matches everywhere without moving on: nothing to replace.
  if (find.empty()) return;
  int position = 1;
  for (;;) {
    const int p = FindText(position, line, find);
    if (p == 0) return;
    line = line.substr(0, p - 1) + replacement + line.substr(p - 1 + find.size());
    // Past the text just put in, so a replacement holding the search text is not searched again.
    position = p + static_cast<int>(replacement.size());
  }
}

void Commands::SearchReplace() {
  NewDialog(7, 7, 13);
  DialogText[0] = " Search & Replace Script File ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "{50} Word(s) To Find:";
  DialogText[5] = " ";
  DialogText[6] = "{50} Replace With";
  DialogText[7] = " ";
  DialogResult[4] = SearchText;
  DialogResult[6] = ReplaceText;
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  TrimResults();
  SearchText = UpperAscii(DialogResult[4]);
  ReplaceText = DialogResult[6];

  bool changed = false;
  // An empty search text would match every line at column 1 and could never move on: it
  // replaces nothing and counts as not found.
  if (!SearchText.empty()) {
    auto& st = editorState();
    auto& lines = state().ScriptLines;
    const int end = RangeEnd(st, lines);
    for (int n = 1; n <= end; ++n) {
      const int p = Contains(UpperAscii(lines[n]), SearchText);
      if (p == 0) continue;
      ReplaceInLine(lines[n], SearchText, ReplaceText);
      // The cursor ends on the last line changed, on the first match as it stood.
      st.cursorLine = st.topLine = static_cast<int16_t>(n);
      st.cursorColumn = static_cast<int16_t>(p);
      changed = true;
    }
  }
  if (!changed) {
    con().PlayTune(2);
    con().PlayTune(1);
  }
  EndCommand();
}

// ---- Print Script ----

std::string Commands::SendToPrinter(const std::string& command, const std::string& printout) {
  std::vector<std::string> args = SplitCommandLine(command);
  if (args.empty()) return "no printer command is set";
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return std::string("cannot open a pipe: ") + strerror(errno);
  // What the command says goes to a scratch file: it must not garble the screen, and a full
  // pipe nobody reads could stall it.
  FILE* err = tmpfile();
  const int errFd = err ? fileno(err) : -1;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (errFd > 2) posix_spawn_file_actions_addclose(&actions, errFd);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // Nothing else of this program (the terminal above all) is handed on.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The command gets the usual SIGPIPE even when this program ignores it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(in[0]);
  if (rc != 0) {
    close(in[1]);
    if (err) fclose(err);
    return "cannot start " + args[0] + ": " + strerror(rc);
  }

  // A command that stops reading early must not end this program with SIGPIPE.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  int writeError = 0;
  size_t done = 0;
  while (done < printout.size()) {
    const ssize_t n = write(in[1], printout.data() + done, printout.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      writeError = errno;
      break;
    }
    done += static_cast<size_t>(n);
  }
  close(in[1]);
  sigaction(SIGPIPE, &old, nullptr);

  int status = 0;
  bool waited = true;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      waited = false;
      break;
    }
  }
  const std::string said = errFd >= 0 ? FirstLine(errFd) : "";
  if (err) fclose(err);
  std::string why;
  if (!waited) {
    why = args[0] + " could not be waited for";
  } else if (WIFSIGNALED(status)) {
    why = args[0] + " was ended by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    why = args[0] + " exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (writeError != 0) {
    why = args[0] + " did not take the whole printout: " + strerror(writeError);
  }
  if (!why.empty() && !said.empty()) why += ": " + said;
  return why;
}

void Commands::PrintScript() {
  Console& c = con();
  Dos& dos = shell_.dos();
  for (;;) {
    const bool ready = dos.PrinterReady(1) != 0;
    c.SetColour(15, 0);
    if (ready) {
      c.DrawBox(11, 20, 13, 61, 2, 15);
      c.PrintAt(std::string(39, ' '), 12, 21, 15);
      c.PrintAt("Printing Script File. . . please wait.", 12, 22, 15);
      c.Flush();
      const auto& lines = state().ScriptLines;
      const int end = RangeEnd(editorState(), lines);
      std::string printout;
      for (int n = 1; n <= end; ++n) printout += lines[n] + "\r\n";
      printout += '\f';
      const std::string why = SendToPrinter(dos.PrinterCommand(), printout);
      if (!why.empty()) ReportPrintFailure(why);
      break;
    }
    c.DrawBox(11, 7, 13, 73, 2, 15);
    c.PrintAt(std::string(65, ' '), 12, 8, 15);
    c.PrintAt("Turn On Printer!  Press Space Bar to try again or Esc for menu.", 12, 9, 15);
    c.PlayTune(1);
    std::string key;
    while ((key = c.PollKey()).empty()) {
    }
    if (key != " ") break;  // any key but the space bar returns to the editor
  }
  EndCommand();
}

void Commands::ReportPrintFailure(const std::string& why) {
  Console& c = con();
  // In the frame of the printer messages: the reason on two rows, broken at blanks, then the
  // key that returns.
  constexpr size_t kWidth = 63;
  std::vector<std::string> rows(1);
  std::string word;
  const std::string text = "Printing failed: " + why + " ";
  for (char ch : text) {
    if (ch != ' ') {
      word += ch;
      continue;
    }
    while (!word.empty()) {
      std::string& row = rows.back();
      const size_t need = row.empty() ? word.size() : row.size() + 1 + word.size();
      if (need <= kWidth) {
        row += (row.empty() ? "" : " ") + word;
        word.clear();
      } else if (row.empty()) {  // a word longer than a row is cut
        row = word.substr(0, kWidth);
        word.erase(0, kWidth);
        rows.emplace_back();
      } else {
        rows.emplace_back();
      }
    }
  }
  rows.resize(2);
  c.DrawBox(10, 7, 15, 73, 2, 15);
  for (int r = 11; r <= 14; ++r) c.PrintAt(std::string(65, ' '), r, 8, 15);
  c.PrintAt(rows[0], 11, 9, 15);
  c.PrintAt(rows[1], 12, 9, 15);
  c.PrintAt("Press any key to return to the editor.", 14, 9, 15);
  c.PlayTune(1);
  while (c.PollKey().empty()) {
  }
}

}  // namespace tessaly
