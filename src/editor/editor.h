// The script editor: a full-screen line editor over the script held in memory. The shell calls
// RunEditor once per key from its main loop; each call performs the key handed in, updates the
// window, reads the next key without waiting, lets the block logic look at it and hands it back.
// The shell owns the script, the state record, the action code and the key; the editor object
// owns only its private working state (ruler, colours, marking, paste buffer), kept for the run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/strings.h"
#include "editor/script_lines.h"

namespace tessaly {

class History;

// The script (ScriptLines): elements 1..kScriptLastLine hold the lines (1-based), element 0 is
// never used.
constexpr int kScriptLastLine = 2000;
// The longest line the editor types into; longer lines (from a file) are kept whole.
constexpr int kLongestTypedLine = 255;

// A script of kScriptLastLine empty lines (kScriptLastLine + 1 elements).
inline ScriptLines MakeScriptLines() {
  return ScriptLines(kScriptLastLine + 1);
}

// The record shared by the shell and the editor. Flags are -1 for true and 0 for false; all lines
// and columns are 1-based. The defaults are the shell's initial values.
struct EditorState {
  int16_t height = 20;         // text rows of the window (clamped on the first call)
  int16_t width = 80;          // text columns of the window (clamped on the first call)
  int16_t tabWidth = 4;        // distance between tab stops
  int16_t textColour = 11;     // attribute of the text
  int16_t framed = -1;         // the window has a frame with ruler, scroll bars and numbers
  int16_t screenLeft = 0;      // screen column of the first text column (set by the editor)
  int16_t firstColumn = 1;     // line column shown in the first text column
  int16_t cursorColumn = 1;    // cursor column in the line; may lie beyond the line's end
  int16_t screenTop = 0;       // screen row of the first text row (set by the editor)
  int16_t topLine = 1;         // line shown on the first text row
  int16_t cursorLine = 1;      // line the cursor is on
  int16_t blockFirstLine = 0;  // block in the paste buffer; 0 = the buffer is empty
  int16_t blockFirstColumn = 0;
  int16_t blockLastLine = 0;
  int16_t blockLastColumn = 0;
  int16_t blockIsColumn = 0;   // -1 column (rectangular) block, 0 stream block
  int16_t highlightShown = 0;  // a block highlight may still be on screen
  int16_t insertMode = 0;      // -1 insert, 1 overwrite, 0 never set (taken as overwrite)
  int16_t lastLine = 0;        // last non-empty line, 0 for an empty script
  bool operator==(const EditorState&) const = default;
};

struct EditorSettings {
  // Size of the store that holds the script's lines and the editor's other texts; the bell
  // sounds when less than 1280 bytes of it are left.
  int32_t stringStoreSize = 64 * 1024 * 1024;
  // Memory available for a new paste buffer (checked on every capture).
  int32_t bufferMemory = 64 * 1024 * 1024;
};

// Action codes of RunEditor.
constexpr int kEditorFirstCall = 1, kEditorSetup = 2, kEditorStep = 3;

class Editor {
 public:
  explicit Editor(Console& con, EditorSettings settings = {});

  // One editor step; see the file comment. ActionCode: 1 first call, 2 setup again (after the
  // shell changed the script or the state), 3 normal step. Codes 1 and 2 return with ExitKey
  // empty and ActionCode 3; code 3 returns the next key ("" when none is waiting).
  void RunEditor(ScriptLines& lines, std::string& ExitKey, int& ActionCode, EditorState& st);

  // Free string space as the low-memory bell measures it.
  int32_t FreeStringSpace(const ScriptLines& lines) const;
  bool Marking() const { return marking_; }
  // What the last step has to say on the status row (a paste refused, or characters of it
  // replaced); "" when nothing. Taken once.
  std::string TakeNote() { return std::exchange(note_, std::string()); }
  // A left click the last step saw outside the window and its frame (the menu bar is the
  // shell's); false when there was none. Taken once.
  bool TakeOutsideClick(int& row, int& col) {
    if (outsideRow_ == 0) return false;
    row = std::exchange(outsideRow_, 0);
    col = outsideCol_;
    return true;
  }
  // A Ctrl-P is waiting for the key it types literally.
  bool LiteralNext() const { return literalNext_; }

