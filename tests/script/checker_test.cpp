// The checker over a small show on disk: each finding from a hand-written script, the 8.3 rule,
// files found in any case through the drives, and re-checks after edits that agree with a
// check from scratch.
#include "script/checker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace tessaly::script {
namespace {

using tessaly::testing::TempTree;

// <tmp>/SHOWS is the start directory (C:\SHOWS), with a few files, one in lower case.
struct Show {
  TempTree tree{"checker"};
  Dos dos{Seed(tree)};
  static std::string Seed(const TempTree& t) {
    for (const char* f : {"SHOWS/PIC1.PCX", "SHOWS/pic2.pcx", "SHOWS/SUB/A.GIF", "SHOWS/BIG.FNT",
                          "SHOWS/NOTES.TXT", "SHOWS/LOOP.VOC", "SHOWS/TUNE.MUS", "OTHER/B.PCX"}) {
      t.Write(f);
    }
    return t.Path("SHOWS");
  }
};

// Lines numbered from 1, as the editor keeps them.
StringArray Script(std::initializer_list<const char*> lines) {
  StringArray out{""};
  for (const char* l : lines) out.emplace_back(l);
  return out;
}

std::string Describe(const std::vector<Finding>& findings) {
  std::string s;
  for (const Finding& f : findings) {
    s += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + f.code + " " + f.message +
         "\n";
  }
  return s;
}

struct FindingCase {
  std::vector<const char*> lines;  // the script; its last line holds the finding unless noted
  const char* code;
  Severity severity;
  int line;  // 0: the last line
  int column;
};

TEST(Checker, EachFindingFromAHandWrittenScript) {
  const Severity E = Severity::kError, W = Severity::kWarning;
  const FindingCase cases[] = {
      {{"SHOW @ 100,50 PIC9.PCX 14"}, code::kMissingFile, E, 0, 15},
      {{"SBPlay SUB\\LOOP.VOC"}, code::kMissingFile, E, 0, 8},
      {{"PAL NOSUCH\\PIC1.PCX"}, code::kMissingFile, E, 0, 5},
      {{"PAL Q:\\PIC1.PCX"}, code::kMissingFile, E, 0, 5},
      {{"SHOW @ 1,2 PICTURE01.PCX 3"}, code::kBadName, E, 0, 12},
      {{"FONT BIG.FONT"}, code::kBadName, E, 0, 6},
      {{"READ A+B.TXT"}, code::kBadName, E, 0, 6},
      {{"XPlay LONGDIRNAME\\TUNE.MUS"}, code::kBadName, E, 0, 7},
      {{"Set Animate1", "PIC1.PCX", "NOPE.PCX", "End Set"}, code::kMissingFile, E, 3, 1},
      {{"GOTO :FINISH"}, code::kMissingLabel, E, 0, 7},
      {{":START", "IF $1 = 2 GOTO :start2"}, code::kMissingLabel, E, 0, 17},
      {{":START", "Delay 5", ":start"}, code::kDuplicateLabel, E, 0, 2},
      {{"SHOW @ 1O,50 PIC1.PCX 14"}, code::kNotANumber, E, 0, 8},
      {{"Sparkle 3,4"}, code::kUnknownCommand, W, 0, 1},
      {{"SHOW @ 100,50 PIC1.PCX 40"}, code::kOutOfRange, W, 0, 24},
      {{"CLR 16,10,0,0,639,479"}, code::kOutOfRange, W, 0, 5},
      {{"Fill Stripes"}, code::kUnknownWord, W, 0, 6},
      {{"SHOW @ 100,50"}, code::kMissingField, W, 0, 14},
      {{"Put @ 1,2 PIC1.PCX now"}, code::kExtraText, W, 0, 20},
      {{"End Set"}, code::kEndWithoutSet, W, 0, 1},
      {{"Set Animate2", "PIC1.PCX"}, code::kSetWithoutEnd, W, 1, 1},
      {{"Set Animate1", "PIC1.PCX", "Delay 3"}, code::kSetWithoutEnd, W, 1, 1},
  };
  for (const auto& c : cases) {
    Show show;
    Checker checker(show.dos);
    StringArray lines{""};
    for (const char* l : c.lines) lines.emplace_back(l);
    SCOPED_TRACE(lines.back());
    checker.Check(lines);
    const std::vector<Finding> found = checker.Findings();
    ASSERT_EQ(found.size(), 1u) << Describe(found);
    EXPECT_STREQ(found[0].code, c.code) << Describe(found);
    EXPECT_EQ(found[0].severity, c.severity);
    EXPECT_EQ(found[0].line, c.line ? c.line : static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(found[0].column, c.column);
    EXPECT_FALSE(found[0].message.empty());
    EXPECT_EQ(checker.ErrorCount(), c.severity == E ? 1 : 0);
    EXPECT_EQ(checker.WarningCount(), c.severity == W ? 1 : 0);
  }
}

TEST(Checker, ALongLineIsMarkedAtItsFirstColumnPastTheLimit) {
  Show show;
  Checker checker(show.dos);
  checker.Check(Script({"Delay 5", ("Print @ 1,1 \"" + std::string(250, 'x')).c_str()}));
  const std::vector<Finding> found = checker.Findings();
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_STREQ(found[0].code, code::kLongLine);
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[0].column, 256);
}

TEST(Checker, AShowAsTheMenusWriteItIsClean) {
  Show show;
  Checker checker(show.dos);
  checker.Check(Script({
      "VGA640",
      ":TOP",
      "SHOW @ 100,50 PIC1.PCX 14",
      "SHOW @ 0,0 PIC2.PCX 5 ",  // found in lower case
      "show @ 0,0 sub\\a.gif 39",
      "SHOW @ 12,0 C:\\OTHER\\B.PCX 0 ",
      "Set Animate1",
      "PIC1.PCX",
      "",
      "pic2.pcx",
      "End Set",
      "FONT BIG.FNT",
      "SCROLL 10,10,300,200,NOTES.TXT",
      "LBPlay LOOP.VOC  5",
      "XPlay TUNE.MUS",
      "IF   GOTO :",
      "IF $1 = 3 GOTO :top",
      "GOTO :",
      "RETURN :TOP",
      "Mouse Set Arrow,15",
      "Textfade 7 ",
  }));
  EXPECT_EQ(Describe(checker.Findings()), "");
  EXPECT_EQ(checker.LabelLine("top"), 2);
  EXPECT_EQ(checker.LabelLine("BOTTOM"), 0);
}

TEST(Checker, DosNamesFollowTheEightDotThreeRule) {
  struct Case {
    const char* name;
    bool ok;
  };
  const Case cases[] = {
      {"PIC1.PCX", true},
      {"a", true},
      {"C:\\SHOWS\\X.GIF", true},
      {"..\\ART\\X.PCX", true},
      {"sub/x.pcx", true},
      {"$~!#%&-_.{}@", true},
      {"(A)'^`.X", true},
      {"12345678.123", true},
      {"123456789.PCX", false},
      {"A.PCXX", false},
      {"A.B.C", false},
      {"A B.PCX", false},
      {".PCX", false},
      {"SUB\\", false},
      {"1:X.PCX", false},
      {"A*.PCX", false},
      {"A?.PCX", false},
      {"A\"B", false},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(IsDosName(c.name, why), c.ok) << c.name;
    EXPECT_EQ(why.empty(), c.ok) << c.name << ": " << why;
  }
}

TEST(Checker, AFileThatAppearsIsFoundOnTheNextPass) {
  Show show;
  Checker checker(show.dos);
  const StringArray lines = Script({"SHOW @ 1,1 NEW.PCX 1"});
  checker.Check(lines);
  EXPECT_EQ(checker.ErrorCount(), 1);
  show.tree.Write("SHOWS/new.pcx");
  checker.Check(lines);
  EXPECT_EQ(Describe(checker.Findings()), "");
}

TEST(Checker, NextFindingWrapsRoundBothWays) {
  Show show;
  Checker checker(show.dos);
  checker.Check(Script({"Sparkle", "Delay 5", "GOTO :X", "Delay 5"}));
  EXPECT_EQ(checker.NextFindingLine(1, true), 3);
  EXPECT_EQ(checker.NextFindingLine(3, true), 1);
  EXPECT_EQ(checker.NextFindingLine(1, false), 3);
  EXPECT_EQ(checker.NextFindingLine(3, false), 1);
  Severity worst = Severity::kWarning;
  EXPECT_TRUE(checker.HasFinding(3, &worst));
  EXPECT_EQ(worst, Severity::kError);
  EXPECT_FALSE(checker.HasFinding(2));
  checker.Check(Script({"Delay 5"}));
  EXPECT_EQ(checker.NextFindingLine(1, true), 0);
}

// Random edits of a script of labels, jumps, lists and files: after each, the findings kept up
// to date line by line are those of a check from scratch. Once as a list that grows and
// shrinks, once as the editor keeps a script (a fixed length, empty lines at the end, an
// insertion pushing the lines below down, an edit in place reported by its line alone).
TEST(Checker, UpdatesAfterEditsAgreeWithACheckFromScratch) {
  Show show;
  const char* pieces[] = {
      ":A",
      ":B",
      "GOTO :A",
      "GOTO :B",
      "IF x GOTO :C",
      ":C",
      "Set Animate1",
      "End Set",
      "PIC1.PCX",
      "NOPE.PCX",
      "Delay 5",
      "",
      "SHOW @ 1,1 PIC1.PCX 1",
      "SHOW @ 1,1 GONE.PCX 1",
      "Sparkle",
      "CLR 99,1,0,0,639,479",
  };
  for (const bool fixed : {false, true}) {
    SCOPED_TRACE(fixed ? "fixed length" : "growing");
    std::mt19937 random(27);
    auto pick = [&] { return std::string(pieces[random() % std::size(pieces)]); };
    StringArray lines{""};
    for (int i = 0; i < 30; ++i) lines.push_back(pick());
    if (fixed) lines.resize(60);
    Checker incremental(show.dos);
    incremental.Update(lines);
    for (int step = 0; step < 400; ++step) {
      const size_t at = 1 + random() % (fixed ? 40 : lines.size() - 1);
      switch (random() % 4) {
        case 0:
          lines.insert(lines.begin() + at, pick());
          if (fixed) lines.pop_back();
          incremental.Update(lines);
          break;
        case 1:
          if (lines.size() > 2) lines.erase(lines.begin() + at);
          if (fixed) lines.emplace_back();
          incremental.Update(lines);
          break;
        default:
          lines[at] = pick();
          if (fixed) {
            incremental.Update(lines, {static_cast<int>(at), 1, static_cast<int>(at)});
          } else {
            incremental.Update(lines);
          }
          break;
      }
      Checker fresh(show.dos);
      fresh.Check(lines);
      ASSERT_EQ(Describe(incremental.Findings()), Describe(fresh.Findings())) << "step " << step;
      ASSERT_EQ(incremental.ErrorCount(), fresh.ErrorCount());
      ASSERT_EQ(incremental.WarningCount(), fresh.WarningCount());
    }
  }
}

}  // namespace
}  // namespace tessaly::script
