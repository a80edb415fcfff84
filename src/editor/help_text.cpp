#include "editor/help_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessaly {
namespace {

// The editor's help window, one screen row per record. Rows 19..34 are never shown.
constexpr char kV = '\xBA';  // vertical double line
std::string HelpRecord(std::string_view text, char rightBorder = kV) {
  std::string r(1, kV);
  r += text;
  r += rightBorder;
  return r;
}
std::string HelpFrame(char left, int lead, std::string_view title, int trail, char right) {
  std::string r(1, left);
  r.append(lead, '\xCD');
  r += '\xB5';
  r += title;
  r += '\xC6';
  r.append(trail, '\xCD');
  r += right;
  return r;
}

std::string BuildEditorHelp() {
  constexpr char kUpDown = '\x12';
  constexpr std::string_view kBlank55 = "                                                       ";
  const std::array<std::string, 18> shown = {
      HelpFrame('\xC9', 23, " Help ", 24, '\xBB'),
      HelpRecord(" Home/End        - Move cursor to start/end of line    "),
      HelpRecord(" Ctrl-Home/End   - Move cursor to top/bottom of screen "),
      HelpRecord(" PgUp/PgDn       - Display previous/next page          "),
      HelpRecord(" Ctrl-PgUp/PgDn  - Display first/last page             "),
      HelpRecord(" Ctrl-Left/Right - Move cursor by whole words          "),
      HelpRecord(" Ctrl-Y          - Delete the current line             "),
      HelpRecord(" Ctrl-N          - Insert a new line above             "),
      HelpRecord(" Escape          - Exit edit window                    ", kUpDown),
      HelpFrame('\xC8', 13, " Press Escape to exit help ", 13, '\xBC'),
      HelpRecord(kBlank55),
      HelpRecord(" Use the Shift-Cursor keys to begin a block operation. "),
      HelpRecord(" To mark a column use Shift-Right and then Shift-Down. "),
      HelpRecord(" Once a block has been marked, any key except Escape   "),
      HelpRecord(" will capture it into the Paste buffer.  If Delete is  "),
      HelpRecord(" pressed, the block will be captured and then deleted. "),
      HelpRecord(" Use Shift-Ins to paste the block at a new location.   "),
      HelpRecord(" Ctrl-Z or Alt-Backspace - Undo     Ctrl-R - Redo      ", kUpDown),
  };
  std::string text;
  text.reserve(kEditorHelpRecords * kEditorHelpRecordLength);
  for (const std::string& r : shown) {
    // Every record is exactly one window row; a wrong length would shift all later rows.
    text += r.substr(0, kEditorHelpRecordLength);
    text.append(kEditorHelpRecordLength - std::min<size_t>(r.size(), kEditorHelpRecordLength), ' ');
  }
  text.append(static_cast<size_t>(kEditorHelpRecords - 18) * kEditorHelpRecordLength, ' ');
  return text;
}

}  // namespace

void CopyEditorHelp(std::string& buffer) {
  static const std::string kHelp = BuildEditorHelp();
  buffer = kHelp;
}

}  // namespace tessaly
