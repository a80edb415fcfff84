// The Fonts menu builders, driven through their real picker and dialogs: the line each one
// writes over the cursor line, and where the cursor goes.
#include <functional>

#include "shell/command_fixture.h"

namespace tessaly {
namespace {

using testing::CommandFixture;

constexpr int kStartLine = 5, kStartColumn = 3;
constexpr int kNext = -1;  // column: unchanged

struct BuilderCase {
  const char* name;
  int item;
  std::function<void(CommandFixture&)> keys;
  const char* line;             // written over the cursor line
  int lineDelta;                // cursor line after the command, relative to the start
  int column;                   // cursor column after; kNext: unchanged
  const char* title = nullptr;  // the picker's title, when the command asks for a file
};

const BuilderCase kCases[] = {
    {"FONT Directory", 1, [](CommandFixture& f) { f.PickName("BIG"); }, "FONT BIG.FNT", 1, kNext,
     "Choose Font File"},
    {"FONT ROM8", 2, nullptr, "FONT ROM8", 1, kNext},
    {"FONT ROM14 exactly as the menu shows it", 3, nullptr, "FONT ROM14", 1, kNext},
    {"FONT ROM16", 4, nullptr, "FONT ROM16", 1, kNext},
    {"Textfade two digits", 6, [](CommandFixture& f) { f.PickEntry(12); }, "Textfade 12", 1, kNext},
    {"Textfade one digit keeps its blank", 6, [](CommandFixture& f) { f.PickEntry(7); },
     "Textfade 7 ", 1, kNext},
    {"Textfade last clear effect", 6, [](CommandFixture& f) { f.PickEntry(30); }, "Textfade 30", 1,
     kNext},
    {"Print @", 7, [](CommandFixture& f) { f.PixelLocate("20", "30"); }, "Print @ 20,30 \"", 0, 16},
    {"Style Bold", 8, [](CommandFixture& f) { f.PickEntry(2); }, "Style Bold", 1, kNext},
    {"Style Normal", 8, [](CommandFixture& f) { f.PickEntry(4); }, "Style Normal", 1, kNext},
    {"Rotate", 9, nullptr, "Rotate ", 0, 8},
    {"Scroll", 13, [](CommandFixture& f) { f.PickName("NOTES"); }, "SCROLL 10,10,300,200,NOTES.TXT",
     1, kNext, "Choose File To Scroll"},
    {"Get @ $ without the entry's $", 15,
     [](CommandFixture& f) {
       f.PickEntry(1);
       f.PixelLocate("10", "20");
       f.NumberEntry("2");
     },
     "Get @ 10,20 $2", 1, kNext},
    {"$Print @", 15,
     [](CommandFixture& f) {
       f.PickEntry(2);
       f.PixelLocate("10", "10");
       f.NumberEntry("3");
     },
     "$Print @ 10,10 $3", 1, kNext},
    {"$SPrint @", 15,
     [](CommandFixture& f) {
       f.PickEntry(3);
       f.PixelLocate("5", "6");
       f.NumberEntry("-7");
     },
     "$SPrint @ 5,6 $-7", 1, kNext},
    {"$Size", 15,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.NumberEntry("12");
     },
     "$Size 12", 1, kNext},
    {"Read", 15,
     [](CommandFixture& f) {
       f.PickEntry(5);
       f.PickName("NOTES.TXT");
     },
     "READ NOTES.TXT", 1, kNext, "Choose Text File"},
    {"Save $ with no blank before the number", 15,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.NumberEntry("4");
     },
     "Save $4", 1, kNext},
    {"$ =", 15, [](CommandFixture& f) { f.PickEntry(7); }, "$ = \"", 0, 6},
};

