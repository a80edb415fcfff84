// A text entry field placed partly or wholly off the screen (a dialog laid out from a definition
// too large for it) edits only the cells the screen has: it reads blanks beyond the grid and
// never outside it.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "console/keys.h"
#include "controls/editfield.h"

namespace tessaly {
namespace {

struct Case {
  const char* name;
  int row, col;
  std::string text;
  std::string expected;  // the field's text after Del at its first cell, then Escape
};

TEST(EditFieldEdge, FieldsPastTheGridReadBlanksThere) {
  const Case cases[] = {
      // Columns past 80 on the last row go on where PrintAt would write them: nowhere.
      {"last row, past column 80", 25, 75, "abcdefghij", "bcdef     "},
      // On an earlier row they go on at the start of the next row, as PrintAt writes them.
      {"wrapping into the next row", 24, 78, "abcdef", "bcdef "},
      {"below the screen", 30, 5, "abc", "   "},
      {"above the screen", 0, 5, "abc", "   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole h;
    int present;
    h.con.InitMouse(present);
    h.io.Ext(scan::Del).Key("\x1b");
    std::string text = c.text;
    int length = -1, key = -1, row = c.row, col = c.col, cursor = c.col;
    EditField(h.con, text, length, key, 0, 0, 112, 31, row, col, cursor);
    EXPECT_EQ(key, 27);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace tessaly
