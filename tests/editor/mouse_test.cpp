// The mouse in the editor window: the wheel, clicks in the text and on the scroll-bar arrows,
// and drags that mark a stream block. The window is rows 4..23, columns 2..79; the vertical
// scroll bar is column 80 (arrows on rows 4 and 23), the horizontal one row 24 (arrows in
// columns 10 and 79).
#include <gtest/gtest.h>

#include "editor/editor_rig.h"
#include "editor/editor_text.h"

namespace tessaly {
namespace {

struct MouseRig : EditorRig {
  explicit MouseRig(int lineCount = 100) {
    std::vector<std::string> text;
    for (int i = 1; i <= lineCount; ++i) text.push_back("line " + std::to_string(i) + " text");
    Load(text);
    Start();
    int present = 0;
    h.con.InitMouse(present);
  }
};

TEST(EditorMouse, WheelAndScrollBarArrowsMoveTheWindow) {
  struct Case {
    const char* what;
    int topLine, firstColumn, cursorLine, cursorColumn;  // before
    std::function<void(HeadlessBackend&)> mouse;
    int topAfter, firstAfter, lineAfter, columnAfter;
  };
  const Case cases[] = {
      {"wheel down: three lines, the cursor kept on its line", 1, 1, 10, 5,
       [](HeadlessBackend& io) { io.Wheel(10, 10, 1); }, 4, 1, 10, 5},
      {"wheel down: the cursor's line leaves, the nearest line in the window", 1, 1, 1, 5,
       [](HeadlessBackend& io) { io.Wheel(10, 10, 1).Wheel(10, 10, 1); }, 7, 1, 7, 5},
      {"wheel up at the top: nothing", 1, 1, 5, 5,
       [](HeadlessBackend& io) { io.Wheel(10, 10, -1); }, 1, 1, 5, 5},
      {"wheel up", 10, 1, 29, 5, [](HeadlessBackend& io) { io.Wheel(10, 10, -1); }, 7, 1, 26, 5},
      {"wheel down at the end of the script's lines", 1980, 1, 1990, 1,
       [](HeadlessBackend& io) { io.Wheel(10, 10, 1); }, 1981, 1, 1990, 1},
      {"up arrow", 10, 1, 29, 5, [](HeadlessBackend& io) { io.Click(4, 80); }, 9, 1, 28, 5},
      {"down arrow", 10, 1, 10, 5, [](HeadlessBackend& io) { io.Click(23, 80); }, 11, 1, 11, 5},
      {"left arrow", 1, 5, 3, 82, [](HeadlessBackend& io) { io.Click(24, 10); }, 1, 4, 3, 81},
      {"right arrow", 1, 1, 3, 1, [](HeadlessBackend& io) { io.Click(24, 79); }, 1, 2, 3, 2},
      {"the frame elsewhere: nothing", 10, 1, 12, 5,
       [](HeadlessBackend& io) { io.Click(10, 80).Click(3, 30).Click(24, 40); }, 10, 1, 12, 5},
  };
  for (const Case& c : cases) {
    MouseRig r;
    r.st.topLine = static_cast<int16_t>(c.topLine);
    r.st.firstColumn = static_cast<int16_t>(c.firstColumn);
    r.st.cursorLine = static_cast<int16_t>(c.cursorLine);
    r.st.cursorColumn = static_cast<int16_t>(c.cursorColumn);
    r.code = kEditorSetup;
    r.Call();
    c.mouse(r.h.io);
    r.Run();
    EXPECT_EQ(r.st.topLine, c.topAfter) << c.what;
    EXPECT_EQ(r.st.firstColumn, c.firstAfter) << c.what;
    EXPECT_EQ(r.st.cursorLine, c.lineAfter) << c.what;
    EXPECT_EQ(r.st.cursorColumn, c.columnAfter) << c.what;
    EXPECT_EQ(r.Row(4, 2, 14), WindowOf(r.lines[c.topAfter], c.firstAfter, 13)) << c.what;
  }
}

// A left click on a text cell puts the cursor there, on a line past the script's end too.
TEST(EditorMouse, AClickPlacesTheCursor) {
  MouseRig r(3);
  r.h.io.Click(10, 12);
  r.Run();
  EXPECT_EQ(r.st.cursorLine, 7);
  EXPECT_EQ(r.st.cursorColumn, 11);
  EXPECT_EQ(r.h.screen.cursorRow, 10);
  EXPECT_EQ(r.h.screen.cursorCol, 12);
  r.h.io.Type("x");
  r.Run();
  EXPECT_EQ(r.lines[7], std::string(10, ' ') + "x");
  // The right button does nothing to the text.
  r.h.io.Click(5, 5, 2);
  r.Run();
  EXPECT_EQ(r.st.cursorLine, 7);
}

// A drag from the text marks a stream block as Shift+Down does; the next key takes it (Delete
// cuts it), and a click takes it too and puts the cursor where it was made.
TEST(EditorMouse, ADragMarksAStreamBlock) {
  MouseRig r(5);
  r.h.io.Press(5, 4).Move(6, 4).Move(7, 6).Release(7, 6);
  r.Run();
  EXPECT_TRUE(r.ed.Marking());
  EXPECT_EQ(r.st.cursorLine, 4);
  EXPECT_EQ(r.st.cursorColumn, 5);
  EXPECT_EQ(r.h.screen.Attr(5, 4), 112);  // from the anchor on its line
  EXPECT_EQ(r.h.screen.Attr(5, 3), 11);   // not before it
  EXPECT_EQ(r.h.screen.Attr(6, 2), 112);  // the line between, whole
  EXPECT_EQ(r.h.screen.Attr(7, 5), 112);  // up to the cursor
  EXPECT_EQ(r.h.screen.Attr(7, 6), 11);
  r.Ext(scan::Del);
  EXPECT_EQ(r.lines[2], "li 4 text");
  EXPECT_EQ(r.lines[3], "line 5 text");
  EXPECT_FALSE(r.ed.Marking());

  MouseRig c(5);
  c.h.io.Press(4, 2).Move(4, 6).Release(4, 6).Click(8, 3);
  c.Run();
  EXPECT_FALSE(c.ed.Marking());
  EXPECT_EQ(c.st.blockFirstLine, 1);
  EXPECT_EQ(c.st.blockLastColumn, 4);
  EXPECT_EQ(c.st.cursorLine, 5);
  EXPECT_EQ(c.st.cursorColumn, 2);
  EXPECT_EQ(c.lines[1], "line 1 text");  // taken, not cut
}

}  // namespace
}  // namespace tessaly
