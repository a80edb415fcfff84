// Journeys with a DOS player: F10 runs the tests' own DOS player (16-bit, built by nasm) inside
// the real DOSBox, headless (SDL's dummy drivers), and the editor comes back where it was; a
// --dosbox wrapper; each way it can fail, told on row 25 with the editor still there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "journeys/journey_rig.h"
#include "support/need.h"

namespace journeys {
namespace {

const fs::path kDosPlayers = TESSALY_DOS_PLAYER_DIR;

bool HaveDosbox() {
  return system("command -v dosbox >/dev/null 2>&1") == 0;
}

// Row 24 shows the cursor's line and column in the frame ("  12:  1").
std::string Position(int line, int column) {
  char text[32];
  snprintf(text, sizeof text, "%4d:%3d", line, column);
  return text;
}

std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "Delay " + std::to_string(i) + "\r\n";
  return text;
}

class DosPlayerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    TESSALY_NEED(HaveTmux(), "tmux is not installed");
    TESSALY_NEED(HaveDosbox(), "dosbox is not installed");
    TESSALY_NEED(fs::exists(kDosPlayers / "KV4.EXE"), "nasm did not build the DOS player");
    // The user's own DOSBox configuration: its [autoexec] mounts D: somewhere else, which ours
    // mounts again to the editor's D:.
    WriteFile(
        tree_.root() / "home/.dosbox/dosbox-0.74-3.conf",
        "[cpu]\ncycles=max\n[autoexec]\nmount d " + (tree_.root() / "ZDRIVE").string() + "\nd:\n");
    WriteFile(tree_.root() / "PICS/A.GIF", "PICTURE ON D");
    WriteFile(tree_.shows() / "SHOW1.SPT", Lines(30));
  }

  // The program in a headless environment for DOSBox (no X, SDL's dummy drivers, a home of its
  // own), with D: on the pictures and Z: inside the tree.
  std::string Program(const std::string& options, const std::string& env = "") const {
    return "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_STATE_HOME SDL_VIDEODRIVER=dummy "
           "SDL_AUDIODRIVER=dummy HOME=" +
           Quote((tree_.root() / "home").string()) + " " + env + " " + Quote(TESSALY_BINARY) +
           " --drive " + Quote("D=" + (tree_.root() / "PICS").string()) + " --drive " +
           Quote("Z=" + (tree_.root() / "ZDRIVE").string()) + " " + options;
  }

  void Copy(const std::string& player, const fs::path& to, fs::perms perms) const {
    fs::copy_file(kDosPlayers / player, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, perms);
  }

  // A script in the tree with the execute bit.
  fs::path Script(const std::string& name, const std::string& body) const {
    const fs::path p = tree_.root() / name;
    WriteFile(p, "#!/bin/sh\n" + body);
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }

  // Waits until the editor is up (again) with the cursor on line, column 1.
  bool WaitEditorAt(const Tmux& t, int line) const {
    return Eventually([&] {
      const std::string screen = t.Capture();
      return Row(screen, 24).find(Position(line, 1)) != std::string::npos &&
             screen.find("F2=Colors") != std::string::npos;
    });
  }

  Tree tree_;
};

// The nice value of a process (the 19th field of /proc/PID/stat), "" when it cannot be read.
std::string NiceOf(std::string pid) {
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return "";
  std::istringstream fields(stat.substr(paren + 2));
  std::string f;
  for (int i = 3; i <= 19 && fields >> f; ++i) {
  }
  return f;
}