  // What the window's rows say of their lines beside the text: the left frame cell of each
  // visible line that markOf gives a mark (kMarkWarning, kMarkError) shows it; every other
  // frame cell is the frame. Only cells that change are written, so a script without marks
  // leaves the screen as it is. Nothing without a frame.
  static constexpr int kMarkNone = 0, kMarkWarning = 1, kMarkError = 2;
  void DrawLineMarks(const EditorState& st, const std::function<int(int line)>& markOf);

  // The history the editor's steps are noted in (none: nothing is noted). The caller keeps it
  // alive while the editor runs.
  void AttachHistory(History* history) { history_ = history; }

 private:
  // A block in line and column terms; a stream block spans lines first..last, from firstColumn
  // on its first line to lastColumn on its last.
  struct Region {
    int firstLine = 0, firstColumn = 0, lastLine = 0, lastColumn = 0;
    bool column = true;
  };

  // Setup and drawing.
  void Initialise(EditorState& st);
  void Setup(ScriptLines& lines, EditorState& st);
  void DeriveColours(const EditorState& st);
  void DrawFrame(const ScriptLines& lines, const EditorState& st);
  void DrawTextRows(const ScriptLines& lines, const EditorState& st);
  void DrawCursorRow(const ScriptLines& lines, const EditorState& st);
  void UpdateStatus(const EditorState& st);
  void PlaceCursor(const EditorState& st);
  void SetCursorShape();
  void ViewGuard(EditorState& st);
  std::string_view RulerSegment(int firstColumn, int width) const;
  int CursorRow(const EditorState& st) const { return st.screenTop + st.cursorLine - st.topLine; }

  // The key step.
  void PerformKey(ScriptLines& lines, const std::string& key, EditorState& st);
  void MovementKey(ScriptLines& lines, int scanCode, EditorState& st);
  int Pairing(int scanCode);
  // Which way the text moves when the cursor left the window by d lines or columns.
  enum class Scroll { Down, Up, Right, Left };
  // Scrolls the window's text d rows or columns that way and draws the strip it uncovered, st
  // already holding the new topLine and firstColumn; a window's worth or more is left to the
  // redraw.
  void ScrollWindow(const ScriptLines& lines, const EditorState& st, Scroll way, int d);
  // After a cursor key: the window follows the cursor line (or column) that left it, by
  // scrolling.
  void FollowCursorLine(const ScriptLines& lines, EditorState& st);
  void FollowCursorColumn(const ScriptLines& lines, EditorState& st);
  // Starts marking a block at the cursor: the anchor where it stands, the highlight to be drawn.
  // fresh: nothing has moved yet (a Shift key's first move finds the block still empty).
  void StartMarking(EditorState& st, bool fresh);
  void WordLeft(const ScriptLines& lines, EditorState& st);
  void WordRight(const ScriptLines& lines, EditorState& st);
  void LeaveTouchedLine(ScriptLines& lines, EditorState& st);

  // Editing.
  void TypeChar(ScriptLines& lines, unsigned char c, EditorState& st);
  void Backspace(ScriptLines& lines, EditorState& st);
  void DeleteKey(ScriptLines& lines, EditorState& st);
  void EnterKey(ScriptLines& lines, EditorState& st);
  void TabKey(ScriptLines& lines, EditorState& st);
  void ShiftTab(ScriptLines& lines, EditorState& st);
  void CtrlY(ScriptLines& lines, EditorState& st);
  void CtrlN(ScriptLines& lines, EditorState& st);
  // Inserts the text of the paste just read as text: its lines at the cursor, never as keys.
  void InsertPasted(ScriptLines& lines, EditorState& st);

  // The mouse, which the PC editor did not use: a left press in the text places the cursor, a
  // drag from there marks a stream block, the scroll-bar arrows and the wheel scroll.
  void ReadMouse(EditorState& st);
  // Drops what the mouse did before now (the left button's press count, a drag, an act).
  void ForgetMouse();
  void PerformMouse(ScriptLines& lines, EditorState& st);
  // Moves the window by lines and columns, keeping the cursor on its text where it can.
  void ScrollWindow(EditorState& st, int byLines, int byColumns);
  // False (and nothing changed) when the insertion would push line kScriptLastLine out.
  bool InsertLine(ScriptLines& lines, int n, const std::string& text, EditorState& st);
  void DeleteLine(ScriptLines& lines, int n, EditorState& st);
  void RecountLastLine(const ScriptLines& lines, EditorState& st);
  void SettleLastLine(const ScriptLines& lines, EditorState& st);
  void Touch(const EditorState& st);

