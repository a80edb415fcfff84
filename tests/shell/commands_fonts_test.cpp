// The Fonts menu builders, driven through their real picker and dialogs: the line each one
// writes over the cursor line, and where the cursor goes.
#include <functional>

#include "shell/builder_cases.h"

namespace tessaly {
namespace {

using namespace testing;  // the command fixture, the builder tables and their runners

// The first argument of Run for this menu. The tests further down that call Run themselves pass a
// literal 5, so a change of menu number must be made there too.
constexpr int kFonts = 5;  // the menu

// Each row queues the user's input in the order the command asks for it, then gives the line
// expected. A command still waiting for its argument has 0 and the column just past its text:
// "Print @ 20,30 " and the opening quote take 15 characters, so the cursor belongs at 16, while
// "Rotate " takes 7 and gives 8. Rows for finished lines have 1 and kNext instead.
const BuilderCase kCases[] = {
    {"FONT Directory", kFonts, 1, [](CommandFixture& f) { f.PickName("BIG"); }, "FONT BIG.FNT", 1,
     kNext, "Choose Font File"},
    {"FONT ROM8", kFonts, 2, nullptr, "FONT ROM8", 1, kNext},
    {"FONT ROM14 exactly as the menu shows it", kFonts, 3, nullptr, "FONT ROM14", 1, kNext},
    {"FONT ROM16", kFonts, 4, nullptr, "FONT ROM16", 1, kNext},
    {"Textfade two digits", kFonts, 6, [](CommandFixture& f) { f.PickEntry(12); }, "Textfade 12", 1,
     kNext},
    {"Textfade one digit keeps its blank", kFonts, 6, [](CommandFixture& f) { f.PickEntry(7); },
     "Textfade 7 ", 1, kNext},
    {"Textfade last clear effect", kFonts, 6, [](CommandFixture& f) { f.PickEntry(30); },
     "Textfade 30", 1, kNext},
    {"Print @", kFonts, 7, [](CommandFixture& f) { f.PixelLocate("20", "30"); }, "Print @ 20,30 \"",
     0, 16},
    {"Style Bold", kFonts, 8, [](CommandFixture& f) { f.PickEntry(2); }, "Style Bold", 1, kNext},
    {"Style Normal", kFonts, 8, [](CommandFixture& f) { f.PickEntry(4); }, "Style Normal", 1,
     kNext},
    {"Rotate", kFonts, 9, nullptr, "Rotate ", 0, 8},
    {"Scroll", kFonts, 13, [](CommandFixture& f) { f.PickName("NOTES"); },
     "SCROLL 10,10,300,200,NOTES.TXT", 1, kNext, "Choose File To Scroll"},
    {"Get @ $ without the entry's $", kFonts, 15,
     [](CommandFixture& f) {
       // Entry 1 of the User Input list needs two more answers, a position and then a number, so
       // the three steps must stay in this order.
       f.PickEntry(1);
       f.PixelLocate("10", "20");
       f.NumberEntry("2");
     },
     "Get @ 10,20 $2", 1, kNext},
    {"$Print @", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(2);
       f.PixelLocate("10", "10");
       f.NumberEntry("3");
     },
     "$Print @ 10,10 $3", 1, kNext},
    {"$SPrint @", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(3);
       f.PixelLocate("5", "6");
       // The sign is kept: -7 comes out as $-7.
       f.NumberEntry("-7");
     },
     "$SPrint @ 5,6 $-7", 1, kNext},
    {"$Size", kFonts, 15,
     [](CommandFixture& f) {
       // This entry skips the position and goes straight to the number.
       f.PickEntry(4);
       f.NumberEntry("12");
     },
     "$Size 12", 1, kNext},
    {"Read", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(5);
       f.PickName("NOTES.TXT");
     },
     "READ NOTES.TXT", 1, kNext, "Choose Text File"},
    {"Save $ with no blank before the number", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.NumberEntry("4");
     },
     "Save $4", 1, kNext},
    {"$ =", kFonts, 15, [](CommandFixture& f) { f.PickEntry(7); }, "$ = \"", 0, 6},
};

TEST(FontCommands, EachBuilderWritesItsLineAndPlacesTheCursor) {
  for (const auto& c : kCases) testing::ExpectBuilder(c);
}

