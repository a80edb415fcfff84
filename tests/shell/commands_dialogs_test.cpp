// What each command hands its dialogs and pickers: the definitions, the size of the three
// arrays, the list entries, the results it fills in first, and the picker's title and mask.
// Each case runs a command up to the step in question and stops there, the step still open.
#include <functional>

#include "dialogs/dialog.h"
#include "script/command_lists.h"
#include "shell/command_fixture.h"

namespace tessaly {
namespace {

using testing::CommandFixture;

struct ListCase {
  const char* name;
  int menu, item;
  std::function<void(CommandFixture&)> keys;  // up to the list dialog
  const char* title;
  const char* caption;
  const EntryList* entries;
  int listUpperBound;
  int columns, rows;  // what the caption's code asks of the list
};

const ListCase kLists[] = {
    {"SHOW @ fade effects", 3, 1,
     [](CommandFixture& f) {
       f.PickName("PIC1.PCX");
       f.PixelLocate("1", "2");
     },
     " Choose Fade Effect ", "|314| Korvala Fade Effects", &FadeEffects(), 40, 3, 14},
    {"CLR colours", 3, 2, nullptr, " Korvala Color Chart ",
     "|208| Chose Color For Screen Clearing Effect", &ColourEntries(), 30, 2, 8},
    {"CLR clear effects", 3, 2, [](CommandFixture& f) { f.PickEntry(2); }, " Choose Clear Effect ",
     "|310| Korvala Screen Clear Fade Effects", &ClearEffects(), 30, 3, 10},
    {"Animation", 3, 3, nullptr, " Choose Animation Effect ", "|403| Korvala Animation Effects",
     &AnimationEffects(), 12, 4, 3},
    {"Special FX", 3, 8, nullptr, " Choose Special Effect ", "|307| Korvala Special Effects",
     &SpecialEffects(), 21, 3, 7},
    {"Screen Mode", 4, 1, nullptr, " Choose Screen Mode ",
     "|404| Set Screen Mode To:", &ScreenModes(), 13, 4, 4},
    {"Fill", 4, 9, nullptr, " Choose Fill Style ", "|402| Set Fill Style To:", &FillStyles(), 7, 4,
     2},
    {"Count Commands", 4, 17, nullptr, " Count Script Commands ",
     "|302| Choose Count Command:", &CountCommandEntries(), 6, 3, 2},
    {"Textfade", 5, 6, nullptr, " Choose Text Fade Effect ",
     "|310| Korvala Custom Font Fade Effects", &ClearEffects(), 30, 3, 10},
    {"Style", 5, 8, nullptr, " Style Script Commands ", "|202| Font Style:", &FontStyles(), 4, 2,
     2},
    {"User Input Commands", 5, 15, nullptr, " Choose Input Command ", "|204| User Input Commands",
     &UserInputCommands(), 7, 2, 4},
    {"Mouse Cursor", 7, 5, nullptr, " Mouse Cursor Styles ",
     "|303| Choose Cursor Style:", &MouseCursorStyles(), 9, 3, 3},
};

// The engine takes the layout code off a field's or a list's definition and turns a lone blank
// into an empty element as it opens the dialog; the code's meaning is checked through the layout.
std::string AsOpened(const std::string& definition) {
  if (definition == " ") return "";
  if (!definition.empty() && (definition[0] == '{' || definition[0] == '|')) {
    return definition.substr(definition.find(definition[0] == '{' ? '}' : '|', 1) + 1);
  }
  return definition;
}

TEST(CommandDialogs, EachListDialogGetsItsTitleCaptionEntriesAndUpperBound) {
  for (const auto& c : kLists) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    if (c.keys) c.keys(f);
    ASSERT_FALSE(f.Run(c.menu, c.item)) << "the list should still be open";
    const auto& text = f.cmds.DialogText;
    ASSERT_EQ(text.size(), 4u);
    EXPECT_EQ(text[0], c.title);
    EXPECT_EQ(text[1], "< OK >");
    EXPECT_EQ(text[2], "< CANCEL >");
    EXPECT_EQ(text[3], AsOpened(c.caption));
    const DialogLayout& layout = f.shell.dialogs().layout();
    EXPECT_EQ(layout.list, 3);
    EXPECT_EQ(layout.listColumns, c.columns);
    EXPECT_EQ(layout.listRows, c.rows);
    EXPECT_EQ(f.cmds.DialogResult.size(), 4u);
    const auto& list = f.cmds.DialogList;
    ASSERT_EQ(static_cast<int>(list.size()), c.listUpperBound + 1);
    EXPECT_EQ(list[0], "");
    const int n = static_cast<int>(c.entries->size());
    for (int i = 1; i <= c.listUpperBound; ++i) {
      EXPECT_EQ(list[i], i <= n ? (*c.entries)[i - 1] : "") << "element " << i;
    }
  }
}

struct FormCase {
  const char* name;
  int menu, item;
  std::function<void(CommandFixture&)> keys;     // up to the dialog
  std::vector<std::string> text;                 // the definitions, element 0 onward
  std::vector<std::pair<int, int>> fieldWidths;  // (element, width) of each text field
  int resultUpperBound, listUpperBound;
  std::vector<std::pair<int, std::string>> results;  // filled in before the dialog opens
};

const FormCase kForms[] = {
    {"Pixel Locate",
     5,
     7,
     [](CommandFixture& f) {
       f.cmds.memory.PixelX = -3;
       f.cmds.memory.PixelY = 480;
     },
     {" Pixel Locate ", "< OK >", "< CANCEL >", std::string(14, ' '), "{4} Column:", " ",
      "{4} Row:", " "},
     {{4, 4}, {6, 4}},
     7,
     13,
     {{4, "-3"}, {6, "480"}}},
    {"Number Entry",
     5,
     15,
     [](CommandFixture& f) {
       f.cmds.memory.EntryNumber = 12;
       f.PickEntry(4);  // $Size
     },
     {" Number Entry ", "< OK >", "< CANCEL >", std::string(14, ' '), "{4} Number:", " "},
     {{4, 4}},
     5,
     13,
     {{4, "12"}}},
    {"Set File Type",
     3,
     4,
     nullptr,
     {"Select File Type", "< OK >", "< CANCEL >", " ", "( ) GIF", "( ) PCX", " "},
     {},
     6,
     5,
     {{4, "\x07"}}},
    {"Save Script",
     1,
     3,
     nullptr,
     {" Save Script File ", "< OK >", "< CANCEL >", " ", "{35} Script File Name", " "},
     {{4, 35}},
     5,
     13,
     {{4, "C:\\SHOWS\\WORKING.SPT"}}},
    {"Search Script",
     1,
     7,
     [](CommandFixture& f) { f.cmds.memory.SearchText = "SHOW"; },
     {" Search Script File ", "< OK >", "< CANCEL >", " ", "{50} Word(s) To Find:", " "},
     {{4, 50}},
     5,
     13,
     {{4, "SHOW"}}},
    {"Search/Replace",
     1,
     8,
     [](CommandFixture& f) {
       f.cmds.memory.SearchText = "PIC";
       f.cmds.memory.ReplaceText = "img";
     },
     {" Search & Replace Script File ", "< OK >", "< CANCEL >", " ", "{50} Word(s) To Find:", " ",
      "{50} Replace With", " "},
     {{4, 50}, {6, 50}},
     7,
     13,
     {{4, "PIC"}, {6, "img"}}},
};

TEST(CommandDialogs, EachFormGetsItsDefinitionsArraySizesAndStartingValues) {
  for (const auto& c : kForms) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    if (c.keys) c.keys(f);
    ASSERT_FALSE(f.Run(c.menu, c.item)) << "the dialog should still be open";
    StringArray opened;
    for (const auto& t : c.text) opened.push_back(AsOpened(t));
    EXPECT_EQ(f.cmds.DialogText, opened);
    const DialogLayout& layout = f.shell.dialogs().layout();
    for (const auto& [index, width] : c.fieldWidths) {
      ASSERT_LT(index, static_cast<int>(layout.controls.size()));
      EXPECT_EQ(layout.controls[index].kind, DialogLayout::kField) << "element " << index;
      EXPECT_EQ(layout.controls[index].width, width) << "element " << index;
    }
    EXPECT_EQ(static_cast<int>(f.cmds.DialogResult.size()), c.resultUpperBound + 1);
    EXPECT_EQ(static_cast<int>(f.cmds.DialogList.size()), c.listUpperBound + 1);
    for (const auto& [index, value] : c.results) {
      // A field's text is padded to its width while the dialog is open.
      EXPECT_EQ(TrimRight(f.cmds.DialogResult[index]), value) << "result " << index;
    }
  }
}

