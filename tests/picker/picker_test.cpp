// The file picker run through the headless console on temporary directory trees.
#include "picker/picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

// A tree in a fresh temporary directory, mounted as drive C: with SHOWS as the start directory,
// and a second drive D:. The process's working directory is the start directory for the test's
// duration.
class PickerTree : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.emplace("picker");
    root_ = tree_->root();
    fs::create_directories(root_ / "SHOWS" / "SUB");
    fs::create_directories(root_ / "SHOWS" / "Pics");
    fs::create_directories(root_ / "OTHER");
    fs::create_directories(root_ / "ddrive" / "inner");
    Touch("SHOWS/report.spt");
    Touch("SHOWS/Intro.SPT");
    Touch("SHOWS/notes.txt");
    Touch("SHOWS/README");
    Touch("SHOWS/SUB/deep.spt");
    Touch("ddrive/d1.spt");
    saved_ = fs::current_path();
    fs::current_path(root_ / "SHOWS");
    dos_ = std::make_unique<Dos>(
        (root_ / "SHOWS").string(),
        std::vector<DriveMount>{{'C', root_.string()}, {'D', (root_ / "ddrive").string()}});
    ASSERT_EQ(dos_->StartupError(), "");
    int present;
    h_.con.InitMouse(present);
    picker_ = std::make_unique<FilePicker>(h_.con, *dos_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    tree_.reset();
  }
  // A fresh tree and picker for the next case of a table.
  void Reset() {
    TearDown();
    h_.~HeadlessConsole();
    new (&h_) HeadlessConsole();
    SetUp();
  }
  void Touch(const std::string& rel) { std::ofstream(root_ / rel) << "x\r\n"; }

  // Runs the picker until it returns or the script runs out; true when it returned.
  bool Run(std::string& spec, std::string& result, const std::string& title = "Load Script File") {
    try {
      picker_->PickFile(spec, result, title);
      return true;
    } catch (const InputExhausted&) {
      return false;
    }
  }
  std::string Row(int row, int c1 = 1, int c2 = 80) { return ScreenText(h_.screen, row, c1, c2); }

  std::optional<testing::TempTree> tree_;
  fs::path root_, saved_;
  HeadlessConsole h_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<FilePicker> picker_;
};

TEST_F(PickerTree, LayoutOfTheDialog) {
  std::string spec = "*.SPT", result;
  EXPECT_FALSE(Run(spec, result, "Load Script File"));
  // Title over the border at (3, 31), the border keeping its colours.
  EXPECT_EQ(Row(3, 31, 50), "  Load Script File  ");
  EXPECT_EQ(h_.screen.Attr(3, 33), 127);
  EXPECT_EQ(h_.screen.Char(3, 5), 219);
  EXPECT_EQ(h_.screen.Char(22, 76), 219);
  // Shadow.
  EXPECT_EQ(h_.screen.Attr(4, 77), 8);
  EXPECT_EQ(h_.screen.Attr(22, 78), 8);
  EXPECT_EQ(h_.screen.Attr(23, 7), 8);
  EXPECT_EQ(h_.screen.Attr(23, 78), 8);
  EXPECT_EQ(h_.screen.Attr(23, 6), 7);
  EXPECT_EQ(h_.screen.Attr(3, 77), 7);
  // Name field with its sunken frame.
  EXPECT_EQ(Row(5, 7, 17), "File Name: ");
  EXPECT_EQ(h_.screen.Char(4, 18), 201);
  EXPECT_EQ(h_.screen.Char(6, 74), 217);
  EXPECT_EQ(Row(5, 19, 73), "C:\\SHOWS\\*.SPT" + std::string(41, ' '));
  // Buttons on row 21.
  EXPECT_EQ(Row(21, 25, 32), "▐ Open ▌");
  EXPECT_EQ(h_.screen.Attr(21, 27), 15);
  EXPECT_EQ(Row(21, 47, 56), "▐ Cancel ▌");
  EXPECT_EQ(h_.screen.Attr(21, 49), 112);
  // The list: frame (8, 7)-(19, 74), entries from column 9.
  EXPECT_EQ(h_.screen.Char(8, 7), 201);
  EXPECT_EQ(h_.screen.Char(19, 74), 217);
  EXPECT_EQ(Row(9, 9, 20), "[-D-]       ");
  EXPECT_EQ(Row(10, 9, 20), "[-Z-]       ");
  EXPECT_EQ(Row(11, 9, 20), "..          ");
  EXPECT_EQ(Row(12, 9, 20), "PICS        ");
  EXPECT_EQ(Row(13, 9, 20), "SUB         ");
  EXPECT_EQ(Row(14, 9, 20), "intro.spt   ");
  EXPECT_EQ(Row(15, 9, 20), "report.spt  ");
  // The first entry after the drive entries is selected (inactive look).
  EXPECT_EQ(picker_->listing().dirCount, 5);
  EXPECT_EQ(h_.screen.Attr(11, 9), 127);
  EXPECT_EQ(h_.screen.Attr(10, 9), 112);
}

