#include "editor/help_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/strings.h"

namespace tessaly {
namespace {

std::string HelpRecordAt(const std::string& help, int n) {
  return help.substr(static_cast<size_t>(n - 1) * kEditorHelpRecordLength, kEditorHelpRecordLength);
}

TEST(CopyEditorHelp, RecordsAsTheWindowShowsThem) {
  std::string help;
  CopyEditorHelp(help);
  ASSERT_EQ(help.size(), 1938u);
  EXPECT_EQ(HelpRecordAt(help, 1),
            "\xC9" + std::string(23, '\xCD') + "\xB5 Help \xC6" + std::string(24, '\xCD') + "\xBB");
  EXPECT_EQ(HelpRecordAt(help, 2),
            "\xBA Home/End        - Move cursor to start/end of line    \xBA");
  EXPECT_EQ(HelpRecordAt(help, 8),
            "\xBA Ctrl-N          - Insert a new line above             \xBA");
  EXPECT_EQ(HelpRecordAt(help, 9),
            "\xBA Escape          - Exit edit window                    \x12");
  EXPECT_EQ(HelpRecordAt(help, 10), "\xC8" + std::string(13, '\xCD') +
                                        "\xB5 Press Escape to exit help \xC6" +
                                        std::string(13, '\xCD') + "\xBC");
  EXPECT_EQ(HelpRecordAt(help, 11), "\xBA" + std::string(55, ' ') + "\xBA");
  EXPECT_EQ(HelpRecordAt(help, 15),
            "\xBA will capture it into the Paste buffer.  If Delete is  \xBA");
  EXPECT_EQ(HelpRecordAt(help, 17),
            "\xBA Use Shift-Ins to paste the block at a new location.   \xBA");
  EXPECT_EQ(HelpRecordAt(help, 18),
            "\xBA Ctrl-Z or Alt-Backspace - Undo     Ctrl-R - Redo      \x12");
  for (int n = 19; n <= 34; ++n) EXPECT_EQ(HelpRecordAt(help, n), std::string(57, ' ')) << n;
  // Records 2..8 and 11..17 are framed on both sides.
  for (int n : {2, 3, 4, 5, 6, 7, 12, 13, 14, 16}) {
    const std::string r = HelpRecordAt(help, n);
    EXPECT_EQ(r.front(), '\xBA') << n;
    EXPECT_EQ(r.back(), '\xBA') << n;
  }
  std::string viaRecord(57, ' ');
  GetRecord(viaRecord, 12, help);
  EXPECT_EQ(viaRecord, "\xBA Use the Shift-Cursor keys to begin a block operation. \xBA");
}

}  // namespace
}  // namespace tessaly
