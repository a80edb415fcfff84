#include "shell/help_viewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "console/headless.h"
#include "console/keys.h"
#include "script/command_lists.h"
#include "shell/command_table.h"
#include "support/case_name.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

class HelpViewerTest : public ::testing::Test {
 protected:
  // Writes a help file (CR LF lines) named `name` in the test directory.
  void WriteHelp(const std::vector<std::string>& lines, const std::string& name = "TS4.HLP") {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  // A topic of n numbered lines ("line 1" ...), ended by "<" when ended.
  void WriteTopic(const std::string& topic, int n, bool ended = true) {
    // The topic stands between two others: the viewer has to pass over *Other and its text first,
    // and *After would show in the window if it read past the end.
    std::vector<std::string> lines = {"*Other", "not this", "<", "*" + topic};
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    if (ended) lines.push_back("<");
    lines.push_back("*After");
    WriteHelp(lines);
  }
  std::vector<std::string> Dirs() const { return {dir_.string()}; }

  testing::TempTree tree_{"help"};
  const fs::path dir_ = tree_.root();
};

// Columns 15 to 66 are the 52 cells between the frame's sides at columns 14 and 67.
std::string Row(HeadlessConsole& h, int row) {
  return ScreenText(h.screen, row, 15, 66);
}
// Fills a text up to the 52 cells Row returns. The text must not be longer: 52 - s.size() is
// unsigned and would wrap round to a huge count.
std::string Pad(const std::string& s) {
  return s + std::string(52 - s.size(), ' ');
}

TEST_F(HelpViewerTest, AShortTopic) {
  WriteTopic("Topic A", 4);
  HeadlessConsole h;
  // Up, Down, PgUp and End leave the view at line 1.
  h.io.Ext(scan::Up).Ext(scan::Down).Ext(scan::PgUp).Ext(scan::End);
  EXPECT_THROW(ShowHelp(h.con, "Topic A", Dirs()), InputExhausted);
  EXPECT_EQ(ScreenText(h.screen, 10, 14, 14), "╒");
  EXPECT_EQ(ScreenText(h.screen, 17, 67, 67), "╛");  // frame rows 10..17
  EXPECT_EQ(ScreenText(h.screen, 10, 15, 32), "[Help on: Topic A]");
  EXPECT_EQ(h.screen.Attr(10, 16), Console::MakeAttr(4, 3));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(Row(h, 10 + i), Pad("line " + std::to_string(i)));
  // The row of the closing < is shown empty, then comes the end line, so n lines of a short topic
  // take n + 2 rows: 4 lines fill rows 11 to 16 and the frame closes on row 17.
  EXPECT_EQ(Row(h, 15), Pad(""));
  EXPECT_EQ(Row(h, 16), Pad(std::string(20, ' ') + "-End of Help-"));
  EXPECT_EQ(h.screen.Attr(11, 15), 49);
  EXPECT_EQ(ScreenText(h.screen, 17, 28, 53), "╣ Press Esc to Exit Help ╠");
  EXPECT_EQ(h.screen.Attr(17, 30), 48);
  // The shadow: rows 11..18, columns 12..65 in attribute 3.
  EXPECT_EQ(h.screen.Attr(18, 12), 3);
  // The shadow lies one row down and two columns left of the frame, so column 13 shows it beside
  // the frame's left side, while row 19 is already clear of it.
  EXPECT_EQ(h.screen.Attr(11, 13), 3);
  EXPECT_EQ(h.screen.Attr(19, 12), 7);
}

TEST_F(HelpViewerTest, ALongTopicScrolls) {
  WriteTopic("Long", 25);
  HeadlessConsole h;
  // The window has 11 inner rows, 11 to 21. 25 lines, the emptied line, the end line and one empty
  // row make 28, so the last view starts at 28 - 11 + 1 = 18.
  h.io.Ext(scan::End);
  EXPECT_THROW(ShowHelp(h.con, "Long", Dirs()), InputExhausted);
  EXPECT_EQ(ScreenText(h.screen, 22, 20, 61), "╣ Use Cursor Keys to read or Esc to Exit ╠");
  // End shows from line 18: the last eight lines, the emptied line, the end line, one empty row.
  EXPECT_EQ(Row(h, 11), Pad("line 18"));
  EXPECT_EQ(Row(h, 18), Pad("line 25"));
  EXPECT_EQ(Row(h, 19), Pad(""));
  EXPECT_EQ(Row(h, 20), Pad(std::string(20, ' ') + "-End of Help-"));
  EXPECT_EQ(Row(h, 21), Pad(""));
}

struct ScrollCase {
  const char* name;
  std::vector<int> keys;
  std::string firstRow;
};

class HelpScroll : public HelpViewerTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(HelpScroll, Keys) {
  WriteTopic("Long", 25);
  HeadlessConsole h;
  for (int k : GetParam().keys) h.io.Ext(k);
  EXPECT_THROW(ShowHelp(h.con, "Long", Dirs()), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad(GetParam().firstRow));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpScroll,
    ::testing::Values(ScrollCase{"Down", {scan::Down, scan::Down}, "line 3"},
                      ScrollCase{"DownStopsAtTheEnd", std::vector<int>(30, scan::Down), "line 18"},
                      ScrollCase{"UpAtTheTop", {scan::Up}, "line 1"},
                      ScrollCase{"PgDn", {scan::PgDn}, "line 11"},
                      ScrollCase{"PgDnTwice", {scan::PgDn, scan::PgDn}, "line 21"},
                      ScrollCase{"PgDnPastTheEnd", {scan::PgDn, scan::PgDn, scan::PgDn}, "line 18"},
                      ScrollCase{"PgUp", {scan::PgDn, scan::PgDn, scan::PgUp}, "line 11"},
                      ScrollCase{"PgUpToTheTop", {scan::Down, scan::PgUp}, "line 1"},
                      ScrollCase{"RightAndLeft", {scan::Right, scan::Right, scan::Left}, "ine 1"},
                      ScrollCase{"LeftAtTheStart", {scan::Left}, "line 1"},
                      ScrollCase{"Home", {scan::End, scan::Right, scan::Home}, "line 1"},
                      ScrollCase{"OtherKeys", {scan::F1, scan::Ins}, "line 1"}),
    CaseName());

TEST_F(HelpViewerTest, RightPastEveryLineLeavesTheWindowBlank) {
  WriteTopic("T", 3);
  HeadlessConsole h;
  // The end line is the longest of these rows, 20 blanks and 13 characters, so 33 steps to the
  // right empty the window; 40 go past that.
  for (int i = 0; i < 40; ++i) h.io.Ext(scan::Right);
  EXPECT_THROW(ShowHelp(h.con, "T", Dirs()), InputExhausted);
  for (int r = 11; r <= 15; ++r) EXPECT_EQ(Row(h, r), Pad("")) << r;
}

TEST_F(HelpViewerTest, ATopicLongerThanTheStoreIsCutAt30Lines) {
  for (bool ended : {false, true}) {
    WriteTopic("Huge", 45, ended);
    HeadlessConsole h;
    for (int i = 0; i < 60; ++i) h.io.Ext(scan::Down);
    h.io.Ext(scan::PgDn).Ext(scan::End);
    EXPECT_THROW(ShowHelp(h.con, "Huge", Dirs()), InputExhausted);
    // The view ends with the 30th line and blanks; nothing beyond the store is shown.
    EXPECT_EQ(Row(h, 11), Pad("line 22"));
    EXPECT_EQ(Row(h, 19), Pad("line 30"));
    EXPECT_EQ(Row(h, 20), Pad(""));
    EXPECT_EQ(Row(h, 21), Pad(""));
  }
}

TEST_F(HelpViewerTest, EscapeRestoresTheScreen) {
  WriteTopic("T", 12);
  HeadlessConsole h;
  // Each row gets its own letter, from "b" on row 1 to "z" on row 25, so a row that is not put
  // back, or is put back in the wrong place, differs from the copy.
  for (int r = 1; r <= 25; ++r) h.con.PrintAt(std::string(80, 'a' + r), r, 1, r);
  h.con.Locate(5, 5, 1);
  Screen before = h.screen;
  h.io.Ext(scan::Down).Key(CharKey(kEscape));
  ShowHelp(h.con, "T", Dirs());
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.screen.Cell(r, c), before.Cell(r, c)) << r << c;
  EXPECT_TRUE(h.con.CursorVisible());
}

