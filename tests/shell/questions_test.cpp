// Unsaved work is never dropped without a word: Quit, New Script and Load Script ask Save,
// Discard or Cancel when the script has changes; a save over a file this run has not read asks
// replace or cancel; a save over a file changed or deleted by another program asks too.
#include <gtest/gtest.h>
#include <unistd.h>

#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

const std::string kOpening = "ONE\r\n";
// A box drops the keys typed ahead of it: its answer waits behind this many ticks, longer than
// what a picker closing before it takes on the clock.
constexpr int kBoxWait = 50;

// An action that drops the script in memory, and what shows that it went ahead.
struct Action {
  const char* name;
  std::function<void(HeadlessBackend&)> keys;
  std::function<bool(LoopRun&)> done;
};

const std::vector<Action>& Actions() {
  static const std::vector<Action> actions = {
      {"Alt+F1", [](HeadlessBackend& io) { io.Ext(scan::AltF1); },
       [](LoopRun& r) { return r.S().quit; }},
      {"Quit in the File menu",
       [](HeadlessBackend& io) { io.Ext(scan::F3).Ext(scan::End).Key("\r"); },
       [](LoopRun& r) { return r.S().quit; }},
      {"New Script", [](HeadlessBackend& io) { io.Ext(scan::AltN); },
       [](LoopRun& r) { return r.S().ScriptPath == "C:\\SHOWS\\WORKING.SPT"; }},
      {"Load Script", [](HeadlessBackend& io) { io.Ext(scan::AltL).Type("B.SPT").Key("\r"); },
       [](LoopRun& r) { return r.Lines()[1] == "MERGED 1"; }},
  };
  return actions;
}

// Each question with each answer: Cancel and Escape keep everything as it was, Discard goes on
// without writing, Save writes the script and goes on.
TEST(Questions, ChangedScriptAsksSaveDiscardOrCancel) {
  struct Answer {
    const char* name;
    std::string key;
    bool goesOn, saves;
  };
  const Answer answers[] = {{"Cancel", "c", false, false},
                            {"Escape", "\x1b", false, false},
                            {"Discard", "d", true, false},
                            {"Save", "s", true, true}};
  for (const Action& a : Actions()) {
    for (const Answer& answer : answers) {
      SCOPED_TRACE(std::string(a.name) + ", " + answer.name);
      LoopRun r;
      r.Start("A.SPT", kOpening);
      r.h.io.Type("NEW");
      a.keys(r.h.io);
      r.h.io.Wait(kBoxWait).Key(answer.key);
      r.Loop();
      EXPECT_EQ(a.done(r), answer.goesOn);
      EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), answer.saves ? "NEW\r\n\r\n" : kOpening);
      if (!answer.goesOn) {
        EXPECT_EQ(r.Lines()[1], "NEW");
        EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\A.SPT");
        EXPECT_FALSE(ScreenHolds(r.h.screen, "Save the changes"));  // the box is gone
      }
    }
  }
}

// Without changes (also after undoing back to the loaded text) each acts at once.
TEST(Questions, AnUnchangedScriptIsDroppedAtOnce) {
  for (const Action& a : Actions()) {
    SCOPED_TRACE(a.name);
    LoopRun r;
    r.Start("A.SPT", kOpening);
    r.h.io.Type("NEW").Key(CharKey(26));
    a.keys(r.h.io);
    r.Loop();
    EXPECT_TRUE(a.done(r));
    EXPECT_FALSE(ScreenHolds(r.h.screen, "Save the changes"));
  }
}

// The question's box has the look of the picker's message boxes, centred, top row 10.
TEST(Questions, TheBoxSitsInTheMiddleInThePickersLook) {
  LoopRun r;
  r.Start("A.SPT", kOpening);
  r.h.io.Type("NEW").Ext(scan::AltF1).Wait(kBoxWait);
  r.Loop();
  int row = 0;
  for (int i = 1; i <= 25; ++i)
    if (ScreenText(r.h.screen, i).find("Save the changes to A.SPT?") != std::string::npos) row = i;
  EXPECT_EQ(row, 11);
  EXPECT_EQ(r.h.screen.Attr(row, 40), 112);
  EXPECT_EQ(r.h.screen.Char(row + 1, 40), 196);  // the rule under the message
  EXPECT_EQ(ScreenText(r.h.screen, row + 2).find("▐ Save ▌"),
            ScreenText(r.h.screen, row + 2).find("▐"));
}