  // Blocks and the paste buffer.
  void BlockLogic(ScriptLines& lines, std::string& key, bool shift, EditorState& st);
  Region MarkedRegion(const EditorState& st) const;
  void UpdateHighlight(const EditorState& st);
  void Capture(ScriptLines& lines, std::string& key, bool shift, const Region& r, EditorState& st);
  void Cut(ScriptLines& lines, const Region& r, EditorState& st);
  void Paste(ScriptLines& lines, EditorState& st);

  // The help window.
  void HelpWindow();

  // Notes the script's changes made since the last boundary (see history.h).
  void NoteChange(const ScriptLines& lines, const EditorState& st, int kind);
  int KindOfKey(const std::string& key) const;

  Console& con_;
  EditorSettings settings_;
  History* history_ = nullptr;
  bool lastTypedBlank_ = false;  // the last character typed was a blank: a new word follows
  bool initialised_ = false;

  // 260 characters, position p above line column p - 1, then a row's worth of blanks
  std::string rulerText_;
  int workingInsertMode_ = 1;
  int frameColour_ = 11, markColour_ = 112;
  int shownLine_ = 0, shownColumn_ = 0;  // status numbers last written
  int vMarker_ = 0, hMarker_ = 0;        // scroll-bar marker positions last drawn
  int rulerColumn_ = 0;                  // firstColumn the ruler was last drawn for
  int screenRows_ = 25;
  int lineCount_ = kScriptLastLine;        // the script's upper index, read on every setup
  int handedLine_ = 0, handedColumn_ = 0;  // the cursor as the last call handed it back
  // The last call read no key and left leftState_: see LeftAsIs.
  bool leftIdle_ = false;
  EditorState leftState_;
  // True when the script, the state and the screen's cursor are as the last call left them.
  bool LeftAsIs(const ScriptLines& lines, const EditorState& st) const;

  bool redrawPending_ = false, lineTouched_ = false, literalNext_ = false;
  int touchedLine_ = 0;      // the line lineTouched refers to, followed through insertions
  std::string touchedText_;  // its text at the end of the last step
  std::string note_;         // for the status row, see TakeNote

  // The mouse: what the last read saw, performed by the next call.
  enum class MouseAct { None, Place, Drag, ScrollUp, ScrollDown, ScrollLeft, ScrollRight };
  MouseAct mouseAct_ = MouseAct::None;
  int mouseLine_ = 0, mouseColumn_ = 0;  // Place, Drag: the text position
  bool dragging_ = false;                // the left button went down in the text
  int dragRow_ = 0, dragCol_ = 0;        // the cell the pointer was last seen in
  int outsideRow_ = 0, outsideCol_ = 0;  // see TakeOutsideClick

  // Marking.
  bool marking_ = false, newMark_ = false, columnKind_ = true;
  int anchorLine_ = 0, anchorColumn_ = 0, anchorTop_ = 1, anchorFirstColumn_ = 1;

  // The paste buffer: fixed-width rows of a column block, or head, middle lines (each ended by
  // CR LF) and tail of a stream block. Its geometry is mirrored here so that a state record
  // changed by the caller can never make a paste read outside the buffer.
  bool pasteFull_ = false, pasteColumn_ = true;
  int pasteRowCount_ = 0, pasteWidth_ = 0, pasteFirstColumn_ = 0, pasteLastColumn_ = 0;
  std::string pasteRows_;
  std::string pasteHead_, pasteMiddle_, pasteTail_;
  int32_t pasteEstimate_ = 0;

  // FreeStringSpace's count of the lines' bytes, each line's share, and the script it is of.
  mutable const ScriptLines* sizeLines_ = nullptr;
  mutable std::vector<uint32_t> lineSizes_;
  mutable int64_t lineBytes_ = 0;
  mutable std::vector<int> sizeMarked_;
};

}  // namespace tessaly
