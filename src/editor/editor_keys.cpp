// The editing keys and the two line primitives they share.
#include <algorithm>

#include "editor/editor.h"
#include "editor/editor_text.h"

namespace tessaly {

namespace {
constexpr int kMaxTypedLength = kLongestTypedLine + 1;  // no typing into a line this long, or here
}

// ---------------------------------------------------------------- lines and lastLine

void Editor::RecountLastLine(const ScriptLines& lines, EditorState& st) {
  int n = lineCount_;
  while (n > 0 && lines[n].empty()) --n;
  st.lastLine = static_cast<int16_t>(n);
}

// Keeps lastLine the last non-empty line after a step that changed only the cursor line and
// lines up to lastLine: an empty line inserted past the end does not count, and a line past the
// end that got text (blanks included) does.
void Editor::SettleLastLine(const ScriptLines& lines, EditorState& st) {
  if (st.cursorLine >= 1 && st.cursorLine <= lineCount_ && !lines[st.cursorLine].empty())
    st.lastLine = std::max(st.lastLine, st.cursorLine);
  int n = std::min<int>(st.lastLine, lineCount_);
  while (n > 0 && lines[n].empty()) --n;
  st.lastLine = static_cast<int16_t>(n);
}

void Editor::Touch(const EditorState& st) {
  lineTouched_ = true;
  touchedLine_ = st.cursorLine;
}

bool Editor::InsertLine(ScriptLines& lines, int n, const std::string& text, EditorState& st) {
  if (n < 1 || n > lineCount_) return false;
  if (st.lastLine < n) {
    st.lastLine = static_cast<int16_t>(n);
    lines[n] = text;
  } else {
    // Moving the lines down would push the last line of the script out: refused.
    if (st.lastLine >= lineCount_) return false;
    st.lastLine = static_cast<int16_t>(st.lastLine + 1);
    std::rotate(lines.begin() + n, lines.begin() + st.lastLine, lines.begin() + st.lastLine + 1);
    lines[n] = text;
    if (lineTouched_ && touchedLine_ >= n) ++touchedLine_;
  }
  int m = st.lastLine;
  while (m > 0 && lines[m].empty()) --m;
  st.lastLine = static_cast<int16_t>(m);
  return true;
}

void Editor::DeleteLine(ScriptLines& lines, int n, EditorState& st) {
  if (n < 1 || n > st.lastLine) return;
  std::rotate(lines.begin() + n, lines.begin() + n + 1, lines.begin() + st.lastLine + 1);
  lines[st.lastLine].clear();
  int m = st.lastLine - 1;
  while (m > 0 && lines[m].empty()) --m;
  st.lastLine = static_cast<int16_t>(m);
  if (lineTouched_) {
    if (touchedLine_ > n) {
      --touchedLine_;
    } else if (touchedLine_ == n) {
      touchedLine_ = -1;  // the touched line itself is gone
    }
  }
}

// ---------------------------------------------------------------- typing

void Editor::TypeChar(ScriptLines& lines, unsigned char c, EditorState& st) {
  std::string& line = lines[st.cursorLine];
  const int col = st.cursorColumn;
  if (static_cast<int>(line.size()) >= kMaxTypedLength || col >= kMaxTypedLength) {
    literalNext_ = false;
    // Refused with a sound, which many terminals do not make: row 25 says why.
    con_.Bell();
    note_ = static_cast<int>(line.size()) >= kMaxTypedLength
                ? "Line " + std::to_string(st.cursorLine) + " is longer than " +
                      std::to_string(kLongestTypedLine) + " characters: it takes no typing"
                : "A line takes at most " + std::to_string(kLongestTypedLine) + " characters";
    return;
  }
  const int oldLength = static_cast<int>(line.size());
  if (oldLength < col) line.resize(col, ' ');
  st.lastLine = std::max(st.lastLine, st.cursorLine);
  const int row = CursorRow(st), screenCol = st.screenLeft + col - st.firstColumn;
  if (workingInsertMode_ < 0 && col <= oldLength) {
    line.insert(line.begin() + (col - 1), static_cast<char>(c));
    con_.PrintAt(line.substr(col - 1, st.width + st.firstColumn - col), row, screenCol,
                 st.textColour & 0xFF);
  } else {
    line[col - 1] = static_cast<char>(c);
    con_.PrintAt(std::string(1, static_cast<char>(c)), row, screenCol, st.textColour & 0xFF);
  }
  st.cursorColumn = static_cast<int16_t>(col + 1);
  // Past the window's right edge the window scrolls sideways (the terminal can shift what it
  // shows) rather than being drawn again.
  FollowCursorColumn(lines, st);
  ViewGuard(st);
  Touch(st);
  literalNext_ = false;
}

void Editor::Backspace(ScriptLines& lines, EditorState& st) {
  std::string& line = lines[st.cursorLine];
  if (st.cursorColumn > 1) {
    const int col = st.cursorColumn - 1;
    const int len = static_cast<int>(line.size());
    st.cursorColumn = static_cast<int16_t>(col);
    if (workingInsertMode_ < 0) {
      if (col <= len) line.erase(col - 1, 1);
    } else if (col == len) {
      line.pop_back();
    } else if (col < len) {
      line[col - 1] = ' ';
      Touch(st);
    }
    if (col < st.firstColumn) {
      st.firstColumn = static_cast<int16_t>(st.firstColumn - 1);
      redrawPending_ = true;
    } else {
      DrawCursorRow(lines, st);
    }
    return;
  }
  if (st.cursorLine <= 1) return;
  // Join with the previous line.
  const int n = st.cursorLine;
  std::string& prev = lines[n - 1];
  const int gap = SentenceGap(prev);
  const int col = static_cast<int>(std::min<size_t>(prev.size() + gap + 1, 32767));
  prev.append(gap, ' ');
  prev += line;
  // The previous line now holds the cursor line's text, so the trailing blanks rule follows it.
  const bool touchedHere = lineTouched_ && touchedLine_ == n;
  line.clear();
  DeleteLine(lines, n, st);
  st.cursorColumn = static_cast<int16_t>(col);
  st.firstColumn = static_cast<int16_t>(std::max<int>(st.firstColumn, col - st.width + 1));
  st.cursorLine = static_cast<int16_t>(n - 1);
  if (touchedHere) touchedLine_ = n - 1;
  if (st.cursorLine < st.topLine) st.topLine = st.cursorLine;
  redrawPending_ = true;
}

void Editor::DeleteKey(ScriptLines& lines, EditorState& st) {
  std::string& line = lines[st.cursorLine];
  const int col = st.cursorColumn;
  if (col > static_cast<int>(line.size())) {
    line.resize(col - 1, ' ');
    if (st.cursorLine < lineCount_) {
      const std::string& next = lines[st.cursorLine + 1];
      line += next.substr(LeadingSpaces(next));
      DeleteLine(lines, st.cursorLine + 1, st);
    }
    redrawPending_ = true;
  } else {
    line.erase(col - 1, 1);
    DrawCursorRow(lines, st);
  }
  Touch(st);
}

void Editor::EnterKey(ScriptLines& lines, EditorState& st) {
  if (st.cursorLine >= lineCount_) return;
  const int indent = LeadingSpaces(lines[st.cursorLine]);
  int col = st.cursorColumn;
  if (workingInsertMode_ < 0 && st.lastLine < lineCount_) {
    std::string& line = lines[st.cursorLine];
    const int k = std::min(indent + 1, col);
    std::string rest = static_cast<int>(line.size()) >= col ? line.substr(col - 1) : "";
    std::string newLine = std::string(k - 1, ' ') + TrimRight(std::move(rest), kSpaces);
    if (static_cast<int>(line.size()) > col - 1) line.erase(col - 1);
    line = TrimRight(std::move(line), kSpaces);
    InsertLine(lines, st.cursorLine + 1, newLine, st);
  }
  if (indent > 0 || !lines[st.cursorLine].empty()) col = indent + 1;
  st.cursorColumn = static_cast<int16_t>(col);
  st.cursorLine = static_cast<int16_t>(st.cursorLine + 1);
  ViewGuard(st);
  redrawPending_ = true;
}

void Editor::TabKey(ScriptLines& lines, EditorState& st) {
  const int tw = st.tabWidth, col = st.cursorColumn;
  int stop = ((col + tw - 1) / tw) * tw + 1;
  stop = std::min(stop, 255 - tw);
  std::string& line = lines[st.cursorLine];
  // Near the column limit the capped stop can lie left of the cursor: then no blanks go in.
  if (workingInsertMode_ < 0 && col < static_cast<int>(line.size()) && stop > col)
    line.insert(col - 1, stop - col, ' ');
  st.cursorColumn = static_cast<int16_t>(std::max(stop, 1));
  if (st.cursorColumn > st.firstColumn + st.width - 1) {
    st.firstColumn = static_cast<int16_t>(st.firstColumn + tw);
    redrawPending_ = true;
  } else {
    DrawCursorRow(lines, st);
  }
  // A tab width wider than the window, or the capped stop, can leave the cursor outside it.
  ViewGuard(st);
}

void Editor::ShiftTab(ScriptLines& lines, EditorState& st) {
  const int tw = st.tabWidth, col = st.cursorColumn;
  const int stop = col <= 1 ? 1 : ((col - 2) / tw) * tw + 1;
  std::string& line = lines[st.cursorLine];
  if (workingInsertMode_ < 0 && static_cast<int>(line.size()) >= col)
    line.erase(stop - 1, col - stop);
  st.cursorColumn = static_cast<int16_t>(stop);
  if (stop < st.firstColumn) {
    st.firstColumn = static_cast<int16_t>(stop);
    redrawPending_ = true;
  } else {
    DrawCursorRow(lines, st);
  }
}

void Editor::CtrlY(ScriptLines& lines, EditorState& st) {
  if (st.cursorLine > st.lastLine) return;
  const int row = CursorRow(st);
  con_.PaintRect(row, st.screenLeft, row, st.screenLeft + st.width - 1, markColour_);
  DeleteLine(lines, st.cursorLine, st);
  con_.WaitTicks(1);
  redrawPending_ = true;
}

void Editor::CtrlN(ScriptLines& lines, EditorState& st) {
  // With the last line of the script in use a new line would push it out: refused.
  if (!InsertLine(lines, st.cursorLine, "", st)) {
    con_.Bell();
    return;
  }
  redrawPending_ = true;
}

}  // namespace tessaly