TEST_F(DosPlayerJourney, F10RunsTheShowInDosboxAndTheEditorComesBackOnTheSameLineAndMask) {
  Copy("KV4.COM", tree_.shows() / "KV4.COM", fs::perms::owner_read | fs::perms::owner_write);
  // Resumed from an earlier run: line 3, the GIF pictures of D:.
  WriteFile(tree_.shows() / "A_TEMP.$$$",
            "C:\\SHOWS\\SHOW1.SPT\r\n 1 \r\n 3 \r\nD:\\*.GIF\r\n 0             0             0 "
            "            0 \r\n");
  Tmux t("xterm-256color");
  t.Start(tree_, Program("--player " + Quote("./KV4.COM  D:\\A.GIF")));
  ASSERT_TRUE(WaitEditorAt(t, 3)) << t.Capture();
  ASSERT_NE(Row(t.Capture(), 1).find("[GIF type active.]"), std::string::npos) << t.Capture();
  t.Repeat("Down", 9);
  ASSERT_TRUE(WaitEditorAt(t, 12)) << t.Capture();
  const std::string pid = tessaly::testing::WaitForLine(tree_.root() / "pid.txt");
  const std::string niceBefore = NiceOf(pid);
  ASSERT_NE(niceBefore, "");
  t.Keys("F10");

  // The player ran in C:\SHOWS, got its tail, read the hand-over file and the picture on D:.
  const std::string played = tessaly::testing::WaitForLine(tree_.shows() / "PLAYED.TXT");
  EXPECT_EQ(played,
            "C:\\SHOWS\r\n D:\\A.GIF\r\nC:\\SHOWS\\SHOW1.SPT\r\n 1 \r\n 12 \r\n*.GIF\r\n 0        "
            "     0             0             0 \r\nSEEN PICTURE ON D\r\n");
  // The editor started again from the hand-over file: the same line, the same picture type.
  ASSERT_TRUE(WaitEditorAt(t, 12)) << t.Capture();
  EXPECT_NE(Row(t.Capture(), 1).find("[GIF type active.]"), std::string::npos) << t.Capture();
  // At the priority it had: DOSBox raises that of its process group, which is the editor's.
  EXPECT_EQ(NiceOf(pid), niceBefore);
  // What DOSBox wrote went to its log, not over the terminal.
  EXPECT_NE(ReadFile(tree_.root() / "home/.local/state/tessaly/dosbox.log"), "");
  EXPECT_NE(Row(t.Capture(), 25).find("C:\\SHOWS\\SHOW1.SPT"), std::string::npos) << t.Capture();
  EXPECT_TRUE(Eventually([&] { return !fs::exists(tree_.shows() / "A_TEMP.$$$"); }));
  t.Keys("M-F1");
  EXPECT_EQ(WaitStatus(tree_), "0\n");
}

TEST_F(DosPlayerJourney, AnMzKv4ExeWithTheExecuteBitRunsInDosboxNotInAShell) {
  Copy("KV4.EXE", tree_.shows() / "KV4.EXE", fs::perms::owner_all);
  Tmux t("tmux-256color");
  t.Start(tree_, Program("SHOW1"));
  ASSERT_TRUE(WaitEditorAt(t, 1)) << t.Capture();
  t.Keys("Down Down");
  ASSERT_TRUE(WaitEditorAt(t, 3)) << t.Capture();
  t.Keys("F10");
  const std::string played = tessaly::testing::WaitForLine(tree_.shows() / "PLAYED.TXT");
  const std::string start = "C:\\SHOWS\r\n\r\nC:\\SHOWS\\SHOW1.SPT\r\n 1 \r\n 3 \r\n";
  EXPECT_EQ(played.substr(0, start.size()), start) << played;
  ASSERT_TRUE(WaitEditorAt(t, 3)) << t.Capture();
  t.Keys("M-F1");
  EXPECT_EQ(WaitStatus(tree_), "0\n");
}

TEST_F(DosPlayerJourney, DosboxWrapperShowsTheNoteAndTheNewStartFollowsTheHandOverFile) {
  Copy("KV4.EXE", tree_.shows() / "KV4.EXE", fs::perms::owner_read | fs::perms::owner_write);
  const fs::path root = tree_.root();
  // The wrapper notes what it got, waits to be let go, runs DOSBox, then moves the cursor line
  // of the hand-over file to 5, as a player that changes it would.
  const fs::path wrapper = Script(
      "mydosbox.sh", "echo \"$@\" > " + Quote((root / "wrapper.txt").string()) +
                         "\n"
                         "shift\n"
                         "while [ ! -e " +
                         Quote((root / "go").string()) +
                         " ]; do sleep 0.1; done\n"
                         "dosbox \"$@\" || exit $?\n"
                         "f='A_TEMP.$$$'\n"
                         "{ head -n 2 \"$f\"; printf ' 5 \\r\\n'; tail -n +4 \"$f\"; } > t.$$\n"
                         "mv t.$$ \"$f\"\n");
  Tmux t("xterm-256color");
  t.Start(tree_, Program("--dosbox " + Quote(wrapper.string() + " FIRST") + " SHOW1"));
  ASSERT_TRUE(WaitEditorAt(t, 1)) << t.Capture();
  t.Repeat("Down", 7);
  ASSERT_TRUE(WaitEditorAt(t, 8)) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("Running the show in DOSBox: close its window to return")) << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "0");  // the terminal was given back
  const std::string args = tessaly::testing::WaitForLine(root / "wrapper.txt");
  EXPECT_EQ(args.substr(0, 22), "FIRST -userconf -conf ") << args;
  WriteFile(root / "go", "");
  ASSERT_TRUE(WaitEditorAt(t, 5)) << t.Capture();
  EXPECT_TRUE(fs::exists(tree_.shows() / "PLAYED.TXT"));
  EXPECT_NE(ReadFile(tree_.shows() / "PLAYED.TXT").find("\r\n 8 \r\n"), std::string::npos);
  t.Keys("M-F1");
  EXPECT_EQ(WaitStatus(tree_), "0\n");
}

