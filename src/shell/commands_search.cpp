// Search Script, Search/Replace and Print Script: the commands that work on the whole script.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "dos/dos.h"
#include "shell/commands.h"
#include "shell/shell_state.h"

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

std::string Times(int n) {
  return n == 1 ? "once" : std::to_string(n) + " times";
}

std::string LinesCount(int n) {
  return std::to_string(n) + (n == 1 ? " line" : " lines");
}

// The last line searched, replaced in or printed: the line after the last non-empty one.
int RangeEnd(const EditorState& st, const ScriptLines& lines) {
  const int last = std::min<int>(kScriptLastLine, static_cast<int>(lines.size()) - 1);
  return std::clamp(st.lastLine + 1, 1, last);
}

}  // namespace

// ---- Search Script ----

void Commands::SearchScript(const CommandRow&) {
  NewDialog(5, 5, 13);
  DialogText[0] = " Search Script File ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "{50} Word(s) To Find:";
  DialogText[5] = " ";
  DialogResult[4] = memory.SearchText;
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  TrimResults();
  memory.SearchText = UpperAscii(DialogResult[4]);

  auto& st = editorState();
  const auto& lines = state().ScriptLines;
  // From the line after the cursor line to the end; the search does not wrap around.
  const int end = RangeEnd(st, lines);
  for (int n = st.cursorLine + 1; n <= end; ++n) {
    const int p = Contains(UpperAscii(lines[n]), memory.SearchText);
    if (p > 0) {
      st.cursorLine = st.topLine = static_cast<int16_t>(n);
      st.cursorColumn = static_cast<int16_t>(p);
      EndCommand();
      return;
    }
  }
  con().PlayTune(2);
  con().PlayTune(1);
  // Many terminals sound no bell: the tune alone may go unheard.
  ctx_.showStatusMessage("Not found: " + DialogResult[4]);
  EndCommand();
}

// ---- Search/Replace ----

int Commands::ReplaceInLine(std::string& line, const std::string& find,
                            const std::string& replacement) {
  // An empty find matches everywhere without moving on: nothing to replace.
  if (find.empty()) return 0;
  int position = 1, replaced = 0;
  for (;; ++replaced) {
    const int p = FindText(position, line, find);
    if (p == 0) return replaced;
    line = line.substr(0, p - 1) + replacement + line.substr(p - 1 + find.size());
    // Past the text just put in, so a replacement holding the search text is not searched again.
    position = p + static_cast<int>(replacement.size());
  }
}

void Commands::SearchReplace(const CommandRow&) {
  NewDialog(7, 7, 13);
  DialogText[0] = " Search & Replace Script File ";
  DialogText[1] = "< OK >";
  DialogText[2] = "< CANCEL >";
  DialogText[3] = " ";
  DialogText[4] = "{50} Word(s) To Find:";
  DialogText[5] = " ";
  DialogText[6] = "{50} Replace With";
  DialogText[7] = " ";
  DialogResult[4] = memory.SearchText;
  DialogResult[6] = memory.ReplaceText;
  if (!RunDialogArrays()) {
    EndCommand();
    return;
  }
  TrimResults();
  memory.SearchText = UpperAscii(DialogResult[4]);
  memory.ReplaceText = DialogResult[6];

  int replaced = 0, linesChanged = 0;
  // An empty search text would match every line at column 1 and could never move on: it
  // replaces nothing and counts as not found.
  if (!memory.SearchText.empty()) {
    auto& st = editorState();
    auto& lines = state().ScriptLines;
    const int end = RangeEnd(st, lines);
    for (int n = 1; n <= end; ++n) {
      const int p = Contains(UpperAscii(lines[n]), memory.SearchText);
      if (p == 0) continue;
      replaced += ReplaceInLine(lines[n], memory.SearchText, memory.ReplaceText);
      ++linesChanged;
      // The cursor ends on the last line changed, on the first match as it stood.
      st.cursorLine = st.topLine = static_cast<int16_t>(n);
      st.cursorColumn = static_cast<int16_t>(p);
    }
  }
  // Row 25 says what was done: the whole script may have changed out of sight.
  if (linesChanged == 0) {
    con().PlayTune(2);
    con().PlayTune(1);
    ctx_.showStatusMessage(memory.SearchText.empty()
                               ? std::string("Nothing replaced: no text to find")
                               : "Not found, nothing replaced: " + DialogResult[4]);
  } else {
    ctx_.showStatusMessage("Replaced " + Times(replaced) + " in " + LinesCount(linesChanged) +
                           ": \"" + DialogResult[4] + "\" by \"" + memory.ReplaceText + "\"");
  }
  EndCommand();
}

