// The undo history of the script: one list of steps, fed by whoever changes the script.
//
// A step is what changed between two boundaries: one run of lines replaced by another (the
// lines before and after), with the cursor and window before and after it. The history keeps
// its own copy of the script as of the last boundary and finds the change by comparing, so a
// change made by any code (an editing key, a block paste, a menu command, a search and replace)
// is recorded without that code knowing of the history. Memory grows with what changed, not
// with the size of the script; the oldest steps go when the stored text passes a budget.
//
// Steps of typing on one line are gathered into one: the group stays open while the same kind
// of key (typing, or erasing) changes lines inside the group's lines and the keys come less
// than a second apart; EndGroup closes it (a new word, another key, a command).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"

namespace tessaly {

// What made a change, for gathering keys into one step.
enum class ChangeKind {
  kNone,     // no key was performed: a change is recorded as a step of its own
  kTyping,   // a character typed, Tab
  kErasing,  // Backspace, Delete, Shift-Tab within a line
  kOther,    // any other key or a command: a step of its own, and the group ends
};

class History {
 public:
  // The text a step holds is counted against this many bytes; past it the oldest steps go
  // (the newest step is always kept, whatever its size).
  static constexpr size_t kDefaultBudget = 5u << 20;
  // Keys further apart than this many ticks (one second) are not one step.
  static constexpr int32_t kPauseTicks = 18;

  explicit History(size_t budget = kDefaultBudget) : budget_(budget) {}

  // Forgets every step; the next Note takes the script as it then is for its starting point.
  void Reset();
  bool Started() const { return started_; }

  // A boundary: records what changed in lines since the last one. tick gives the console's
  // tick count when the key was performed; it is asked only when there is a change to record.
  void Note(const ScriptLines& lines, const EditorState& st, ChangeKind kind,
            const std::function<int32_t()>& tick);
  void Note(const ScriptLines& lines, const EditorState& st, ChangeKind kind, int32_t tick) {
    Note(lines, st, kind, [tick] { return tick; });
  }
  // Ends the open group: the next change is a step of its own.
  void EndGroup() { open_ = false; }

  // The script's name changes with the next step recorded (New Script); undoing that step
  // gives back `before`, redoing it `after`. unchangedBefore: the text was then the file's
  // text under the old name (the new one always starts unchanged).
  void NoteName(const std::string& before, const std::string& after, bool unchangedBefore);

  bool CanUndo() const { return applied_ > 0; }
  bool CanRedo() const { return applied_ < steps_.size(); }
  // Takes the last step back (or puts the next one back again): the lines, the cursor and the
  // window as they were before (after) it, and *name when the step changed the name. False,
  // nothing changed, when there is no such step. Any change not yet noted is noted first.
  // *unchanged, when given, is set only for a step that changed the name: whether the text is then
  // the text of the file it is named after.
  bool Undo(ScriptLines& lines, EditorState& st, std::string& name,
            std::optional<bool>* unchanged = nullptr);
  bool Redo(ScriptLines& lines, EditorState& st, std::string& name,
            std::optional<bool>* unchanged = nullptr);

  size_t StepCount() const { return steps_.size(); }
  size_t UndoCount() const { return applied_; }
  // Bytes counted against the budget (the steps' texts and their bookkeeping).
  size_t Bytes() const { return bytes_; }

 private:
  struct Cursor {
    int16_t cursorLine = 1, cursorColumn = 1, topLine = 1, firstColumn = 1;
  };
  // A step holds only one side of its change: the lines it replaced while it is done (for an
  // undo), the lines it put in while it is undone (for a redo). The other side is in the
  // script, so each undo or redo swaps the two.
  struct Step {
    int line = 1;     // first line of the run that changed
    int stored = 0;   // lines held in text
    int present = 0;  // lines of the other side, now in the script from `line` on
    // The held lines, one after another, with their lengths. A sealed step whose two sides
    // have the same number of lines holds of each line only the middle that differs: the
    // common start and end (kept) are taken from the script when it is applied.
    std::string text;
    std::vector<uint32_t> lengths;
    std::vector<std::pair<uint32_t, uint32_t>> kept;
    bool compact = false;
    Cursor cursorBefore, cursorAfter;
    // New Script: the name the step gives back when undone, and when redone.
    struct Names {
      std::string before, after;
      bool unchangedBefore = false;
    };
    std::unique_ptr<Names> names;
    size_t bytes = 0;
  };

  static Cursor CursorOf(const EditorState& st);
  static void SetCursor(EditorState& st, const Cursor& c);
  // The last non-empty line at or before `from` (0 for none).
  static int LastNonEmpty(const StringArray& lines, int from);
  static size_t CountBytes(const Step& s);
  static void Hold(Step& s, const StringArray& from, int line, int count);
  // The run that differs between shadow_ and lines; false when they are equal. first and last
  // bound the lines that may differ at the same index (from the script's marks), so the lines
  // outside them are not compared.
  // *lastLine is set to the last non-empty line of lines.
  bool FindChange(const ScriptLines& lines, int& line, int& beforeCount, int& afterCount, int first,
                  int last, int* lastLine) const;
  // FindChange over the lines the script marked since the last boundary, or over all of them
  // when the marks do not go back that far.
  bool FindMarkedChange(const ScriptLines& lines, int& line, int& beforeCount, int& afterCount,
                        int* lastLine);
  // Replaces count lines of target from line on with the given lines (whole texts).
  static void Splice(StringArray& target, int line, int count,
                     const std::vector<std::string>& with);
  // Compacts the top step against the script's lines as they are now (shadow_).
  void Seal(Step& s);
  void Push(Step s);
  bool Move(ScriptLines& lines, EditorState& st, std::string& name, std::optional<bool>* unchanged,
            bool undo);
  void Apply(ScriptLines& lines, EditorState& st, std::string& name, std::optional<bool>* unchanged,
             bool undo);

  size_t budget_;
  bool started_ = false;
  StringArray shadow_;  // the script as of the last boundary
  // The script last noted: its marks since then are all the lines that may differ from shadow_.
  const ScriptLines* watched_ = nullptr;
  std::vector<int> marked_;
  int shadowLast_ = 0;  // its last non-empty line
  Cursor lastCursor_;   // the cursor and window at the last boundary
  std::deque<Step> steps_;
  size_t applied_ = 0;  // steps_[0, applied_) can be undone, the rest redone
  size_t bytes_ = 0;
  bool open_ = false;  // the last step may still take more keys of its group
  ChangeKind openKind_ = ChangeKind::kNone;
  int32_t lastTick_ = 0;
  bool nameChange_ = false;
  std::string nameBefore_, nameAfter_;
  bool unchangedBefore_ = false;
};

}  // namespace tessaly
