// The history on its own: every change undone gives back the script exactly as it was, redone
// exactly as it became, and the stored text stays within its budget.
#include "editor/history.h"

#include <gtest/gtest.h>

#include <random>

namespace tessaly {
namespace {

std::string Line(int n, size_t width, char fill) {
  std::string s = "LINE " + std::to_string(n) + " ";
  s.resize(width, fill);
  return s;
}

// Random edits of every shape (a line rewritten, a few characters changed, lines inserted and
// deleted, runs replaced, the whole script cleared), each noted as a step; then all undone and
// all redone, with every state compared.
TEST(History, UndoAndRedoGiveBackEveryStateExactly) {
  std::mt19937 rng(7);
  ScriptLines lines = MakeScriptLines();
  for (int i = 1; i <= 40; ++i) lines[i] = Line(i, 30, 'x');
  EditorState st;
  History h;
  h.Note(lines, st, ChangeKind::kNone, 0);
  std::vector<ScriptLines> states{lines};
  // The cursor before and after each recorded change (index = the state it led to).
  std::vector<int16_t> before{0}, after{0};
  int16_t cursorAtLastNote = st.cursorLine;
  auto last = [&]() {
    int n = kScriptLastLine;
    while (n > 0 && lines[n].empty()) --n;
    return n;
  };
  for (int step = 0; step < 400; ++step) {
    const int L = last();
    const int at = 1 + static_cast<int>(rng() % (L + 3));
    switch (rng() % 6) {
      case 0: lines[at] = Line(step, rng() % 60, 'a' + step % 26); break;
      case 1:
        if (!lines[at].empty()) lines[at][rng() % lines[at].size()] = '#';
        lines[at] += "!";
        break;
      case 2:
        lines.insert(lines.begin() + at, "NEW " + std::to_string(step));
        lines.pop_back();
        break;
      case 3:
        if (at <= L) {
          lines.erase(lines.begin() + at);
          lines.push_back("");
        }
        break;
      case 4:
        for (int i = at; i < at + 5 && i <= kScriptLastLine; ++i) lines[i] = "RUN " + lines[i];
        break;
      case 5:
        if (step % 50 == 0) lines = MakeScriptLines();
        break;
    }
    st.cursorLine = static_cast<int16_t>(at);
    // Kinds that never gather, so each edit is one step.
    h.Note(lines, st, ChangeKind::kOther, step * 100);
    if (lines != states.back()) {
      states.push_back(lines);
      before.push_back(cursorAtLastNote);
      after.push_back(st.cursorLine);
    }
    cursorAtLastNote = st.cursorLine;
  }
  ASSERT_EQ(h.UndoCount(), states.size() - 1);
  std::string name;
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(h.Undo(lines, st, name));
    ASSERT_EQ(lines, states[i - 1]) << "undo to state " << i - 1;
    EXPECT_EQ(st.cursorLine, before[i]);
  }
  EXPECT_FALSE(h.Undo(lines, st, name));
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(h.Redo(lines, st, name));
    ASSERT_EQ(lines, states[i]) << "redo to state " << i;
    EXPECT_EQ(st.cursorLine, after[i]);
  }
  EXPECT_FALSE(h.Redo(lines, st, name));
}

