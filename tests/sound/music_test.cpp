// Music rendered in a child: a song the test makes comes out as sound of its length; a damaged
// song, and a renderer that loops, crashes or grows, end in a message naming it, never a hang.
#include "sound/music.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/case_name.h"
#include "support/sound_files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using testing::OneNoteCmf;
using testing::Samples16;
using testing::TempTree;

struct Rendered {
  SoundSource::Step last = SoundSource::Step::More;
  std::string why;
  std::vector<int16_t> samples;
};

// Everything the renderer gives, waiting on its descriptor as a player would.
Rendered RenderAll(MusicSource& src) {
  Rendered r;
  std::string bytes;
  for (;;) {
    r.last = src.Take(bytes, 4096, r.why);
    if (r.last == SoundSource::Step::Ended || r.last == SoundSource::Step::Failed) break;
    if (r.last == SoundSource::Step::Waiting) {
      pollfd p = {src.WaitFd(), POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  r.samples = Samples16(bytes);
  return r;
}

Rendered RenderFile(const std::string& path, const std::string& name, RenderLimits limits = {}) {
  MusicSource src;
  std::string why;
  Rendered r;
  if (!src.Start(path, name, {}, limits, why)) {
    r.last = SoundSource::Step::Failed;
    r.why = why;
    return r;
  }
  return RenderAll(src);
}

int Loudest(const std::vector<int16_t>& s) {
  int m = 0;
  for (int16_t v : s) m = std::max(m, std::abs(static_cast<int>(v)));
  return m;
}

TEST(MusicRender, ASongOfOneNoteSoundsForTheNotesLength) {
  TempTree tree("music");
  const Rendered shortSong = RenderFile(tree.Write("SHORT.CMF", OneNoteCmf(60)), "SHORT.CMF");
  const Rendered longSong = RenderFile(tree.Write("long.cmf", OneNoteCmf(60 + 240)), "long.cmf");
  ASSERT_EQ(shortSong.last, SoundSource::Step::Ended) << shortSong.why;
  ASSERT_EQ(longSong.last, SoundSource::Step::Ended) << longSong.why;
  EXPECT_GT(Loudest(shortSong.samples), 1000);
  EXPECT_GT(Loudest(longSong.samples), 1000);
  // The note is held half a second in one and two seconds longer in the other; the song's
  // steps come 120 times a second.
  const PcmFormat f = MusicSource().Format();
  EXPECT_GE(static_cast<int>(shortSong.samples.size()), f.rate / 2);
  const int step = f.rate / 120 + 1;
  EXPECT_NEAR(static_cast<int>(longSong.samples.size() - shortSong.samples.size()), 2 * f.rate,
              step);
}

TEST(MusicRender, NoMusicFileIsRefusedBeforeAnythingStarts) {
  TempTree tree("music");
  MusicSource src;
  std::string why;
  EXPECT_FALSE(src.Start(tree.Write("SONG.VOC", "x"), "SONG.VOC", {}, {}, why));
  EXPECT_NE(why.find("no music file"), std::string::npos) << why;
}

constexpr bool kAddressSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

struct FailCase {
  const char* name;
  std::string file;   // SONG.CMF's bytes
  const char* fault;  // the renderer's test fault, "" none
  const char* says;
  bool needsMemoryLimit = false;
};

class MusicFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(MusicFails, WithAMessageNamingIt) {
  const FailCase& c = GetParam();
  if (c.needsMemoryLimit && kAddressSanitized)
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room for a memory limit";
  TempTree tree("music");
  RenderLimits limits;
  limits.stallMs = 300;
  limits.fault = c.fault;
  const std::string name = std::string(c.name) == "MusWithoutItsBank" ? "SONG.MUS" : "SONG.CMF";
  const Rendered r = RenderFile(tree.Write(name, c.file), name, limits);
  EXPECT_EQ(r.last, SoundSource::Step::Failed);
  EXPECT_NE(r.why.find(c.says), std::string::npos) << r.why;
  EXPECT_NE(r.why.find(name), std::string::npos) << r.why;
}

INSTANTIATE_TEST_SUITE_P(
    Renderer, MusicFails,
    ::testing::Values(
        FailCase{"NotASong", "CTMF and then nothing a song has", "", "cannot be played"},
        FailCase{"Empty", "", "", "cannot be played"},
        FailCase{"MusWithoutItsBank", std::string(70, '\0'), "", "instrument bank"},
        FailCase{"RendererLoops", OneNoteCmf(60), "loop", "gave no sound for 0.3 s and was ended"},
        FailCase{"RendererCrashes", OneNoteCmf(60), "crash", "failed (signal 6"},
        FailCase{"RendererGrowsPastItsMemory", OneNoteCmf(60), "grow", "failed", true}),
    CaseName());

}  // namespace
}  // namespace tessaly