TEST_F(PickerTree, ReportInAnSptPickerComesBackInTheCaseTyped) {
  std::string spec = "*.SPT", result;
  h_.io.Type("report").Key("\r");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "C:\\SHOWS\\report.SPT");
  EXPECT_EQ(spec, "C:\\SHOWS\\*.SPT");
}

TEST_F(PickerTree, TypedNamesMasksDrivesAndDirectories) {
  struct Case {
    const char* typed;
    const char* dirPart;
    const char* mask;
    const char* firstFile;  // "" when none
  } cases[] = {
      {"*.TXT", "C:\\SHOWS\\", "*.TXT", "notes.txt   "},
      {"D:", "D:\\", "*.SPT", "d1.spt      "},
      {"SUB\\", "C:\\SHOWS\\SUB\\", "*.SPT", "deep.spt    "},
      {"sub\\*.*", "C:\\SHOWS\\SUB\\", "*.*", "deep.spt    "},
      {"..\\OTHER\\", "C:\\OTHER\\", "*.SPT", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Reset();
    std::string spec = "*.SPT", result;
    h_.io.Type(c.typed).Key("\t");
    EXPECT_FALSE(Run(spec, result));
    const FileListing& l = picker_->listing();
    EXPECT_EQ(l.dirPart, c.dirPart);
    EXPECT_EQ(l.mask, c.mask);
    EXPECT_EQ(Row(5, 19, 73).substr(0, l.dirPart.size() + l.mask.size()), l.dirPart + l.mask);
    if (*c.firstFile) {
      ASSERT_LT(l.dirCount, l.Count());
      EXPECT_EQ(l.entries[l.dirCount + 1], c.firstFile);
    } else {
      EXPECT_EQ(l.dirCount, l.Count());
    }
    // The list has the focus: the text cursor is hidden.
    EXPECT_FALSE(h_.con.CursorVisible());
  }
}

TEST_F(PickerTree, DotDotExceptAtARoot) {
  std::string spec = "D:*.SPT", result;
  EXPECT_FALSE(Run(spec, result));
  const FileListing& l = picker_->listing();
  EXPECT_EQ(l.dirPart, "D:\\");
  for (int i = 1; i <= l.Count(); ++i) EXPECT_NE(l.entries[i], "..          ");
  // The root's first entry after the drives is its subdirectory.
  EXPECT_EQ(l.entries[l.driveCount + 1], "INNER       ");
}

TEST_F(PickerTree, EnterOnDotDotListsTheParent) {
  std::string spec = "*.SPT", result;
  // The initial selection is "..".
  h_.io.Key("\t").Key("\r");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_EQ(picker_->listing().dirPart, "C:\\");
  for (int i = 1; i <= picker_->listing().Count(); ++i)
    EXPECT_NE(picker_->listing().entries[i], "..          ");
}

TEST_F(PickerTree, TrailingDotThroughTheListButNotThroughOpen) {
  {
    std::string spec = "*.*", result;
    h_.io.Key("\t").Key("r").Key("r").Key("\r");  // "r" finds README, then report.spt
    ASSERT_TRUE(Run(spec, result));
    EXPECT_EQ(result, "C:\\SHOWS\\REPORT.SPT");
  }
  {
    std::string spec = "*.*", result;
    h_.io.Key("\t").Key("r").Key("\r");
    ASSERT_TRUE(Run(spec, result));
    EXPECT_EQ(result, "C:\\SHOWS\\README.");
  }
  {
    std::string spec = "*.*", result;
    // Open is reached by Tab; a key typed before it waits is dropped, so the Enter comes later.
    h_.io.Key("\t").Key("r").Key("\t").Wait(1).Key("\r");
    ASSERT_TRUE(Run(spec, result));
    EXPECT_EQ(result, "C:\\SHOWS\\README");
  }
}

TEST_F(PickerTree, CancelAfterWalkingElsewhere) {
  std::string spec = "*.SPT", result = "stale";
  // Into SUB ("s" finds it), then Esc.
  h_.io.Key("\t").Key("s").Key("\r").Key("\x1b");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "");
  EXPECT_EQ(spec, "C:\\SHOWS\\SUB\\*.SPT");
  EXPECT_EQ(dos_->CurrentDir("C"), "\\SHOWS");
  EXPECT_EQ(dos_->CurrentDrive(), 'C');
}

