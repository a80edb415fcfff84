// The pure parts of the picker: path strings, list cells and the order of a listing.
#include <gtest/gtest.h>

#include "picker/controls.h"
#include "picker/picker.h"

namespace tessaly {
namespace {

// Checks the picker's helpers that need no console: splitting a path, fitting a name into a cell,
// ordering a listing, finding entries by first letter and working out the last view. Fill builds
// two parallel arrays, the padded cells to show and the host's names behind them. Both start with
// a blank slot 0, and the letter index and view positions use the same numbering from 1.
TEST(PickerPaths, DirPartAndNamePart) {
  struct Case {
    const char *spec, *dir, *name;
  } cases[] = {
      {"C:\\SHOWS\\*.SPT", "C:\\SHOWS\\", "*.SPT"},
      {"A:*.SPT", "A:", "*.SPT"},
      {"*.SPT", "", "*.SPT"},
      {"C:\\", "C:\\", ""},
      {"SUB\\X.SPT", "SUB\\", "X.SPT"},
      {"C:\\A\\B:C\\x", "C:\\A\\B:C\\", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    // The split falls after the last backslash or colon, so the two parts joined give the spec
    // back.
    EXPECT_EQ(DirPart(c.spec), c.dir);
    EXPECT_EQ(NamePart(c.spec), c.name);
  }
}

TEST(PickerPaths, ShortNameKeepsCellsTwelveWideAndExtensionsVisible) {
  struct Case {
    const char *name, *shown;
  } cases[] = {
      {"report.spt", "report.spt  "},
      {"exactly12.ab", "exactly12.ab"},
      {"presentation_final.spt", "present~.spt"},
      {"a_very_long_name_without_dot", "a_very_long~"},
      {"archive.tar.gz", "archive.~.gz"},
      {".hidden_settings_file", ".hidden_set~"},
      {"name.longextension", "name.longex~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string s = ShortName(c.name);
    EXPECT_EQ(s.size(), 12u);
    // A short enough extension survives: seven characters, the tilde and .spt make twelve.
    // Otherwise the first eleven characters and a tilde are kept, as in name.longex~.
    EXPECT_EQ(s, c.shown);
  }
}

TEST(PickerListing, EntryOrderAndDirectoryCount) {
  FileListing l;
  l.Fill({'A', 'Z'}, false, {"zeta", "Alpha", "MIDDLE"}, {"b.SPT", "A.spt", "c.spt"});
  const StringArray want = {"",
                            "[-A-]       ",
                            "[-Z-]       ",
                            "..          ",
                            "ALPHA       ",
                            "MIDDLE      ",
                            "ZETA        ",
                            "a.spt       ",
                            "b.spt       ",
                            "c.spt       "};
  EXPECT_EQ(l.entries, want);
  EXPECT_EQ(l.driveCount, 2);
  // dirCount covers everything before the files: two drives, the parent entry and three
  // directories. The first file is therefore entry dirCount + 1, here 7.
  EXPECT_EQ(l.dirCount, 6);
  EXPECT_EQ(l.Count(), 9);
  // The names behind the cells are the host's spellings.
  EXPECT_EQ(l.names[1], "A:");
  EXPECT_EQ(l.names[4], "Alpha");
  EXPECT_EQ(l.names[6], "zeta");
  EXPECT_EQ(l.names[7], "A.spt");
  EXPECT_EQ(l.names[8], "b.SPT");
}

TEST(PickerListing, RootHasNoDotDotAndLongNamesKeepTheirRealName) {
  FileListing l;
  l.Fill({'Z'}, true, {}, {"presentation_final.spt", "a.spt"});
  // Stops the test on a wrong count, since the lines below index up to entry 3.
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.dirCount, 1);
  EXPECT_EQ(l.entries[2], "a.spt       ");
  EXPECT_EQ(l.entries[3], "present~.spt");
  EXPECT_EQ(l.names[3], "presentation_final.spt");
}

TEST(PickerListing, SortsByTheFoldedNameNotTheHostOrder) {
  FileListing l;
  // Host byte order would put "Zed" before "apple".
  l.Fill({}, true, {"b", "A"}, {"Zed.spt", "apple.spt"});
  // Directories and files are sorted separately, so b stays ahead of apple.spt.
  EXPECT_EQ(l.names, (std::vector<std::string>{"", "A", "b", "apple.spt", "Zed.spt"}));
}

TEST(FirstLetterIndexTest, StepsThroughMatchesAndWraps) {
  const StringArray e = {"", "ALPHA", "beta", "apple", "Bob", "avocado", "[-Z-]"};
  FirstLetterIndex idx;
  idx.Build(e, 6);
  EXPECT_EQ(idx.Next('a', 1), 3);
  EXPECT_EQ(idx.Next('A', 3), 5);
  EXPECT_EQ(idx.Next('a', 5), 1);  // wraps
  EXPECT_EQ(idx.Next('b', 2), 4);
  EXPECT_EQ(idx.Next('B', 4), 2);
  // 0 can mean no match because no entry has that number.
  EXPECT_EQ(idx.Next('x', 1), 0);
  EXPECT_EQ(idx.Next('[', 6), 6);  // only the selection itself: nothing changes
  // The brace is code 123, and 123 - 32 = 91 is the opening bracket that starts entry 6.
  EXPECT_EQ(idx.Next('{', 1), 6);  // codes above 96 fold by 32 on both sides
}

TEST(FileListGeometry, LastViewEndsWithTheLastColumn) {
  struct Case {
    int n, last;
  } cases[] = {{0, 1}, {1, 1}, {50, 1}, {51, 11}, {60, 11}, {61, 21}, {120, 71}, {10000, 9951}};
  // Views move by whole columns. 51 entries need six columns, one more than fits, so the last view
  // starts at 11; 120 need twelve, so seven are skipped and it starts at 71. Up to 50, even with
  // none, it is 1.
  for (const auto& c : cases) EXPECT_EQ(PickerControls::LastView(c.n, 10, 5), c.last) << c.n;
}

}  // namespace
}  // namespace tessaly
