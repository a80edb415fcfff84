#include "shell/command_table.h"

#include <algorithm>
#include <array>

#include "console/keys.h"
#include "shell/commands.h"

namespace tessaly {

// The rows live in a class of their own, which Commands lets take the addresses of its
// private command functions.
struct CommandRows {
  static const CommandRow kRows[];
};

using C = Commands;
// Texts exact, inner blanks included: the menu draws them as they stand, and F1 asks for the
// topic of that name.
const CommandRow CommandRows::kRows[] = {
    // ---- File ----
    {1, 0, "F3-File", 0, nullptr, "F3-File"},
    {1, 1, "New Script      Alt+N", scan::AltN, &C::NewScript, "New Script      Alt+N"},
    {1, 2, "Load Script     Alt+L", scan::AltL, &C::LoadScriptCommand, "Load Script     Alt+L"},
    {1, 3, "Save Script     Alt+F", scan::AltF, &C::SaveScriptAs, "Save Script     Alt+F"},
    {1, 4, "Merge Script    Alt+M", scan::AltM, &C::MergeScriptCommand, "Merge Script    Alt+M"},
    {1, 5, "-", 0, nullptr, nullptr},
    {1, 6, "Print Script", 0, &C::PrintScript, "Print Script"},
    {1, 7, "Search Script   Alt-F2", scan::AltF2, &C::SearchScript, "Search Script   Alt-F2"},
    {1, 8, "Search/Replace  Alt-F3", scan::AltF3, &C::SearchReplace, "Search/Replace  Alt-F3"},
    {1, 9, "Save/Run Script    F10", 0, &C::SaveAndRun, "Save/Run Script    F10"},
    {1, 10, "-", 0, nullptr, nullptr},
    {1, 11, "DOS Shell", 0, &C::DosShell, "DOS Shell"},
    {1, 12, "Quit            Alt+F1", 0, &C::Quit, "Quit            Alt+F1"},
    // ---- Tools: shown, never chosen ----
    {2, 0, "F4-Tools", 0, nullptr, "F4-Tools", false},
    {2, 1, "View Image File  Alt+V", 0, nullptr, "View Image File  Alt+V", false},
    {2, 2, "Zentrix          Alt+T", 0, nullptr, "Zentrix          Alt+T", false},
    {2, 3, "Font Preview     Alt+P", 0, nullptr, "Font Preview     Alt+P", false},
    {2, 4, "-", 0, nullptr, nullptr, false},
    {2, 5, "Bildex (Full Runtime)", 0, nullptr, "Bildex (Full Runtime)", false},
    {2, 6, "Spryx (Small Runtime)", 0, nullptr, "Spryx (Small Runtime)", false},
    {2, 7, "-", 0, nullptr, nullptr, false},
    {2, 8, "Box Draw", 0, nullptr, "Box Draw", false},
    {2, 9, "Circle Draw", 0, nullptr, "Circle Draw", false},
    {2, 10, "Pixel Locate", 0, nullptr, "Pixel Locate", false},
    {2, 11, " 16 Color Palette", 0, nullptr, " 16 Color Palette", false},
    {2, 12, "256 Color Palette", 0, nullptr, "256 Color Palette", false},
    {2, 13, "-", 0, nullptr, nullptr, false},
    {2, 14, "Preview Music File", 0, nullptr, "Preview Music File", false},
    {2, 15, "Preview VOC File", 0, nullptr, "Preview VOC File", false},
    {2, 16, "Preview CMF File", 0, nullptr, "Preview CMF File", false},
    // ---- Effects ----
    {3, 0, "F5-Effects", 0, nullptr, "F5-Effects"},
    {3, 1, "SHOW @         Alt+S", scan::AltS, &C::ShowAt, "SHOW @         Alt+S"},
    {3, 2, "CLR            Alt+C", scan::AltC, &C::Clear, "CLR            Alt+C"},
    {3, 3, "Animation      Alt+A", scan::AltA, &C::Animation, "Animation      Alt+A"},
    {3, 4, "Set File Type  Alt+F9", scan::AltF9, &C::SetFileType, "Set File Type  Alt+F9"},
    {3, 5, "PixNum", 0, &C::WriteKeyword, "PixNum"},
    {3, 6, "FXDelay", 0, &C::WriteKeyword, "FXDelay"},
    {3, 7, "-", 0, nullptr, nullptr},
    {3, 8, "Special FX     Alt+X", scan::AltX, &C::SpecialFx, "Special FX     Alt+X"},
    {3, 9, "-", 0, nullptr, nullptr},
    {3, 10, "Delay", 0, &C::WriteKeyword, "Delay"},
    {3, 11, "Pause", 0, &C::WriteKeywordAndBlankLine, "Pause"},
    {3, 12, "Sleep", 0, &C::WriteKeyword, "Sleep"},
    {3, 13, "Wait", 0, &C::WriteKeyword, "Wait"},
    {3, 14, "Run", 0, &C::WriteKeyword, "Run"},
    {3, 15, "TRun", 0, &C::WriteKeyword, "TRun"},
    {3, 16, "Shell", 0, &C::WriteKeyword, "Shell"},
    {3, 17, "Stop", 0, &C::WriteKeywordAndBlankLine, "Stop"},
    // ---- Screen ----
    {4, 0, "F6-Screen", 0, nullptr, "F6-Screen"},
    {4, 1, "Screen Mode", 0, &C::ScreenMode, "Screen Mode"},
    {4, 2, "Color", 0, &C::Colour, "Color"},
    {4, 3, "PAL", 0, &C::Palette, "PAL"},
    {4, 4, "EPAL", 0, &C::WriteKeyword, "EPAL"},
    {4, 5, "VPAL", 0, &C::WriteKeyword, "VPAL"},
    {4, 6, "-", 0, nullptr, nullptr},
    {4, 7, "Box", 0, &C::WriteKeyword, "Box"},
    {4, 8, "Circle", 0, &C::WriteKeyword, "Circle"},
    {4, 9, "Fill", 0, &C::FillStyle, "Fill"},
    {4, 10, "Tile", 0, &C::Tile, "Tile"},
    {4, 11, "-", 0, nullptr, nullptr},
    {4, 12, ":LABEL", 0, &C::Label, ":LABEL"},
    {4, 13, "INPUT", 0, &C::WriteKeyword, "INPUT"},
    {4, 14, "IF   GOTO :", 0, &C::IfGoto, "IF   GOTO :"},
    {4, 15, "RETURN :", 0, &C::WriteKeywordAsShown, "RETURN :"},
    {4, 16, "GOTO :", 0, &C::WriteKeywordAsShown, "GOTO :"},
    {4, 17, "Count Commands", 0, &C::CountCommands, "Count Commands"},
    // ---- Fonts ----
    {5, 0, "F7-Fonts", 0, nullptr, "F7-Fonts"},
    {5, 1, "FONT Directory  Alt+Z", scan::AltZ, &C::FontDirectory, "FONT Directory  Alt+Z"},
    {5, 2, "FONT ROM8", 0, &C::WriteKeywordLine, "FONT ROM8"},
    {5, 3, "FONT ROM14", 0, &C::WriteKeywordLine, "FONT ROM14"},
    {5, 4, "FONT ROM16", 0, &C::WriteKeywordLine, "FONT ROM16"},
    {5, 5, "-", 0, nullptr, nullptr},
    {5, 6, "Textfade        Alt+Q", scan::AltQ, &C::Textfade, "Textfade        Alt+Q"},
    {5, 7, "Print @", 0, &C::PrintAt, "Print @"},
    {5, 8, "Style", 0, &C::Style, "Style"},
    {5, 9, "Rotate", 0, &C::WriteKeyword, "Rotate"},
    {5, 10, "-", 0, nullptr, nullptr},
    {5, 11, "Glyphex Commands", 0, nullptr, "Glyphex Commands", false},
    {5, 12, "-", 0, nullptr, nullptr},
    {5, 13, "Scroll", 0, &C::Scroll, "Scroll"},
    {5, 14, "-", 0, nullptr, nullptr},
    {5, 15, "User Input Commands", 0, &C::UserInputCommand, "User Input Commands"},
    // ---- Sound ----
    {6, 0, "F8-Sound", 0, nullptr, "F8-Sound"},
    {6, 1, "SBPlay", 0, &C::PlayVoc, "SBPlay"},
    {6, 2, "XBPlay", 0, &C::PlayVoc, "XBPlay"},
    {6, 3, "LBPlay", 0, &C::LoopVoc, "LBPlay"},
    {6, 4, "KillXB", 0, &C::WriteKeywordLine, "KillXB"},
    {6, 5, "-", 0, nullptr, nullptr},
    {6, 6, "Play", 0, &C::WriteKeyword, "Play"},
    {6, 7, "XPlay", 0, &C::PlayMusic, "XPlay"},
    {6, 8, "KillXP", 0, &C::WriteKeywordLine, "KillXP"},
    {6, 9, "-", 0, nullptr, nullptr},
    {6, 10, "Sound", 0, &C::WriteKeyword, "Sound"},
    {6, 11, "-", 0, nullptr, nullptr},
    {6, 12, "CMFPlay", 0, &C::PlayCmf, "CMFPlay"},
    {6, 13, "CMFKill", 0, &C::WriteKeywordLine, "CMFKill"},
    {6, 14, "-", 0, nullptr, nullptr},
    {6, 15, "Blaster On", 0, &C::WriteKeywordLine, "Blaster On"},
    {6, 16, "Blaster Off", 0, &C::WriteKeywordLine, "Blaster Off"},
    // ---- Mouse ----
    {7, 0, "F9-Mouse", 0, nullptr, "F9-Mouse"},
    {7, 1, "Mouse On", 0, &C::WriteKeywordLine, "Mouse On"},
    {7, 2, "Mouse Off", 0, &C::WriteKeywordLine, "Mouse Off"},
    {7, 3, "Mouse At", 0, &C::WriteKeyword, "Mouse At"},
    {7, 4, "MouseIn", 0, &C::MouseIn, "MouseIn"},
    {7, 5, "Mouse Cursor", 0, &C::MouseCursor, "Mouse Cursor"},
};

std::span<const CommandRow> CommandTable() {
  return CommandRows::kRows;
}

// Walks the rows until both numbers match. Titles and separators are found too: (1, 5) gives a
// separator whose run is nullptr, while (7, 6) has no row and gives nullptr. A caller that means
// to run the row must therefore check run and choosable, as Commands::HasCommand does.
const CommandRow* FindCommand(int menu, int item) {
  for (const CommandRow& row : CommandTable()) {
    // The loop variable has to be a reference: the address returned is that of the table's row,
    // where a copy would be gone on return.
    if (row.menu == menu && row.item == item) return &row;
  }
  return nullptr;
}

// Looks at hotKey alone, not at run or choosable.
const CommandRow* FindHotKey(int scanCode) {
  // Zero marks a row without a hot key. Let through, it would reach the loop at the end and match
  // the first such row, the File title.
  if (scanCode == 0) return nullptr;
  // Every extended key is looked up: the scan codes of a byte index a table made once, the
  // first row of each code winning as in the table's order.
  static const std::array<const CommandRow*, 256> kByScan = [] {
    // The braces set every element to nullptr, which the test for a still free place below relies
    // on.
    std::array<const CommandRow*, 256> byScan{};
    for (const CommandRow& row : CommandTable()) {
      // The range test comes first, so that a code outside 1 to 255 never indexes the array.
      if (row.hotKey > 0 && row.hotKey < 256 && byScan[row.hotKey] == nullptr)
        byScan[row.hotKey] = &row;
    }
    return byScan;
  }();
  if (scanCode > 0 && scanCode < 256) return kByScan[scanCode];
  // Codes the index cannot hold, 256 and up or negative, are searched row by row, again with the
  // first match winning.
  for (const CommandRow& row : CommandTable()) {
    if (row.hotKey == scanCode) return &row;
  }
  return nullptr;
}

std::string MenuHelpTopic(const std::string& text) {
  for (const CommandRow& row : CommandTable()) {
    // The comparison is exact, so text must carry the same inner blanks as the row. Separators
    // have no topic, and building a string from nullptr is undefined, so they are passed over and
    // "-" comes back as itself.
    if (row.helpTopic != nullptr && text == row.text) return row.helpTopic;
  }
  return text;
}

// Both tables are indexed (item, menu), the reverse of FindCommand's order. A title must come
// before its menu's items in the table, because a title that cannot be chosen marks its whole menu
// and each later row then sets its own place again.
void FillMenuTables(MenuTable& table, MenuStatus& status) {
  // Starting from fresh tables leaves no text or status of an earlier filling in places that have
  // no row.
  table = MenuTable();
  status = MenuStatus();
  for (const CommandRow& row : CommandTable()) {
    table(row.item, row.menu) = row.text;
    // Separators of the ordinary menus get 0 as well, since choosable defaults to true; it is
    // their empty run that makes HasCommand refuse them.
    status(row.item, row.menu) = row.choosable ? 0 : 1;
    // A menu whose title cannot be chosen is inactive in every place, the empty ones too.
    if (row.item == 0 && !row.choosable) {
      // For Tools, whose rows end at item 16, this is what sets place 17 to 1.
      for (int item = 0; item <= kMenuLastItem; ++item) status(item, row.menu) = 1;
    }
  }
  // A single byte, 0xF0. Menu numbers in the rows start at 1, so no row writes this element.
  table(0, 0) = "\xf0";
}

}  // namespace tessaly