TEST_F(HelpViewerTest, TopicsMatchExactly) {
  // The first header differs by its two trailing blanks and is passed over, the second matches
  // although its marker is #, and the third shows that the first of two equal topics wins.
  WriteHelp(
      {"*Topic B  ", "with blanks", "<", "#Topic B", "exact", "<", "*Topic B", "second", "<"});
  HeadlessConsole h;
  EXPECT_THROW(ShowHelp(h.con, "Topic B", Dirs()), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad("exact"));  // any marker; trailing blanks do not match
  EXPECT_EQ(h.io.bells(), 0);
}

TEST_F(HelpViewerTest, AMissingTopicBeeps) {
  WriteTopic("T", 3);
  HeadlessConsole h;
  EXPECT_THROW(ShowHelp(h.con, "Nothing", Dirs()), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad(" Help on Nothing not found!"));
  EXPECT_EQ(Row(h, 12), Pad(""));
  EXPECT_EQ(ScreenText(h.screen, 13, 14, 14), "╘");
  EXPECT_EQ(h.io.bells(), 1);
}

TEST_F(HelpViewerTest, AMissingFile) {
  HeadlessConsole h;
  EXPECT_THROW(ShowHelp(h.con, "T", Dirs()), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad("    Korvala Help File (TS4.HLP) not found!"));
  EXPECT_EQ(ScreenText(h.screen, 12, 14, 14), "╘");
  EXPECT_EQ(ScreenText(h.screen, 12, 28, 53), "╣ Press Esc to Exit Help ╠");
}

