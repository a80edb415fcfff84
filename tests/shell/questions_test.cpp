// Unsaved work is never dropped without a word: Quit, New Script and Load Script ask Save,
// Discard or Cancel when the script has changes; a save over a file this run has not read asks
// replace or cancel; a save over a file changed or deleted by another program asks too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// A file bigger than the load takes (a short line and 999 lines of 600 characters stop in line
// 859, at the byte limit; 2100 lines stop after line 2000) is never written over unasked: every
// save there asks, naming what it would drop, and Cancel, Escape and a plain Enter write nothing.
// Saved under another name it asks nothing, and the file itself is still asked about afterwards.
TEST(Questions, ASaveOverAFileNotLoadedWholeAsksFirst) {
  std::string wide = "FIRST\r\n";
  for (int i = 1; i < 1000; ++i) wide += std::string(600, 'a' + i % 26) + "\r\n";
  std::string many;
  for (int i = 1; i <= 2100; ++i) many += "L" + std::to_string(i) + "\r\n";
  struct File {
    const char* name;
    std::string text;
    const char* note;
    const char* question;
  };
  const File files[] = {
      {"wide", wide, "Cut at line 859, column 80: the rest is left out; a save asks first",
       "A.SPT: a save drops the rest from line 859, column 80. Save?"},
      {"long", many, "Cut after line 2000: lines 2001 to 2100 are left out; a save asks first",
       "A.SPT: a save drops lines 2001 to 2100. Save?"},
  };
  struct Save {
    const char* name;
    std::function<void(HeadlessBackend&)> keys;
  };
  const Save saves[] = {
      {"Save Script", [](HeadlessBackend& io) { io.Ext(scan::AltF).Key("\r"); }},
      {"F10", [](HeadlessBackend& io) { io.Ext(scan::F10); }},
      {"Quit, Save", [](HeadlessBackend& io) { io.Ext(scan::AltF1).Wait(kBoxWait).Key("s"); }},
  };
  for (const File& f : files) {
    for (const Save& save : saves) {
      {
        SCOPED_TRACE(std::string(f.name) + ", " + save.name);
        LoopRun r;
        r.Start("A.SPT", f.text);
        EXPECT_EQ(ScreenText(r.h.screen, 25).substr(0, std::string(f.note).size()), f.note);
        r.h.io.Type("NEW");
        save.keys(r.h.io);
        r.h.io.Wait(kBoxWait);
        r.Loop();  // ends with the question open
        EXPECT_TRUE(ScreenHolds(r.h.screen, f.question));
      }
      for (const char* no : {"c", "\x1b", "\r"}) {
        SCOPED_TRACE(std::string(f.name) + ", " + save.name + ", " +
                     ::testing::PrintToString(std::string(no)));
        LoopRun r;
        r.Start("A.SPT", f.text);
        r.h.io.Type("NEW");
        save.keys(r.h.io);
        r.h.io.Wait(kBoxWait).Key(no);
        r.Loop();
        EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), f.text);
        EXPECT_NE(ScreenText(r.h.screen, 25).find("Not saved"), std::string::npos)
            << ScreenText(r.h.screen, 25);
        EXPECT_FALSE(r.S().quit);
      }
    }
    SCOPED_TRACE(f.name);
    LoopRun r;
    r.Start("A.SPT", f.text);
    // Under another name: no question, and the file itself stays as it was.
    r.h.io.Type("NEW").Ext(scan::AltF).Ext(scan::AltC).Type("C.SPT").Key("\r");
    r.Loop();
    EXPECT_EQ(r.S().ScriptPath, "C.SPT");
    const std::string first = r.Lines()[1] + "\r\n";
    EXPECT_EQ(r.tree.Read("SHOWS/C.SPT").substr(0, first.size()), first);
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), f.text);
    // Back under the old name it asks again; Save writes what is in memory, and from then on
    // the file holds all of the script, so the next save asks nothing.
    r.h.io.Ext(scan::AltF).Ext(scan::AltC).Type("A.SPT").Key("\r").Wait(kBoxWait);
    r.Loop();
    EXPECT_TRUE(ScreenHolds(r.h.screen, f.question));
    r.h.io.Ext(scan::AltF).Ext(scan::AltC).Type("A.SPT").Key("\r").Wait(kBoxWait).Key("s");
    r.Loop();
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), r.tree.Read("SHOWS/C.SPT"));
    r.h.io.Type("?").Ext(scan::AltF).Key("\r");
    r.Loop();
    const std::string saved = r.Lines()[1];
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT").substr(0, saved.size() + 2), saved + "\r\n");
    r.Keys("*");
    EXPECT_NE(r.Lines()[1], saved);  // typed into the text: no box was open
  }
}

