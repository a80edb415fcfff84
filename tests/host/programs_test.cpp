// Finding, running and waiting for host programs.
#include "host/programs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "shell/command_fixture.h"
#include "support/processes.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::ProcessGone;
using testing::TempTree;

// An executable shell script in the tree.
std::string Script(const TempTree& t, const std::string& name, const std::string& body) {
  t.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(t.root() / name, fs::perms::owner_all);
  return (t.root() / name).string();
}

// Reads a pid a script wrote, waiting until the script has got that far.
pid_t PidFrom(const TempTree& t, const std::string& name) {
  for (int i = 0; i < 500; ++i) {
    const std::string text = t.Read(name);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stoi(text));
    usleep(10000);
  }
  return -1;
}

TEST(FindProgram, NamesAreLookedUpInTheSearchPathAndPathsTakenAsTheyStand) {
  TempTree t;
  const std::string a = (t.root() / "a").string(), b = (t.root() / "b").string();
  Script(t, "a/tool", "exit 0\n");
  Script(t, "b/tool", "exit 0\n");
  Script(t, "b/other", "exit 0\n");
  t.Write("a/plain", "not executable");
  fs::create_directories(t.root() / "a/dir");
  fs::permissions(t.root() / "a/dir", fs::perms::owner_all);
  struct Case {
    std::string program, path, expected;
  } cases[] = {
      {"tool", a + ":" + b, a + "/tool"},  // the first directory that has it
      {"tool", b + ":" + a, b + "/tool"},
      {"other", a + ":" + b, b + "/other"},  // on through the list
      {"plain", a + ":" + b, ""},            // not executable: not a program
      {"dir", a, ""},                        // a directory is not one either
      {"missing", a + ":" + b, ""},
      {"", a, ""},
      {a + "/tool", "", a + "/tool"},  // a path is not looked up
      {a + "/plain", a, ""},
      {"a/tool", "", ""},  // relative paths count from here, not PATH
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProgram(c.program, c.path), c.expected) << c.program << " in " << c.path;
  }
  // An empty entry is the current directory.
  testing::StartDirectory here(t.root() / "a");
  EXPECT_EQ(FindProgram("tool", b + "::"), b + "/tool");
  EXPECT_EQ(FindProgram("tool", "/nonexistent::"), "./tool");
  EXPECT_EQ(FindProgram("other", ":" + b), b + "/other");
}

