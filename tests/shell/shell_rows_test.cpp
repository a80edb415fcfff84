// The shell's row helpers.
#include "shell/shell_rows.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using shell_rows::PathForRow;

TEST(PathForRow, KeepsTheNameWholeAndShortensTheDirectoriesBeforeIt) {
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      // Up to the 40 columns it has: as it is.
      {"C:\\SHOWS\\SHOW1.SPT", "C:\\SHOWS\\SHOW1.SPT"},
      {"C:\\SHOWS\\ABCDEFGHIJKLMNOPQRSTU\\SHOW1.SPT",
       "C:\\SHOWS\\ABCDEFGHIJKLMNOPQRSTU\\SHOW1.SPT"},
      // Longer: the drive, "...", the last directories that fit, the name; a blank is left
      // before the key hints.
      {"C:\\SHOWS\\ABCDEFGHIJKLMNOPQRSTUV\\SHOW1.SPT",
       "C:\\...\\ABCDEFGHIJKLMNOPQRSTUV\\SHOW1.SPT"},
      {"C:\\SHOWS\\ABCDEFGHIJKLMNOPQRSTUVW\\SHOW1.SPT", "C:\\...\\SHOW1.SPT"},
      {"C:\\SHOWS\\2027\\JANUARY\\CUSTOMERS\\TESTING\\SHOW1.SPT",
       "C:\\...\\CUSTOMERS\\TESTING\\SHOW1.SPT"},
      {"Z:\\HOME\\SOMEBODY\\PRESENTATIONS\\A_VERY_LONG_DIRECTORY_NAME\\SHOW1.SPT",
       "Z:\\...\\SHOW1.SPT"},
      {"C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\SHOW1.SPT",
       "C:\\...\\I\\J\\K\\L\\M\\N\\O\\P\\Q\\R\\S\\SHOW1.SPT"},
      // A name that leaves no room for the drive, and one too long even alone: its end stays.
      {"C:\\SHOWS\\SCRIPT_WITH_A_RATHER_LONG_NAME.SPT", "...\\SCRIPT_WITH_A_RATHER_LONG_NAME.SPT"},
      {"C:\\SHOWS\\A_SCRIPT_WITH_A_NAME_LONGER_THAN_THE_ROOM_ITSELF.SPT",
       "...NAME_LONGER_THAN_THE_ROOM_ITSELF.SPT"},
  };
  for (const Case& c : cases) {
    const std::string shown = PathForRow(c.path);
    EXPECT_EQ(shown, c.shown) << c.path;
    EXPECT_LE(shown.size(), 40u) << c.path;
  }
}

}  // namespace
}  // namespace tessaly
