// Journey: sounds heard from the real program in a real terminal through a stand-in sound
// command that plays slowly and keeps what it gets. Ctrl-O on a sound line and F3 in the
// picker play it with row 25 saying so; a key stops it (the command is gone) and still does
// what it does; a hang-up while it plays ends the command with the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "journeys/journey_rig.h"
#include "support/need.h"
#include "support/sound_files.h"

namespace journeys {
namespace {

class SoundJourney : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { TESSALY_NEED(HaveTmux(), "tmux is not installed"); }
};

// The stand-in sound card: its process id, then what it reads, a little at a time (a second of
// the test's sound takes it a few seconds).
std::string SlowPlayer(const Tree& tree) {
  const fs::path p = tree.root() / "slowplay";
  WriteFile(p,
            "#!/bin/sh\n"
            "echo $$ > " +
                Quote((tree.root() / "player.pid").string()) +
                "\n"
                "while head -c 4000 >> " +
                Quote((tree.root() / "got.wav").string()) + "; do sleep 0.2; done\n");
  fs::permissions(p, fs::perms::owner_all);
  return p.string();
}

// The stand-in's process id once it has started, -1 if it never did.
int PlayerPid(const Tree& tree) {
  const std::string pid = tessaly::testing::WaitForLine(tree.root() / "player.pid");
  return pid.empty() ? -1 : std::stoi(pid);
}

bool Gone(int pid) {
  return Eventually([&] { return kill(pid, 0) != 0; });
}

TEST_P(SoundJourney, PlayedFromALineAndFromThePickerAndStoppedByAKey) {
  Tree tree;
  // Ten seconds of 8 kHz sound.
  WriteFile(tree.shows() / "BEEP.VOC",
            tessaly::testing::VocMaker().Sound(8000, tessaly::testing::Ramp8(80000)).End().bytes());
  WriteFile(tree.shows() / "S.SPT", "SBPlay BEEP.VOC\r\n");
  Tmux t(GetParam());
  t.Start(tree, tree.Program("--sound " + Quote(SlowPlayer(tree)) + " S"));
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();

  // Ctrl-O: row 25 says what plays; the stand-in gets the WAV stream's header and samples.
  t.Keys("C-o");
  ASSERT_TRUE(t.WaitFor("Playing BEEP.VOC  -  any key stops it")) << t.Capture();
  int pid = PlayerPid(tree);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Eventually([&] { return ReadFile(tree.root() / "got.wav").size() > 44; }));
  EXPECT_EQ(ReadFile(tree.root() / "got.wav").substr(0, 4), "RIFF");
  // End stops it: the command is ended, row 25 is back, and the cursor went to the line's end.
  t.Keys("End");
  ASSERT_TRUE(t.WaitFor("F2=Colors  F10=Run Script")) << t.Capture();
  EXPECT_TRUE(Gone(pid));
  EXPECT_TRUE(t.WaitCursor(18, 4)) << t.Cursor();  // after the line's 16 characters

  // F3 in the picker of SBPlay (F8, Enter): the highlighted file plays over the picker, a key
  // stops it (Down, which the list then takes), and the picker is still there to pick from.
  fs::remove(tree.root() / "player.pid");
  t.Keys("F8");
  ASSERT_TRUE(t.WaitFor("SBPlay")) << t.Capture();
  t.Keys("Enter");
  ASSERT_TRUE(t.WaitFor("Choose Sound File")) << t.Capture();
  ASSERT_TRUE(t.WaitFor("beep.voc")) << t.Capture();
  t.Keys("Tab");
  t.Keys("b");
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("Playing BEEP.VOC")) << t.Capture();
  pid = PlayerPid(tree);
  ASSERT_GT(pid, 0);
  EXPECT_NE(t.Capture().find("Choose Sound File"), std::string::npos);
  t.Keys("Down");
  ASSERT_TRUE(t.WaitGone("Playing BEEP.VOC")) << t.Capture();
  EXPECT_TRUE(Gone(pid));
  EXPECT_NE(t.Capture().find("Choose Sound File"), std::string::npos) << t.Capture();
  t.Keys("Escape");
  ASSERT_TRUE(t.WaitGone("Choose Sound File")) << t.Capture();
  t.Keys("M-F1");
  ASSERT_EQ(WaitStatus(tree), "0\n") << t.Capture();
}

TEST_P(SoundJourney, AHangUpWhileASongPlaysEndsTheSoundCommandWithTheProgram) {
  Tree tree;
  WriteFile(tree.shows() / "TUNE.CMF", tessaly::testing::OneNoteCmf(120 * 60));
  WriteFile(tree.shows() / "S.SPT", "CMFPlay TUNE.CMF\r\n");
  Tmux t(GetParam());
  t.Start(tree, tree.Program("--sound " + Quote(SlowPlayer(tree)) + " S"));
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Keys("C-o");
  ASSERT_TRUE(t.WaitFor("Playing TUNE.CMF")) << t.Capture();
  const int player = PlayerPid(tree);
  ASSERT_GT(player, 0);
  const std::string program = tessaly::testing::WaitForLine(tree.root() / "pid.txt");
  ASSERT_FALSE(program.empty());
  ASSERT_EQ(kill(std::stoi(program), SIGHUP), 0);
  EXPECT_FALSE(WaitStatus(tree).empty()) << t.Capture();
  EXPECT_TRUE(Gone(player));
}

INSTANTIATE_TEST_SUITE_P(Terms, SoundJourney, ::testing::Values("tmux-256color"), TermName);

}  // namespace
}  // namespace journeys