TEST(ExecProgram, AFileTheKernelRefusesIsNeverHandedToAShell) {
  TempTree t;
  // Executable, but no program: a DOS program with the execute bit, or plain text.
  const std::string marker = (t.root() / "ran").string();
  for (const std::string& body :
       {std::string("MZ\x90\x00\ntouch ") + marker + "\n", "touch " + marker + "\n"}) {
    t.Write("KV4.EXE", body);
    fs::permissions(t.root() / "KV4.EXE", fs::perms::owner_all);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ExecProgram({(t.root() / "KV4.EXE").string()});
      _exit(errno == ENOEXEC ? 42 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
    EXPECT_FALSE(fs::exists(marker));
  }
}

TEST(RunInteractive, WaitsForTheProgramAndGivesItsStatus) {
  TempTree t;
  const std::string marker = (t.root() / "ran").string();
  const std::string prog =
      Script(t, "prog", "sleep 0.2\necho \"$# $1 $EXTRA\" > \"" + marker + "\"\nexit 7\n");
  const ProgramResult r = RunInteractive({prog, "one"}, {"EXTRA=added", "HOME=/elsewhere"});
  ASSERT_TRUE(r.Started());
  EXPECT_EQ(r.ExitStatus(), 7);
  EXPECT_FALSE(r.Succeeded());
  // Waited for: the marker is there, with the argument and the added setting.
  EXPECT_EQ(t.Read("ran"), "1 one added\n");
}

TEST(RunInteractive, AProgramThatCannotStartIsReportedNotHidden) {
  TempTree t;
  t.Write("badinterp", "#!/nonexistent/interpreter\n");
  fs::permissions(t.root() / "badinterp", fs::perms::owner_all);
  for (const std::string& program :
       {std::string("/nonexistent/shell"), std::string("no-such-program-anywhere"),
        (t.root() / "badinterp").string(), std::string()}) {
    const ProgramResult r = RunInteractive({program});
    EXPECT_FALSE(r.Started()) << program;
    EXPECT_NE(r.startError, 0) << program;
  }
}

TEST(RunInteractive, OutputAndErrorGoWhereTheyAreSent) {
  TempTree t;
  const std::string prog = Script(t, "prog", "echo out\necho err >&2\nexit 0\n");
  const std::string log = (t.root() / "log").string();
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const ProgramResult r = RunInteractive({prog}, {}, {}, fd);
  close(fd);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(t.Read("log"), "out\nerr\n");
}

TEST(RunInteractive, ACheckThatGivesUpEndsTheProgram) {
  TempTree t;
  const std::string prog =
      Script(t, "prog", "echo $$ > \"" + (t.root() / "pid").string() + "\"\nexec sleep 1000\n");
  int checks = 0;
  const ProgramResult r =
      RunInteractive({prog}, {}, [&] { return ++checks > 1 && PidFrom(t, "pid") > 0; });
  EXPECT_TRUE(r.gaveUp);
  EXPECT_EQ(r.Signal(), SIGTERM);
  EXPECT_TRUE(ProcessGone(PidFrom(t, "pid")));
}

TEST(RunWithInput, TheProgramGetsTheInputAndItsFailureIsToldWithWhatItSaid) {
  TempTree t;
  const std::string out = (t.root() / "out").string();
  const std::string input(300000, 'x');  // more than a pipe holds
  ProgramResult r = RunWithInput({Script(t, "copy", "cat > \"$1\"\n"), out}, input);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(t.Read("out"), input);

  r = RunWithInput({Script(t, "refuses", "cat >/dev/null\necho 'no destination' >&2\nexit 3\n")},
                   "x");
  EXPECT_EQ(r.ExitStatus(), 3);
  EXPECT_EQ(r.said, "no destination");

  r = RunWithInput({Script(t, "killed", "cat >/dev/null\nkill -USR1 $$\n")}, "x");
  EXPECT_EQ(r.Signal(), SIGUSR1);

  r = RunWithInput({"/nonexistent/printer"}, "x");
  EXPECT_EQ(r.startError, ENOENT);
}

TEST(RunWithInput, AProgramThatStopsReadingLeavesThisOneStanding) {
  TempTree t;
  // It exits 0 without reading a large input: not taken whole, and no SIGPIPE here.
  const ProgramResult r = RunWithInput({Script(t, "quits", "exit 0\n")}, std::string(1 << 20, 'x'));
  EXPECT_EQ(r.ExitStatus(), 0);
  EXPECT_EQ(r.inputError, EPIPE);
  EXPECT_FALSE(r.Succeeded());
}

// A program that never reads and never ends, its helper in the same group: given up on through
// the check, or a check that throws, both end the whole group.
TEST(RunWithInput, GivingUpEndsTheWholeGroupOfAProgramThatNeverReads) {
  for (const bool throws : {false, true}) {
    TempTree t;
    const std::string prog = Script(
        t, "hangs", "sleep 1000 &\necho $! > \"" + (t.root() / "pid").string() + "\"\nwait\n");
    int checks = 0;
    auto check = [&] {
      if (++checks < 2 || PidFrom(t, "pid") <= 0) return false;
      if (throws) throw std::runtime_error("asked to end");
      return true;
    };
    ProgramResult r;
    if (throws) {
      EXPECT_THROW(RunWithInput({prog}, std::string(1 << 20, 'x'), check), std::runtime_error);
    } else {
      r = RunWithInput({prog}, std::string(1 << 20, 'x'), check);
      EXPECT_TRUE(r.gaveUp);
      EXPECT_EQ(r.Signal(), SIGTERM);
      EXPECT_NE(r.inputError, 0);
    }
    const pid_t helper = PidFrom(t, "pid");
    ASSERT_GT(helper, 0);
    // The helper got the group's signal; give its adopter a moment to reap it.
    bool gone = false;
    for (int i = 0; i < 300 && !gone; ++i) {
      gone = ProcessGone(helper);
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << (throws ? "check threw" : "check gave up");
  }
}

TEST(RunWithInput, AProgramThatIgnoresSigtermIsKilled) {
  TempTree t;
  const std::string prog = Script(t, "stubborn",
                                  "trap '' TERM\necho $$ > \"" + (t.root() / "pid").string() +
                                      "\"\nwhile :; do sleep 1; done\n");
  const ProgramResult r = RunWithInput({prog}, "x", [&] { return PidFrom(t, "pid") > 0; });
  EXPECT_TRUE(r.gaveUp);
  EXPECT_EQ(r.Signal(), SIGKILL);
}

}  // namespace
}  // namespace tessaly
