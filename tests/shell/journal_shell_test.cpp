// The journal in the running program: when it is written (only while the program waits), when
// it goes, what row 25 says when it cannot be written, and a second Tessaly on the script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "journal/journal.h"
#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

const std::string kOpening = "ONE\r\n";
// A question box drops the keys typed ahead of it: its answer waits behind this many ticks.
constexpr int kBoxWait = 50;
constexpr int kDelay = Shell::kJournalDelayMs;

// A process that keeps the journal of the script at host (with text in it) until it is killed;
// -1 when it could not.
pid_t HoldJournal(const std::string& host, const std::string& text) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t owner = fork();
  if (owner == 0) {
    Journal* j = new Journal(host);  // held, with its lock, until the kill
    std::string why;
    const bool ok = j->Write(text, why);
    if (write(fds[1], ok ? "1" : "0", 1) != 1) _exit(3);
    for (;;) pause();
  }
  char ok = 0;
  const bool ready = read(fds[0], &ok, 1) == 1 && ok == '1';
  close(fds[0]);
  close(fds[1]);
  if (!ready) {
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    return -1;
  }
  return owner;
}

std::string Row25(LoopRun& r) {
  return ScreenText(r.h.screen, 25, 1, 80);
}

// When the journal is written and when it goes, on the headless clock.
TEST(JournalInTheLoop, WrittenWhileWaitingAndGoneWhenNothingIsLeftToKeep) {
  const std::string typed199(199, 'x'), typed200(200, 'x');
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> keys;
    const char* journal;  // what SHOWS/A.SPT.SAV holds afterwards; nullptr: there is none
  } cases[] = {
      {"a change, and a wait shorter than the delay",
       [](HeadlessBackend& io) { io.Type("X").WaitMs(kDelay - 100); }, nullptr},
      {"a change, and a wait as long as the delay",
       [](HeadlessBackend& io) { io.Type("X").WaitMs(kDelay + 20); }, "XNE\r\n\r\n"},
      // Typing that goes on past the delay does not put the journal off.
      {"typing on, a key every 0.4 s",
       [](HeadlessBackend& io) {
         io.Type("A").WaitMs(400).Type("B").WaitMs(400).Type("C").WaitMs(400).Type("D").WaitMs(100);
       },
       "ABC\r\n\r\n"},
      {"199 characters without a pause", [&](HeadlessBackend& io) { io.Type(typed199).WaitMs(10); },
       nullptr},
      {"200 characters without a pause", [&](HeadlessBackend& io) { io.Type(typed200).WaitMs(10); },
       nullptr},  // filled in below
      {"a paste", [](HeadlessBackend& io) { io.Paste("PASTED\r\n").WaitMs(10); },
       "PASTED\r\nONE\r\n\r\n"},
      {"saved",
       [](HeadlessBackend& io) {
         io.Type("X")
             .WaitMs(kDelay + 20)
             .Ext(scan::AltF)
             .Wait(kBoxWait)
             .Key("\r")
             .WaitMs(kDelay + 20);
       },
       nullptr},
      {"undone back to the text on disk",
       [](HeadlessBackend& io) {
         io.Type("X").WaitMs(kDelay + 20).Key(CharKey(26)).WaitMs(kDelay + 20);
       },
       nullptr},
      {"discarded by New Script",
       [](HeadlessBackend& io) {
         io.Type("X")
             .WaitMs(kDelay + 20)
             .Ext(scan::AltN)
             .Wait(kBoxWait)
             .Key("d")
             .WaitMs(kDelay + 20);
       },
       nullptr},
      {"a cursor key only", [](HeadlessBackend& io) { io.Ext(scan::Down).WaitMs(kDelay + 20); },
       nullptr},
  };
  const std::string overwritten200 = typed200 + "\r\n\r\n";
  cases[4].journal = overwritten200.c_str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    c.keys(r.h.io);
    r.Start("A.SPT", kOpening);
    if (c.journal) {
      EXPECT_EQ(r.tree.Read("SHOWS/A.SPT.SAV"), c.journal);
      EXPECT_TRUE(r.tree.Exists("SHOWS/.A.SPT.SAV.owner"));
    } else {
      EXPECT_FALSE(r.tree.Exists("SHOWS/A.SPT.SAV"));
      EXPECT_FALSE(r.tree.Exists("SHOWS/.A.SPT.SAV.owner"));
    }
  }
}

