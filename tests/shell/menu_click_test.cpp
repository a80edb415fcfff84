// A click on a title of the menu bar opens that menu, as its function key does.
#include <gtest/gtest.h>

#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

TEST(MenuBarClick, OpensTheMenuUnderThePointer) {
  for (int menu : {0, 1, 5, 7}) {
    SCOPED_TRACE(menu);
    LoopRun r;
    r.Start("A.SPT", "SHOW @ 1,1 A.PCX\r\n");
    int present = 0;
    r.h.con.InitMouse(present);
    r.S().currentMenu = 3;
    const int col = MenuTitleColumn(r.S().MenuTable, menu);
    // The menu runs: Down moves its highlight from the first item, Escape closes it.
    r.h.io.Click(2, col).Ext(scan::Down).Key(CharKey(kEscape));
    r.Loop();
    EXPECT_EQ(r.S().currentMenu, menu);
    if (menu != 0) {
      EXPECT_GT(r.S().currentItem, 1);  // menu 0 has a single item
    }
    EXPECT_EQ(r.Lines()[1], "SHOW @ 1,1 A.PCX");
  }
}

TEST(MenuBarClick, ABlankOfTheBarOpensNothing) {
  LoopRun r;
  r.Start("A.SPT", "SHOW @ 1,1 A.PCX\r\n");
  int present = 0;
  r.h.con.InitMouse(present);
  r.S().currentItem = 1;
  r.h.io.Click(2, 79).Ext(scan::Down);
  r.Loop();
  EXPECT_EQ(r.S().currentItem, 1);
  EXPECT_EQ(r.Cursor().first, 2);  // the Down went to the editor
}

}  // namespace
}  // namespace tessaly::testing
