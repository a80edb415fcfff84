// Sounds heard where the user is: Ctrl-O on a sound line, F3 on a sound file in the picker.
// The stand-in sound command gets the file's samples, row 25 says what plays while it plays
// and is put back after, the key that stops it still does what it does, and a missing command
// says how to choose one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "console/keys.h"
#include "shell/loop_fixture.h"
#include "support/files.h"
#include "support/sound_files.h"

namespace tessaly::testing {
namespace {

constexpr char kCtrlO[] = "\x0F";

struct SoundLoop : LoopRun {
  std::string keeper;
  std::vector<std::string> row25WhilePlaying;

  explicit SoundLoop(const std::string& body = "exec cat > \"$0.wav\"\n") {
    keeper = tree.Write("player", "#!/bin/sh\n" + body);
    chmod(keeper.c_str(), 0755);
    options.sound = keeper;
    h.io.OnPresent([this](const Screen& s) {
      const std::string row = ScreenText(s, 25);
      if (row.find("Playing") != std::string::npos) row25WhilePlaying.push_back(row);
    });
  }
  ReceivedWav Received() { return ParseWav(ReadFile(keeper + ".wav")); }
};

TEST(SoundCtrlO, PlaysTheLinesSoundWithRow25SayingSoAndPutsRow25Back) {
  SoundLoop t;
  const std::string a = Ramp8(3000);
  t.tree.Write("SHOWS/BEEP.VOC", VocMaker().Sound(8000, a).End().bytes());
  t.Start("P.SPT", "SBPlay BEEP.VOC\r\n");
  const std::string before = ScreenText(t.h.screen, 25);
  t.Keys(kCtrlO);
  const auto wav = t.Received();
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.samples, Widened(a));
  ASSERT_FALSE(t.row25WhilePlaying.empty());
  EXPECT_EQ(t.row25WhilePlaying[0].substr(0, 41), " Playing BEEP.VOC  -  any key stops it   ");
  EXPECT_EQ(ScreenText(t.h.screen, 25), before);
  EXPECT_EQ(t.Lines()[1], "SBPlay BEEP.VOC");
}

TEST(SoundCtrlO, TheKeyThatStopsTheSoundIsTypedAsUsual) {
  // A card that takes its time: the sound is still playing when the key comes.
  SoundLoop t("while head -c 800 > /dev/null; do sleep 0.1; done\n");
  t.tree.Write("SHOWS/LONG.CMF", OneNoteCmf(120 * 30));
  t.Start("P.SPT", "CMFPlay LONG.CMF\r\n");
  t.Keys(std::string(1, '\0') + static_cast<char>(scan::End));
  const auto atEnd = t.Cursor();
  t.Keys(std::string(1, '\0') + static_cast<char>(scan::Home));
  ASSERT_NE(t.Cursor(), atEnd);
  t.h.io.Key(kCtrlO).Ext(scan::End);
  t.Loop();
  EXPECT_EQ(t.Cursor(), atEnd);
}

TEST(SoundCtrlO, AChangeNotYetJournaledIsOnDiskBeforeTheSoundPlays) {
  SoundLoop t;
  t.tree.Write("SHOWS/BEEP.VOC", VocMaker().Sound(8000, Ramp8(3000)).End().bytes());
  t.Start("P.SPT", "SBPlay BEEP.VOC\r\nREM\r\n");
  const std::string journal = t.tree.Path("SHOWS/P.SPT.SAV");
  // A key typed on the next line, and Ctrl-O at once back on the first: no idle wait came
  // between them to write the journal.
  bool journaledWhilePlaying = false;
  t.h.io.OnPresent([&](const Screen& s) {
    if (ScreenText(s, 25).find("Playing") != std::string::npos)
      journaledWhilePlaying = t.Lines()[2] != "REM" &&
                              ReadFile(journal).find(t.Lines()[2] + "\r\n") != std::string::npos;
  });
  t.h.io.Ext(scan::Down).Key("x").Ext(scan::Up).Key(kCtrlO);
  t.Loop();
  EXPECT_TRUE(journaledWhilePlaying);
}

TEST(SoundCtrlO, AMissingSoundCommandSaysHowToChooseOne) {
  SoundLoop t;
  t.options.sound = t.tree.Path("no-such-player -q");
  t.tree.Write("SHOWS/BEEP.VOC", VocMaker().Sound(8000, Ramp8(100)).End().bytes());
  t.Start("P.SPT", "XBPlay BEEP.VOC\r\n");
  t.Keys(kCtrlO);
  const std::string row = ScreenText(t.h.screen, 25);
  EXPECT_EQ(row,
            "The sound command no-such-player was not found (--sound CMD chooses one)        ");
}

TEST(SoundPickerF3, PlaysTheHighlightedSoundAndThePickerGoesOn) {
  SoundLoop t;
  const std::string a = Ramp8(2000, 9);
  t.tree.Write("SHOWS/BEEP.VOC", VocMaker().NewSound(11025, 8, 1, 0, a).End().bytes());
  t.Start("P.SPT", "\r\n");
  // Sound menu (F8), SBPlay; in the picker Tab to the list, b to beep.voc, F3, then Enter
  // picks it: the line is written as without F3. The waits keep each key from coming before
  // the screen it is meant for (a key already typed would stop the sound at once).
  t.h.io.Ext(scan::F8).Key("\r").Wait(1).Key("\t").Key("b").Wait(1).Ext(scan::F3).Wait(1).Key("\r");
  t.Loop();
  const auto wav = t.Received();
  ASSERT_TRUE(wav.valid);
  EXPECT_EQ(wav.rate, 11025);
  EXPECT_EQ(wav.samples, Widened(a));
  ASSERT_FALSE(t.row25WhilePlaying.empty());
  EXPECT_NE(t.row25WhilePlaying[0].find("Playing BEEP.VOC"), std::string::npos);
  EXPECT_EQ(t.Lines()[1], "SBPlay BEEP.VOC");
}

TEST(SoundPickerF3, AFailureIsOnRow25AndThePickerGoesOn) {
  SoundLoop t;
  t.options.sound = t.tree.Path("no-such-player");
  t.tree.Write("SHOWS/BEEP.VOC", VocMaker().Sound(8000, Ramp8(100)).End().bytes());
  t.Start("P.SPT", "\r\n");
  std::string row25;
  t.h.io.Ext(scan::F8).Key("\r").Wait(1).Key("\t").Key("b").Wait(1).Ext(scan::F3).Wait(1);
  t.h.io.OnPresent([&](const Screen& s) {
    if (ScreenText(s, 25).find("no-such-player") != std::string::npos && row25.empty())
      row25 =
          ScreenText(s, 25) +
          (ScreenText(s, 3).find("Choose Sound File") != std::string::npos ? " (picker open)" : "");
  });
  t.h.io.Key("\r");
  t.Loop();
  EXPECT_EQ(row25,
            "The sound command no-such-player was not found (--sound CMD chooses one)        "
            " (picker open)");
  // No box waited for an Ok: Enter picked the file.
  EXPECT_EQ(t.Lines()[1], "SBPlay BEEP.VOC");
}

}  // namespace
}  // namespace tessaly::testing