namespace tessaly {

// ---------------------------------------------------------------- pasted text

void Editor::InsertPasted(ScriptLines& lines, EditorState& st) {
  const PastedText paste = con_.TakePaste();
  auto refuse = [&](const std::string& why) {
    note_ = "Not pasted: " + why;
    con_.Bell();
  };
  if (paste.tooLong) return refuse("the text is too long for a script");
  if (paste.text.empty()) return;
  // Its lines, split at CR LF, LF or CR.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < paste.text.size(); ++i) {
    const char c = paste.text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < paste.text.size() && paste.text[i + 1] == '\n') ++i;
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  const int n = static_cast<int>(parts.size());
  const int line = st.cursorLine, col = st.cursorColumn;
  const std::string& old = lines[line];
  std::string head = old.substr(0, std::min<size_t>(old.size(), col - 1));
  const std::string rest = static_cast<int>(old.size()) >= col ? old.substr(col - 1) : "";
  // A cursor past the end of the line: the text goes where it stands, as typing would put it.
  if (static_cast<int>(head.size()) < col - 1 && !parts[0].empty()) head.resize(col - 1, ' ');
  std::string first = head + parts[0];
  std::string last = n == 1 ? std::string() : parts[n - 1] + rest;
  if (n == 1) first += rest;
  auto tooLong = [](const std::string& s) { return s.size() > kMaxTypedLength - 1; };
  bool overLong = tooLong(first) || (n > 1 && tooLong(last));
  for (int i = 1; i < n - 1 && !overLong; ++i) overLong = tooLong(parts[i]);
  if (overLong) return refuse("a line would pass 255 characters");
  const int usedTo = std::max<int>(st.lastLine, line);
  if (usedTo + (n - 1) > lineCount_) return refuse("the script would pass 2000 lines");

  // Room for the new lines: the lines below the cursor line move down.
  if (n > 1 && st.lastLine > line) {
    std::move_backward(lines.begin() + line + 1, lines.begin() + st.lastLine + 1,
                       lines.begin() + st.lastLine + n);
  }
  lines[line] = std::move(first);
  for (int i = 1; i < n - 1; ++i) lines[line + i] = parts[i];
  if (n > 1) lines[line + n - 1] = std::move(last);
  // Blanks typed on the cursor line before the paste are now text inside the line.
  lineTouched_ = false;
  RecountLastLine(lines, st);

  st.cursorLine = static_cast<int16_t>(line + n - 1);
  st.cursorColumn = static_cast<int16_t>(n == 1 ? col + static_cast<int>(parts[0].size())
                                                : static_cast<int>(parts[n - 1].size()) + 1);
  ViewGuard(st);
  redrawPending_ = true;
  if (paste.replaced > 0) {
    note_ = "Pasted; " + std::to_string(paste.replaced) +
            (paste.replaced == 1 ? " character" : " characters") + " without a PC form became ?";
  }
}

}  // namespace tessaly
