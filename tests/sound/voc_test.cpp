// VOC files of each block kind, made here, decoded to the samples they were made of; files that
// are cut short or say what cannot be are refused with a reason.
#include "sound/voc.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "support/case_name.h"
#include "support/sound_files.h"

namespace tessaly {
namespace {

using testing::PutLe;
using testing::Ramp16;
using testing::Ramp8;
using testing::Samples16;
using testing::VocMaker;
using testing::Widened;

// All the samples a source gives, taken in pieces of an odd size.
std::vector<int16_t> Drain(SoundSource& src, size_t limitFrames = 1 << 22) {
  std::string bytes, why;
  while (bytes.size() / 2 < limitFrames) {
    const auto step = src.Take(bytes, 1002, why);
    if (step == SoundSource::Step::Ended) break;
    EXPECT_EQ(step, SoundSource::Step::More) << why;
    if (step != SoundSource::Step::More) break;
  }
  return Samples16(bytes);
}

std::vector<int16_t> Concat(std::vector<std::vector<int16_t>> parts) {
  std::vector<int16_t> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<int16_t> Repeated(const std::vector<int16_t>& v, int times) {
  std::vector<int16_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), v.begin(), v.end());
  return out;
}

struct PlayCase {
  const char* name;
  std::string file;
  int rate, channels;
  std::vector<int16_t> samples;
};

class VocPlays : public ::testing::TestWithParam<PlayCase> {};

TEST_P(VocPlays, GivesTheSamplesItWasMadeOf) {
  const PlayCase& c = GetParam();
  VocSound sound;
  std::string why;
  ASSERT_TRUE(ParseVoc(c.file, sound, why)) << why;
  EXPECT_EQ(sound.format.rate, c.rate);
  EXPECT_EQ(sound.format.channels, c.channels);
  VocSource src(std::move(sound));
  EXPECT_EQ(Drain(src), c.samples);
}

const std::string kA = Ramp8(300), kB = Ramp8(77, 200, 5), kW = Ramp16(250);

INSTANTIATE_TEST_SUITE_P(
    Blocks, VocPlays,
    ::testing::Values(
        PlayCase{"Sound8Bit", VocMaker().Sound(8000, kA).End().bytes(), 8000, 1, Widened(kA)},
        PlayCase{"Sound16BitInTheOldBlock", VocMaker().Sound(10000, kW, 4).End().bytes(), 10000,
                 1, Samples16(kW)},
        PlayCase{"NoTerminator", VocMaker().Sound(8000, kA).bytes(), 8000, 1, Widened(kA)},
        PlayCase{"Continuation", VocMaker().Sound(8000, kA).Continue(kB).End().bytes(), 8000, 1,
                 Concat({Widened(kA), Widened(kB)})},
        PlayCase{"SilenceBetween",
                 VocMaker().Sound(8000, kA).Silence(123, 8000).Sound(8000, kB).End().bytes(),
                 8000, 1, Concat({Widened(kA), std::vector<int16_t>(123), Widened(kB)})},
        // A silence at half the rate lasts as long: twice the frames at the output's rate.
        PlayCase{"SilenceAtAnotherRate", VocMaker().Sound(8000, kA).Silence(50, 4000).End().bytes(),
                 8000, 1, Concat({Widened(kA), std::vector<int16_t>(100)})},
        PlayCase{"RepeatTwoMoreTimes",
                 VocMaker().Sound(8000, kB).Repeat(2).Sound(8000, kA).EndRepeat().End().bytes(),
                 8000, 1, Concat({Widened(kB), Repeated(Widened(kA), 3)})},
        PlayCase{"RepeatNested",
                 VocMaker().Repeat(1).Sound(8000, kB).Repeat(1).Sound(8000, kA).EndRepeat()
                     .EndRepeat().End().bytes(),
                 8000, 1,
                 Repeated(Concat({Widened(kB), Repeated(Widened(kA), 2)}), 2)},
        PlayCase{"RepeatEndWithoutStart", VocMaker().Sound(8000, kA).EndRepeat().End().bytes(),
                 8000, 1, Widened(kA)},
        PlayCase{"MarkerAndTextPassedOver",
                 VocMaker().Block(5, std::string("made here", 10)).Block(4, "\x01\x00")
                     .Sound(8000, kA).Block(0x42, "unknown kind").End().bytes(),
                 8000, 1, Widened(kA)},
        PlayCase{"ExtendedStereo", VocMaker().Extended(11025, 2).Sound(8000, kA).End().bytes(),
                 11025, 2, Widened(kA)},
        PlayCase{"NewSound16Bit", VocMaker().NewSound(22050, 16, 1, 4, kW).End().bytes(), 22050,
                 1, Samples16(kW)},
        PlayCase{"NewSound8BitStereo", VocMaker().NewSound(44100, 8, 2, 0, kA).End().bytes(),
                 44100, 2, Widened(kA)},
        // A block at half the first one's rate: each of its samples twice.
        PlayCase{"SecondRateResampled",
                 VocMaker().Sound(8000, kA).Sound(4000, kB).End().bytes(), 8000, 1,
                 Concat({Widened(kA), [] {
                           std::vector<int16_t> v;
                           for (int16_t s : Widened(kB)) v.insert(v.end(), {s, s});
                           return v;
                         }()})},
        // A stereo block after a mono one: its two channels mixed.
        PlayCase{"StereoBlockInMonoSound",
                 VocMaker().Sound(8000, kA).NewSound(8000, 16, 2, 4, Ramp16(4, 1000, 1000)).End()
                     .bytes(),
                 8000, 1, Concat({Widened(kA), {1500, 3500}})}),
    CaseName());

TEST(VocPlays, AnEndlessRepeatGoesOnUntilStopped) {
  VocSound sound;
  std::string why;
  ASSERT_TRUE(
      ParseVoc(VocMaker().Repeat(0xFFFF).Sound(8000, kA).EndRepeat().End().bytes(), sound, why))
      << why;
  VocSource src(std::move(sound));
  auto got = Drain(src, 40 * kA.size());
  ASSERT_GE(got.size(), 40 * kA.size());
  got.resize(40 * kA.size());
  EXPECT_EQ(got, Repeated(Widened(kA), 40));
}

TEST(VocPlays, AnEndlessRepeatOfNothingEnds) {
  VocSound sound;
  std::string why;
  ASSERT_TRUE(ParseVoc(
      VocMaker().Sound(8000, kA).Repeat(0xFFFF).Block(4, "\x01\x00").EndRepeat().End().bytes(),
      sound, why))
      << why;
  VocSource src(std::move(sound));
  EXPECT_EQ(Drain(src), Widened(kA));
}

struct RefuseCase {
  const char* name;
  std::string file;
  const char* says;  // a part of the reason
};

class VocRefused : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(VocRefused, WithAReason) {
  const RefuseCase& c = GetParam();
  VocSound sound;
  std::string why;
  EXPECT_FALSE(ParseVoc(c.file, sound, why));
  EXPECT_NE(why.find(c.says), std::string::npos) << why;
}

std::string Cut(std::string s, size_t drop) {
  return s.substr(0, s.size() - drop);
}

std::string WithFirstBlockAt(std::string s, uint32_t at) {
  std::string o;
  PutLe(o, at, 2);
  s.replace(20, 2, o);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VocRefused,
    ::testing::Values(
        RefuseCase{"NotVoc", "RIFF....WAVEfmt and so on and so on", "not a Creative Voice file"},
        RefuseCase{"HeaderOnlyPart", VocMaker().bytes().substr(0, 22), "not a Creative Voice"},
        RefuseCase{"FirstBlockOutside", WithFirstBlockAt(VocMaker().Sound(8000, kA).bytes(), 60000),
                   "outside the file"},
        RefuseCase{"SoundCutShort", Cut(VocMaker().Sound(8000, kA).bytes(), 10), "cut short"},
        RefuseCase{"BlockHeaderCutShort", VocMaker().Sound(8000, kA).bytes() + "\x01\x05",
                   "cut short in the block header"},
        RefuseCase{"LengthClaimsTheMost",
                   VocMaker().bytes() + std::string("\x01\xFF\xFF\xFF\x83\x00", 6) + kA,
                   "says 16777215 bytes but 302 are left"},
        RefuseCase{"Adpcm", VocMaker().Sound(8000, kA, 1).End().bytes(), "4-bit ADPCM"},
        RefuseCase{"AdpcmExtended",
                   VocMaker().Block(8, std::string("\x00\xD0\x02\x00", 4)).Sound(8000, kA).bytes(),
                   "2.6-bit ADPCM"},
        RefuseCase{"ALawOf16Bits", VocMaker().NewSound(8000, 16, 1, 6, kA).bytes(),
                   "16-bit samples"},
        RefuseCase{"Adpcm16", VocMaker().NewSound(8000, 4, 1, 0x200, kA).bytes(), "16-bit ADPCM"},
        RefuseCase{"BitsAgainstCodec", VocMaker().NewSound(8000, 8, 1, 4, kA).bytes(),
                   "8-bit samples"},
        RefuseCase{"ThreeChannels", VocMaker().NewSound(8000, 8, 3, 0, kA).bytes(), "3 channels"},
        RefuseCase{"RateZero", VocMaker().NewSound(0, 8, 1, 0, kA).bytes(), "0 Hz"},
        RefuseCase{"RateHuge", VocMaker().NewSound(0xFFFFFFFF, 8, 1, 0, kA).bytes(), "Hz"},
        RefuseCase{"ContinuationFirst", VocMaker().Continue(kA).bytes(), "never began"},
        RefuseCase{"SoundBlockTooShort", VocMaker().Block(1, "\x83").bytes(), "too short"},
        RefuseCase{"NothingToHear", VocMaker().Block(5, "text").End().bytes(), "no sound"}),
    CaseName());

// libsndfile reads a file of one sound block; there the two must agree.
std::vector<int16_t> ReadBySndfile(const std::string& bytes, int& rate, int& channels) {
  struct Mem {
    const std::string* s;
    sf_count_t at = 0;
  } mem{&bytes};
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<Mem*>(u)->s->size()); };
  io.seek = [](sf_count_t off, int whence, void* u) {
    Mem* m = static_cast<Mem*>(u);
    m->at = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->at + off : m->s->size() + off;
    return m->at;
  };
  io.read = [](void* p, sf_count_t n, void* u) {
    Mem* m = static_cast<Mem*>(u);
    const sf_count_t left = static_cast<sf_count_t>(m->s->size()) - m->at;
    const sf_count_t k = std::max<sf_count_t>(0, std::min(n, left));
    std::memcpy(p, m->s->data() + m->at, static_cast<size_t>(k));
    m->at += k;
    return k;
  };
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* u) { return static_cast<Mem*>(u)->at; };
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &mem);
  if (f == nullptr) return {};
  std::vector<int16_t> out(static_cast<size_t>(info.frames * info.channels));
  out.resize(static_cast<size_t>(sf_readf_short(f, out.data(), info.frames) * info.channels));
  sf_close(f);
  rate = info.samplerate;
  channels = info.channels;
  return out;
}

