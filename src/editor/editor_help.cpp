// The editor's own help window over the top right of the screen: its keys on one page, block
// marking on the other.
#include <vector>

#include "console/keys.h"
#include "editor/editor.h"
#include "editor/help_text.h"

namespace tessaly {

namespace {
constexpr int kTop = 2, kLeft = 22, kBottom = 11, kRight = 78;  // the window
constexpr int kSavedBottom = 12, kSavedRight = 80;              // window and shadow
constexpr int kHelpAttr = 112, kShadowAttr = 8, kIndicatorAttr = 240;
constexpr int kPageRecords = 8;
constexpr int kPageFirstRecord[2] = {2, 11};
}  // namespace

void Editor::HelpWindow() {
  std::vector<uint16_t> saved(Console::RectCellCount(kTop, kLeft, kSavedBottom, kSavedRight));
  con_.SaveRect(kTop, kLeft, kSavedBottom, kSavedRight, saved);
  std::string help;
  CopyEditorHelp(help);
  const int len = kEditorHelpRecordLength;

  con_.Locate(kTop, kLeft, 0);
  con_.HideMouse();
  con_.PrintRecords(help, len, 10, 1, len, kHelpAttr);
  con_.ShowMouse();
  con_.PaintRect(kTop + 1, kRight + 1, kBottom, kSavedRight, kShadowAttr);
  con_.PaintRect(kSavedBottom, kLeft + 2, kSavedBottom, kSavedRight, kShadowAttr);
  con_.PrintAt("\x12", kBottom - 1, kRight, kIndicatorAttr);

  int page = 0;
  for (;;) {
    const int k = con_.PeekKey();
    if (k == -scan::Up || k == -scan::PgUp || k == -scan::Down || k == -scan::PgDn) {
      // Two pages: every page key shows the other one.
      con_.PollKey();
      page = 1 - page;
      const std::string records = help.substr(static_cast<size_t>(kPageFirstRecord[page] - 1) * len,
                                              static_cast<size_t>(kPageRecords) * len);
      con_.Locate(kTop + 1, kLeft, 0);
      con_.HideMouse();
      con_.PrintRecords(records, len, kPageRecords, 1, len - 1, kHelpAttr);
      con_.ShowMouse();
    } else if (k == kEscape) {
      con_.PollKey();
      break;
    } else if (k != 0) {
      break;  // left waiting: it is read as the next key of this step
    }
    int status = 0, count = 0, x = 0, y = 0;
    con_.MouseButtonPresses(1, status, count, x, y);
    if (count != 0) break;
  }
  con_.RestoreRect(kTop, kLeft, kSavedBottom, kSavedRight, saved);
}

}  // namespace tessaly
