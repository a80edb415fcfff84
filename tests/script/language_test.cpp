// The script language model: which files a line names, where and of which kind; labels and
// jumps; the problems one line shows on its own.
#include "script/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::script {

void PrintTo(const FileReference& r, std::ostream* os) {
  *os << r.column << ":" << r.name << " (" << FileKindName(r.kind) << ")";
}

namespace {

struct FilesCase {
  const char* line;
  LineContext context;
  std::vector<FileReference> files;
};

constexpr LineContext kCmd = LineContext::kCommands;
constexpr LineContext kList = LineContext::kAnimationList;

TEST(ScriptLanguage, FileReferencesNameEachFileWithItsColumnAndKind) {
  const FilesCase cases[] = {
      {"SHOW @ 100,50 PIC1.PCX 14", kCmd, {{15, "PIC1.PCX", FileKind::kPicture}}},
      {"  show @ 1,2   sub\\a.gif 5 ", kCmd, {{16, "sub\\a.gif", FileKind::kPicture}}},
      {"Put @ 10,20 PIC2.PCX", kCmd, {{13, "PIC2.PCX", FileKind::kPicture}}},
      {"PFloat 0,100,600,100,6,0,PIC1.PCX", kCmd, {{26, "PIC1.PCX", FileKind::kPicture}}},
      {"Tile 0,0,639,479,C:\\ART\\T.PCX", kCmd, {{18, "C:\\ART\\T.PCX", FileKind::kPicture}}},
      {"Explode @ 1,2 PIC1.PCX 3", kCmd, {{15, "PIC1.PCX", FileKind::kPicture}}},
      {"Scale @ 1,2 PIC2.PCX -4", kCmd, {{13, "PIC2.PCX", FileKind::kPicture}}},
      {"PAL PAL1.PCX", kCmd, {{5, "PAL1.PCX", FileKind::kPalette}}},
      {"FONT BIG.FNT", kCmd, {{6, "BIG.FNT", FileKind::kFont}}},
      {"FONT ROM14", kCmd, {}},
      {"SCROLL 10,10,300,200,NOTES.TXT", kCmd, {{22, "NOTES.TXT", FileKind::kText}}},
      {"READ NOTES.TXT", kCmd, {{6, "NOTES.TXT", FileKind::kText}}},
      {"SBPlay LOOP.VOC", kCmd, {{8, "LOOP.VOC", FileKind::kSound}}},
      {"XBPlay LOOP.VOC", kCmd, {{8, "LOOP.VOC", FileKind::kSound}}},
      {"LBPlay LOOP.VOC  5", kCmd, {{8, "LOOP.VOC", FileKind::kSound}}},
      {"XPlay TUNE.MUS", kCmd, {{7, "TUNE.MUS", FileKind::kMusic}}},
      {"CMFPlay SONG.CMF", kCmd, {{9, "SONG.CMF", FileKind::kMusic}}},
      {"  FRAME1.PCX", kList, {{3, "FRAME1.PCX", FileKind::kAnimation}}},
      // Outside a list a bare name is an unknown command, not a file.
      {"FRAME1.PCX", kCmd, {}},
      // End Set inside a list is the command, not a frame.
      {"End Set", kList, {}},
      {"Print @ 20,30 \"PIC1.PCX", kCmd, {}},
      {"CLR 1,10,0,0,639,479", kCmd, {}},
      {"", kCmd, {}},
      {"SHOW @", kCmd, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FileReferences(c.line, c.context), c.files);
  }
}

TEST(ScriptLanguage, ContextOfALineFollowsTheNearestSetAnimateOrOtherCommandAbove) {
  const std::vector<std::string> lines = {
      "SHOW @ 1,1 A.PCX 1",  // 0
      "Set Animate1",        // 1
      "F1.PCX",              // 2
      "",                    // 3
      "F2.PCX",              // 4
      "End Set",             // 5
      "F3.PCX",              // 6
      "Set Animate2",        // 7
      "Delay 5",             // 8: a command ends the list (without End Set)
      "F4.PCX",              // 9
  };
  const LineContext expected[] = {kCmd, kCmd, kList, kList, kList, kList, kCmd, kCmd, kList, kCmd};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(ContextOf(lines, i), expected[i]) << "line " << i;
  }
}