TEST(VocAgainstSndfile, OneBlockFilesDecodeAlike) {
  const std::string files[] = {
      VocMaker().Sound(8000, kA).End().bytes(),
      VocMaker().Extended(11025, 2).Sound(8000, kA).End().bytes(),
      VocMaker().NewSound(22050, 8, 1, 0, kA).End().bytes(),
      VocMaker().NewSound(22050, 16, 1, 4, kW).End().bytes(),
      // Every byte value of the logarithmic forms.
      VocMaker().NewSound(8000, 8, 1, 6, Ramp8(256, 0, 1)).End().bytes(),
      VocMaker().NewSound(8000, 8, 2, 7, Ramp8(256, 0, 1)).End().bytes(),
  };
  for (const std::string& file : files) {
    int rate = 0, channels = 0;
    const auto theirs = ReadBySndfile(file, rate, channels);
    ASSERT_FALSE(theirs.empty());
    VocSound sound;
    std::string why;
    ASSERT_TRUE(ParseVoc(file, sound, why)) << why;
    EXPECT_EQ(sound.format.rate, rate);
    EXPECT_EQ(sound.format.channels, channels);
    VocSource src(std::move(sound));
    EXPECT_EQ(Drain(src), theirs);
  }
}

}  // namespace
}  // namespace tessaly