TEST_F(PickerTree, CancelButtonAndEveryDriveGoesBack) {
  std::string spec = "D:\\INNER\\*.SPT", result;
  // Walk on D: into INNER, then over to C:\OTHER by typing, then Cancel by Shift+Tab from the
  // field and Enter.
  h_.io.Type("C:\\OTHER\\").Key("\r").Ext(scan::ShiftTab).Wait(1).Key("\r");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "");
  EXPECT_EQ(spec, "C:\\OTHER\\*.SPT");
  EXPECT_EQ(dos_->CurrentDrive(), 'C');
  EXPECT_EQ(dos_->CurrentDir("C"), "\\SHOWS");
  EXPECT_EQ(dos_->CurrentDir("D"), "\\");
}

TEST_F(PickerTree, ClickingACellSelectsItAndOpenChoosesIt) {
  std::string spec = "*.SPT", result;
  // report.spt is entry 7: column 0, row 7 -> screen row 3 + 5 + 7 = 15.
  h_.io.Click(15, 12).Wait(1).Click(21, 28);
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "C:\\SHOWS\\REPORT.SPT");
}

TEST_F(PickerTree, DoubleClickOnAFileChoosesIt) {
  std::string spec = "*.SPT", result;
  // The first click moves the focus to the list while the button is still down; the second
  // makes it a double click.
  h_.io.Press(14, 12).Wait(1).Release(14, 12).Wait(1).Click(14, 12);
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "C:\\SHOWS\\INTRO.SPT");
}

TEST_F(PickerTree, RightButtonAndCancelClickCancel) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    Reset();
    std::string spec = "*.SPT", result = "x";
    if (variant == 0)
      h_.io.Click(12, 40, 2);
    else
      h_.io.Click(21, 50);
    ASSERT_TRUE(Run(spec, result));
    EXPECT_EQ(result, "");
  }
}

TEST_F(PickerTree, NameNotFoundShowsTheBoxThenTheMasksListing) {
  std::string spec = "*.SPT", result;
  h_.io.Type("nothere").Key("\r");
  EXPECT_FALSE(Run(spec, result));
  // The box stays open waiting for its answer: rows 11 to 15, columns 31 to 49.
  EXPECT_EQ(Row(12, 33, 47), "File Not Found!");
  EXPECT_EQ(h_.screen.Char(11, 31), 219);
  EXPECT_EQ(h_.screen.Char(15, 49), 219);
  EXPECT_EQ(Row(14, 37, 42), "▐ Ok ▌");

  Reset();
  h_.io.Type("nothere").Key("\r").Wait(1).Key("\r").Key("\x1b");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "");
  EXPECT_EQ(spec, "C:\\SHOWS\\*.SPT");
}