TEST(ScriptLanguage, LabelsAndJumpsAreReadWithTheirColumns) {
  struct Case {
    const char* line;
    ParsedLine::Type type;
    bool jump;
    const char* label;
    int column;
  };
  const Case cases[] = {
      {":START", ParsedLine::Type::kLabel, false, "START", 2},
      {"  :Loop2 extra", ParsedLine::Type::kLabel, false, "Loop2", 4},
      {":", ParsedLine::Type::kLabel, false, "", 2},
      {"GOTO :START", ParsedLine::Type::kCommand, true, "START", 7},
      {"goto   :x", ParsedLine::Type::kCommand, true, "x", 9},
      {"RETURN :MENU", ParsedLine::Type::kCommand, true, "MENU", 9},
      {"RETURN :", ParsedLine::Type::kCommand, true, "", 9},
      {"IF $1 = 3 GOTO :END", ParsedLine::Type::kCommand, true, "END", 17},
      {"IF   GOTO :", ParsedLine::Type::kCommand, true, "", 12},
      {"IF $1 = 3 THEN Pause", ParsedLine::Type::kCommand, false, "", 0},
      {"GOTOX :A", ParsedLine::Type::kUnknown, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedLine p = ParseLine(c.line);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.jump, c.jump);
    EXPECT_EQ(p.label, c.label);
    EXPECT_EQ(p.labelColumn, c.column);
    EXPECT_TRUE(p.problems.empty()) << p.problems.front().message;
  }
}

TEST(ScriptLanguage, ProblemsOfOneLineNameTheirColumn) {
  struct Case {
    const char* line;
    LineProblem problem;
    int column;
  };
  const Case cases[] = {
      {"SHOW @ 1O0,50 PIC1.PCX 14", LineProblem::kNotANumber, 8},
      {"SHOW @ 100,50 PIC1.PCX 40", LineProblem::kOutOfRange, 24},
      {"SHOW @ 640,50 PIC1.PCX 4", LineProblem::kOutOfRange, 8},
      {"SHOW @ 100,480 PIC1.PCX 4", LineProblem::kOutOfRange, 12},
      {"SHOW @ 100 50 PIC1.PCX 4", LineProblem::kMissingField, 11},
      {"SHOW @ 100,50", LineProblem::kMissingField, 14},
      {"SHOW @ 1,2 A.PCX 4 more", LineProblem::kExtraText, 20},
      {"CLR 16,10,0,0,639,479", LineProblem::kOutOfRange, 5},
      {"CLR 1,0,0,0,639,479", LineProblem::kOutOfRange, 7},
      {"CLR 1,,0,0,639,479", LineProblem::kMissingField, 7},
      {"Textfade 31", LineProblem::kOutOfRange, 10},
      {"COLOR 128", LineProblem::kOutOfRange, 7},
      {"Fill Stripes", LineProblem::kUnknownWord, 6},
      {"Style Italic", LineProblem::kUnknownWord, 7},
      {"Mouse Set Pointer,15", LineProblem::kUnknownWord, 11},
      {"CPrint @ 1,2 Points", LineProblem::kUnknownWord, 14},
      {"Get @ 1,2 3", LineProblem::kNotANumber, 11},
      {"Save $x", LineProblem::kNotANumber, 6},
      {"Time1 @ 7,8 2.5", LineProblem::kNotANumber, 13},
      {"MouseIn  100,100,110", LineProblem::kMissingField, 21},
      {"Animate1 0,100,600,100,six,0", LineProblem::kNotANumber, 24},
      {"GOTO START", LineProblem::kMissingField, 6},
      {"End Set now", LineProblem::kExtraText, 9},
      {"FRAME.PCX 3", LineProblem::kExtraText, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const LineContext context = c.line[0] == 'F' && c.line[1] == 'R' ? kList : kCmd;
    const ParsedLine p = ParseLine(c.line, context);
    ASSERT_EQ(p.problems.size(), 1u);
    EXPECT_EQ(p.problems[0].problem, c.problem) << p.problems[0].message;
    EXPECT_EQ(p.problems[0].column, c.column) << p.problems[0].message;
  }
}

TEST(ScriptLanguage, KeywordsMatchCaseBlindAndWholeWords) {
  struct Case {
    const char* line;
    ParsedLine::Type type;
    const char* keyword;
  };
  const Case cases[] = {
      {"sbplay x.voc", ParsedLine::Type::kCommand, "SBPlay"},
      {"Set   Animate1", ParsedLine::Type::kCommand, "Set Animate1"},
      {"FONT ROM8", ParsedLine::Type::kCommand, "FONT ROM8"},
      {"FONT ROM8X.FNT", ParsedLine::Type::kCommand, "FONT"},
      {"Logo1 ,\"x", ParsedLine::Type::kCommand, "Logo1 ,"},
      {"Logo ,\"x", ParsedLine::Type::kCommand, "Logo ,"},
      {"VGA1024", ParsedLine::Type::kCommand, "VGA1024"},
      {"Looping", ParsedLine::Type::kUnknown, "Looping"},
      {"Sparkle 3", ParsedLine::Type::kUnknown, "Sparkle"},
      {"   ", ParsedLine::Type::kEmpty, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedLine p = ParseLine(c.line);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.keyword, c.keyword);
  }
}

}  // namespace
}  // namespace tessaly::script