// The recovery copy written when the terminal goes away is not the script: writing it asks
// nothing, even for a script whose file was not loaded whole.
TEST(Questions, TheRecoveryFileOfACutScriptAsksNothing) {
  std::string many;
  for (int i = 1; i <= 2100; ++i) many += "L" + std::to_string(i) + "\r\n";
  LoopRun r;
  r.Start("A.SPT", many);
  r.h.io.Type("NEW");
  r.Loop();
  std::string error;
  const std::string recovery = r.shell->WriteRecoveryFile(&error);  // a box would throw here
  EXPECT_EQ(recovery, "C:\\SHOWS\\A.SPT.SAV") << error;
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT.SAV").substr(0, 9), "NEW\r\nL2\r\n");
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), many);
}

// Where Replace or Overwrite would destroy another file, Enter means Cancel.
TEST(Questions, EnterCancelsTheQuestionsThatWouldDestroyAFile) {
  struct Case {
    const char* question;
    std::function<void(LoopRun&)> start;
    std::function<void(HeadlessBackend&)> keys;
    const char* file;
  };
  const Case cases[] = {
      {"WORKING.SPT exists. Replace it?",
       [](LoopRun& r) {
         r.tree.Write("SHOWS/WORKING.SPT", "PRECIOUS\r\n");
         r.Start("NOSUCH");
       },
       [](HeadlessBackend& io) { io.Type("x").Ext(scan::F10); }, "SHOWS/WORKING.SPT"},
      {"B.SPT exists. Replace it?", [](LoopRun& r) { r.Start("A.SPT", kOpening); },
       [](HeadlessBackend& io) { io.Ext(scan::AltF).Ext(scan::AltC).Type("B.SPT").Key("\r"); },
       "SHOWS/B.SPT"},
      {"A.SPT was changed by another program. Overwrite it?",
       [](LoopRun& r) {
         r.Start("A.SPT", kOpening);
         r.tree.Write("SHOWS/A.SPT", "THEIRS\r\n");
       },
       [](HeadlessBackend& io) { io.Type("x").Ext(scan::AltF).Key("\r"); }, "SHOWS/A.SPT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    LoopRun asked;
    c.start(asked);
    c.keys(asked.h.io);
    asked.h.io.Wait(kBoxWait);
    asked.Loop();
    EXPECT_TRUE(ScreenHolds(asked.h.screen, c.question));
    LoopRun r;
    c.start(r);
    const std::string before = r.tree.Read(c.file);
    c.keys(r.h.io);
    r.h.io.Wait(kBoxWait).Key("\r");
    r.Loop();
    EXPECT_FALSE(ScreenHolds(r.h.screen, c.question));
    EXPECT_EQ(r.tree.Read(c.file), before);
    EXPECT_NE(ScreenText(r.h.screen, 25).find("Not saved"), std::string::npos);
  }
}

// Past the file-size limit (ulimit -f) a save and a recovery file fail with EFBIG: row 25 and
// the recovery's reason say "File too large", not "Disk is full", and the old file stays.
TEST(Questions, TheFileSizeLimitIsCalledFileTooLarge) {
  std::string big;
  for (int i = 0; i < 200; ++i) big += "LINE " + std::to_string(i) + std::string(40, '.') + "\r\n";
  LoopRun r;
  r.Start("A.SPT", big);
  r.h.io.Type("X");
  r.Loop();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    r.h.io.Ext(scan::AltF).Key("\r");
    r.Loop();
    std::string error;
    const std::string recovery = r.shell->WriteRecoveryFile(&error);
    const std::string out = ScreenText(r.h.screen, 25) + "\n" + recovery + "\n" + error;
    if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(out.find("Not saved (File too large): C:\\SHOWS\\A.SPT"), std::string::npos) << out;
  EXPECT_EQ(out.find("Disk is full"), std::string::npos) << out;
  EXPECT_NE(out.find("\n\nFile too large"), std::string::npos) << out;  // no recovery file
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), big);
}

}  // namespace
}  // namespace tessaly::testing
