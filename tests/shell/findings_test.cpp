// The checker in the editor: marks in the frame beside lines with findings (none on a clean
// script), row 25 naming the finding under the cursor, F11 / Shift+F11 / F12, marks that follow
// each edit, and F10's question when the script has errors.
#include <gtest/gtest.h>

#include "console/keys.h"
#include "shell/loop_fixture.h"

namespace tessaly::testing {
namespace {

constexpr int kTop = 4;  // screen row of the window's first line
const char* const kFrame = "\xE2\x94\x82";
const char* const kMark = "\xE2\x96\xBA";
// The message box drops keys typed ahead of it: its answer comes after a wait.
constexpr int kBoxWait = 50;

std::string Left(const std::string& text) {
  return text + std::string(40 - text.size(), ' ');
}

std::string Cell(const LoopRun& r, int row) {
  return ScreenText(r.h.screen, row, 1, 1);
}
std::string Row25Left(const LoopRun& r) {
  return ScreenText(r.h.screen, 25, 1, 40);
}

// SHOWS holds PIC1.PCX; the script has an error on line 2, a warning on line 4.
struct FindingsRun : LoopRun {
  explicit FindingsRun(const std::string& text) {
    tree.Write("SHOWS/PIC1.PCX");
    Start("F.SPT", text);
  }
};

const char* const kScript =
    "SHOW @ 1,1 PIC1.PCX 1\r\n"  // 1 clean
    "SHOW @ 1,1 PIC9.PCX 1\r\n"  // 2 error: no such file
    ":TOP\r\n"                   // 3 clean
    "Sparkle\r\n"                // 4 warning
    "GOTO :TOP\r\n";             // 5 clean

TEST(Findings, ACleanScriptShowsTheFrameAndRow25AsEver) {
  FindingsRun r("SHOW @ 1,1 PIC1.PCX 1\r\n:A\r\nGOTO :A\r\nDelay 5\r\n");
  const int frameAttr = r.h.screen.Attr(kTop, 1);
  for (int row = kTop; row < kTop + 20; ++row) {
    EXPECT_EQ(Cell(r, row), kFrame) << "row " << row;
    EXPECT_EQ(r.h.screen.Attr(row, 1), frameAttr) << "row " << row;
  }
  EXPECT_EQ(ScreenText(r.h.screen, 25, 1, 80),
            Left("C:\\SHOWS\\F.SPT") + "F2=Colors  F10=Run Script  Alt+F1=Quit  ");
}

TEST(Findings, MarksStandBesideTheLinesWithFindingsAndFollowEdits) {
  FindingsRun r(kScript);
  EXPECT_EQ(Cell(r, kTop), kFrame);
  EXPECT_EQ(Cell(r, kTop + 1), kMark);
  EXPECT_EQ(r.h.screen.Attr(kTop + 1, 1) & 0x0F, 12);  // an error: bright red
  EXPECT_EQ(Cell(r, kTop + 3), kMark);
  EXPECT_EQ(r.h.screen.Attr(kTop + 3, 1) & 0x0F, 14);  // a warning: yellow
  EXPECT_EQ(Cell(r, kTop + 4), kFrame);
  // Line 2's name corrected in place (overwrite mode): its mark goes.
  r.h.io.Ext(scan::Down);
  for (int i = 0; i < 14; ++i) r.h.io.Ext(scan::Right);
  r.h.io.Type("1");
  r.Loop();
  EXPECT_EQ(r.Lines()[2], "SHOW @ 1,1 PIC1.PCX 1");
  EXPECT_EQ(Cell(r, kTop + 1), kFrame);
  // The label renamed: the jump on line 5 has none to go to now.
  r.h.io.Ext(scan::Down);
  r.h.io.Ext(scan::Home);
  r.h.io.Ext(scan::Right);
  r.h.io.Type("X");
  r.Loop();
  EXPECT_EQ(r.Lines()[3], ":XOP");
  EXPECT_EQ(Cell(r, kTop + 4), kMark);
  // A line inserted above everything moves the marks with their lines.
  r.h.io.Ext(scan::CtrlPgUp);
  r.h.io.Key(CharKey(14));  // Ctrl-N: an empty line above
  r.Loop();
  EXPECT_EQ(Cell(r, kTop + 4), kMark);  // Sparkle, now line 5
  EXPECT_EQ(Cell(r, kTop + 5), kMark);  // GOTO :TOP, now line 6
  EXPECT_EQ(Cell(r, kTop + 3), kFrame);
}

TEST(Findings, Row25NamesTheFindingUnderTheCursorAndGivesThePathBackAfter) {
  FindingsRun r(kScript);
  EXPECT_EQ(Row25Left(r), Left("C:\\SHOWS\\F.SPT"));
  r.Keys(ExtKey(scan::Down));
  EXPECT_EQ(Row25Left(r), Left("picture file \"PIC9.PCX\" not found"));
  EXPECT_EQ(r.h.screen.Attr(25, 1), 12);
  EXPECT_EQ(ScreenText(r.h.screen, 25, 41, 80), "F2=Colors  F10=Run Script  Alt+F1=Quit  ");
  r.h.io.Ext(scan::Down).Ext(scan::Down);
  r.Loop();
  EXPECT_EQ(Row25Left(r), Left("unknown command \"Sparkle\""));
  EXPECT_EQ(r.h.screen.Attr(25, 1), 14);
  r.Keys(ExtKey(scan::Down));
  EXPECT_EQ(Row25Left(r), Left("C:\\SHOWS\\F.SPT"));
}

TEST(Findings, F11AndShiftF11GoRoundTheFindingsAndF12FromAJumpToItsLabel) {
  FindingsRun r(kScript);
  struct Step {
    int key;
    int line, column;
  } steps[] = {
      {scan::F11, 2, 12},      {scan::F11, 4, 1}, {scan::F11, 2, 12},  // wraps
      {scan::ShiftF11, 4, 1},                                          // back, wrapping
      {scan::ShiftF11, 2, 12},
  };
  for (const Step& s : steps) {
    r.Keys(ExtKey(s.key));
    EXPECT_EQ(r.Cursor(), std::make_pair(s.line, s.column)) << "scan " << s.key;
  }
  // F12 on line 5 (GOTO :TOP): to line 3.
  r.h.io.Ext(scan::Down).Ext(scan::Down).Ext(scan::Down).Ext(scan::F12);
  r.Loop();
  EXPECT_EQ(r.Cursor().first, 3);
  // F12 on a line that jumps nowhere says so and stays.
  r.Keys(ExtKey(scan::F12));
  EXPECT_EQ(r.Cursor().first, 3);
  EXPECT_NE(ScreenText(r.h.screen, 25, 1, 80).find("F12 goes from a GOTO"), std::string::npos);
}

TEST(Findings, F11WithoutFindingsSaysSoOnRow25) {
  FindingsRun r("Delay 5\r\n");
  r.Keys(ExtKey(scan::F11));
  EXPECT_EQ(r.Cursor(), std::make_pair(1, 1));
  EXPECT_NE(ScreenText(r.h.screen, 25, 1, 80).find("No findings"), std::string::npos);
}

TEST(Findings, F10sQuestionGivesTheCountAndTheFirstError) {
  FindingsRun r("Delay 1\r\nSHOW @ 1,1 GONE.PCX 1\r\nGOTO :NONE\r\n");
  r.Keys(ExtKey(scan::F10));  // the input ends inside the question
  EXPECT_TRUE(ScreenHolds(r.h.screen, "2 errors, line 2: picture file \"GONE.PCX\" not found"));
  EXPECT_TRUE(ScreenHolds(r.h.screen, "Run anyway"));
  EXPECT_TRUE(ScreenHolds(r.h.screen, "Cancel"));
}

// F10 with an error asks first: Cancel goes to the error and starts nothing, Run anyway runs.
TEST(Findings, F10WithErrorsAsksRunAnywayOrCancel) {
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run ? "Run anyway" : "Cancel");
    LoopRun r;
    r.tree.Write("SHOWS/PIC1.PCX");
    r.tree.Write("SHOWS/F.SPT", "Delay 1\r\nDelay 2\r\nSHOW @ 1,1 GONE.PCX 1\r\nGOTO :NONE\r\n");
    ShellOptions o;
    o.arguments = {"F.SPT"};
    o.anyArgument = true;
    o.player = "/bin/true";
    r.shell.emplace(r.h.con, r.dos, o);
    bool started = false;
    r.shell->SetPlayerLauncher([&](const std::vector<std::string>&) { started = true; });
    r.shell->StartUp();
    r.h.io.Ext(scan::F10);
    r.h.io.Wait(kBoxWait).Key(run ? "r" : "c");
    r.Loop();
    EXPECT_EQ(started, run);
    EXPECT_TRUE(r.h.io.ScriptEmpty());
    if (!run) {
      EXPECT_EQ(r.Cursor(), std::make_pair(3, 12));
    }
  }
}

}  // namespace
}  // namespace tessaly::testing
