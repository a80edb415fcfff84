// The checker in the editor: marks beside the lines with findings, row 25 naming the finding
// under the cursor, F11 / Shift+F11 from finding to finding, F12 from a jump to its label, and
// the question F10 asks when the script has errors.
#include "console/keys.h"
#include "script/checker.h"
#include "shell/shell.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

namespace {

constexpr int kErrorAttr = 12, kWarningAttr = 14;  // on black, as row 25's other texts

// The finding of a line that the cursor stands on: the last one starting at or before its
// column, else the line's first.
const script::Finding* FindingAt(const std::vector<script::Finding>& findings, int column) {
  const script::Finding* at = findings.empty() ? nullptr : &findings.front();
  for (const script::Finding& f : findings) {
    if (f.column <= column) at = &f;
  }
  return at;
}

// Row 25's left half, where the script's path stands: the finding's message (its colour says
// error or warning), cut to fit; the key hints on the right stay. --check prints it whole.
constexpr size_t kFindingWidth = 40;
std::string Describe(const script::Finding& f) {
  std::string text = f.message;
  if (text.size() > kFindingWidth) text = text.substr(0, kFindingWidth - 3) + "...";
  return text;
}

}  // namespace

void Shell::FollowFindings(bool full) {
  ShellState& s = state_;
  script::Checker& checker = *checker_;
  if (full) {
    s.ScriptLines.TakeMarked(ScriptLines::Watch::kCheck, this, checkMarked_);
    checker.Check(s.ScriptLines);
  } else if (!s.ScriptLines.NoneMarked(ScriptLines::Watch::kCheck, this)) {
    if (s.ScriptLines.TakeMarked(ScriptLines::Watch::kCheck, this, checkMarked_)) {
      checker.Update(s.ScriptLines, checkMarked_);
    } else {
      checker.Update(s.ScriptLines);
    }
  }
  const EditorState& st = s.EditorState;
  editor_->DrawLineMarks(st, [&checker](int line) {
    script::Severity worst;
    if (!checker.HasFinding(line, &worst)) return Editor::kMarkNone;
    return worst == script::Severity::kError ? Editor::kMarkError : Editor::kMarkWarning;
  });
  // Row 25: the finding under the cursor, unless a message waits there to be read.
  std::string text;
  int attr = kWarningAttr;
  if (checker.HasFinding(st.cursorLine)) {
    const std::vector<script::Finding> here = checker.LineFindings(st.cursorLine);
    const script::Finding* f = FindingAt(here, st.cursorColumn);
    text = Fit(Describe(*f), kFindingWidth);
    if (f->severity == script::Severity::kError) attr = kErrorAttr;
  }
  if (messageOnRow25_) {
    findingShown_.clear();
    return;
  }
  if (text.empty()) {
    if (findingShown_.empty()) return;
    findingShown_.clear();
    titleDrawn_.valid = false;
    DrawTitleLines();
    return;
  }
  const Screen& screen = con_.screen();
  if (text == findingShown_ && screen.Contains(kStatusRow, 1) &&
      static_cast<uint8_t>(screen.Cell(kStatusRow, 1)) == static_cast<uint8_t>(text[0]) &&
      screen.Attr(kStatusRow, 1) == attr)
    return;
  con_.PrintAt(text, kStatusRow, 1, attr);
  findingShown_ = text;
}

void Shell::MoveCursorTo(int line, int column) {
  EditorState& st = state_.EditorState;
  st.cursorLine = static_cast<int16_t>(line);
  st.cursorColumn = static_cast<int16_t>(std::max(column, 1));
  // A line outside the window comes to its top, as a search's find does.
  if (line < st.topLine || line >= st.topLine + st.height) st.topLine = static_cast<int16_t>(line);
  if (st.cursorColumn < st.firstColumn || st.cursorColumn >= st.firstColumn + st.width)
    st.firstColumn = static_cast<int16_t>(std::max(1, st.cursorColumn - st.width / 2));
  state_.ActionCode = 2;
}

void Shell::GoToFinding(bool forward) {
  if (!checker_->Checked()) checker_->Check(state_.ScriptLines);
  const EditorState& st = state_.EditorState;
  const int line = checker_->NextFindingLine(st.cursorLine, forward);
  if (line == 0) {
    ShowStatusMessage("No findings: the checker has nothing to say about this script");
    return;
  }
  const std::vector<script::Finding> findings = checker_->LineFindings(line);
  MoveCursorTo(line, findings.front().column);
}

void Shell::GoToLabel() {
  if (!checker_->Checked()) checker_->Check(state_.ScriptLines);
  const EditorState& st = state_.EditorState;
  const script::ParsedLine* p = checker_->Parsed(st.cursorLine);
  if (p == nullptr || !p->jump || p->label.empty()) {
    ShowStatusMessage("F12 goes from a GOTO, IF ... GOTO or RETURN line to its label");
    return;
  }
  const int line = checker_->LabelLine(p->label);
  if (line == 0) {
    ShowStatusMessage("No line defines the label :" + p->label);
    return;
  }
  MoveCursorTo(line, 1);
}

bool Shell::ConfirmRunWithErrors() {
  checker_->Check(state_.ScriptLines);
  const int errors = checker_->ErrorCount();
  if (errors == 0) return true;
  script::Finding first;
  for (const script::Finding& f : checker_->Findings()) {
    if (f.severity == script::Severity::kError) {
      first = f;
      break;
    }
  }
  const std::string count = errors == 1 ? "1 error" : std::to_string(errors) + " errors";
  std::string message = count + ", line " + std::to_string(first.line) + ": " + first.message;
  if (message.size() > 70) message = message.substr(0, 67) + "...";
  if (Ask(message, "Run anyway", "Cancel", "", 2) == 1) return true;
  MoveCursorTo(first.line, first.column);
  return false;
}

}  // namespace tessaly
