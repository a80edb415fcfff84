// Undo and redo through the real shell loop: every kind of change to the script, made by the
// editor's keys or by a command, is taken back by Ctrl-Z and put back by Ctrl-R, with the cursor
// and the window where they were.
#include <gtest/gtest.h>

#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

const std::string kUndo = CharKey(26), kRedo = CharKey(18);

std::string Text(const ScriptLines& lines, int upTo = 8) {
  std::string s;
  for (int i = 1; i <= upTo; ++i) s += "[" + lines[i] + "]";
  return s;
}

struct Case {
  const char* name;
  std::function<void(HeadlessBackend&)> setup, edit;
};

// Each edit is one step: undo gives back the script and the cursor as they were before it (and
// the script counts as unchanged again), redo the script and the cursor as they were after it.
TEST(Undo, EveryKindOfChangeIsOneStepUndoneAndRedone) {
  const std::string start = "FIRST LINE.\r\nSECOND\r\n    THIRD WORD\r\nFOURTH\r\n";
  auto none = [](HeadlessBackend&) {};
  const std::vector<Case> cases = {
      {"typing", [](HeadlessBackend& io) { io.Ext(scan::Down); },
       [](HeadlessBackend& io) { io.Type("abc"); }},
      {"Enter splitting a line", [](HeadlessBackend& io) { io.Ext(scan::Ins).Ext(scan::Right); },
       [](HeadlessBackend& io) { io.Key("\r"); }},
      {"Backspace joining lines", [](HeadlessBackend& io) { io.Ext(scan::Down); },
       [](HeadlessBackend& io) { io.Key("\b"); }},
      {"Delete joining lines", [](HeadlessBackend& io) { io.Ext(scan::End); },
       [](HeadlessBackend& io) { io.Ext(scan::Del); }},
      {"Ctrl-Y", [](HeadlessBackend& io) { io.Ext(scan::Down); },
       [](HeadlessBackend& io) { io.Key("\x19"); }},
      {"Ctrl-N", [](HeadlessBackend& io) { io.Ext(scan::Down).Ext(scan::Down); },
       [](HeadlessBackend& io) { io.Key("\x0e"); }},
      {"Tab in insert mode", [](HeadlessBackend& io) { io.Ext(scan::Ins); },
       [](HeadlessBackend& io) { io.Key("\t"); }},
      {"block cut",
       [](HeadlessBackend& io) {
         io.Ext(scan::Right).Ext(scan::Right, true).Ext(scan::Right, true).Ext(scan::Down, true);
       },
       [](HeadlessBackend& io) { io.Ext(scan::Del); }},
      {"block paste",
       [](HeadlessBackend& io) {
         io.Ext(scan::Right, true).Ext(scan::Right, true).Ext(scan::Down);
       },
       [](HeadlessBackend& io) { io.Ext(scan::Ins, true); }},
      {"a paste of several lines", [](HeadlessBackend& io) { io.Ext(scan::Down); },
       [](HeadlessBackend& io) { io.Paste("one\r\n  two\r\nthree"); }},
      {"a menu command", [](HeadlessBackend& io) { io.Ext(scan::Down); },
       [](HeadlessBackend& io) {
         io.Ext(scan::F8).Ext(scan::Down).Ext(scan::Down).Ext(scan::Down).Key("\r");
       }},
      {"Search/Replace", none,
       [](HeadlessBackend& io) {
         io.Ext(scan::AltF3)
             .Ext(scan::AltC)
             .Type("i")
             .Key("\t")
             .Ext(scan::AltC)
             .Type("YY")
             .Key("\r");
       }},
      {"Merge Script", none,
       [](HeadlessBackend& io) { io.Ext(scan::AltM).Type("B.SPT").Key("\r"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    r.Start("A.SPT", start);
    c.setup(r.h.io);
    r.Loop();
    const ScriptLines before = r.Lines();
    const auto cursorBefore = r.Cursor();
    c.edit(r.h.io);
    r.Loop();
    const ScriptLines after = r.Lines();
    const auto cursorAfter = r.Cursor();
    ASSERT_NE(Text(after, 12), Text(before, 12)) << "the edit changed nothing";
    r.h.io.Ext(scan::CtrlPgDn);  // the cursor elsewhere: undo brings it back
    r.Keys(kUndo);
    EXPECT_EQ(Text(r.Lines(), 12), Text(before, 12));
    EXPECT_EQ(r.Cursor(), cursorBefore);
    EXPECT_FALSE(r.shell->ScriptChanged());  // the setups change nothing
    r.Keys(kRedo);
    EXPECT_EQ(Text(r.Lines(), 12), Text(after, 12));
    EXPECT_EQ(r.Cursor(), cursorAfter);
    EXPECT_EQ(r.h.io.bells(), 0);
  }
}

// Typing gathers into steps of a word each; a pause of a second, or a cursor move, ends one.
TEST(Undo, KeysTypedInARowFormOneStepPerWord) {
  LoopRun r;
  r.Start("A.SPT");
  r.h.io.Type("hello world");
  r.Loop();
  ASSERT_EQ(r.Lines()[1], "hello world");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "hello ");
  EXPECT_EQ(r.Cursor(), std::make_pair(1, 7));
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "");
  EXPECT_EQ(r.Cursor(), std::make_pair(1, 1));
  EXPECT_FALSE(r.shell->ScriptChanged());
  r.Keys(kRedo);
  r.Keys(kRedo);
  EXPECT_EQ(r.Lines()[1], "hello world");
  EXPECT_EQ(r.Cursor(), std::make_pair(1, 12));
  EXPECT_TRUE(r.shell->ScriptChanged());

  r.h.io.Ext(scan::Down).Ext(scan::Home).Type("ab").Wait(20).Type("cd").Ext(scan::Left).Type("X");
  r.Loop();
  ASSERT_EQ(r.Lines()[2], "abcX");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[2], "abcd");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[2], "ab");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[2], "");
  EXPECT_EQ(r.Lines()[1], "hello world");
}