TEST_F(PickerTree, AFieldErrorGoesToTheErrorBox) {
  std::string spec = "*.SPT", result;
  h_.io.Type("Q:x").Key("\r");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_NE(Row(11).find("Invalid drive spec"), std::string::npos);
  EXPECT_NE(Row(13).find("Ok"), std::string::npos);
}

TEST_F(PickerTree, AnUnlistableSpecKeepsThePreviousListing) {
  std::string spec = "*.SPT", result;
  h_.io.Type("NOSUCH\\*.SPT").Key("\r").Wait(1).Key("\r").Key("\t");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_EQ(picker_->listing().dirPart, "C:\\SHOWS\\");
  EXPECT_EQ(dos_->CurrentDir(""), "\\SHOWS");
}

TEST_F(PickerTree, MoreThanFiftyEntriesPageByViews) {
  for (int i = 0; i < 73; ++i) Touch("SHOWS/f" + std::to_string(100 + i) + ".spt");
  std::string spec = "*.SPT", result;
  // 3 drives/dirs ... : entries = 2 drives, "..", 2 subdirs, 75 files = 80; last view from 31.
  h_.io.Key("\t").Ext(scan::PgDn).Ext(scan::PgDn).Ext(scan::PgDn);
  EXPECT_FALSE(Run(spec, result));
  const int n = picker_->listing().Count();
  ASSERT_EQ(n, 80);
  EXPECT_EQ(PickerControls::LastView(n, 10, 5), 31);
  // The view starts at entry 31 and its last column ends with entry 80, which is selected.
  EXPECT_EQ(Row(9, 9, 20), picker_->listing().entries[31]);
  EXPECT_EQ(Row(18, 61, 72), picker_->listing().entries[80]);
  EXPECT_EQ(h_.screen.Attr(18, 61), 15);
  // PgUp twice goes back to the first view.
  Reset();
  for (int i = 0; i < 73; ++i) Touch("SHOWS/f" + std::to_string(100 + i) + ".spt");
  h_.io.Key("\t").Ext(scan::PgDn).Ext(scan::PgUp).Ext(scan::PgUp);
  EXPECT_FALSE(Run(spec, result));
  EXPECT_EQ(Row(9, 9, 20), "[-D-]       ");
  EXPECT_EQ(h_.screen.Attr(9, 9), 15);
}

TEST_F(PickerTree, PassingThroughTheFieldOfASpecLongerThanItsCellsTypesNothing) {
  const std::string deep = "ALONGDIRECTORYNAMEONE\\ANOTHERLONGDIRECTORYNAME";
  fs::create_directories(root_ / "SHOWS" / "ALONGDIRECTORYNAMEONE" / "ANOTHERLONGDIRECTORYNAME");
  Touch("SHOWS/ALONGDIRECTORYNAMEONE/ANOTHERLONGDIRECTORYNAME/deep.spt");
  std::string spec = "C:\\SHOWS\\" + deep + "\\*.SPT", result;
  ASSERT_GT(spec.size(), 55u);
  // Tab through the field without typing, then the file after "..".
  h_.io.Key("\t").Wait(1).Ext(scan::Down).Key("\r");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "C:\\SHOWS\\" + deep + "\\DEEP.SPT");
  EXPECT_EQ(spec, "C:\\SHOWS\\" + deep + "\\*.SPT");
}

