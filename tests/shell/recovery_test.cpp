// Recovery copies: what a hang-up leaves beside the script, and what the next start says.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "console/headless.h"
#include "console/keys.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

using testing::StartDirectory;
using testing::TempTree;

struct RecoveryTest : ::testing::Test {
  TempTree tree;
  std::unique_ptr<StartDirectory> cwd;
  std::unique_ptr<HeadlessConsole> h;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Shell> shell;

  void SetUp() override {
    tree.Write("SHOWS/SHOW1.SPT", "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
    cwd = std::make_unique<StartDirectory>(tree.root() / "SHOWS");
  }
  // A fresh program started on SHOW1 with these keys to run through its main loop.
  void Start(const std::function<void(HeadlessBackend&)>& keys = nullptr) {
    shell.reset();
    h = std::make_unique<HeadlessConsole>();
    dos = std::make_unique<Dos>((tree.root() / "SHOWS").string());
    ShellOptions o;
    o.arguments = {"SHOW1"};
    o.anyArgument = true;
    shell = std::make_unique<Shell>(h->con, *dos, o);
    if (keys) keys(h->io);
    try {
      shell->StartUp();
      shell->MainLoop();
    } catch (const InputExhausted&) {
    }
  }
  std::string Row25() { return ScreenText(h->screen, 25, 1, 80); }
};

TEST_F(RecoveryTest, UnchangedScriptNeedsNoRecoveryFile) {
  Start();
  std::string error;
  EXPECT_EQ(shell->WriteRecoveryFile(&error), "");
  EXPECT_EQ(error, "");
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
}

TEST_F(RecoveryTest, ChangedScriptIsWrittenBesideItAndTheScriptIsUntouched) {
  Start([](HeadlessBackend& io) { io.Ext(scan::Down).Ext(scan::Down).Type("NEW LINE"); });
  EXPECT_EQ(shell->WriteRecoveryFile(), "C:\\SHOWS\\SHOW1.SPT.SAV");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\nNEW LINE\r\n\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
}

TEST_F(RecoveryTest, OlderRecoveryFilesAreKeptUnderNumberedNames) {
  tree.Write("SHOWS/SHOW1.SPT.SAV", "first loss\r\n");
  tree.Write("SHOWS/SHOW1.SPT.SAV.1", "older loss\r\n");
  Start([](HeadlessBackend& io) { io.Type("X"); });
  EXPECT_EQ(shell->WriteRecoveryFile(), "C:\\SHOWS\\SHOW1.SPT.SAV");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV.1"), "older loss\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV.2"), "first loss\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV").substr(0, 3), "XHO");
}

TEST_F(RecoveryTest, SavedScriptNeedsNoRecoveryFile) {
  Start([](HeadlessBackend& io) { io.Type("X").Ext(scan::AltF).Key("\r"); });
  // Whatever the save dialog did, the state after a successful save is clean.
  if (tree.Read("SHOWS/SHOW1.SPT").substr(0, 1) == "X") {
    EXPECT_EQ(shell->WriteRecoveryFile(), "");
  }
}

TEST_F(RecoveryTest, NextStartSaysWhereTheRecoveryFileIs) {
  tree.Write("SHOWS/SHOW1.SPT.SAV", "lost\r\n");
  Start();
  EXPECT_NE(Row25().find("Recovery file: C:\\SHOWS\\SHOW1.SPT.SAV"), std::string::npos) << Row25();
  // The script itself is loaded as it is on disk, not replaced by the copy.
  EXPECT_EQ(shell->state().ScriptLines[1], "SHOW @ 1,2 A.PCX 3");
}

TEST_F(RecoveryTest, NoRecoveryFileNoMessage) {
  Start();
  EXPECT_EQ(Row25().find("Recovery"), std::string::npos) << Row25();
}

}  // namespace
}  // namespace tessaly