TEST_F(HelpViewerTest, TheFileNameIsCaseBlindAndTheDirectoriesAreTriedInOrder) {
  WriteHelp({"*T", "lower case name", "<"}, "ts4.hlp");
  HeadlessConsole h;
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  EXPECT_THROW(ShowHelp(h.con, "T", {empty.string(), dir_.string()}), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad("lower case name"));
}

TEST(HelpDirs, CurrentDirectoryFirstThenBesideTheProgram) {
  const auto dirs = DefaultHelpDirs();
  ASSERT_GE(dirs.size(), 2u);
  EXPECT_EQ(dirs[0], ".");
  EXPECT_EQ(fs::path(dirs[1]), fs::path(TESSALY_BINARY).parent_path());
}

TEST(HelpDirs, ThenTheDataDirectoryThenEachXdgDataDirectory) {
  struct Case {
    const char* xdg;
    std::vector<std::string> want;
  };
  // An unset variable and an empty one give the same default. A trailing slash is dropped before
  // tessaly is appended, and /usr/share adds nothing in the third case because /usr/share/tessaly
  // is already in the list.
  const std::vector<Case> cases = {
      {nullptr, {".", "/opt/t/bin", "/usr/share/tessaly", "/usr/local/share/tessaly"}},
      {"", {".", "/opt/t/bin", "/usr/share/tessaly", "/usr/local/share/tessaly"}},
      {"/srv/data/:/usr/share", {".", "/opt/t/bin", "/usr/share/tessaly", "/srv/data/tessaly"}},
      // Relative and empty entries are skipped rather than searched from wherever the user is.
      {"share::/x", {".", "/opt/t/bin", "/usr/share/tessaly", "/x/tessaly"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpDirs("/opt/t/bin", "/usr/share/tessaly", c.xdg), c.want)
        << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(HelpViewerTest, AnInstalledProgramFindsTheFileInAnXdgDataDirectory) {
  const fs::path share = dir_ / "share";
  fs::create_directories(share / "tessaly");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before ShowHelp opens it.
  std::ofstream(share / "tessaly" / "TS4.HLP", std::ios::binary)
      << "*T\r\nfrom the data dir\r\n<\r\n";
  HeadlessConsole h;
  const fs::path nowhere = dir_ / "nowhere";
  fs::create_directories(nowhere);
  const std::string xdg = (dir_ / "other").string() + ":" + share.string();
  auto dirs = HelpDirs(nowhere.string(), nowhere.string(), xdg.c_str());
  dirs.erase(dirs.begin());  // "." is wherever the test runs
  EXPECT_THROW(ShowHelp(h.con, "T", dirs), InputExhausted);
  EXPECT_EQ(Row(h, 11), Pad("from the data dir"));
}

// ---- the shipped help file

// The topics of a help file: every header line without its marker.
std::set<std::string> Topics(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::set<std::string> topics;
  std::string line;
  // Inside a topic a line that begins with * is text, not a header, until a line holding just <
  // ends the topic.
  bool inTopic = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inTopic && !line.empty() && (line[0] == '*')) {
      topics.insert(line.substr(1));
      inTopic = true;
    } else if (line == "<") {
      inTopic = false;
    }
  }
  return topics;
}

// A list entry as the list dialog's F1 passes it on: without trailing blanks and NULs.
std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

TEST(ShippedHelpFile, EveryMenuItemAndListEntryHasATopic) {
  const fs::path file = fs::path(TESSALY_SOURCE_DIR) / "data" / "TS4.HLP";
  const std::set<std::string> topics = Topics(file);
  ASSERT_FALSE(topics.empty()) << file;
  std::vector<std::string> want;
  // The help topic of every row of the command table (F1 in a menu asks for it).
  for (const CommandRow& row : CommandTable()) {
    if (row.helpTopic != nullptr) want.push_back(row.helpTopic);
  }
  want.push_back("\xF0");  // the title of menu 0
  // Every entry of the builders' list dialogs (F1 passes the entry without trailing blanks).
  for (const NamedEntryList& list : AllCommandLists()) {
    EXPECT_FALSE(list.entries.empty()) << list.name;
    for (const std::string& e : list.entries) want.push_back(WithoutTrailingBlanks(e));
  }
  for (const std::string& w : want) EXPECT_TRUE(topics.count(w)) << "no topic for \"" << w << "\"";
}

TEST(ShippedHelpFile, TopicsFitTheStoreAndTheWindow) {
  std::ifstream in(fs::path(TESSALY_SOURCE_DIR) / "data" / "TS4.HLP", std::ios::binary);
  std::string line;
  // -1 between topics, otherwise the number of text lines read so far in the current one.
  int inTopic = -1;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty() ? false : line.back() != '\r') << "lines end in CR LF";
    line.pop_back();
    if (inTopic < 0 && !line.empty() && line[0] == '*') {
      inTopic = 0;
    } else if (inTopic >= 0 && line == "<") {
      inTopic = -1;
    } else if (inTopic >= 0) {
      ++inTopic;
      // The viewer keeps 30 lines, so 29 of text leave one for the closing <; 52 is the width
      // inside the frame.
      EXPECT_LE(inTopic, 29) << line;
      EXPECT_LE(line.size(), 52u) << line;
    }
  }
}

TEST(ShippedHelpFile, ShownThroughTheViewer) {
  HeadlessConsole h;
  EXPECT_THROW(
      ShowHelp(h.con, "SHOW @         Alt+S", {(fs::path(TESSALY_SOURCE_DIR) / "data").string()}),
      InputExhausted);
  EXPECT_EQ(ScreenText(h.screen, 11, 15, 30), "Writes SHOW @ X,");
  EXPECT_EQ(h.io.bells(), 0);
}

}  // namespace
}  // namespace tessaly
