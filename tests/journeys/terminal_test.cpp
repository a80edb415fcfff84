// Journeys where the terminal changes under the program: made smaller than 80 x 25 and back,
// and taken away (hung up, killed, or the program told to end) in the middle of an edit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

class TerminalJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

const char kNotice[] = "needs a terminal of 80 x 25";

// The saved show with "Pause 5" typed on line 7, as the editor then holds it.
std::string WithPause() {
  std::string text = Fixture("show_written.spt");
  return text.substr(0, text.size() - 2) + "Pause 5\r\n\r\n";
}

// The window rows 4 to 10 of the saved show with "Pause 5" on line 7.
void ExpectShowWithPause(const std::string& screen) {
  const char* rows[] = {"SHOW @ 100,50 PIC2.PCX 16",
                        "CLR 1,10,0,0,639,479",
                        "Textfade 7",
                        "Delay 36",
                        ":LOOP",
                        "GOTO :LOOP",
                        "Pause 5"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(WindowText(screen, 4 + i), rows[i]) << screen;
}

// Types "Pause 5" on line 7 of the saved show.
void Edit(Tmux& t) {
  ASSERT_TRUE(t.WaitWindow(9, "GOTO :LOOP")) << t.Capture();
  t.Repeat("Down", 6);
  t.Literal("Pause 5");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 5")) << t.Capture();
  ASSERT_TRUE(t.WaitCursor(9, 10)) << t.Cursor();
}

// Starts the program on SHOW1.SPT (the saved show) and types "Pause 5" on line 7.
void StartAndEdit(const Tree& tree, Tmux& t) {
  t.Start(tree, tree.Program("SHOW1"));
  Edit(t);
}

int ProgramPid(const Tree& tree) {
  std::string pid;
  Eventually([&] {
    pid = ReadFile(tree.root() / "pid.txt");
    return !pid.empty() && pid.back() == '\n';
  });
  return pid.empty() ? -1 : std::stoi(pid);
}

bool Gone(int pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

TEST_P(TerminalJourney, SmallerThan80By25AndBack) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
  Tmux t(GetParam());
  StartAndEdit(tree, t);

  // Smaller: a notice instead of a clipped screen.
  t.Resize(70, 20);
  ASSERT_TRUE(t.WaitFor(kNotice)) << t.Capture();
  EXPECT_EQ(t.Capture().find("GOTO :LOOP"), std::string::npos) << t.Capture();
  EXPECT_EQ(t.Capture().find("F2=Colors"), std::string::npos) << t.Capture();
  // Wide enough but too short is still too small.
  t.Resize(80, 24);
  EXPECT_TRUE(t.WaitFor(kNotice)) << t.Capture();
  // Keys typed meanwhile change nothing the user cannot see.
  t.Literal("Z");
  t.Keys("C-y");

  // Back to 80 x 25: the whole screen again, the text and the cursor where they were.
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  ASSERT_TRUE(t.WaitWindow(10, "Pause 5")) << t.Capture();
  std::string screen = t.Capture();
  EXPECT_EQ(screen.find(kNotice), std::string::npos) << screen;
  EXPECT_NE(Row(screen, 1).find("Tessaly IV - [PCX type active.]"), std::string::npos) << screen;
  EXPECT_NE(Row(screen, 2).find("F3-File  F4-Tools  F5-Effects"), std::string::npos) << screen;
  EXPECT_EQ(Row(screen, 25).rfind("C:\\SHOWS\\SHOW1.SPT ", 0), 0u) << screen;
  ExpectShowWithPause(screen);
  EXPECT_TRUE(t.WaitCursor(9, 10)) << t.Cursor();

  // The editing goes on where it was.
  t.Literal("0");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 50")) << t.Capture();
  t.Keys("BSpace");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 5")) << t.Capture();

  // Smaller and back with a pull-down menu open: the menu is there again, and still works.
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("DOS Shell")) << t.Capture();
  t.Resize(79, 25);
  ASSERT_TRUE(t.WaitFor(kNotice)) << t.Capture();
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitFor("DOS Shell")) << t.Capture();
  screen = t.Capture();
  EXPECT_NE(screen.find("Print Script"), std::string::npos) << screen;
  EXPECT_NE(screen.find("F2=Colors"), std::string::npos) << screen;
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitGone("DOS Shell")) << t.Capture();
  ExpectShowWithPause(t.Capture());

  // Saved and quit: the file holds the edit.
  t.Keys("M-f");
  ASSERT_TRUE(t.WaitFor("Save Script File")) << t.Capture();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitGone("Save Script File")) << t.Capture();
  EXPECT_TRUE(Eventually([&] { return ReadFile(tree.shows() / "SHOW1.SPT") == WithPause(); }))
      << ReadFile(tree.shows() / "SHOW1.SPT");
  t.Keys("M-F1");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
}