struct PickerCase {
  const char* name;
  int menu, item;
  std::function<void(CommandFixture&)> keys;  // up to the picker
  const char* title;
  const char* mask;  // as the picker shows it
};

const PickerCase kPickers[] = {
    {"SHOW @", 3, 1, nullptr, "File To Show", "*.PCX"},
    {"Put @", 3, 3, [](CommandFixture& f) { f.PickEntry(4); }, "File To Put", "*.PCX"},
    {"PFloat", 3, 3, [](CommandFixture& f) { f.PickEntry(7); }, "File To Float", "*.PCX"},
    {"Set Animate1", 3, 3, [](CommandFixture& f) { f.PickEntry(1); }, "File To Animate", "*.PCX"},
    {"Set Animate1, next file", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(1);
       f.PickName("PIC1.PCX");
     },
     "Next File To Animate", "*.PCX"},
    {"Explode @", 3, 8, [](CommandFixture& f) { f.PickEntry(17); }, "File To Explode", "*.PCX"},
    {"Scale @", 3, 8, [](CommandFixture& f) { f.PickEntry(18); }, "File To Scale", "*.PCX"},
    {"PAL", 4, 3, nullptr, "File Palette", "*.PCX"},
    {"Tile", 4, 10, nullptr, "File To Tile", "*.PCX"},
    {"FONT Directory", 5, 1, nullptr, "Choose Font File", "*.FNT"},
    {"Scroll", 5, 13, nullptr, "Choose File To Scroll", "*.TXT"},
    {"Read", 5, 15, [](CommandFixture& f) { f.PickEntry(5); }, "Choose Text File", "*.*"},
    {"SBPlay", 6, 1, nullptr, "Choose Sound File", "*.VOC"},
    {"XBPlay", 6, 2, nullptr, "Choose Sound File", "*.VOC"},
    {"LBPlay", 6, 3, nullptr, "Choose VOC File To Loop", "*.VOC"},
    {"XPlay", 6, 7, nullptr, "Choose Sound File", "*.MUS"},
    {"CMFPlay", 6, 12, nullptr, "Choose Sound File", "*.CMF"},
    {"Load Script", 1, 2, nullptr, "Load Script File", "*.SPT"},
    {"Merge Script", 1, 4, nullptr, "Merge Script File", "*.SPT"},
};

