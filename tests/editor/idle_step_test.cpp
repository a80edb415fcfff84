// The calls that read no key (the looks at the input between keys) pass over the steps that
// would change nothing when the script, the state and the cursor are as the last call left
// them. That needs the history, which watches the script's writes: an editor with it and one
// without must show and hold the same after every call, whatever the keys, the mouse and the
// caller do in between.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "editor/editor_rig.h"
#include "editor/history.h"

namespace tessaly {
namespace {

struct Pair {
  EditorRig plain, watched;
  History history;
  Pair() {
    watched.ed.AttachHistory(&history);
    for (EditorRig* r : {&plain, &watched}) {
      std::vector<std::string> text;
      for (int i = 1; i <= 60; ++i)
        text.push_back("line " + std::to_string(i) + " " + std::string(i * 3 % 140, 'a' + i % 26));
      r->Load(text);
      r->Start();
      int present = 0;
      r->h.con.InitMouse(present);
    }
  }
  // Both get the same input; then they are called alike until it is used up, and compared
  // after every call. `between` runs on both before call number `at`.
  void Run(const std::function<void(HeadlessBackend&)>& input, int at = -1,
           const std::function<void(EditorRig&)>& between = {}) {
    input(plain.h.io);
    input(watched.h.io);
    for (int call = 0;; ++call) {
      if (call == at && between) {
        between(plain);
        between(watched);
      }
      bool plainDone = false, watchedDone = false;
      try {
        plain.Call();
      } catch (const InputExhausted&) {
        plainDone = true;
      }
      try {
        watched.Call();
      } catch (const InputExhausted&) {
        watchedDone = true;
      }
      ASSERT_EQ(plainDone, watchedDone) << "call " << call;
      if (plainDone) return;
      Compare(call);
      ASSERT_LT(call, 5000);
    }
  }
  void Compare(int call) {
    const Screen &a = plain.h.screen, &b = watched.h.screen;
    for (int r = 1; r <= a.rows(); ++r)
      for (int c = 1; c <= Screen::kColumns; ++c)
        ASSERT_EQ(a.Cell(r, c), b.Cell(r, c)) << "call " << call << " row " << r << " col " << c;
    ASSERT_EQ(a.cursorRow, b.cursorRow) << "call " << call;
    ASSERT_EQ(a.cursorCol, b.cursorCol) << "call " << call;
    ASSERT_EQ(a.cursorVisible, b.cursorVisible) << "call " << call;
    ASSERT_TRUE(plain.st == watched.st) << "call " << call;
    ASSERT_EQ(plain.key, watched.key) << "call " << call;
    ASSERT_EQ(plain.code, watched.code) << "call " << call;
    // Read through the const script: a read that marked a line would count as a write.
    for (int i = 1; i <= 61; ++i)
      ASSERT_EQ(std::as_const(plain.lines)[i], std::as_const(watched.lines)[i]) << "line " << i;
  }
};

// Keys with pauses between them, so that every key is followed by the calls that find none.
void Keys(HeadlessBackend& io) {
  for (int i = 0; i < 90; ++i) io.Ext(scan::Right).Wait(1);
  io.Type("xy").Wait(1).Key(" ").Wait(1);
  for (int i = 0; i < 30; ++i) io.Key(std::string(1, static_cast<char>('a' + i % 26))).Wait(1);
  io.Ext(scan::Down, true).Wait(1).Ext(scan::Down, true).Wait(1).Ext(scan::Right, true).Wait(1);
  io.Key("\x1B").Wait(1).Ext(scan::Home).Wait(1).Ext(scan::PgDn).Wait(1).Key("\x08").Wait(1);
  io.Ext(scan::Del).Wait(1).Ext(scan::End).Wait(1).Key("\r").Wait(1).Ext(scan::Ins).Wait(1);
  io.Type("zz").Wait(1);
}

TEST(EditorIdleSteps, KeysWithPausesBetweenThem) {
  Pair p;
  p.Run(Keys);
}

TEST(EditorIdleSteps, TheMouseBetweenPauses) {
  Pair p;
  p.Run([](HeadlessBackend& io) {
    io.Click(8, 12).Wait(1).Press(6, 5).Wait(1).Move(9, 30).Wait(1).Move(12, 40).Wait(1);
    io.Release(12, 40).Wait(1).Wheel(10, 10, 1).Wait(1).Wheel(10, 10, -1).Wait(1);
    io.Click(24, 79).Wait(1).Click(23, 80).Wait(1).Click(4, 80).Wait(1).Click(10, 20).Wait(1);
    io.Press(7, 7).Wait(1).Release(7, 7).Wait(1).Ext(scan::Right).Wait(1);
  });
}

// What a caller may change between two calls that read no key: the state, the script, the
// cursor on the screen.
TEST(EditorIdleSteps, ChangesMadeByTheCallerBetweenCalls) {
  const std::function<void(EditorRig&)> changes[] = {
      [](EditorRig& r) { r.st.cursorColumn = static_cast<int16_t>(r.st.cursorColumn + 3); },
      [](EditorRig& r) { r.st.cursorLine = static_cast<int16_t>(r.st.cursorLine + 1); },
      [](EditorRig& r) {
        // The window one column on, the cursor with it: the same place on the screen.
        r.st.firstColumn = static_cast<int16_t>(r.st.firstColumn + 1);
        r.st.cursorColumn = static_cast<int16_t>(r.st.cursorColumn + 1);
      },
      [](EditorRig& r) { r.lines[r.st.cursorLine] = "written by the caller"; },
      [](EditorRig& r) { r.h.con.Locate(1, 1, 1); },
      [](EditorRig& r) { r.h.con.Locate(Console::kKeep, Console::kKeep, 0); },
  };
  for (const auto& change : changes) {
    for (const int at : {3, 4, 5, 6, 150}) {
      Pair p;
      p.Run(Keys, at, change);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A write to the script between two calls is the next call's to note, key or no key: the
// history holds it as a step of its own.
TEST(EditorIdleSteps, AWriteByTheCallerIsNotedByTheNextCall) {
  Pair p;
  EditorRig& r = p.watched;
  r.h.io.Key("a").Wait(20).Key("b");
  r.Call();  // reads the key
  r.Call();  // types it, and finds no key
  r.Call();  // finds none again
  const size_t steps = p.history.StepCount();
  r.lines[40] = "written by the caller";
  r.Call();
  EXPECT_EQ(p.history.StepCount(), steps + 1);
}

}  // namespace
}  // namespace tessaly