// Hang-up or termination in the middle of an edit: the terminal is given back with no mode left
// on, the unsaved text is in SHOW1.SPT.SAV, the script itself is untouched, and the next start
// asks whether to recover it.
TEST_P(TerminalJourney, HangUpOrTerminationKeepsTheEditAndGivesTheTerminalBack) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig == SIGHUP ? "SIGHUP" : "SIGTERM");
    Tree tree;
    const fs::path script = tree.shows() / "SHOW1.SPT";
    const fs::path recovery = tree.shows() / "SHOW1.SPT.SAV";
    WriteFile(script, Fixture("show_written.spt"));
    Tmux t(GetParam());

    // Nothing changed since the load: nothing to keep.
    t.Start(tree, tree.Program("SHOW1"));
    ASSERT_TRUE(t.WaitWindow(9, "GOTO :LOOP")) << t.Capture();
    int pid = ProgramPid(tree);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    const std::string unchanged = WaitStatus(tree);
    ASSERT_FALSE(unchanged.empty()) << t.Capture();
    EXPECT_EQ(t.Modes(), kModesOff);
    EXPECT_FALSE(fs::exists(recovery));

    // An edit, then the signal.
    StartAndEdit(tree, t);
    pid = ProgramPid(tree);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, sig), 0);
    const std::string status = WaitStatus(tree);
    ASSERT_FALSE(status.empty()) << t.Capture();
    EXPECT_NE(status, "0\n");  // the edit was not saved: no success
    EXPECT_EQ(t.Modes(), kModesOff);
    EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
    EXPECT_NE(t.Capture().find("SHOW1.SPT.SAV"), std::string::npos) << t.Capture();
    EXPECT_EQ(ReadFile(recovery), WithPause());
    EXPECT_EQ(ReadFile(script), Fixture("show_written.spt"));

    // The next start asks; Later leaves the file as it is.
    t.Start(tree, tree.Program("SHOW1"));
    ASSERT_TRUE(t.WaitFor("SHOW1.SPT: unsaved changes of")) << t.Capture();
    t.Keys("l");
    ASSERT_TRUE(t.WaitGone("unsaved changes of")) << t.Capture();
    EXPECT_EQ(ReadFile(recovery), WithPause());
    t.Keys("M-F1");
    ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  }
}

// A hang-up while the file picker is open over the edited text: the same.
TEST_P(TerminalJourney, HangUpInThePickerKeepsTheEdit) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
  Tmux t(GetParam());
  StartAndEdit(tree, t);
  t.Keys("M-s");
  ASSERT_TRUE(t.WaitFor("File To Show")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("pic2.pcx")) << t.Capture();
  const int pid = ProgramPid(tree);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  const std::string status = WaitStatus(tree);
  ASSERT_FALSE(status.empty()) << t.Capture();
  EXPECT_NE(status, "0\n");
  EXPECT_EQ(t.Modes(), kModesOff);
  EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
  EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT.SAV"), WithPause());
  EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT"), Fixture("show_written.spt"));
}

// The terminal itself goes away (its tmux server killed) in the middle of an edit: the program
// ends instead of running on without a terminal, keeps the edit, and keeps the recovery file
// an earlier hang-up left.
TEST_P(TerminalJourney, TerminalKilledKeepsTheEditAndTheOlderRecoveryFile) {
  Tree tree;
  const fs::path script = tree.shows() / "SHOW1.SPT";
  const fs::path recovery = tree.shows() / "SHOW1.SPT.SAV";
  WriteFile(script, Fixture("show_written.spt"));
  WriteFile(recovery, "older lost work\r\n\r\n");
  Tmux t(GetParam());
  t.Start(tree, tree.Program("SHOW1"));
  // The start asks about the recovery file; Later keeps it.
  ASSERT_TRUE(t.WaitFor("SHOW1.SPT: unsaved changes of")) << t.Capture();
  t.Keys("l");
  ASSERT_TRUE(t.WaitGone("unsaved changes of")) << t.Capture();
  Edit(t);
  const int pid = ProgramPid(tree);
  ASSERT_GT(pid, 0);

  t.Stop();
  EXPECT_TRUE(Eventually([&] { return Gone(pid); })) << "the program runs on without a terminal";
  EXPECT_TRUE(Eventually([&] { return ReadFile(recovery) == WithPause(); })) << ReadFile(recovery);
  EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT.SAV.1"), "older lost work\r\n\r\n");
  EXPECT_EQ(ReadFile(script), Fixture("show_written.spt"));
}

