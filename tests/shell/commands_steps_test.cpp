// The steps every command builder shares: path shortening, number reading, which menu items
// have a command at all.
#include <gtest/gtest.h>

#include "shell/command_table.h"
#include "shell/commands.h"

namespace tessaly {
namespace {

// Both paths are plain C strings, so a row with the two swapped would still compile. In each row
// the start directory ends with its backslash.
struct ShortenCase {
  const char* startDir;
  const char* path;
  const char* expected;
};

// The name must match as a whole: C:\SHOWSX begins with the same letters as C:\SHOWS but stays
// complete. What is left after the cut keeps its case, as in report.SPT.
TEST(ShortenPath, OnlyTheStartDirectoryOneLevelDeepIsTakenOff) {
  const ShortenCase cases[] = {
      {"C:\\SHOWS\\", "C:\\SHOWS\\PIC1.PCX", "PIC1.PCX"},
      {"C:\\SHOWS\\", "C:\\SHOWS\\SUB\\A.PCX", "SUB\\A.PCX"},
      {"C:\\SHOWS\\", "D:\\PICS\\A.PCX", "D:\\PICS\\A.PCX"},
      {"C:\\SHOWS\\", "D:\\SHOWS\\A.PCX", "D:\\SHOWS\\A.PCX"},
      {"C:\\SHOWS\\", "C:\\SHOWSX\\A.PCX", "C:\\SHOWSX\\A.PCX"},
      {"C:\\SHOWS\\", "C:\\OTHER\\A.PCX", "C:\\OTHER\\A.PCX"},
      {"C:\\SHOWS\\", "C:\\A.PCX", "C:\\A.PCX"},
      // DOS names are case-blind: a name typed in lower case is in the start directory too.
      {"C:\\SHOWS\\", "c:\\shows\\report.SPT", "report.SPT"},
      // A root start directory never shortens: only the drive and first directory are compared.
      {"C:\\", "C:\\PIC1.PCX", "C:\\PIC1.PCX"},
      {"C:\\", "C:\\SUB\\PIC1.PCX", "C:\\SUB\\PIC1.PCX"},
      // Nor does one two levels deep.
      {"C:\\A\\B\\", "C:\\A\\B\\X.PCX", "C:\\A\\B\\X.PCX"},
      {"C:\\A\\B\\", "C:\\A\\X.PCX", "C:\\A\\X.PCX"},
      {"C:\\SHOWS\\", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Commands::ShortenPath(c.path, c.startDir), c.expected)
        << "StartDir " << c.startDir << " path " << c.path;
  }
}

// Text without a leading number gives 0, and results are held to the 16-bit range, -32768 to
// 32767. A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4. D marks an exponent as E
// does: 5D-1 is 0.5 and gives 0, where stopping at the D would give 5.
TEST(NumberValue, LeadingNumberRoundedHalfToEven) {
  const std::pair<const char*, int> cases[] = {
      {"100", 100},
      {"12x", 12},
      {"", 0},
      {"x12", 0},
      {"-5", -5},
      {"+7", 7},
      {"  42", 42},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"0.5", 0},
      {"1.5", 2},
      {"2.51", 3},
      {"1E2", 100},
      {".5", 0},
      {"-", 0},
      {"99999", 32767},
      {"-99999", -32768},
      {"12 34", 12},
      {"7.", 7},
      {"25E-1", 2},
      {"35e-1", 4},
      {"5D-1", 0},
      {"-3.5", -4},
      {"-1.5", -2},
      {"1E400", 32767},
      {"-1E400", -32768},
      {"1E-400", 0},
      {"0E400", 0},
      {"32766.5", 32766},
      {"-32767.5", -32768},
      {"125E-2", 1},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Commands::NumberValue(text), value) << '"' << text << '"';
  }
}

TEST(Dispatch, SeparatorsEmptyItemsToolsAndGlyphexHaveNoCommand) {
  for (int menu = 1; menu <= kMenuCount; ++menu) {
    for (int item = 1; item <= kMenuLastItem; ++item) {
      const CommandRow* row = FindCommand(menu, item);
      // No row at all is treated like an empty text, so the lookup result is never dereferenced
      // when null.
      const std::string text = row != nullptr ? row->text : "";
      const bool expected = menu != 2 && !(menu == 5 && item == 11) && !text.empty() && text != "-";
      EXPECT_EQ(Commands::HasCommand(menu, item), expected) << menu << "," << item << " " << text;
    }
  }
  // These pairs are written out so that they hold whatever the table contains. Menus 0 and 8 and
  // item 18 must answer false as well.
  EXPECT_FALSE(Commands::HasCommand(5, 11));
  EXPECT_FALSE(Commands::HasCommand(2, 8));
  EXPECT_FALSE(Commands::HasCommand(0, 1));
  EXPECT_FALSE(Commands::HasCommand(8, 1));
  EXPECT_FALSE(Commands::HasCommand(3, 18));
  EXPECT_TRUE(Commands::HasCommand(3, 1));
  EXPECT_TRUE(Commands::HasCommand(7, 5));
}

// The result counts from 1, and 0 means no match. The last argument limits how many entries are
// searched: Loop is entry 3, so a limit of 2 misses it. An empty text matches nothing.
TEST(EntryIndex, FirstEntryWhoseTextWithoutTrailingBlanksMatches) {
  const std::vector<std::string> entries = {"Set Animate1 ", "End Set      ", "Loop         "};
  EXPECT_EQ(Commands::EntryIndex(entries, "End Set", 3), 2);
  EXPECT_EQ(Commands::EntryIndex(entries, "Loop", 3), 3);
  EXPECT_EQ(Commands::EntryIndex(entries, "Loop", 2), 0);
  EXPECT_EQ(Commands::EntryIndex(entries, "", 3), 0);
}

}  // namespace
}  // namespace tessaly
