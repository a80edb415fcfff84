#include "editor/history.h"

#include <algorithm>
#include <cassert>

namespace tessaly {

void History::Reset() {
  started_ = false;
  shadow_.clear();
  shadow_.shrink_to_fit();
  shadowLast_ = 0;
  watched_ = nullptr;
  steps_.clear();
  applied_ = 0;
  bytes_ = 0;
  open_ = false;
  nameChange_ = false;
}

History::Cursor History::CursorOf(const EditorState& st) {
  return Cursor{st.cursorLine, st.cursorColumn, st.topLine, st.firstColumn};
}

void History::SetCursor(EditorState& st, const Cursor& c) {
  st.cursorLine = c.cursorLine;
  st.cursorColumn = c.cursorColumn;
  st.topLine = c.topLine;
  st.firstColumn = c.firstColumn;
}

int History::LastNonEmpty(const StringArray& lines, int from) {
  int n = std::min(from, static_cast<int>(lines.size()) - 1);
  while (n > 0 && lines[n].empty()) --n;
  return std::max(n, 0);
}

size_t History::CountBytes(const Step& s) {
  size_t n = sizeof(Step) + s.text.capacity() + s.lengths.capacity() * sizeof(uint32_t) +
             s.kept.capacity() * sizeof(s.kept[0]);
  if (s.names) n += sizeof(*s.names) + s.names->before.size() + s.names->after.size();
  return n;
}

void History::Hold(Step& s, const StringArray& from, int line, int count) {
  s.text.clear();
  s.lengths.clear();
  for (int i = 0; i < count; ++i) {
    s.text += from[line + i];
    s.lengths.push_back(static_cast<uint32_t>(from[line + i].size()));
  }
  s.text.shrink_to_fit();
  s.lengths.shrink_to_fit();
  s.stored = count;
}

void History::NoteName(const std::string& before, const std::string& after, bool unchangedBefore) {
  if (!nameChange_) {
    nameBefore_ = before;
    unchangedBefore_ = unchangedBefore;
  }
  nameAfter_ = after;
  nameChange_ = true;
}

// Lines past the last non-empty one are empty on both sides, so the script compares as the
// sequence of its lines up to that one: one run replaced, found from both ends. An inserted or
// deleted line then costs that line, not the lines moved below it.
bool History::FindChange(const ScriptLines& lines, int& line, int& beforeCount, int& afterCount,
                         int first, int last, int* lastLine) const {
  // Past `last` the two sides are equal line for line, so the script's last non-empty line is
  // the copy's when that lies past it.
  const int lo = shadowLast_, ln = lo > last ? lo : LastNonEmpty(lines, last);
  *lastLine = ln;
  const int common = std::min(lo, ln);
  int prefix = std::clamp(first - 1, 0, common);
  while (prefix < common && shadow_[prefix + 1] == lines[prefix + 1]) ++prefix;
  if (prefix == lo && prefix == ln) return false;
  int suffix = lo == ln ? std::clamp(lo - last, 0, common - prefix) : 0;
  while (suffix < common - prefix && shadow_[lo - suffix] == lines[ln - suffix]) ++suffix;
  line = prefix + 1;
  beforeCount = lo - prefix - suffix;
  afterCount = ln - prefix - suffix;
  return true;
}

bool History::FindMarkedChange(const ScriptLines& lines, int& line, int& beforeCount,
                               int& afterCount, int* lastLine) {
  const bool marked = lines.TakeMarked(ScriptLines::Watch::kHistory, this, marked_);
  const bool same = watched_ == &lines && lines.size() == shadow_.size();
  watched_ = &lines;
  int first = 1;
  int last = static_cast<int>(std::max(lines.size(), shadow_.size())) - 1;
  if (marked && same) {
    // Only the marked lines can differ from the copy; the change lies between the first and
    // the last of them that do.
    first = last + 1;
    last = 0;
    for (const int i : marked_) {
      if (i < 1 || shadow_[i] == lines[i]) continue;
      first = std::min(first, i);
      last = std::max(last, i);
    }
  }
  bool found = false;
  if (last == 0) {
    *lastLine = shadowLast_;
  } else {
    found = FindChange(lines, line, beforeCount, afterCount, first, last, lastLine);
  }
#ifndef NDEBUG
  // The marks must say everything a comparison of the whole script says.
  int l = 1, b = 0, a = 0, n = 0;
  const int all = static_cast<int>(std::max(lines.size(), shadow_.size())) - 1;
  const bool whole = FindChange(lines, l, b, a, 1, all, &n);
  assert(whole == found && n == *lastLine);
  assert(!found || (l == line && b == beforeCount && a == afterCount));
#endif
  return found;
}

void History::Splice(StringArray& target, int line, int count,
                     const std::vector<std::string>& with) {
  // A change in place moves no other line.
  if (static_cast<size_t>(line + count) <= target.size() &&
      static_cast<size_t>(count) == with.size()) {
    std::copy(with.begin(), with.end(), target.begin() + line);
    return;
  }
  const size_t size = target.size();
  if (target.size() < static_cast<size_t>(line + count)) target.resize(line + count);
  target.erase(target.begin() + line, target.begin() + line + count);
  target.insert(target.begin() + line, with.begin(), with.end());
  // The array keeps its size; only empty lines past the end may go to make room.
  while (target.size() > size && target.back().empty()) target.pop_back();
  if (target.size() < size) target.resize(size);
}

// A step whose two sides have the same number of lines keeps of each line only the part that
// differs: a word typed into a long line, or a replace over the whole script, costs what it
// changed.
void History::Seal(Step& s) {
  if (s.compact || s.stored != s.present || s.stored == 0) return;
  std::string text;
  s.kept.resize(s.stored);
  size_t at = 0;
  for (int i = 0; i < s.stored; ++i) {
    const std::string& other = shadow_[s.line + i];
    const char* mine = s.text.data() + at;
    const size_t len = s.lengths[i];
    at += len;
    const size_t most = std::min(len, other.size());
    size_t start = 0;
    while (start < most && mine[start] == other[start]) ++start;
    size_t end = 0;
    while (end < most - start && mine[len - 1 - end] == other[other.size() - 1 - end]) ++end;
    text.append(mine + start, len - start - end);
    s.lengths[i] = static_cast<uint32_t>(len - start - end);
    s.kept[i] = {static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
  }
  s.text = std::move(text);
  s.text.shrink_to_fit();
  s.compact = true;
  bytes_ -= s.bytes;
  s.bytes = CountBytes(s);
  bytes_ += s.bytes;
}

void History::Push(Step s) {
  // A new change loses the steps that could have been redone.
  while (steps_.size() > applied_) {
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
  }
  s.bytes = CountBytes(s);
  bytes_ += s.bytes;
  steps_.push_back(std::move(s));
  applied_ = steps_.size();
  while (bytes_ > budget_ && steps_.size() > 1) {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
    --applied_;
  }
}

void History::Note(const ScriptLines& lines, const EditorState& st, ChangeKind kind,
                   const std::function<int32_t()>& tickNow) {
  if (!started_) {
    shadow_ = lines.Lines();
    shadowLast_ = LastNonEmpty(shadow_, static_cast<int>(shadow_.size()));
    watched_ = &lines;
    lines.TakeMarked(ScriptLines::Watch::kHistory, this, marked_);
    lastCursor_ = CursorOf(st);
    lastTick_ = tickNow();
    started_ = true;
    open_ = false;
    return;
  }
  const auto noChange = [&] {
    if (kind == ChangeKind::kOther) open_ = false;
    lastCursor_ = CursorOf(st);
  };
  // Most boundaries come with nothing written since the last one (a cursor key, an idle look).
  if (!nameChange_ && watched_ == &lines && lines.size() == shadow_.size() &&
      lines.NoneMarked(ScriptLines::Watch::kHistory, this)) {
#ifndef NDEBUG
    int l = 1, b = 0, a = 0, n = 0;
    assert(!FindChange(lines, l, b, a, 1, static_cast<int>(lines.size()) - 1, &n));
#endif
    noChange();
    return;
  }
  int line = 1, beforeCount = 0, afterCount = 0, lastLine = 0;
  const bool changed = FindMarkedChange(lines, line, beforeCount, afterCount, &lastLine);
  if (!changed && !nameChange_) {
    noChange();
    return;
  }
  const int32_t tick = tickNow();

  // Lines changed in place inside the open group's lines: the same run of typing, or the
  // trailing blanks it left going when the cursor leaves the line. The step holds the lines as
  // they were before the group, so only the copy of the script moves on.
  const bool paused = tick < lastTick_ || tick - lastTick_ >= kPauseTicks;
  if (changed && !nameChange_ && open_ && applied_ == steps_.size() && !steps_.empty() &&
      beforeCount == afterCount) {
    Step& top = steps_.back();
    const bool inside = line >= top.line && line + afterCount <= top.line + top.present;
    const bool sameRun = kind == openKind_ && !paused;
    // Another key joins the group only with the blanks it took off the end of a typed line.
    bool trimmed = kind == ChangeKind::kOther;
    for (int i = 0; trimmed && i < afterCount; ++i) {
      const std::string& was = shadow_[line + i];
      const std::string& now = lines[line + i];
      trimmed = now.size() < was.size() && was.compare(0, now.size(), now) == 0 &&
                was.find_first_not_of(' ', now.size()) == std::string::npos;
    }
    if (inside && !top.compact && (sameRun || trimmed)) {
      for (int i = 0; i < afterCount; ++i) shadow_[line + i] = lines[line + i];
      shadowLast_ = lastLine;
      if (kind == ChangeKind::kOther) {
        open_ = false;
      } else {
        top.cursorAfter = CursorOf(st);
        lastTick_ = tick;
      }
      lastCursor_ = CursorOf(st);
      return;
    }
  }

  // The step before is complete: compact it while the copy still shows the script as it left.
  if (applied_ == steps_.size() && !steps_.empty()) Seal(steps_.back());
  Step s;
  s.line = line;
  Hold(s, shadow_, line, beforeCount);
  s.present = afterCount;
  s.cursorBefore = lastCursor_;
  s.cursorAfter = CursorOf(st);
  if (nameChange_) {
    s.names = std::make_unique<Step::Names>(Step::Names{nameBefore_, nameAfter_, unchangedBefore_});
    nameChange_ = false;
  }
  const std::vector<std::string> after(lines.begin() + line, lines.begin() + line + afterCount);
  Splice(shadow_, line, beforeCount, after);
  shadowLast_ = lastLine;
  open_ = (kind == ChangeKind::kTyping || kind == ChangeKind::kErasing) && !s.names;
  openKind_ = kind;
  lastTick_ = tick;
  lastCursor_ = CursorOf(st);
  Push(std::move(s));
}

void History::Apply(ScriptLines& lines, EditorState& st, std::string& name,
                    std::optional<bool>* unchanged, bool undo) {
  Step& s = steps_[undo ? applied_ - 1 : applied_];
  if (undo) Seal(s);
  // The held side goes into the script; the side in the script is held instead.
  std::vector<std::string> put;
  put.reserve(s.stored);
  std::string held;
  size_t at = 0;
  for (int i = 0; i < s.stored; ++i) {
    const std::string mine = s.text.substr(at, s.lengths[i]);
    at += s.lengths[i];
    if (s.compact) {
      const std::string& now = shadow_[s.line + i];
      const auto [start, end] = s.kept[i];
      const size_t middle = now.size() - start - end;
      held += now.substr(start, middle);
      s.lengths[i] = static_cast<uint32_t>(middle);
      put.push_back(now.substr(0, start) + mine + now.substr(now.size() - end));
    } else {
      put.push_back(mine);
    }
  }
  if (!s.compact) {
    Hold(s, shadow_, s.line, s.present);
  } else {
    s.text = std::move(held);
    s.text.shrink_to_fit();
  }
  const int replaced = s.present;
  s.present = static_cast<int>(put.size());
  Splice(lines.Raw(), s.line, replaced, put);
  Splice(shadow_, s.line, replaced, put);
  shadowLast_ = LastNonEmpty(shadow_, static_cast<int>(shadow_.size()));
  bytes_ -= s.bytes;
  s.bytes = CountBytes(s);
  bytes_ += s.bytes;
  SetCursor(st, undo ? s.cursorBefore : s.cursorAfter);
  if (s.names) {
    name = undo ? s.names->before : s.names->after;
    if (unchanged != nullptr) *unchanged = undo ? s.names->unchangedBefore : true;
  }
  applied_ = undo ? applied_ - 1 : applied_ + 1;
  lastCursor_ = CursorOf(st);
  open_ = false;
}

bool History::Undo(ScriptLines& lines, EditorState& st, std::string& name,
                   std::optional<bool>* unchanged) {
  return Move(lines, st, name, unchanged, true);
}

bool History::Redo(ScriptLines& lines, EditorState& st, std::string& name,
                   std::optional<bool>* unchanged) {
  return Move(lines, st, name, unchanged, false);
}

bool History::Move(ScriptLines& lines, EditorState& st, std::string& name,
                   std::optional<bool>* unchanged, bool undo) {
  if (!started_) return false;
  // A change not noted yet is a step of its own first (and drops what could be redone).
  open_ = false;
  Note(lines, st, ChangeKind::kOther, lastTick_);
  if (undo ? !CanUndo() : !CanRedo()) return false;
  Apply(lines, st, name, unchanged, undo);
  return true;
}

}  // namespace tessaly