// SIGKILL, which nothing can catch, in the middle of an edit: the journal the program wrote
// while it waited holds the edit, and the next start recovers it on a real terminal.
TEST_P(TerminalJourney, KilledProgramsEditIsRecoveredByTheNextStart) {
  Tree tree;
  const fs::path script = tree.shows() / "SHOW1.SPT";
  WriteFile(script, Fixture("show_written.spt"));
  Tmux t(GetParam());
  StartAndEdit(tree, t);
  EXPECT_TRUE(Eventually([&] { return ReadFile(tree.shows() / "SHOW1.SPT.SAV") == WithPause(); }))
      << ReadFile(tree.shows() / "SHOW1.SPT.SAV");
  const int pid = ProgramPid(tree);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_TRUE(Eventually([&] { return Gone(pid); }));
  EXPECT_EQ(ReadFile(script), Fixture("show_written.spt"));

  t.Start(tree, tree.Program("SHOW1"));
  ASSERT_TRUE(t.WaitFor("SHOW1.SPT: unsaved changes of")) << t.Capture();
  EXPECT_NE(t.Capture().find("1 line differs."), std::string::npos) << t.Capture();
  t.Keys("r");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 5")) << t.Capture();
  ExpectShowWithPause(t.Capture());
  // Saved: the journal goes, and Alt+F1 asks nothing.
  t.Keys("M-f");
  ASSERT_TRUE(t.WaitFor("Save Script File")) << t.Capture();
  t.Keys("Enter");
  EXPECT_TRUE(Eventually([&] { return ReadFile(script) == WithPause(); })) << ReadFile(script);
  EXPECT_TRUE(Eventually([&] { return !fs::exists(tree.shows() / "SHOW1.SPT.SAV"); }));
  t.Keys("M-F1");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
}

// The temporary files a save leaves beside the script when it is cut short (.SHOW1.SPT.XXXXXX).
int TemporaryFiles(const Tree& tree) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(tree.shows()))
    if (e.path().filename().string().rfind(".SHOW1.SPT.", 0) == 0) ++n;
  return n;
}

// The other signals that end a program end this one as a hang-up does: the edit kept in the
// recovery file, the terminal given back with its settings from before the start.
TEST_P(TerminalJourney, OtherEndingSignalsKeepTheEditAndGiveTheTerminalBack) {
  const struct {
    int sig;
    const char* name;
  } cases[] = {{SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"}, {SIGALRM, "SIGALRM"},
               {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGPWR, "SIGPWR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
    Tmux t(GetParam());
    StartAndEdit(tree, t);
    const int pid = ProgramPid(tree);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, c.sig), 0);
    const std::string status = WaitStatus(tree);
    ASSERT_FALSE(status.empty()) << t.Capture();
    EXPECT_NE(status, "0\n");
    EXPECT_EQ(t.Modes(), kModesOff);
    EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
    EXPECT_NE(t.Capture().find("SHOW1.SPT.SAV"), std::string::npos) << t.Capture();
    EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT.SAV"), WithPause());
    EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT"), Fixture("show_written.spt"));
    EXPECT_EQ(TemporaryFiles(tree), 0);
  }
}

// Alt+F1 on an unsaved edit, its changes discarded: a normal end with every mode off.
void QuitDiscarding(const Tree& tree, Tmux& t) {
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Discard")) << t.Capture();
  t.Literal("d");
  EXPECT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
}

// SIGPIPE is of no concern to an editor: it goes on, and ends normally later.
TEST_P(TerminalJourney, SigpipeIsIgnored) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
  Tmux t(GetParam());
  StartAndEdit(tree, t);
  const int pid = ProgramPid(tree);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGPIPE), 0);
  t.Literal("0");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 50")) << t.Capture();
  QuitDiscarding(tree, t);
}