// A change made after an undo drops what could have been redone; with nothing to undo or
// redo the key only rings the bell.
TEST(Undo, ANewChangeDropsRedoAndAnEmptyHistoryRings) {
  LoopRun r;
  r.Start("A.SPT");
  r.Keys(kUndo);
  EXPECT_EQ(r.h.io.bells(), 1);
  r.h.io.Type("one").Ext(scan::Down).Type("two");
  r.Loop();
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[2], "");
  r.h.io.Type("three");
  r.Loop();
  r.Keys(kRedo);
  EXPECT_EQ(r.h.io.bells(), 2);
  EXPECT_EQ(r.Lines()[2], "   three");  // typed where "two" began
  r.h.io.Ext(scan::AltBackspace);       // undoes too
  r.Loop();
  EXPECT_EQ(r.Lines()[2], "");
  EXPECT_EQ(r.Lines()[1], "one");
}

// Text pasted from the terminal is one step of its own, also right after typing on its line;
// the blanks typed at a line's end and dropped when the cursor leaves go with the typing.
TEST(Undo, APasteIsOneStepOfItsOwn) {
  LoopRun r;
  r.Start("A.SPT");
  r.h.io.Type("ab").Paste("xyz").Type("c");
  r.Loop();
  ASSERT_EQ(r.Lines()[1], "abxyzc");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "abxyz");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "ab");
  r.h.io.Type("  ").Ext(scan::Down).Ext(scan::Home).Type("two");
  r.Loop();
  ASSERT_EQ(r.Lines()[1], "ab");  // the blanks dropped as the cursor left
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[2], "");
  r.Keys(kUndo);  // the blanks and their dropping were one step
  EXPECT_EQ(r.Lines()[1], "ab");
  EXPECT_EQ(r.Cursor(), std::make_pair(1, 3));
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "");
}

