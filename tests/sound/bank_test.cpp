// An instrument bank (.BNK) turned into the timbre bank (.SND) AdPlug reads: the same
// instruments in the same order, and a MUS song with either bank sounds the same.
#include "sound/bank.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>

#include "sound/music.h"
#include "support/case_name.h"
#include "support/sound_files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using testing::OneInstrumentBnk;
using testing::OneNoteMus;
using testing::OneTimbreBank;
using testing::PutLe;
using testing::TempTree;

TEST(TimbreBank, FromAnInstrumentBankHoldsItsInstruments) {
  std::string snd, why;
  ASSERT_TRUE(TimbreBankFromBnk(OneInstrumentBnk(), snd, why)) << why;
  EXPECT_EQ(snd, OneTimbreBank());
}

std::string WithField(std::string bnk, size_t at, uint32_t value, int bytes) {
  std::string v;
  PutLe(v, value, bytes);
  return bnk.replace(at, static_cast<size_t>(bytes), v);
}

struct RefuseCase {
  const char* name;
  std::string bnk;
  const char* says;
};

class TimbreBankRefused : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(TimbreBankRefused, WithAReason) {
  std::string snd, why;
  EXPECT_FALSE(TimbreBankFromBnk(GetParam().bnk, snd, why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
  EXPECT_TRUE(snd.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Banks, TimbreBankRefused,
    ::testing::Values(
        RefuseCase{"NoSignature", WithField(OneInstrumentBnk(), 2, 0x41444C41, 4),
                   "not an instrument bank"},
        RefuseCase{"CutInItsHeader", OneInstrumentBnk().substr(0, 20), "not an instrument bank"},
        RefuseCase{"NamesOutside", WithField(OneInstrumentBnk(), 12, 0xFFFFFFF0, 4), "outside"},
        RefuseCase{"TooManyNames", WithField(OneInstrumentBnk(), 10, 900, 2), "outside"},
        RefuseCase{"DataOutside", WithField(OneInstrumentBnk(), 16, 0x7FFFFFFF, 4), "outside"},
        RefuseCase{"InstrumentOutside", WithField(OneInstrumentBnk(), 28, 5, 2),
                   "instrument 1 of the bank points outside it"},
        RefuseCase{"InstrumentCutShort",
                   OneInstrumentBnk().substr(0, OneInstrumentBnk().size() - 1), "instrument 1"}),
    CaseName());

std::vector<char> Render(const std::string& song, const std::string& dir) {
  MusicSource src;
  std::string why, bytes;
  const FindBeside find = [dir](const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const std::string path = dir + "/" + upper;
    return access(path.c_str(), F_OK) == 0 ? path : std::string();
  };
  EXPECT_TRUE(src.Start(song, "SONG.MUS", find, {}, why)) << why;
  for (;;) {
    const auto step = src.Take(bytes, 4096, why);
    if (step == SoundSource::Step::Ended) break;
    EXPECT_NE(step, SoundSource::Step::Failed) << why;
    if (step == SoundSource::Step::Failed) break;
    if (step == SoundSource::Step::Waiting) {
      pollfd p = {src.WaitFd(), POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  return std::vector<char>(bytes.begin(), bytes.end());
}

TEST(TimbreBank, ASongSoundsTheSameWithEitherBank) {
  TempTree snd("bank"), bnk("bank"), none("bank");
  snd.Write("SONG.SND", OneTimbreBank());
  bnk.Write("SONG.BNK", OneInstrumentBnk());
  const auto withSnd = Render(snd.Write("SONG.MUS", OneNoteMus(120)), snd.root().string());
  const auto withBnk = Render(bnk.Write("SONG.MUS", OneNoteMus(120)), bnk.root().string());
  const auto withNone = Render(none.Write("SONG.MUS", OneNoteMus(120)), none.root().string());
  ASSERT_FALSE(withSnd.empty());
  EXPECT_EQ(withSnd, withBnk);
  // Without a bank AdPlug plays its own stand-in instrument: the bank made a difference.
  EXPECT_NE(withSnd, withNone);
}

}  // namespace
}  // namespace tessaly