using testing::ScreenHolds;

TEST(CommandDialogs, EachPickerGetsItsTitleAndMask) {
  for (const auto& c : kPickers) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    if (c.keys) c.keys(f);
    ASSERT_FALSE(f.Run(c.menu, c.item)) << "the picker should still be open";
    EXPECT_EQ(f.cmds.memory.pickerTitle, c.title);
    EXPECT_TRUE(ScreenHolds(f.h.screen, std::string("  ") + c.title + "  "));
    EXPECT_TRUE(ScreenHolds(f.h.screen, c.mask));
  }
}

// A picture picker that ends in another directory leaves PictureMask there, so the next one
// opens there too; the pickers of fixed masks always open in the current directory.
TEST(CommandDialogs, OnlyPicturePickersCarryTheirDirectoryOver) {
  CommandFixture f;
  f.PickName("SUB\\A.PCX");
  f.PixelLocate("0", "0");
  f.PickEntry(1);
  ASSERT_TRUE(f.Run(3, 1));
  EXPECT_EQ(f.Line(5), "SHOW @ 0,0 SUB\\A.PCX 0 ");
  const std::string pictureMask = f.state().PictureMask;
  EXPECT_NE(pictureMask, "*.PCX");
  EXPECT_EQ(pictureMask.substr(pictureMask.size() - 5), "*.PCX");

  f.st().cursorLine = 6;
  f.PickName("SUB\\A.PCX");  // a fixed-mask picker ending in SUB
  f.NumberEntry("1");
  ASSERT_TRUE(f.Run(6, 3));
  EXPECT_EQ(f.state().PictureMask, pictureMask);
  f.st().cursorLine = 7;
  f.PickName("LOOP");  // the next one opens in the current directory again
  f.NumberEntry("1");
  ASSERT_TRUE(f.Run(6, 3));
  EXPECT_EQ(f.Line(7), "LBPlay LOOP.VOC  1");
}

}  // namespace
}  // namespace tessaly
