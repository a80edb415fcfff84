// Sound played through a stand-in sound command (a script of the test's own that keeps what
// it reads): the WAV stream it gets holds the samples of the file; a missing or failing command
// and a failing renderer are reported, and a stop ends the command.
#include "sound/playback.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "sound/music.h"
#include "sound/voc.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/sound_files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using testing::OneNoteCmf;
using testing::ParseWav;
using testing::Ramp8;
using testing::ReadFile;
using testing::TempTree;
using testing::VocMaker;
using testing::Widened;

std::string Script(const TempTree& tree, const std::string& name, const std::string& body) {
  const std::string path = tree.Write(name, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

TEST(PlaySound, TheCommandGetsAWavOfTheVocSamples) {
  TempTree tree("play");
  const std::string keeper = Script(tree, "keep", "exec cat > \"$1\"\n");
  const std::string a = Ramp8(5000), b = Ramp8(333, 7, 11);
  VocSound sound;
  std::string why;
  ASSERT_TRUE(
      ParseVoc(VocMaker().Sound(8000, a).Silence(10, 8000).Continue(b).End().bytes(), sound, why))
      << why;
  VocSource src(std::move(sound));
  const PlayOutcome out = PlaySound({keeper, tree.Path("got.wav")}, src, {});
  ASSERT_TRUE(out.ok) << out.why;
  EXPECT_FALSE(out.stopped);
  const auto wav = ParseWav(ReadFile(tree.Path("got.wav")));
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, 8000);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  std::vector<int16_t> expected = Widened(a);
  expected.resize(expected.size() + 10);
  // A continuation block takes the form of the sound block before it.
  const auto tail = Widened(b);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(wav.samples, expected);
}

TEST(PlaySound, TheCommandGetsTheRenderedSong) {
  TempTree tree("play");
  const std::string keeper = Script(tree, "keep", "exec cat > \"$1\"\n");
  MusicSource src;
  std::string why;
  ASSERT_TRUE(src.Start(tree.Write("SONG.CMF", OneNoteCmf(120)), "SONG.CMF", {}, {}, why)) << why;
  const PlayOutcome out = PlaySound({keeper, tree.Path("got.wav")}, src, {});
  ASSERT_TRUE(out.ok) << out.why;
  const auto wav = ParseWav(ReadFile(tree.Path("got.wav")));
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, src.Format().rate);
  EXPECT_GE(wav.samples.size(), static_cast<size_t>(wav.rate));  // the note's second at least
  int loudest = 0;
  for (int16_t s : wav.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_GT(loudest, 1000);
}

struct FailCase {
  const char* name;
  std::string body;  // the stand-in's script; empty: no such command
  const char* says;
};

class PlaySoundFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(PlaySoundFails, WithTheReason) {
  const FailCase& c = GetParam();
  TempTree tree("play");
  const std::string command =
      c.body.empty() ? tree.Path("no-such-player") : Script(tree, "player", c.body);
  VocSound sound;
  std::string why;
  ASSERT_TRUE(ParseVoc(VocMaker().Sound(8000, Ramp8(200000)).bytes(), sound, why)) << why;
  VocSource src(std::move(sound));
  const PlayOutcome out = PlaySound({command}, src, {});
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.why.find(c.says), std::string::npos) << out.why;
}

INSTANTIATE_TEST_SUITE_P(
    Command, PlaySoundFails,
    ::testing::Values(
        FailCase{"NotThere", "", "The sound command no-such-player was not found"},
        FailCase{"FailsAtOnce", "echo 'audio open error: no such device' >&2\nexit 1\n",
                 "player: audio open error: no such device"},
        // The last line is the reason; the program's name and a place in its source are left
        // out.
        FailCase{"SaysMuchFirst",
                 "echo 'LIB conf.c:85:(card) no card 0' >&2\n"
                 "echo 'player: main:831: audio open error: No such file' >&2\nexit 1\n",
                 "player: audio open error: No such file"},
        FailCase{"FailsSilently", "exit 3\n", "player failed (exit status 3)"},
        FailCase{"StopsReading", "head -c 100 > /dev/null\n", "stopped taking the sound"}),
    CaseName());

TEST(PlaySound, AStopEndsTheCommand) {
  TempTree tree("play");
  // A player that takes its time: a second of sound is a second of reading.
  const std::string slow =
      Script(tree, "slow", "while head -c 1000 > /dev/null; do sleep 0.05; done\n");
  VocSound sound;
  std::string why;
  ASSERT_TRUE(ParseVoc(VocMaker().Sound(8000, Ramp8(200000)).bytes(), sound, why)) << why;
  VocSource src(std::move(sound));
  int looks = 0;
  const PlayOutcome out = PlaySound({slow}, src, [&] { return ++looks > 3; });
  EXPECT_TRUE(out.ok) << out.why;
  EXPECT_TRUE(out.stopped);
}

TEST(PlaySound, ARendererThatHangsIsEndedAndNamed) {
  TempTree tree("play");
  const std::string keeper = Script(tree, "keep", "exec cat > \"$1\"\n");
  MusicSource src;
  RenderLimits limits;
  limits.stallMs = 200;
  limits.fault = "hang";
  std::string why;
  ASSERT_TRUE(src.Start(tree.Write("HANG.CMF", OneNoteCmf(60)), "HANG.CMF", {}, limits, why));
  const PlayOutcome out = PlaySound({keeper, tree.Path("got.wav")}, src, {});
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.why.find("the music renderer for HANG.CMF gave no sound"), std::string::npos)
      << out.why;
}

}  // namespace
}  // namespace tessaly
