// The controls of the file picker and its message boxes, in a light-grey three-dimensional look:
// panels that open with a short growing animation, raised and sunken frames, a text field whose
// old text is replaced by the first character typed, a framed multi-column list with first-letter
// search, and a small box with one line of text and up to three push buttons.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console/strings.h"
#include "controls/picklist.h"

namespace tessaly {

class Console;

// The fixed attributes of these controls (they do not follow the program's colour scheme).
namespace picker_attr {
constexpr int kNormal = 112;  // black on light grey
constexpr int kWhite = 127;   // white on light grey
constexpr int kDark = 120;    // dark grey on light grey
constexpr int kHigh = 15;     // white on black
constexpr int kShadow = 8;    // dark grey on black
}  // namespace picker_attr

// Where a message box puts its parts, in columns relative to the box's left border.
struct MessageBoxLayout {
  int innerWidth = 0;
  int messageColumn = 0;
  std::vector<int> buttonColumns;
  int width = 0;  // w: the largest right end of a control; the box is w + 2 columns wide
  static MessageBoxLayout Compute(int messageLength, const std::vector<int>& labelLengths);
};

// The entries of a list grouped by first character (a..z folded onto A..Z), so that the
// first-letter search costs a look-up, however long the list is. Built once per listing.
class FirstLetterIndex {
 public:
  // entries[1..n] (element 0 is not used).
  void Build(const StringArray& entries, int n);
  bool Built(int n) const { return built_ && n_ == n; }
  // The first entry after `from` (wrapping from n to 1) whose first character matches c; `from`
  // itself when it is the only one, 0 when none does.
  int Next(int c, int from) const;

 private:
  std::vector<int> positions_[256];
  int n_ = 0;
  bool built_ = false;
};

class PickerControls {
 public:
  explicit PickerControls(Console& con) : con_(con) {}

  // Rectangles are (r1, c1, r2, c2): top row, left column, bottom row, right column, inclusive.
  void SunkenFrame(int r1, int c1, int r2, int c2);
  void RaisedFrame(int r1, int c1, int r2, int c2);
  // Animates a grey panel opening (paced by the clock), then clears its interior and frames it.
  // Callers hide the mouse pointer first.
  void ExplodePanel(int r1, int c1, int r2, int c2);

  // A box centred on the screen with its top row on the text cursor's row; returns the chosen
  // button (1..3), or 0 for Esc or the right button. label2 and label3 may be empty. The focus
  // starts on button focus (what Enter chooses).
  int MessageBox(const std::string& message, const std::string& label1,
                 const std::string& label2 = "", const std::string& label3 = "", int focus = 1);
  // The box for a file-system error: Retry and Cancel for the errors that retrying can cure, Ok
  // for the others. 1 for Retry; 0 otherwise (-1 when the Ok box is left with Esc).
  int ErrorBox(int errorNumber, const std::string& message);

  // Edits text in the cells left..right of the text cursor's row; printable input first erases
  // the old text, which is shown selected. numeric: only number characters are accepted. Returns
  // the key that ended the editing and the cursor column; row is the field's row, or after a
  // mouse code (1000..1002) row and col are the pointer's cell. An Alt key is returned without
  // editing and left queued.
  void SelectAllField(std::string& text, int left, int right, int numeric, int& key, int& row,
                      int& col, int& cursor);

  // A framed list of entries[1..n] (12-character cells, element 0 not used) with its frame's
  // top-left corner at the text cursor, rows x cols entries, running down the columns. mode < 2
  // draws it in its inactive look and sets mode 3; otherwise it runs until Enter, Esc, Tab,
  // Shift+Tab, F3 or a click outside the frame (1000, with row and col of the pointer) and returns
  // that key. top and selection are the caller's and keep their values between calls. index,
  // when given, must be built on these entries.
  void FileList(const StringArray& entries, int& top, int rows, int cols, int& mode, int& key,
                int& row, int& col, int& selection, const FirstLetterIndex* index = nullptr);
  // The first entry of the view that ends with the last column, for n entries.
  static int LastView(int n, int rows, int cols);

  // The pause of each animation step, in units of 1/44 tick.
  static int ExplodePause(int r1, int c1, int r2, int c2);
  // The error numbers for which the error box offers Retry.
  static bool IsRetryable(int errorNumber);

  // The pause unit calibration, measured by the first ExplodePanel.
  int32_t calibration() const { return calibration_; }

 private:
  // One run of MessageBox: its buttons, the focus, and a step for each key and mouse look.
  struct MessageBoxRun;
  // One run of FileList: its frame, the view over the entries, and the step for each code the
  // pick list hands back.
  struct FileListRun;
  void DrawButton(int row, int col, const std::string& label, bool focused);

  Console& con_;
  PickListClicks clicks_;
  int altReturned_ = 0;  // an Alt key SelectAllField handed back and left queued
  bool calibrated_ = false;
  int32_t calibration_ = 0;
};

}  // namespace tessaly