// 2000 lines of 255 characters, changed again and again: a full line rewritten per step, then
// the whole script rewritten per step. The history keeps within its budget, keeps at least
// 10,000 of the line steps, and what it keeps still undoes correctly.
TEST(History, MemoryStaysBoundedOnAFullScriptChangedAgainAndAgain) {
  ScriptLines lines = MakeScriptLines();
  for (int i = 1; i <= kScriptLastLine; ++i) lines[i] = Line(i, 255, 'a');
  EditorState st;
  History h;
  h.Note(lines, st, ChangeKind::kNone, 0);
  for (int step = 1; step <= 12000; ++step) {
    const int at = 1 + step % kScriptLastLine;
    lines[at] = Line(step, 255, static_cast<char>('a' + step % 26));
    h.Note(lines, st, ChangeKind::kOther, step);
  }
  EXPECT_LE(h.Bytes(), History::kDefaultBudget);
  EXPECT_GE(h.UndoCount(), 10000u);
  ScriptLines before = lines;
  for (int step = 1; step <= 40; ++step) {
    for (int i = 1; i <= kScriptLastLine; ++i) lines[i][10] = static_cast<char>('A' + step % 26);
    h.Note(lines, st, ChangeKind::kOther, 20000 + step);
    EXPECT_LE(h.Bytes(), History::kDefaultBudget) << "after whole-script step " << step;
  }
  std::string name;
  for (int step = 40; step >= 1; --step) ASSERT_TRUE(h.Undo(lines, st, name));
  EXPECT_EQ(lines, before);
}

// The budget gives way to the newest step: one change bigger than the budget is still undone.
TEST(History, AStepBiggerThanTheBudgetIsStillKept) {
  ScriptLines lines = MakeScriptLines();
  for (int i = 1; i <= 100; ++i) lines[i] = Line(i, 200, 'a');
  const ScriptLines before = lines;
  EditorState st;
  History h(1000);
  h.Note(lines, st, ChangeKind::kNone, 0);
  lines = MakeScriptLines();
  h.Note(lines, st, ChangeKind::kOther, 1);
  std::string name;
  ASSERT_TRUE(h.Undo(lines, st, name));
  EXPECT_EQ(lines, before);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The history looks only at the lines the script marked since the last boundary. Fed the same
// script object, it must record exactly the steps a history records that is handed a fresh
// copy each time (and so compares the whole script): edits of single lines (typing gathered
// into groups, lines emptied at the end, lines written back unchanged) mixed with lines moved,
// and the two histories must undo to the same states.
TEST(History, LookingAtMarkedLinesOnlyRecordsWhatAWholeComparisonRecords) {
  std::mt19937 rng(11);
  ScriptLines lines = MakeScriptLines();
  for (int i = 1; i <= 30; ++i) lines[i] = Line(i, 20, 'y');
  EditorState st;
  History marked, whole;
  marked.Note(lines, st, ChangeKind::kNone, 0);
  whole.Note(ScriptLines(lines), st, ChangeKind::kNone, 0);
  const ChangeKind kinds[] = {ChangeKind::kTyping, ChangeKind::kErasing, ChangeKind::kOther,
                              ChangeKind::kNone};
  for (int step = 0; step < 600; ++step) {
    const int at = 1 + static_cast<int>(rng() % 40);
    switch (rng() % 7) {
      case 0: lines[at] += static_cast<char>('a' + step % 26); break;
      case 1:
        if (!lines[at].empty()) lines[at].pop_back();
        break;
      case 2: lines[at] = lines[at]; break;  // written, but the same
      case 3: lines[at].clear(); break;      // may move the last non-empty line up
      case 4: lines.at(at).insert(0, "  "); break;
      case 5:
        lines.insert(lines.begin() + at, "NEW");
        lines.pop_back();
        break;
      case 6: break;  // a key that changes nothing
    }
    st.cursorLine = static_cast<int16_t>(at);
    const ChangeKind kind = kinds[rng() % 4];
    const int32_t tick = step * 5;
    marked.Note(lines, st, kind, tick);
    whole.Note(ScriptLines(lines), st, kind, tick);
    ASSERT_EQ(marked.StepCount(), whole.StepCount()) << "step " << step;
  }
  ScriptLines other = lines;
  std::string name;
  while (whole.Undo(other, st, name)) {
    ASSERT_TRUE(marked.Undo(lines, st, name));
    ASSERT_EQ(lines, other);
  }
  EXPECT_FALSE(marked.Undo(lines, st, name));
}

}  // namespace
}  // namespace tessaly