// Each step cancelled in turn: the script and the cursor stay as they were.
const CancelCase kCancels[] = {
    {"FONT Directory picker", kFonts, 1, [](CommandFixture& f) { f.CancelPicker(); }},
    {"Textfade list", kFonts, 6, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Print @ position", kFonts, 7, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Style list", kFonts, 8, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Scroll picker", kFonts, 13, [](CommandFixture& f) { f.CancelPicker(); }},
    {"User Input list", kFonts, 15, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Get @ $ position", kFonts, 15,
     [](CommandFixture& f) {
       // Confirming the list first makes the cancel land on the position dialog behind it.
       f.PickEntry(1);
       f.CancelDialog();
     }},
    {"$Print @ number", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(2);
       f.PixelLocate("1", "2");
       f.CancelDialog();
     }},
    {"$Size number", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.CancelDialog();
     }},
    {"Read picker", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(5);
       f.CancelPicker();
     }},
    {"Save $ number", kFonts, 15,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.CancelDialog();
     }},
};

// Only the script and the cursor are restored by a cancel; positions already confirmed are
// remembered, as the next test shows.
TEST(FontCommands, ACancelledStepLeavesTheScriptAsItWas) {
  for (const auto& c : kCancels) testing::ExpectCancelled(c);
}

// Pixel Locate stores its values when it is confirmed, not when the whole command succeeds, and
// other commands share them.
TEST(FontCommands, StepsAlreadyDoneKeepTheirValuesWhenALaterOneIsCancelled) {
  CommandFixture f;
  f.PickEntry(2);  // $Print @
  f.PixelLocate("40", "50");
  f.CancelDialog();
  // Run returns true for a cancelled command as well, since the command has ended; false means it
  // still waits for input.
  ASSERT_TRUE(f.Run(5, 15));
  EXPECT_EQ(f.cmds.memory.PixelX, 40);
  EXPECT_EQ(f.cmds.memory.PixelY, 50);
  // The next Pixel Locate opens with them: Enter alone takes them as they stand.
  f.h.io.Key("\r");
  // Item 7 is Print @, a different command from the cancelled one, run on the same fixture because
  // the remembered position lives in its cmds.memory.
  ASSERT_TRUE(f.Run(5, 7));
  EXPECT_EQ(f.Line(kStartLine), "Print @ 40,50 \"");
}

TEST(FontCommands, GlyphexAndSeparatorsDoNothing) {
  // These are the item numbers that have no row in kCases; together the two cover 1 to 17.
  for (int item : {5, 10, 11, 12, 14, 16, 17}) {
    CommandFixture f;
    // Text is put there first so that even overwriting the line with an empty one would be
    // noticed.
    f.Line(kStartLine) = "old text";
    // No input is queued, so a true result also shows that no dialog opened to wait for some.
    ASSERT_TRUE(f.Run(5, item));
    EXPECT_EQ(f.Line(kStartLine), "old text") << item;
    EXPECT_EQ(f.state().ActionCode, 3) << item;
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::ScreenHolds;

// Each dialog as it stands open, waiting for the user: its title, caption and entries.
TEST(FontCommands, TheDialogsShowTheirTitlesCaptionsAndEntries) {
  const struct {
    int item;
    std::function<void(CommandFixture&)> keys;
    // The first text is the title and also labels failures, so the list must not be empty. Blanks
    // around a title count: one on each side for dialogs, two for pickers.
    std::vector<std::string> shown;
  } cases[] = {
      {6,
       nullptr,
       {" Choose Text Fade Effect ", "Korvala Custom Font Fade Effects", " 1 - Instant No Clear",
        "30 - Vertical Blinds"}},
      {8, nullptr, {" Style Script Commands ", "Font Style:", "Overlay", "Underline"}},
      {15,
       nullptr,
       {" Choose Input Command ", "User Input Commands", "Get @ $", "$SPrint @", "$ ="}},
      {7, nullptr, {" Pixel Locate ", "Column:", "Row:", "< OK >", "< CANCEL >"}},
      {15, [](CommandFixture& f) { f.PickEntry(4); }, {" Number Entry ", "Number:"}},
      {1, nullptr, {"  Choose Font File  ", "*.FNT"}},
      {13, nullptr, {"  Choose File To Scroll  ", "*.TXT"}},
  };
  for (const auto& c : cases) {
    CommandFixture f;
    // Dialogs that open directly have no keys, and calling an empty std::function would throw.
    if (c.keys) c.keys(f);
    EXPECT_FALSE(f.Run(5, c.item)) << c.shown[0];  // still open
    for (const auto& text : c.shown) {
      EXPECT_TRUE(ScreenHolds(f.h.screen, text)) << c.shown[0] << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tessaly
