// The Sound and Mouse menu builders, driven through their real picker and dialogs: the line each
// one writes over the cursor line, and where the cursor goes.
#include <functional>

#include "shell/builder_cases.h"

namespace tessaly {
namespace {

using namespace testing;  // the command fixture, the builder tables and their runners

// The names are typed without their extension: the picker adds its mask's, so the line shows
// which files each command offers.
const BuilderCase kCases[] = {
    {"SBPlay offers .VOC files", 6, 1, [](CommandFixture& f) { f.PickName("LOOP"); },
     "SBPlay LOOP.VOC", 1, kNext, "Choose Sound File"},
    {"XBPlay offers .VOC files", 6, 2, [](CommandFixture& f) { f.PickName("LOOP"); },
     "XBPlay LOOP.VOC", 1, kNext, "Choose Sound File"},
    {"LBPlay: a count of 0 or more after two blanks", 6, 3,
     [](CommandFixture& f) {
       f.PickName("LOOP");
       f.NumberEntry("5");
     },
     "LBPlay LOOP.VOC  5", 1, kNext, "Choose VOC File To Loop"},
    {"LBPlay: a negative count after one", 6, 3,
     [](CommandFixture& f) {
       f.PickName("LOOP");
       f.NumberEntry("-3");
     },
     "LBPlay LOOP.VOC -3", 1, kNext},
    {"LBPlay: zero", 6, 3,
     [](CommandFixture& f) {
       f.PickName("LOOP");
       f.NumberEntry("0");
     },
     "LBPlay LOOP.VOC  0", 1, kNext},
    {"LBPlay: a file outside the start directory stays complete", 6, 3,
     [](CommandFixture& f) {
       f.h.io.Type("C:\\OTHER\\B.PCX");
       f.h.io.Key("\r");
       f.NumberEntry("2");
     },
     "LBPlay C:\\OTHER\\B.PCX  2", 1, kNext},
    {"KillXB", 6, 4, nullptr, "KillXB", 1, kNext},
    {"Play", 6, 6, nullptr, "Play ", 0, 6},
    {"XPlay offers .MUS files", 6, 7, [](CommandFixture& f) { f.PickName("TUNE"); },
     "XPlay TUNE.MUS", 1, kNext, "Choose Sound File"},
    {"KillXP", 6, 8, nullptr, "KillXP", 1, kNext},
    {"Sound", 6, 10, nullptr, "Sound ", 0, 7},
    {"CMFPlay offers .CMF files", 6, 12, [](CommandFixture& f) { f.PickName("SONG"); },
     "CMFPlay SONG.CMF", 1, kNext, "Choose Sound File"},
    {"CMFKill", 6, 13, nullptr, "CMFKill", 1, kNext},
    {"Blaster On", 6, 15, nullptr, "Blaster On", 1, kNext},
    {"Blaster Off exactly as the menu shows it", 6, 16, nullptr, "Blaster Off", 1, kNext},
    {"Mouse On", 7, 1, nullptr, "Mouse On", 1, kNext},
    {"Mouse Off", 7, 2, nullptr, "Mouse Off", 1, kNext},
    {"Mouse At", 7, 3, nullptr, "Mouse At ", 0, 10},
    // Two blanks after the keyword, the cursor on the first of them.
    {"MouseIn with the cursor on column 8", 7, 4, nullptr, "MouseIn  100,100,110,110", 0, 8},
    // The cursor on the 1 of 15.
    {"Mouse Set Arrow,15", 7, 5, [](CommandFixture& f) { f.PickEntry(1); }, "Mouse Set Arrow,15", 0,
     17},
    {"Mouse Set UpHand,15", 7, 5, [](CommandFixture& f) { f.PickEntry(7); }, "Mouse Set UpHand,15",
     0, 18},
    {"Mouse Set Hour,15", 7, 5, [](CommandFixture& f) { f.PickEntry(9); }, "Mouse Set Hour,15", 0,
     16},
};

TEST(SoundAndMouseCommands, EachBuilderWritesItsLineAndPlacesTheCursor) {
  for (const auto& c : kCases) testing::ExpectBuilder(c);
}

TEST(SoundAndMouseCommands, MouseSetLeavesTheCursorOnTheOneOfFifteen) {
  CommandFixture f;
  f.PickEntry(1);
  ASSERT_TRUE(f.Run(7, 5));
  EXPECT_EQ(f.Line(kStartLine).substr(f.st().cursorColumn - 1), "15");
}

TEST(SoundAndMouseCommands, ACancelledStepLeavesTheScriptAsItWas) {
  const auto cancel = [](CommandFixture& f) { f.CancelPicker(); };  // the picker or the list
  const CancelCase cases[] = {
      {"SBPlay", 6, 1, cancel}, {"XBPlay", 6, 2, cancel},   {"LBPlay", 6, 3, cancel},
      {"XPlay", 6, 7, cancel},  {"CMFPlay", 6, 12, cancel}, {"Mouse Cursor list", 7, 5, cancel},
  };
  for (const auto& c : cases) testing::ExpectCancelled(c);
}

// LBPlay writes its line even when Number Entry is cancelled, with the count given last.
TEST(SoundAndMouseCommands, LBPlayWithACancelledCountCarriesThePreviousOne) {
  CommandFixture f;
  f.cmds.memory.EntryNumber = 9;
  f.PickName("LOOP");
  f.CancelDialog();
  ASSERT_TRUE(f.Run(6, 3));
  EXPECT_EQ(f.Line(kStartLine), "LBPlay LOOP.VOC  9");
  EXPECT_EQ(f.st().cursorLine, kStartLine + 1);
  EXPECT_EQ(f.cmds.memory.EntryNumber, 9);
  EXPECT_EQ(f.state().ActionCode, 2);

  // The count given to one LBPlay opens the next Number Entry.
  f.PickName("LOOP");
  f.NumberEntry("-12");
  ASSERT_TRUE(f.Run(6, 3));
  f.PickName("LOOP");
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(6, 3));
  EXPECT_EQ(f.Line(kStartLine + 2), "LBPlay LOOP.VOC -12");
}

TEST(SoundAndMouseCommands, SeparatorsAndEmptyItemsDoNothing) {
  for (auto [menu, item] : {std::pair{6, 5}, {6, 9}, {6, 11}, {6, 14}, {6, 17}, {7, 6}, {7, 17}}) {
    CommandFixture f;
    f.Line(kStartLine) = "old text";
    ASSERT_TRUE(f.Run(menu, item));
    EXPECT_EQ(f.Line(kStartLine), "old text") << menu << "," << item;
    EXPECT_EQ(f.st().cursorLine, kStartLine);
    EXPECT_EQ(f.state().ActionCode, 3);
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::ScreenHolds;

TEST(SoundAndMouseCommands, TheDialogsShowTheirTitlesCaptionsAndEntries) {
  const struct {
    int menu, item;
    std::function<void(CommandFixture&)> keys;
    std::vector<std::string> shown;
  } cases[] = {
      {7, 5, nullptr, {" Mouse Cursor Styles ", "Choose Cursor Style:", "Arrow", "UpHand", "Hour"}},
      {6, 1, nullptr, {"  Choose Sound File  ", "*.VOC"}},
      {6, 3, nullptr, {"  Choose VOC File To Loop  ", "*.VOC"}},
      {6, 3, [](CommandFixture& f) { f.PickName("LOOP"); }, {" Number Entry ", "Number:"}},
      {6, 7, nullptr, {"  Choose Sound File  ", "*.MUS"}},
      {6, 12, nullptr, {"  Choose Sound File  ", "*.CMF"}},
  };
  for (const auto& c : cases) {
    CommandFixture f;
    if (c.keys) c.keys(f);
    EXPECT_FALSE(f.Run(c.menu, c.item)) << c.shown[0];  // still open
    for (const auto& text : c.shown) {
      EXPECT_TRUE(ScreenHolds(f.h.screen, text)) << c.shown[0] << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tessaly