TEST_F(DosPlayerJourney, EachFailureIsToldOnRow25WithTheScriptSavedAndTheEditorStillThere) {
  Copy("KV4.EXE", tree_.shows() / "KV4.EXE", fs::perms::owner_all);
  // What DOSBox says goes to its log, and the last of it to row 25.
  const fs::path failing =
      Script("failing-dosbox",
             "echo 'CONFIG:Loading primary settings'\necho 'SDL:no audio' >&2\nexit 3\n");
  fs::create_directories(tree_.root() / "nothing");
  struct Case {
    std::string what, options, env, message;
  };
  const Case cases[] = {
      {"dosbox not installed", "", "PATH=" + Quote((tree_.root() / "nothing").string()),
       "Script saved. KV4.EXE is for DOS: install dosbox or use --dosbox CMD or --player"},
      {"no display", "", "SDL_VIDEODRIVER=",
       "Player not started: no display for DOSBox's window (DISPLAY is not set)"},
      {"dosbox cannot start", "--dosbox /nonexistent/dosbox", "", "DOSBox not started ("},
      {"dosbox fails", "--dosbox " + Quote(failing.string()), "",
       "DOSBox failed (exit status 3): CONFIG:Loading primary settings / SDL:no audio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tmux t("tmux-256color");
    t.Start(tree_, Program(c.options + " SHOW1", c.env));
    ASSERT_TRUE(WaitEditorAt(t, 1)) << t.Capture();
    t.Keys("Down");
    t.Literal("X");
    ASSERT_TRUE(t.WaitWindow(5, "Xelay 2")) << t.Capture();
    t.Keys("F10");
    ASSERT_TRUE(t.WaitFor(c.message)) << t.Capture();
    EXPECT_FALSE(fs::exists(tree_.shows() / "A_TEMP.$$$"));
    EXPECT_NE(ReadFile(tree_.shows() / "SHOW1.SPT").find("\r\nXelay 2\r\n"), std::string::npos);
    // Still editing, from the same line.
    t.Keys("Down Home");
    EXPECT_TRUE(WaitEditorAt(t, 3)) << t.Capture();
    t.Keys("M-F1");
    EXPECT_EQ(WaitStatus(tree_), "0\n");
    WriteFile(tree_.shows() / "SHOW1.SPT", Lines(30));
  }
}

TEST_F(DosPlayerJourney, ADirectoryThatIsNoShortNameIsNamedForRenaming) {
  const fs::path dir = tree_.root() / "My Shows";
  fs::create_directories(dir);
  Copy("KV4.EXE", dir / "KV4.EXE", fs::perms::owner_all);
  Tmux t("tmux-256color");
  tessaly::testing::PaneSpec pane;
  pane.dir = dir.string();
  t.TmuxSession::Start(Program("X"), pane);
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Keys("F10");
  ASSERT_TRUE(t.WaitFor("Rename \"My Shows\" to an 8.3 name: DOSBox cannot enter C:\\My Shows"))
      << t.Capture();
  EXPECT_FALSE(fs::exists(dir / "A_TEMP.$$$"));
  EXPECT_TRUE(fs::exists(dir / "WORKING.SPT"));
  t.Keys("M-F1");
  EXPECT_TRUE(t.WaitDead());
}

}  // namespace
}  // namespace journeys