// The state letter of a process in /proc ('T' stopped), or 0 when it is gone.
char ProcessState(int pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() ? 0 : stat[paren + 2];
}

// The line settings of the pane's terminal, as stty -g gives them.
std::string PaneSettings(const Tmux& t) {
  const std::string tty = t.Format("#{pane_tty}");
  FILE* f = popen(("stty -g < " + tessaly::testing::Quote(tty)).c_str(), "r");
  if (!f) return "";
  char buf[1024];
  std::string out;
  while (fgets(buf, sizeof buf, f)) out += buf;
  pclose(f);
  return out;
}

// SIGTSTP (job control's stop, here in an orphaned process group, where the kernel would drop a
// default one): the terminal is given back before the program stops; SIGCONT takes it again
// with everything repainted, and the editing goes on.
TEST_P(TerminalJourney, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Tree tree;
  WriteFile(tree.shows() / "SHOW1.SPT", Fixture("show_written.spt"));
  Tmux t(GetParam());
  StartAndEdit(tree, t);
  const std::string modesOn = t.Modes();
  ASSERT_NE(modesOn, kModesOff);
  const int pid = ProgramPid(tree);
  ASSERT_GT(pid, 0);

  ASSERT_EQ(kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(Eventually([&] { return ProcessState(pid) == 'T'; })) << ProcessState(pid);
  EXPECT_TRUE(Eventually([&] { return t.Modes() == kModesOff; })) << t.Modes();
  EXPECT_EQ(PaneSettings(t), ReadFile(tree.root() / "stty.before"));
  // The main screen is back: the editor's text is not on it.
  EXPECT_EQ(t.Capture().find("GOTO :LOOP"), std::string::npos) << t.Capture();

  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_TRUE(t.WaitWindow(10, "Pause 5")) << t.Capture();
  EXPECT_TRUE(Eventually([&] { return t.Modes() == modesOn; })) << t.Modes();
  std::string screen = t.Capture();
  EXPECT_NE(Row(screen, 2).find("F3-File  F4-Tools  F5-Effects"), std::string::npos) << screen;
  ExpectShowWithPause(screen);
  EXPECT_TRUE(t.WaitCursor(9, 10)) << t.Cursor();
  t.Literal("0");
  ASSERT_TRUE(t.WaitWindow(10, "Pause 50")) << t.Capture();
  QuitDiscarding(tree, t);
  EXPECT_EQ(ReadFile(tree.root() / "stty.after"), ReadFile(tree.root() / "stty.before"));
}

// A save that hits the file-size limit (ulimit -f) is a failed save like a full disk: the old
// file intact, no temporary file left, the player not started, the program still running.
TEST_P(TerminalJourney, FileSizeLimitFailsTheSave) {
  Tree tree;
  std::string big;
  for (int i = 0; i < 1000; ++i)
    big += "TEXT line " + std::to_string(i) + std::string(50, '.') + "\r\n";
  WriteFile(tree.shows() / "SHOW1.SPT", big);
  Tmux t(GetParam());
  // 16 blocks are 8 KB (or 16 KB where a block is 1 KB): far less than the 63 KB script.
  t.Start(tree,
          "sh -c " + tessaly::testing::Quote("ulimit -f 16 && exec " + tree.Program("SHOW1")));
  ASSERT_TRUE(t.WaitWindow(4, "TEXT line 0" + std::string(50, '.'))) << t.Capture();
  t.Literal("X");
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("Not saved (File too large)")) << t.Capture();
  EXPECT_EQ(ReadFile(tree.shows() / "SHOW1.SPT"), big);
  EXPECT_EQ(TemporaryFiles(tree), 0);
  EXPECT_FALSE(fs::exists(tree.root() / "played" / "args.txt"));
  EXPECT_FALSE(fs::exists(tree.shows() / "A_TEMP.$$$"));
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Discard")) << t.Capture();  // the edit was never saved
  t.Literal("d");
  EXPECT_EQ(WaitStatus(tree), "0\n") << t.Capture();
  EXPECT_EQ(t.Modes(), kModesOff);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalJourney,
                         ::testing::Values("tmux-256color", "xterm-256color"), TermName);

}  // namespace
}  // namespace journeys