// After Ctrl-P the undo key is typed into the line instead.
TEST(Undo, CtrlZAfterCtrlPIsTypedLiterally) {
  LoopRun r;
  r.Start("A.SPT");
  r.h.io.Type("ab").Key("\x10").Key(kUndo);
  r.Loop();
  EXPECT_EQ(r.Lines()[1], "ab\x1a");
}

// Undo brings the cursor back with the window showing it, far from where the user is.
TEST(Undo, TheWindowFollowsTheCursorBack) {
  std::string text;
  for (int i = 1; i <= 80; ++i) text += "L" + std::to_string(i) + "\r\n";
  LoopRun r;
  r.Start("A.SPT", text);
  r.h.io.Ext(scan::PgDn).Ext(scan::PgDn).Ext(scan::End).Type("X").Ext(scan::CtrlPgUp);
  r.Loop();
  const int line = 41;
  ASSERT_EQ(r.Lines()[line], "L41 X");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[line], "L41");
  EXPECT_EQ(r.Cursor(), std::make_pair(line, 5));
  EXPECT_EQ(r.S().EditorState.topLine, 41);
  EXPECT_TRUE(ScreenHolds(r.h.screen, "L41"));
  EXPECT_FALSE(ScreenHolds(r.h.screen, "L1 "));
}

// New Script is undone with the name the script had; Load starts a history of its own. (The
// script is a command the checker knows, so row 25 shows its name, not a finding.)
TEST(Undo, NewScriptComesBackWithItsNameAndLoadStartsAfresh) {
  LoopRun r;
  r.Start("A.SPT", "Delay 9\r\n");
  r.h.io.Ext(scan::Ins).Type("x").Key("\b");  // changed and changed back: nothing unsaved
  r.Loop();
  r.h.io.Ext(scan::AltN);
  r.Loop();
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  r.Keys(kUndo);
  EXPECT_EQ(r.Lines()[1], "Delay 9");
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\A.SPT");
  EXPECT_TRUE(ScreenHolds(r.h.screen, "C:\\SHOWS\\A.SPT"));
  r.Keys(kRedo);
  EXPECT_EQ(r.Lines()[1], "");
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  r.Keys(kUndo);

  r.h.io.Ext(scan::AltL).Type("B.SPT").Key("\r");
  r.Loop();
  ASSERT_EQ(r.Lines()[1], "MERGED 1");
  r.Keys(kUndo);
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_EQ(r.Lines()[1], "MERGED 1");
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\B.SPT");
}

// Work given up with Discard comes back with undo, and counts as unsaved again.
TEST(Undo, DiscardedWorkComesBackUnsaved) {
  LoopRun r;
  r.Start("A.SPT", "KEEP ME\r\n");
  r.h.io.Type("MINE").Ext(scan::AltN).Wait(50).Key("d").Key(kUndo);
  r.Loop();
  EXPECT_EQ(r.Lines()[1], "MINE ME");  // typed over "KEEP"
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\A.SPT");
  EXPECT_TRUE(r.shell->ScriptChanged());
  r.Keys(kRedo);
  EXPECT_EQ(r.Lines()[1], "");
  EXPECT_FALSE(r.shell->ScriptChanged());
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// A paste that would pass a limit changes nothing, rings, and row 25 says why; the row's own
// text comes back with the next redraw of it.
TEST(PasteInTheShell, ARefusedPasteSaysSoOnRow25) {
  LoopRun r;
  r.Start("A.SPT", "SHOW @ 1,1 A.PCX\r\n");
  const ScriptLines before = r.Lines();
  r.h.io.Paste(std::string(300, 'x'));
  r.Loop();
  EXPECT_EQ(Text(r.Lines()), Text(before));
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_NE(ScreenText(r.h.screen, 25).find("Not pasted: a line would pass 255 characters"),
            std::string::npos)
      << ScreenText(r.h.screen, 25);
}

}  // namespace
}  // namespace tessaly::testing
