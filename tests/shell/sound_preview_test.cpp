// A sound file heard from the editor: played through the sound command with row 25 put back
// after; a key stops it and stays for the editor; what cannot be played says why, and a
// missing command says how to choose one.
#include "shell/sound_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "console/headless.h"
#include "dos/dos.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/sound_files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using testing::OneNoteMus;
using testing::OneTimbreBank;
using testing::ParseWav;
using testing::Ramp8;
using testing::ReadFile;
using testing::TempTree;
using testing::VocMaker;
using testing::Widened;

struct Rig {
  TempTree tree{"soundpreview"};
  std::string shows = tree.Dir("SHOWS");
  HeadlessConsole h;
  Dos dos{shows};
  std::string keeper = Script("keep", "exec cat > \"$0.wav\"\n");

  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = tree.Write(name, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }
  std::string Received() { return ReadFile(keeper + ".wav"); }
};

TEST(SoundPreview, AVocPlaysThroughTheCommandAndRow25ComesBack) {
  Rig r;
  r.h.con.PrintAt("row 25 as the editor left it", 25, 1, 10);
  const std::string before = ScreenText(r.h.screen, 25);
  const std::string a = Ramp8(4000);
  const std::string voc = r.tree.Write("SHOWS/BEEP.VOC", VocMaker().Sound(8000, a).End().bytes());
  SoundPreview preview(r.h.con, r.dos, r.keeper);
  std::string why;
  ASSERT_TRUE(preview.Play(voc, "BEEP.VOC", why)) << why;
  const auto wav = ParseWav(r.Received());
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, 8000);
  EXPECT_EQ(wav.samples, Widened(a));
  EXPECT_EQ(ScreenText(r.h.screen, 25), before);
}

TEST(SoundPreview, AKeyStopsTheSoundAndIsLeftForTheEditor) {
  Rig r;
  // A card that plays slowly: ten seconds of sound would take ten seconds.
  const std::string slow = r.Script("slow", "while head -c 800 > /dev/null; do sleep 0.1; done\n");
  const std::string voc =
      r.tree.Write("SHOWS/LONG.VOC", VocMaker().Sound(8000, Ramp8(80000)).End().bytes());
  r.h.io.Key("x");
  SoundPreview preview(r.h.con, r.dos, slow);
  std::string why;
  EXPECT_TRUE(preview.Play(voc, "LONG.VOC", why)) << why;
  EXPECT_EQ(r.h.con.PollKey(), "x");
}

TEST(SoundPreview, AMusFindsItsBankBesideItInAnyCase) {
  Rig r;
  const std::string mus = r.tree.Write("SHOWS/song.mus", OneNoteMus(120));
  r.tree.Write("SHOWS/SONG.snd", OneTimbreBank());
  SoundPreview preview(r.h.con, r.dos, r.keeper);
  std::string why;
  ASSERT_TRUE(preview.Play(mus, "SONG.MUS", why)) << why;
  const auto wav = ParseWav(r.Received());
  ASSERT_TRUE(wav.valid);
  EXPECT_GT(wav.samples.size(), static_cast<size_t>(wav.rate / 5));
  int loudest = 0;
  for (int16_t s : wav.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_GT(loudest, 1000);
}

// The processes whose command line names path (this test's own, unique, temporary path).
int ProcessesNaming(const std::string& path) {
  int found = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string cmdline = ReadFile(e.path() / "cmdline");
    if (cmdline.find(path) != std::string::npos) ++found;
  }
  return found;
}

TEST(SoundPreview, AHangUpWhilePlayingEndsTheSoundCommandAndTheRenderer) {
  for (const char* file : {"LONG.VOC", "LONG.CMF"}) {
    Rig r;
    const std::string slow =
        r.Script("slow", "while head -c 800 > /dev/null; do sleep 0.1; done\n");
    const std::string path =
        std::string(file) == "LONG.VOC"
            ? r.tree.Write("SHOWS/LONG.VOC", VocMaker().Sound(8000, Ramp8(80000)).End().bytes())
            : r.tree.Write("SHOWS/LONG.CMF", testing::OneNoteCmf(120 * 60));
    r.h.io.HangUp();
    SoundPreview preview(r.h.con, r.dos, slow);
    std::string why;
    EXPECT_THROW(preview.Play(path, file, why), InputClosed) << file;
    EXPECT_EQ(ProcessesNaming(slow), 0) << file;
    // Neither the command nor the renderer is left as a child of this program.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << file;
    EXPECT_EQ(errno, ECHILD) << file;
  }
}

struct FailCase {
  const char* name;
  const char* file;  // under SHOWS
  std::string bytes;
  const char* command;  // "keep": the stand-in; else a path under the tree that is not there
  const char* says;
  bool howToChoose;  // the message says how to choose a sound command
};

class SoundPreviewFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(SoundPreviewFails, WithAReasonOnRow25) {
  const FailCase& c = GetParam();
  Rig r;
  const std::string path = r.tree.Write(std::string("SHOWS/") + c.file, c.bytes);
  const std::string command = std::string(c.command) == "keep" ? r.keeper : r.tree.Path(c.command);
  SoundPreview preview(r.h.con, r.dos, command);
  std::string why;
  EXPECT_FALSE(preview.Play(path, c.file, why));
  EXPECT_NE(why.find(c.says), std::string::npos) << why;
  EXPECT_EQ(why.find("--sound CMD") != std::string::npos, c.howToChoose) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundPreviewFails,
    ::testing::Values(
        FailCase{"NoSoundCommand", "BEEP.VOC", VocMaker().Sound(8000, Ramp8(100)).bytes(),
                 "no-player", "The sound command no-player was not found", true},
        FailCase{"DamagedVoc", "CUT.VOC", VocMaker().Sound(8000, Ramp8(100)).bytes().substr(0, 40),
                 "keep", "CUT.VOC: the block at byte 26", false},
        FailCase{"MusWithoutBank", "ALONE.MUS", OneNoteMus(60), "keep",
                 "ALONE.MUS needs its instrument bank: ALONE.SND", false},
        FailCase{"DamagedCmf", "BAD.CMF", "CTMF but no more", "keep", "BAD.CMF cannot be played",
                 false},
        FailCase{"NoSoundAtAll", "README.TXT", "text", "keep", "is no sound file", false}),
    CaseName());

}  // namespace
}  // namespace tessaly