TEST_F(PickerTree, ALongHostNameShowsShortenedAndComesBackWhole) {
  Touch("SHOWS/presentation_final_version.spt");
  std::string spec = "*.SPT", result;
  // "p" finds PICS first, then the file.
  h_.io.Key("\t").Type("pp").Key("\r");
  ASSERT_TRUE(Run(spec, result));
  EXPECT_EQ(result, "C:\\SHOWS\\PRESENTATION_FINAL_VERSION.SPT");
  EXPECT_EQ(dos_->HostPath(result), (root_ / "SHOWS" / "presentation_final_version.spt").string());
}

TEST_F(PickerTree, TwoHostNamesDifferingOnlyInCaseEachComeBackAsThemselves) {
  std::vector<std::string> hosts;
  for (const char* keys : {"r", "rr"}) {
    SCOPED_TRACE(keys);
    Reset();
    Touch("SHOWS/Report.spt");  // beside report.spt
    std::string spec = "*.SPT", result;
    h_.io.Key("\t").Type(keys).Key("\r");
    ASSERT_TRUE(Run(spec, result));
    const fs::path host = dos_->HostPath(result);
    EXPECT_EQ(host.parent_path(), root_ / "SHOWS") << result;
    hosts.push_back(host.filename().string());
  }
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_NE(hosts[0], hosts[1]);
  for (const auto& h : hosts) EXPECT_TRUE(h == "Report.spt" || h == "report.spt") << h;
}

TEST_F(PickerTree, AnUnreadableDirectoryGivesTheErrorBox) {
  // A directory that loops back on itself cannot be entered, even by root.
  fs::create_directory_symlink("loop", root_ / "SHOWS" / "loop");
  std::string spec = "*.SPT", result;
  h_.io.Type("loop\\").Key("\r");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_NE(Row(13).find("Ok"), std::string::npos);
  EXPECT_EQ(dos_->CurrentDir(""), "\\SHOWS");
}

TEST_F(PickerTree, AnUnreadableDirectoryByPermissions) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory whatever its permissions";
  fs::create_directories(root_ / "SHOWS" / "LOCKED");
  fs::permissions(root_ / "SHOWS" / "LOCKED", fs::perms::owner_exec);
  std::string spec = "*.SPT", result;
  h_.io.Type("LOCKED\\").Key("\r");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_NE(Row(11).find("Access denied"), std::string::npos);
  fs::permissions(root_ / "SHOWS" / "LOCKED", fs::perms::owner_all);
}

TEST_F(PickerTree, FocusCyclesThroughTheControls) {
  std::string spec = "*.SPT", result;
  // Field -> list -> Open -> Cancel: the cursor shows on Cancel and the buttons swap looks.
  h_.io.Key("\t").Key("\t").Wait(1).Key("\t");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_EQ(h_.con.CursorRow(), 21);
  EXPECT_EQ(h_.con.CursorCol(), 49);
  EXPECT_EQ(h_.screen.Attr(21, 27), 112);
  EXPECT_EQ(h_.screen.Attr(21, 49), 15);
  // Shift+Tab from the field goes to Cancel; Tab from Cancel back to the field.
  Reset();
  h_.io.Ext(scan::ShiftTab).Wait(1).Key("\t");
  EXPECT_FALSE(Run(spec, result));
  EXPECT_EQ(h_.con.CursorRow(), 5);
  EXPECT_EQ(h_.screen.Attr(21, 27), 15);
  EXPECT_EQ(h_.screen.Attr(21, 49), 112);
}

TEST_F(PickerTree, TheScreenUnderTheDialogComesBack) {
  for (int r = 1; r <= 25; ++r) h_.con.PrintAt(std::string(80, 'a' + r % 26), r, 1, 30 + r);
  const Screen before = h_.screen;
  std::string spec = "*.SPT", result;
  h_.io.Key("\x1b");
  ASSERT_TRUE(Run(spec, result));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h_.screen.Cell(r, c), before.Cell(r, c)) << r << c;
}

}  // namespace
}  // namespace tessaly