// ---- Print Script ----

std::string Commands::SendToPrinter(const std::string& command, const std::string& printout,
                                    const WaitCheck& check, const InputRunner& run,
                                    ProgramResult* result) {
  const std::vector<std::string> args = SplitCommandLine(command);
  if (args.empty()) return "no printer command is set";
  const ProgramResult r = run(args, printout, check, {});
  if (result) *result = r;
  std::string why;
  if (!r.Started()) {
    why = "cannot start " + args[0] + ": " + strerror(r.startError);
  } else if (r.gaveUp) {
    why = args[0] + " was stopped";
  } else if (r.Signal() != 0) {
    why = args[0] + " was ended by signal " + std::to_string(r.Signal());
  } else if (r.ExitStatus() != 0) {
    why = args[0] + " exited with status " + std::to_string(r.ExitStatus());
  } else if (r.inputError != 0) {
    why = args[0] + " did not take the whole printout: " + strerror(r.inputError);
  }
  if (!why.empty() && !r.said.empty()) why += ": " + r.said;
  return why;
}

void Commands::PrintScript(const CommandRow&) {
  Console& c = con();
  Dos& dos = ctx_.dos;
  for (;;) {
    const bool ready = dos.PrinterReady(1) != 0;
    c.SetColour(15, 0);
    if (ready) {
      c.DrawBox(11, 20, 13, 61, 2, 15);
      c.PrintAt(std::string(39, ' '), 12, 21, 15);
      c.PrintAt("Printing Script File. . . please wait.", 12, 22, 15);
      // A printer command may never finish: the frame says how to stop waiting for it.
      c.PrintAt(" Esc: stop waiting ", 13, 31, 15);
      c.Flush();
      const auto& lines = state().ScriptLines;
      const int end = RangeEnd(editorState(), lines);
      std::string printout;
      for (int n = 1; n <= end; ++n) printout += lines[n] + "\r\n";
      printout += '\f';
      // Escape gives up; other keys typed meanwhile stay for later. Looking at the keys also
      // notices a termination request, which ends the printer and goes on to the program's
      // way out.
      auto escape = [&c] { return c.TakeQueuedKey("\x1b"); };
      ProgramResult result;
      const std::string why =
          SendToPrinter(dos.PrinterCommand(), printout, escape, ctx_.runners.withInput, &result);
      if (result.gaveUp) {
        ctx_.showStatusMessage("Printing stopped: " + dos.PrinterProgram() +
                               " did not finish and was ended");
      } else if (!why.empty()) {
        ReportPrintFailure(why);
      }
      break;
    }
    // The printer here is a command: not ready means it cannot be found, which only a name
    // and the way to choose another can mend.
    const std::string program = dos.PrinterProgram();
    PrinterMessage((program.empty() ? std::string("No printer command is set.")
                                    : "The printer command " + program + " was not found.") +
                       " Start Tessaly with --printer CMD to choose one.",
                   "Press Space Bar to try again or Esc for menu.");
    c.PlayTune(1);
    std::string key;
    while ((key = c.PollKey()).empty()) {
    }
    if (key != " ") break;  // any key but the space bar returns to the editor
  }
  EndCommand();
}

void Commands::ReportPrintFailure(const std::string& why) {
  PrinterMessage("Printing failed: " + why, "Press any key to return to the editor.");
  con().PlayTune(1);
  while (con().PollKey().empty()) {
  }
}

void Commands::PrinterMessage(const std::string& text, const std::string& keys) {
  Console& c = con();
  // In the frame of the printer messages: the text on two rows, broken at blanks, then the
  // keys that go on.
  constexpr size_t kWidth = 63;
  std::vector<std::string> rows(1);
  std::string word;
  for (char ch : text + " ") {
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
  c.PrintAt(keys, 14, 9, 15);
}

}  // namespace tessaly