// Each question names the file and what happened to it; the run ends with the box open.
TEST(Questions, EachQuestionSaysWhatItIsAbout) {
  struct Case {
    const char* question;
    std::function<void(LoopRun&)> run;
  };
  const Case cases[] = {
      {"Save the changes to A.SPT?",
       [](LoopRun& r) {
         r.Start("A.SPT", kOpening);
         r.h.io.Type("NEW").Ext(scan::AltN).Wait(kBoxWait);
       }},
      {"WORKING.SPT exists. Replace it?",
       [](LoopRun& r) {
         r.tree.Write("SHOWS/WORKING.SPT", "PRECIOUS\r\n");
         r.Start("NOSUCH");
         r.h.io.Ext(scan::F10).Wait(kBoxWait);
       }},
      {"B.SPT exists. Replace it?",
       [](LoopRun& r) {
         r.Start("A.SPT", kOpening);
         r.h.io.Ext(scan::AltF).Ext(scan::AltC).Type("B.SPT").Key("\r").Wait(kBoxWait);
       }},
      {"A.SPT was changed by another program. Overwrite it?",
       [](LoopRun& r) {
         r.Start("A.SPT", kOpening);
         r.tree.Write("SHOWS/A.SPT", "THEIRS\r\n");
         r.h.io.Ext(scan::AltF).Key("\r").Wait(kBoxWait);
       }},
      {"A.SPT was deleted by another program. Save it?",
       [](LoopRun& r) {
         r.Start("A.SPT", kOpening);
         unlink((r.tree.root() / "SHOWS/A.SPT").c_str());
         r.h.io.Ext(scan::AltF).Key("\r").Wait(kBoxWait);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    LoopRun r;
    c.run(r);
    r.Loop();
    EXPECT_TRUE(ScreenHolds(r.h.screen, c.question));
  }
}

// A save that fails in answer to the question goes back to the editor with the reason.
TEST(Questions, AFailedSaveGoesBackToTheEditor) {
  LoopRun r;
  r.Start("A.SPT", kOpening);
  r.S().ScriptPath = "C:\\SHOWS\\NODIR\\A.SPT";
  r.h.io.Type("NEW").Ext(scan::AltF1).Wait(kBoxWait).Key("s").Type("X");
  r.Loop();
  EXPECT_FALSE(r.S().quit);
  EXPECT_EQ(r.Lines()[1], "NEWX");
  EXPECT_NE(ScreenText(r.h.screen, 25).find("Not saved"), std::string::npos);
}

// Saving over a file this run has neither loaded nor saved asks first: after Cancel it asks
// again, after Replace (or once saved there) no more.
TEST(Questions, SavingOverAFileNeverReadAsksReplaceOrCancel) {
  LoopRun r;
  r.tree.Write("SHOWS/WORKING.SPT", "PRECIOUS\r\n");
  r.Start("NOSUCH");  // a name that names no file: an empty WORKING.SPT, not read
  ASSERT_EQ(r.S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  r.h.io.Type("x").Ext(scan::AltF).Key("\r").Wait(kBoxWait).Key("c");
  r.Loop();
  EXPECT_EQ(r.tree.Read("SHOWS/WORKING.SPT"), "PRECIOUS\r\n");
  EXPECT_NE(ScreenText(r.h.screen, 25).find("Not saved"), std::string::npos);
  r.h.io.Ext(scan::F10).Wait(kBoxWait).Key("c");  // F10 saves first: asked again, cancelled again
  r.Loop();
  EXPECT_EQ(r.tree.Read("SHOWS/WORKING.SPT"), "PRECIOUS\r\n");
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  r.h.io.Ext(scan::AltF).Key("\r").Wait(kBoxWait).Key("r");
  r.Loop();
  EXPECT_EQ(r.tree.Read("SHOWS/WORKING.SPT"), "x\r\n\r\n");
  // Saved there now: the next save asks nothing (a box would swallow the keys that follow).
  r.h.io.Type("y").Ext(scan::AltF).Key("\r").Type("z");
  r.Loop();
  EXPECT_EQ(r.tree.Read("SHOWS/WORKING.SPT"), "xy\r\n\r\n");
  EXPECT_EQ(r.Lines()[1], "xyz");

  // Save Script under the name of another existing file asks as well; Cancel keeps the name.
  r.h.io.Ext(scan::AltF).Ext(scan::AltC).Type("B.SPT").Key("\r").Wait(kBoxWait).Key("c");
  r.Loop();
  EXPECT_EQ(r.tree.Read("SHOWS/B.SPT"), "MERGED 1\r\nMERGED 2\r\n");
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
}

// A script changed on disk by another program, or deleted, is not written over unasked; the
// program's own saves never ask. The same size and the same second are not enough to pass for
// unchanged: the time is compared to the nanosecond, and the file's identity too.
TEST(Questions, AScriptChangedOnDiskAsksOverwriteOrCancel) {
  struct Case {
    const char* name;
    std::function<void(LoopRun&)> meddle;
    std::string yes;
  };
  const Case cases[] = {
      {"rewritten", [](LoopRun& r) { r.tree.Write("SHOWS/A.SPT", "THEIRS\r\n"); }, "o"},
      {"same size, in place",
       [](LoopRun& r) {
         usleep(2000);
         r.tree.Write("SHOWS/A.SPT", "THEM!\r\n\r\n");
       },
       "o"},
      {"deleted", [](LoopRun& r) { unlink((r.tree.root() / "SHOWS/A.SPT").c_str()); }, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun r;
    r.Start("A.SPT", kOpening);
    // Two saves of our own: neither asks.
    r.h.io.Type("MINE").Ext(scan::AltF).Key("\r").Type("!").Ext(scan::AltF).Key("\r");
    r.Loop();
    ASSERT_EQ(r.tree.Read("SHOWS/A.SPT"), "MINE!\r\n\r\n");
    const std::string theirs = (c.meddle(r), r.tree.Read("SHOWS/A.SPT"));
    r.h.io.Ext(scan::AltF).Key("\r").Wait(kBoxWait).Key("c");
    r.Loop();
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), theirs);
    r.h.io.Ext(scan::AltF).Key("\r").Wait(kBoxWait).Key(c.yes);  // asked again after Cancel
    r.Loop();
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), "MINE!\r\n\r\n");
    r.h.io.Type("?").Ext(scan::AltF).Key("\r");
    r.Loop();
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), "MINE!?\r\n\r\n");
  }
}

}  // namespace
}  // namespace tessaly::testing