TEST(FontCommands, EachBuilderWritesItsLineAndPlacesTheCursor) {
  for (const auto& c : kCases) {
    CommandFixture f;
    f.Line(kStartLine) = "old text of the cursor line";
    f.Line(kStartLine + 1) = "the line after";
    if (c.keys) c.keys(f);
    ASSERT_TRUE(f.Run(5, c.item)) << c.name;
    EXPECT_EQ(f.Line(kStartLine), c.line) << c.name;
    EXPECT_EQ(f.st().cursorLine, kStartLine + c.lineDelta) << c.name;
    EXPECT_EQ(f.st().cursorColumn, c.column == kNext ? kStartColumn : c.column) << c.name;
    EXPECT_EQ(f.state().ActionCode, 2) << c.name;
    EXPECT_EQ(f.Line(kStartLine + 1), "the line after") << c.name;
    EXPECT_TRUE(f.h.io.ScriptEmpty()) << c.name;
    if (c.title) {
      EXPECT_EQ(f.cmds.pickerTitle, c.title) << c.name;
    }
  }
}

// Each step cancelled in turn: the script and the cursor stay as they were.
struct CancelCase {
  const char* name;
  int item;
  std::function<void(CommandFixture&)> keys;
};

const CancelCase kCancels[] = {
    {"FONT Directory picker", 1, [](CommandFixture& f) { f.CancelPicker(); }},
    {"Textfade list", 6, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Print @ position", 7, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Style list", 8, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Scroll picker", 13, [](CommandFixture& f) { f.CancelPicker(); }},
    {"User Input list", 15, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Get @ $ position", 15,
     [](CommandFixture& f) {
       f.PickEntry(1);
       f.CancelDialog();
     }},
    {"$Print @ number", 15,
     [](CommandFixture& f) {
       f.PickEntry(2);
       f.PixelLocate("1", "2");
       f.CancelDialog();
     }},
    {"$Size number", 15,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.CancelDialog();
     }},
    {"Read picker", 15,
     [](CommandFixture& f) {
       f.PickEntry(5);
       f.CancelPicker();
     }},
    {"Save $ number", 15,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.CancelDialog();
     }},
};

TEST(FontCommands, ACancelledStepLeavesTheScriptAsItWas) {
  for (const auto& c : kCancels) {
    CommandFixture f;
    f.Line(kStartLine) = "old text";
    c.keys(f);
    ASSERT_TRUE(f.Run(5, c.item)) << c.name;
    EXPECT_EQ(f.Line(kStartLine), "old text") << c.name;
    EXPECT_EQ(f.st().cursorLine, kStartLine) << c.name;
    EXPECT_EQ(f.st().cursorColumn, kStartColumn) << c.name;
    EXPECT_EQ(f.state().ActionCode, 2) << c.name;
    EXPECT_TRUE(f.h.io.ScriptEmpty()) << c.name;
  }
}

TEST(FontCommands, StepsAlreadyDoneKeepTheirValuesWhenALaterOneIsCancelled) {
  CommandFixture f;
  f.PickEntry(2);  // $Print @
  f.PixelLocate("40", "50");
  f.CancelDialog();
  ASSERT_TRUE(f.Run(5, 15));
  EXPECT_EQ(f.cmds.PixelX, 40);
  EXPECT_EQ(f.cmds.PixelY, 50);
  // The next Pixel Locate opens with them: Enter alone takes them as they stand.
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(5, 7));
  EXPECT_EQ(f.Line(kStartLine), "Print @ 40,50 \"");
}

TEST(FontCommands, GlyphexAndSeparatorsDoNothing) {
  for (int item : {5, 10, 11, 12, 14, 16, 17}) {
    CommandFixture f;
    f.Line(kStartLine) = "old text";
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
    if (c.keys) c.keys(f);
    EXPECT_FALSE(f.Run(5, c.item)) << c.shown[0];  // still open
    for (const auto& text : c.shown) {
      EXPECT_TRUE(ScreenHolds(f.h.screen, text)) << c.shown[0] << ": " << text;
    }
  }
}

}  // namespace
}  // namespace tessaly