// Another program taking the terminal (the DOS shell here) may keep the program waiting for
// long: what is not in the journal yet goes there first.
TEST(JournalInTheLoop, WrittenAtOnceBeforeTheTerminalIsGivenToAnotherProgram) {
  LoopRun r;
  r.h.io.Type("X");
  r.Start("A.SPT", kOpening);
  ASSERT_FALSE(r.tree.Exists("SHOWS/A.SPT.SAV"));
  std::string during;
  r.shell->runners().interactive = [&](const std::vector<std::string>&, const EnvAdditions&,
                                       const WaitCheck&, int) {
    during = r.tree.Read("SHOWS/A.SPT.SAV");
    return ProgramResult{};
  };
  r.shell->RunMenuCommand(1, 11);  // DOS Shell
  EXPECT_EQ(during, "XNE\r\n\r\n");
}

// Written by a thread of its own (as the program does): the loop goes on while it writes, and
// an end of the program waits for the write to be whole. (The headless clock runs ahead of
// the thread's real time: one write is all this can show; the kill test shows the rest.)
TEST(JournalInTheLoop, TheJournalsThreadWritesItWhole) {
  LoopRun r;
  r.tree.Write("SHOWS/A.SPT", kOpening);
  ShellOptions o;
  o.arguments = {"A.SPT"};
  o.anyArgument = true;
  o.journalThread = true;
  r.shell.emplace(r.h.con, r.dos, o);
  r.h.io.Type("X").WaitMs(kDelay + 20);
  r.shell->StartUp();
  r.Loop();
  r.shell.reset();
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT.SAV"), "XNE\r\n\r\n");
  EXPECT_FALSE(r.tree.Exists("SHOWS/.A.SPT.SAV.owner"));  // the process's name goes with it
}

// Quitting with the changes discarded leaves nothing behind; quitting after a save, neither.
TEST(JournalInTheLoop, QuitWithChangesDiscardedRemovesTheJournal) {
  LoopRun r;
  r.h.io.Type("X").WaitMs(kDelay + 20).Ext(scan::AltF1).Wait(kBoxWait).Key("d");
  r.Start("A.SPT", kOpening);
  EXPECT_TRUE(r.S().quit);
  EXPECT_FALSE(r.tree.Exists("SHOWS/A.SPT.SAV"));
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT"), kOpening);
}

// No place takes the journal (the file-size limit stops every write): row 25 says so once, the
// journal written before stays whole, and row 25 says again when the journal is kept again.
TEST(JournalInTheLoop, RowTwentyFiveSaysWhenTheWorkIsNotKeptAndWhenItIsAgain) {
  LoopRun r;
  r.h.io.Type("X").WaitMs(kDelay + 20);
  r.Start("A.SPT", kOpening);
  ASSERT_EQ(r.tree.Read("SHOWS/A.SPT.SAV"), "XNE\r\n\r\n");

  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{64, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  r.h.io.Type(std::string(100, 'y')).WaitMs(kDelay + 20);
  r.Loop();
  const std::string failed = Row25(r);
  // An unbound Alt key redraws row 25 (the first shows the note still waiting); the next
  // failure says nothing new.
  r.h.io.Ext(scan::AltV).Ext(scan::AltV).Type("z").WaitMs(kDelay + 20);
  r.Loop();
  const std::string again = Row25(r);
  const std::string journal = r.tree.Read("SHOWS/A.SPT.SAV");
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_NE(failed.find("NOT kept on disk (File too large)"), std::string::npos) << failed;
  EXPECT_EQ(again.find("NOT kept"), std::string::npos) << again;
  EXPECT_EQ(journal, "XNE\r\n\r\n");  // the last good journal, whole
  r.h.io.WaitMs(kDelay + 20);
  r.Loop();
  EXPECT_NE(Row25(r).find("kept again"), std::string::npos) << Row25(r);
  EXPECT_EQ(r.tree.Read("SHOWS/A.SPT.SAV").substr(0, 102), "X" + std::string(100, 'y') + "z");
}

// The script's directory removed while it is edited: the journal goes on in the user's place.
TEST(JournalInTheLoop, ADirectoryRemovedMeanwhileSendsTheJournalToTheUsersPlace) {
  LoopRun r;
  const std::string state = r.tree.Dir("state");
  const char* old = getenv("XDG_STATE_HOME");
  const std::string oldValue = old ? old : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  r.h.io.Type("X").WaitMs(kDelay + 20);
  r.Start("A.SPT", kOpening);
  ASSERT_TRUE(r.tree.Exists("SHOWS/A.SPT.SAV"));
  std::filesystem::remove_all(r.tree.root() / "SHOWS");
  r.h.io.Type("Y").WaitMs(kDelay + 20);
  r.Loop();
  std::vector<std::filesystem::path> found;
  for (const auto& e : std::filesystem::directory_iterator(state + "/tessaly"))
    if (e.path().filename().string().rfind("A.SPT-", 0) == 0) found.push_back(e.path());
  if (old) {
    setenv("XDG_STATE_HOME", oldValue.c_str(), 1);
  } else {
    unsetenv("XDG_STATE_HOME");
  }
  ASSERT_EQ(found.size(), 1u);
  std::ifstream in(found[0], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "XYE\r\n\r\n");
  EXPECT_EQ(Row25(r).find("NOT kept"), std::string::npos) << Row25(r);
}

// Another process keeping the script's journal: the start asks Edit anyway or Quit, and never
// offers that journal; once the process is gone, its journal is offered as a recovery file.
TEST(JournalInTheLoop, ASecondTessalyOnTheScriptAsksFirst) {
  struct Case {
    const char* answer;
    std::string key;
    bool quits;
  } cases[] = {{"Quit", "q", true}, {"Escape", "\x1b", true}, {"Edit anyway", "e", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    LoopRun r;
    const std::string script = r.tree.Write("SHOWS/A.SPT", kOpening);
    const pid_t owner = HoldJournal(script, "THEIRS\r\n");
    ASSERT_GT(owner, 0);
    std::string question;
    r.h.io.OnPresent([&](const Screen& screen) {
      for (int row = 1; row <= 25 && question.empty(); ++row)
        if (ScreenText(screen, row).find("Another Tessaly") != std::string::npos)
          question = ScreenText(screen, row);
    });
    r.h.io.Wait(kBoxWait).Key(c.key);
    r.Start("A.SPT");
    EXPECT_NE(
        question.find("Another Tessaly (process " + std::to_string(owner) + ") is editing A.SPT."),
        std::string::npos)
        << question;
    EXPECT_EQ(r.S().quit, c.quits);
    EXPECT_EQ(r.Lines()[1], "ONE");  // its journal is not offered
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    EXPECT_EQ(r.tree.Read("SHOWS/A.SPT.SAV"), "THEIRS\r\n");

    // Gone: the next start offers what it left (a console of its own: this one's is still in
    // the wait the last run ended in).
    LoopRun next;
    next.tree.Write("SHOWS/A.SPT", kOpening);
    for (const char* name : {"A.SPT.SAV", ".A.SPT.SAV.owner"})
      std::filesystem::copy_file(r.tree.root() / "SHOWS" / name, next.tree.root() / "SHOWS" / name);
    next.h.io.Wait(kBoxWait).Key("r");
    next.Start("A.SPT");
    EXPECT_EQ(next.Lines()[1], "THEIRS");
    EXPECT_TRUE(next.shell->ScriptChanged());
  }
}

// Load Script of a script another live Tessaly keeps a journal of asks too; Cancel keeps the
// script in memory as it was.
TEST(JournalInTheLoop, LoadScriptOfAScriptAnotherTessalyEditsAsksFirst) {
  LoopRun r;
  const pid_t owner = HoldJournal(r.tree.Path("SHOWS/B.SPT"), "THEIRS\r\n");
  ASSERT_GT(owner, 0);
  r.h.io.Ext(scan::AltL).Type("B.SPT").Key("\r").Wait(kBoxWait).Key("c");
  r.Start("A.SPT", kOpening);
  kill(owner, SIGKILL);
  waitpid(owner, nullptr, 0);
  EXPECT_EQ(r.S().ScriptPath, "C:\\SHOWS\\A.SPT");
  EXPECT_EQ(r.Lines()[1], "ONE");
  EXPECT_NE(Row25(r).find("Not loaded (another Tessaly is editing it)"), std::string::npos)
      << Row25(r);
}

}  // namespace
}  // namespace tessaly::testing
