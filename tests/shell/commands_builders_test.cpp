// The Effects and Screen command builders, driven through their real picker and dialogs: the
// line each one writes over the cursor line, and where the cursor goes.
#include <functional>
#include <map>

#include "controls/colour_chart.h"
#include "shell/builder_cases.h"
#include "shell/command_table.h"

namespace tessaly {
namespace {

using namespace testing;  // the command fixture, the builder tables and their runners

const BuilderCase kCases[] = {
    // ---- Effects ----
    {"SHOW @ effect 14", 3, 1,
     [](CommandFixture& f) {
       // The input must be given in the order in which the command opens its steps: picker, then
       // Pixel Locate, then the effect list. A swapped pair would feed keys to the wrong dialog.
       f.PickName("PIC1.PCX");
       f.PixelLocate("100", "50");
       // List entries are counted from 1 but SHOW @ writes effects from 0, so entry 15 becomes
       // effect 14.
       f.PickEntry(15);
     },
     "SHOW @ 100,50 PIC1.PCX 14", 1, kNext},
    {"SHOW @ one-digit effect keeps its blank", 3, 1,
     [](CommandFixture& f) {
       f.PickName("PIC1.PCX");
       f.PixelLocate("100", "50");
       // Entry 6 gives effect 5, which is written as "5 ". The number keeps a width of two, so the
       // trailing blank is part of the expected line and must not be trimmed.
       f.PickEntry(6);
     },
     "SHOW @ 100,50 PIC1.PCX 5 ", 1, kNext},
    {"SHOW @ file below the start directory", 3, 1,
     [](CommandFixture& f) {
       // A file below the start directory is written with its relative path, here "SUB\A.PCX",
       // while the next row shows that a file elsewhere keeps its full path with the drive.
       f.PickName("SUB\\A.PCX");
       f.PixelLocate("0", "0");
       f.PickEntry(40);
     },
     "SHOW @ 0,0 SUB\\A.PCX 39", 1, kNext},
    {"SHOW @ file outside the start directory", 3, 1,
     [](CommandFixture& f) {
       f.PickName("C:\\OTHER\\B.PCX");
       // Field text that is not a clean number still gives a value: "12x" counts as 12 from its
       // leading digits, and an empty row field counts as 0.
       f.PixelLocate("12x", "");
       f.PickEntry(1);
     },
     "SHOW @ 12,0 C:\\OTHER\\B.PCX 0 ", 1, kNext},
    {"CLR blue effect 10", 3, 2,
     [](CommandFixture& f) {
       f.PickEntry(2);
       // CLR treats its two lists differently. The colour is the entry number less one, so entry 2
       // writes 1, while the effect is the entry number itself, so entry 10 writes 10.
       f.PickEntry(10);
     },
     "CLR 1,10,0,0,639,479", 1, kNext},
    {"CLR black effect 14", 3, 2,
     [](CommandFixture& f) {
       f.PickEntry(1);
       f.PickEntry(14);
     },
     "CLR 0,14,0,0,639,479", 1, kNext},
    {"CLR bright white effect 30", 3, 2,
     [](CommandFixture& f) {
       // This is the last colour: entry 16 writes 15. Together with entry 1, which writes 0, it
       // pins both ends of the colour range.
       f.PickEntry(16);
       f.PickEntry(30);
     },
     "CLR 15,30,0,0,639,479", 1, kNext},
    // End Set alone closes no list: the checker says so.
    {"Animation End Set", 3, 3, [](CommandFixture& f) { f.PickEntry(3); }, "End Set", 1, kNext,
     nullptr, "end-without-set"},
    {"Animation Put @", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.PickName("PIC2.PCX");
       f.PixelLocate("10", "20");
     },
     "Put @ 10,20 PIC2.PCX", 1, kNext},
    {"Animation Animate1", 3, 3, [](CommandFixture& f) { f.PickEntry(5); },
     "Animate1 0,100,600,100,6,0", 1, kNext},
    {"Animation Animate2", 3, 3, [](CommandFixture& f) { f.PickEntry(6); },
     "Animate2 0,100,600,100,6,0", 1, kNext},
    {"Animation PFloat moves the cursor 8 columns", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(7);
       f.PickName("PIC1.PCX");
     },
     "PFloat 0,100,600,100,6,0,PIC1.PCX", 0, kStartColumn + 8},
    {"Animation TFloat", 3, 3, [](CommandFixture& f) { f.PickEntry(8); },
     "TFloat 0,100,600,100,6,0,\"", 0, 27},
    {"Animation Kill Animate", 3, 3, [](CommandFixture& f) { f.PickEntry(9); }, "Kill Animate", 1,
     kNext},
    {"Animation KeyColor", 3, 3, [](CommandFixture& f) { f.PickEntry(10); }, "KeyColor ", 0, 10},
    {"Animation Do Loop", 3, 3, [](CommandFixture& f) { f.PickEntry(11); }, "Do Loop", 1, kNext},
    {"Animation Loop", 3, 3, [](CommandFixture& f) { f.PickEntry(12); }, "Loop ", 0, 6},
    {"PixNum", 3, 5, nullptr, "PixNum ", 0, 8},
    {"FXDelay", 3, 6, nullptr, "FXDelay ", 0, 9},
    {"Delay", 3, 10, nullptr, "Delay ", 0, 7},
    {"Pause", 3, 11, nullptr, "Pause ", 1, kNext},
    {"Sleep", 3, 12, nullptr, "Sleep ", 0, 7},
    {"Wait", 3, 13, nullptr, "Wait ", 0, 6},
    {"Run", 3, 14, nullptr, "Run ", 0, 5},
    {"TRun", 3, 15, nullptr, "TRun ", 0, 6},
    {"Shell", 3, 16, nullptr, "Shell ", 0, 7},
    {"Stop", 3, 17, nullptr, "Stop ", 1, kNext},
    {"Special EscKey On", 3, 8, [](CommandFixture& f) { f.PickEntry(1); }, "EscKey On", 1, kNext},
    {"Special EscKey Off", 3, 8, [](CommandFixture& f) { f.PickEntry(2); }, "EscKey Off", 1, kNext},
    {"Special Shake", 3, 8, [](CommandFixture& f) { f.PickEntry(3); }, "Shake ", 0, 7},
    {"Special Flash", 3, 8, [](CommandFixture& f) { f.PickEntry(4); }, "Flash ", 0, 7},
    {"Special Paint", 3, 8, [](CommandFixture& f) { f.PickEntry(5); }, "Paint ", 0, 7},
    {"Special Kalid", 3, 8, [](CommandFixture& f) { f.PickEntry(6); }, "Kalid ", 0, 7},
    {"Special Pattern", 3, 8, [](CommandFixture& f) { f.PickEntry(7); }, "Pattern ", 0, 9},
    {"Special Crwlat", 3, 8, [](CommandFixture& f) { f.PickEntry(8); }, "Crwlat ", 0, 8},
    {"Special Crawl", 3, 8, [](CommandFixture& f) { f.PickEntry(9); }, "Crawl \"", 0, 8},
    {"Special Type @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(10);
       f.PixelLocate("5", "6");
     },
     "Type @ 5,6 \"", 0, 13},
    {"Special SType @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(11);
       f.PixelLocate("5", "6");
     },
     "SType @ 5,6 \"", 0, 14},
    {"Special $Type @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(12);
       f.PixelLocate("5", "6");
     },
     "$Type @ 5,6 $", 0, 14},
    {"Special Logo At", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(13);
       f.PixelLocate("320", "240");
     },
     "Logo At 320,240", 1, kNext},
    {"Special Logo ,", 3, 8, [](CommandFixture& f) { f.PickEntry(14); }, "Logo ,\"", 0, 8},
    {"Special Logo1 ,", 3, 8, [](CommandFixture& f) { f.PickEntry(15); }, "Logo1 ,\"", 0, 9},
    {"Special Logo2 ,", 3, 8, [](CommandFixture& f) { f.PickEntry(16); }, "Logo2 ,\"", 0, 9},
    {"Special Explode @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(17);
       f.PickName("PIC1.PCX");
       f.PixelLocate("1", "2");
       f.NumberEntry("3");
     },
     "Explode @ 1,2 PIC1.PCX 3", 1, kNext},
    {"Special Scale @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(18);
       f.PickName("PIC2.PCX");
       f.PixelLocate("1", "2");
       f.NumberEntry("-4");
     },
     "Scale @ 1,2 PIC2.PCX -4", 1, kNext},
    {"Special Date @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(19);
       f.PixelLocate("7", "8");
     },
     "Date @ 7,8", 1, kNext},
    {"Special Time1 @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(20);
       f.PixelLocate("7", "8");
       f.NumberEntry("2.5");
     },
     "Time1 @ 7,8 2", 1, kNext},
    {"Special Time2 @", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(21);
       f.PixelLocate("7", "8");
       f.NumberEntry("3.5");
     },
     "Time2 @ 7,8 4", 1, kNext},
    // ---- Screen ----
    {"Screen Mode VGA1024", 4, 1, [](CommandFixture& f) { f.PickEntry(8); }, "VGA1024", 1, kNext},
    {"Screen Mode Auto", 4, 1, [](CommandFixture& f) { f.PickEntry(1); }, "Auto", 1, kNext},
    {"Screen Mode EGABW", 4, 1, [](CommandFixture& f) { f.PickEntry(13); }, "EGABW", 1, kNext},
    {"Fill Solid", 4, 9, [](CommandFixture& f) { f.PickEntry(1); }, "Fill Solid", 1, kNext},
    {"PAL", 4, 3, [](CommandFixture& f) { f.PickName("PAL1.PCX"); }, "PAL PAL1.PCX", 1, kNext},
    {"EPAL", 4, 4, nullptr, "EPAL ", 0, 6},
    {"VPAL", 4, 5, nullptr, "VPAL ", 0, 6},
    {"Box", 4, 7, nullptr, "Box ", 0, 5},
    {"Circle", 4, 8, nullptr, "Circle ", 0, 8},
    {"Fill Brick", 4, 9, [](CommandFixture& f) { f.PickEntry(2); }, "Fill Brick", 1, kNext},
    {"Fill Smalldot", 4, 9, [](CommandFixture& f) { f.PickEntry(7); }, "Fill Smalldot", 1, kNext},
    {"Tile leaves the cursor where it was", 4, 10,
     [](CommandFixture& f) { f.PickName("PIC1.PCX"); }, "Tile 0,0,639,479,PIC1.PCX", 0, kNext},
    {":LABEL", 4, 12, nullptr, ":", 0, 2},
    {"INPUT", 4, 13, nullptr, "INPUT ", 0, 7},
    {"IF GOTO", 4, 14, nullptr, "IF   GOTO :", 0, 4},
    {"RETURN :", 4, 15, nullptr, "RETURN :", 0, 9},
    {"GOTO :", 4, 16, nullptr, "GOTO :", 0, 7},
    {"Count TCount", 4, 17, [](CommandFixture& f) { f.PickEntry(1); }, "TCount", 1, kNext},
    {"Count FCount", 4, 17, [](CommandFixture& f) { f.PickEntry(2); }, "FCount", 1, kNext},
    {"Count CPrint FCount", 4, 17,
     [](CommandFixture& f) {
       f.PickEntry(5);
       f.PixelLocate("-1", "479");
     },
     "CPrint @ -1,479 FCount", 1, kNext, nullptr, "out-of-range"},
    {"Count ReSet", 4, 17, [](CommandFixture& f) { f.PickEntry(3); }, "ReSet", 1, kNext},
    {"Count CPrint TCount", 4, 17,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.PixelLocate("100", "50");
     },
     "CPrint @ 100,50 TCount", 1, kNext},
    {"Count CPrint Score", 4, 17,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.PixelLocate("1", "2");
     },
     "CPrint @ 1,2 Score", 1, kNext},
};

// Set Animate1 and Set Animate2 have no row in the table because they write several lines; the
// Animation tests below cover them.
TEST(CommandBuilders, EachWritesItsLineOverTheCursorLineAndPlacesTheCursor) {
  for (const auto& c : kCases) testing::ExpectBuilder(c);
}

// Each step of each builder cancelled in turn: the script and the cursor stay, ActionCode 2.
const CancelCase kCancelCases[] = {
    {"SHOW @ picker", 3, 1, [](CommandFixture& f) { f.CancelPicker(); }},
    {"SHOW @ Pixel Locate", 3, 1,
     [](CommandFixture& f) {
       f.PickName("PIC1.PCX");
       f.CancelDialog();
     }},
    {"SHOW @ effect list", 3, 1,
     [](CommandFixture& f) {
       f.PickName("PIC1.PCX");
       f.PixelLocate("1", "1");
       // The first two steps are confirmed and only the last is cancelled, so a command that wrote
       // part of its line before the final answer would be caught here.
       f.CancelDialog();
     }},
    {"SHOW @ name of no file", 3, 1,
     [](CommandFixture& f) {
       f.PickName("NOSUCH.PCX");  // "File Not Found!", then the listing
       f.h.io.Wait(2);            // the message box drops keys typed ahead of it
       f.h.io.Key("\r");          // its Ok
       // After the message box the picker is open again rather than the command being over, so a
       // second cancel is needed to leave it.
       f.CancelPicker();
     }},
    {"CLR colour", 3, 2, [](CommandFixture& f) { f.CancelDialog(); }},
    {"CLR effect", 3, 2,
     [](CommandFixture& f) {
       f.PickEntry(2);
       f.CancelDialog();
     }},
    {"CLR a blank row of the colour list", 3, 2, [](CommandFixture& f) { f.PickEntry(17); }},
    {"Animation list", 3, 3, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Put @ picker", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.CancelPicker();
     }},
    {"Put @ Pixel Locate", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(4);
       f.PickName("PIC1.PCX");
       f.CancelDialog();
     }},
    {"PFloat picker", 3, 3,
     [](CommandFixture& f) {
       f.PickEntry(7);
       f.CancelPicker();
     }},
    {"Special list", 3, 8, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Type @ Pixel Locate", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(10);
       f.CancelDialog();
     }},
    {"Explode @ picker", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(17);
       f.CancelPicker();
     }},
    {"Explode @ Number Entry", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(17);
       f.PickName("PIC1.PCX");
       f.PixelLocate("1", "2");
       f.CancelDialog();
     }},
    {"Time1 @ Number Entry", 3, 8,
     [](CommandFixture& f) {
       f.PickEntry(20);
       f.PixelLocate("1", "2");
       f.CancelDialog();
     }},
    {"Screen Mode", 4, 1, [](CommandFixture& f) { f.CancelDialog(); }},
    {"PAL", 4, 3, [](CommandFixture& f) { f.CancelPicker(); }},
    {"Fill", 4, 9, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Tile", 4, 10, [](CommandFixture& f) { f.CancelPicker(); }},
    {"Count list", 4, 17, [](CommandFixture& f) { f.CancelDialog(); }},
    {"Count CPrint Score Pixel Locate", 4, 17,
     [](CommandFixture& f) {
       f.PickEntry(6);
       f.CancelDialog();
     }},
};

// Cancelling the file picker of Set Animate1 or Set Animate2 does change the script, since "End
// Set" is still written. Those two therefore do not belong in this table.
TEST(CommandBuilders, ACancelledStepEndsTheCommandWithTheScriptUnchanged) {
  for (const auto& c : kCancelCases) testing::ExpectCancelled(c);
}

// Each dialog stores its values when it is confirmed, not when the whole command succeeds. The
// position and file therefore outlive the cancelled Number Entry, while the script line stays
// empty.
TEST(CommandBuilders, CompletedStepsKeepTheirValuesWhenALaterOneIsCancelled) {
  CommandFixture f;
  f.PickEntry(17);  // Explode @
  f.PickName("PIC1.PCX");
  f.PixelLocate("100", "50");
  f.CancelDialog();  // Number Entry
  // A cancelled command still counts as a completed run, so Run returns true. It returns false
  // when the input is used up while a step is still waiting, which other tests rely on.
  ASSERT_TRUE(f.Run(3, 8));
  EXPECT_EQ(f.cmds.memory.PixelX, 100);
  EXPECT_EQ(f.cmds.memory.PixelY, 50);
  EXPECT_EQ(f.cmds.memory.pickedFile, "PIC1.PCX");
  EXPECT_EQ(f.cmds.memory.pickerTitle, "File To Explode");
  EXPECT_EQ(f.Line(kStartLine), "");
}

TEST(CommandBuilders, PixelLocateAndNumberEntryOpenWithTheLastValues) {
  CommandFixture f;
  f.PickEntry(20);  // Time1 @
  f.PixelLocate("100", "50");
  f.NumberEntry("42");
  // Both runs must use the same fixture, because the remembered values live in its command memory.
  ASSERT_TRUE(f.Run(3, 8));
  // The next command confirms both dialogs as they open.
  f.st().cursorLine = 9;
  f.PickEntry(21);   // Time2 @
  f.h.io.Key("\r");  // Pixel Locate as it opens
  f.h.io.Key("\r");  // Number Entry as it opens
  ASSERT_TRUE(f.Run(3, 8));
  // The values were entered for Time1 @ and reappear in Time2 @, so the memory is shared between
  // commands and not kept for each one.
  EXPECT_EQ(f.Line(9), "Time2 @ 100,50 42");
}

TEST(CommandBuilders, ScaleAsksUnderItsOwnTitle) {
  CommandFixture f;
  f.PickEntry(18);
  // Cancelling at the picker is enough, because the title is already stored by the time the picker
  // asks.
  f.CancelPicker();
  ASSERT_TRUE(f.Run(3, 8));
  EXPECT_EQ(f.cmds.memory.pickerTitle, "File To Scale");
}

// A double click chooses a list entry; the dialog finishes only when the button is let go, so
// the button still held from it cannot choose an entry of the next dialog's list.
TEST(CommandBuilders, AButtonHeldAfterADoubleClickChoosesNothingInTheNextList) {
  CommandFixture f;
  int mouse = 0;
  f.h.con.InitMouse(mouse);
  // "4 - Red" of the colour list; the same cell of the effect list holds "6 - Slide Down".
  f.h.io.Wait(20).Click(13, 22).Wait(2).Press(13, 22);
  // The button stays down while the effect list opens, then the release and Return confirm that
  // list where it starts, giving effect 1. Had the held button chosen the entry under it, the line
  // would read "CLR 4,6,0,0,639,479".
  f.h.io.Wait(10).Release(13, 22).Key("\r");
  ASSERT_TRUE(f.Run(3, 2));
  EXPECT_EQ(f.Line(kStartLine), "CLR 4,1,0,0,639,479");
}

TEST(Animation, FileListEndsWithEndSetWhenThePickerIsCancelled) {
  CommandFixture f;
  f.PickEntry(1);  // Set Animate1
  f.PickName("PIC1.PCX");
  f.PickName("SUB\\A.PCX");
  f.CancelPicker();
  ASSERT_TRUE(f.Run(3, 3));
  EXPECT_EQ(f.Line(5), "Set Animate1");
  EXPECT_EQ(f.Line(6), "PIC1.PCX");
  EXPECT_EQ(f.Line(7), "SUB\\A.PCX");
  EXPECT_EQ(f.Line(8), "End Set");
  EXPECT_EQ(f.Line(9), "");
  EXPECT_EQ(f.st().cursorLine, 9);
  EXPECT_EQ(f.cmds.memory.pickerTitle, "Next File To Animate");
  EXPECT_EQ(f.state().ActionCode, 2);
  for (int line = 5; line <= 8; ++line) {
    EXPECT_EQ(DescribeFindings(CheckLine(f, line)), "") << "line " << line;
  }
}

TEST(Animation, FirstPickerCancelledStillClosesTheSet) {
  CommandFixture f;
  f.PickEntry(2);  // Set Animate2
  f.CancelPicker();
  ASSERT_TRUE(f.Run(3, 3));
  EXPECT_EQ(f.Line(5), "Set Animate2");
  EXPECT_EQ(f.Line(6), "End Set");
  EXPECT_EQ(f.st().cursorLine, 7);
  EXPECT_EQ(f.cmds.memory.pickerTitle, "File To Animate");
  for (int line = 5; line <= 6; ++line) {
    EXPECT_EQ(DescribeFindings(CheckLine(f, line)), "") << "line " << line;
  }
}

// The list stops asking when a file would leave no line for "End Set"; what was written stays,
// the bell sounds and row 25 says why.
TEST(Animation, TheListStopsAtTheScriptsLastLine) {
  struct Case {
    int startLine;
    std::vector<std::string> lines;  // from startLine on
    int cursorLine;
    const char* title;  // of the last picker asked ("" none)
    const char* note;   // on row 25 ("" none)
  } cases[] = {
      {1997,
       {"Set Animate1", "PIC1.PCX", "PIC2.PCX", "End Set"},
       2000,
       "Next File To Animate",
       "Line 2000 reached: the animation file list ends here"},
      {1998,
       {"Set Animate1", "PIC1.PCX", "End Set"},
       2000,
       "File To Animate",
       "Line 2000 reached: the animation file list ends here"},
      {1999,
       {"Set Animate1", "End Set"},
       2000,
       "",
       "Line 2000 reached: the animation file list ends here"},
      {2000, {"OLD TEXT"}, 2000, "", "Line 2000 reached: no room for an animation file list"},
      {1990,
       {"Set Animate1", "PIC1.PCX", "PIC2.PCX", "SUB\\A.PCX", "End Set"},
       1995,
       "Next File To Animate",
       ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps the bell count, the remembered title and the script lines
    // of one case out of the next.
    CommandFixture f;
    f.st().cursorLine = static_cast<int16_t>(c.startLine);
    f.Line(2000) = "OLD TEXT";
    f.PickEntry(1);
    // The same input is queued for every case, but only the one starting at 1990 uses all of it.
    // Where the list stops early, the remaining names and the cancel are left over.
    for (const char* name : {"PIC1.PCX", "PIC2.PCX", "SUB\\A.PCX"}) f.PickName(name);
    f.CancelPicker();
    ASSERT_TRUE(f.Run(3, 3)) << c.startLine;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(f.Line(c.startLine + static_cast<int>(i)), c.lines[i]) << c.startLine;
    EXPECT_EQ(f.st().cursorLine, c.cursorLine) << c.startLine;
    EXPECT_EQ(f.cmds.memory.pickerTitle, c.title) << c.startLine;
    // Indexes 0 to 2000 make 2001 elements. Reaching the end must not make the script grow.
    EXPECT_EQ(f.state().ScriptLines.size(), 2001u);
    const bool stopped = *c.note != '\0';
    EXPECT_EQ(f.h.io.bells(), stopped ? 1 : 0) << c.startLine;
    if (stopped) {
      EXPECT_TRUE(testing::ScreenHolds(f.h.screen, c.note)) << ScreenText(f.h.screen, 25);
    }
    EXPECT_EQ(f.state().ActionCode, 2);
  }
}

// Changing the file type updates the mask in memory, row 1 and the saved configuration together,
// but leaves the script line and cursor alone.
TEST(SetFileType, GifChosenRewritesTheConfigAndRowOne) {
  CommandFixture f;
  f.h.io.Key("\r");  // the dialog opens on GIF
  ASSERT_TRUE(f.Run(3, 4));
  EXPECT_EQ(f.state().PictureMask, "*.GIF");
  EXPECT_NE(ScreenText(f.h.screen, 1).find("[GIF type active.]"), std::string::npos);
  const std::string cfg = f.tree.Read("SHOWS/TS.CFG");
  EXPECT_NE(cfg.find("*.GIF"), std::string::npos) << cfg;
  EXPECT_EQ(f.Line(kStartLine), "");
  EXPECT_EQ(f.st().cursorLine, kStartLine);
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SetFileType, PcxChosenAfterGif) {
  CommandFixture f;
  // The fixture starts with "*.PCX", so the mask is changed first; otherwise the check would pass
  // even if the choice had no effect.
  f.state().PictureMask = "*.GIF";
  f.h.io.Ext(scan::Down);  // the option after GIF
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(3, 4));
  EXPECT_EQ(f.state().PictureMask, "*.PCX");
}

TEST(SetFileType, CancelChangesNothing) {
  CommandFixture f;
  f.CancelDialog();
  ASSERT_TRUE(f.Run(3, 4));
  EXPECT_EQ(f.state().PictureMask, "*.PCX");
  // The configuration file does not exist after a cancel, which shows that it is written only once
  // a choice is confirmed.
  EXPECT_FALSE(f.tree.Exists("SHOWS/TS.CFG"));
}

TEST(SetFileType, TheNextPicturePickerListsGifFiles) {
  CommandFixture f;
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(3, 4));
  // SHOW @ opens its picker; the exhausted input ends the run with the listing on screen.
  EXPECT_FALSE(f.Run(3, 1));
  std::string screen;
  // All 25 rows are joined before searching, so the test does not depend on where the picker
  // places its listing. The names are looked for in lower case, as the listing shows them.
  for (int row = 1; row <= 25; ++row) screen += ScreenText(f.h.screen, row) + "\n";
  EXPECT_NE(screen.find("logo.gif"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("pic1.pcx"), std::string::npos) << screen;
}

TEST(Colour, ConfirmedValueWrittenWithItsBlank) {
  CommandFixture f;
  f.state().ChartColour = 7;
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(4, 2));
  EXPECT_EQ(f.Line(kStartLine), "COLOR 7");
  EXPECT_EQ(f.st().cursorLine, kStartLine + 1);
  EXPECT_EQ(f.state().ActionCode, 2);
  EXPECT_EQ(DescribeFindings(CheckLine(f, kStartLine)), "");
}

TEST(Colour, MovedSelectionIsKeptForTheNextChart) {
  CommandFixture f;
  f.state().ChartColour = 14;
  f.h.io.Ext(scan::Right);  // 14 + 16
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(4, 2));
  EXPECT_EQ(f.Line(kStartLine), "COLOR 30");
  EXPECT_EQ(f.state().ChartColour, 30);
}

TEST(Colour, EscapeLeavesTheLineButStillMovesDown) {
  CommandFixture f;
  f.state().ChartColour = 7;
  f.Line(kStartLine) = "kept";
  // The selection moves from 7 to 23 before Escape, so the final check proves that the move was
  // dropped and not merely that nothing happened.
  f.h.io.Ext(scan::Right);
  f.h.io.Key("\x1b");
  ASSERT_TRUE(f.Run(4, 2));
  EXPECT_EQ(f.Line(kStartLine), "kept");
  // The chart differs from the list dialogs here: cancelling those leaves the cursor in place,
  // while Escape from the chart still goes down one line.
  EXPECT_EQ(f.st().cursorLine, kStartLine + 1);
  EXPECT_EQ(f.state().ChartColour, 7);
}

TEST(Colour, ChartDrawnAtRowFiveColumnEighteen) {
  CommandFixture f;
  // The chart is on screen while it waits; the exhausted input ends the run there.
  EXPECT_FALSE(f.Run(4, 2));
  // Codes 201 and 188 are the top left and bottom right corners of a double frame in the PC
  // character set. Checking both pins position and size: rows 5 to 22 and columns 18 to 51.
  EXPECT_EQ(f.h.screen.Char(5, 18), 201);
  EXPECT_EQ(f.h.screen.Attr(5, 18), 15);
  EXPECT_EQ(f.h.screen.Char(22, 51), 188);
}

// These items must be inert: the line, the cursor and its column stay put, and ActionCode is 3
// rather than the 2 seen after commands that ran or were cancelled.
TEST(Dispatch, ToolsItemsAndGlyphexChangeNothing) {
  CommandFixture f;
  f.Line(kStartLine) = "kept";
  std::vector<std::pair<int, int>> items = {{5, 11}};
  for (int item = 0; item <= 18; ++item) items.push_back({2, item});
  // Separators and empty items of every menu.
  items.insert(items.end(), {{1, 5},
                             {1, 10},
                             {1, 13},
                             {3, 7},
                             {3, 9},
                             {4, 6},
                             {4, 11},
                             {5, 5},
                             {5, 16},
                             {6, 5},
                             {6, 17},
                             {7, 6},
                             {7, 17},
                             {0, 0},
                             {9, 1}});
  for (auto [menu, item] : items) {
    // Every pair goes through the same checks, so the trace is what names the menu and item in a
    // failure.
    SCOPED_TRACE(std::to_string(menu) + "," + std::to_string(item));
    ASSERT_TRUE(f.Run(menu, item));
    EXPECT_EQ(f.Line(kStartLine), "kept");
    EXPECT_EQ(f.st().cursorLine, kStartLine);
    EXPECT_EQ(f.st().cursorColumn, kStartColumn);
    EXPECT_EQ(f.state().ActionCode, 3);
  }
}

TEST(Dispatch, EveryHotKeyReachesItsCommand) {
  // Each hot key's (menu, item) opens its command's first step: the exhausted input ends the
  // run there, with the step's title on screen.
  const std::map<std::pair<int, int>, const char*> firstStep = {
      {{1, 2}, "Load Script File"},
      {{1, 3}, "Save Script File"},
      {{1, 4}, "Merge Script File"},
      {{1, 7}, "Search Script File"},
      {{1, 8}, "Search & Replace Script"},
      {{3, 4}, "Select File Type"},
      {{3, 1}, "File To Show"},
      {{3, 2}, "Korvala Color Chart"},
      {{3, 3}, "Choose Animation Effect"},
      {{5, 1}, "Choose Font File"},
      {{5, 6}, "Choose Text Fade Effect"},
      {{3, 8}, "Choose Special Effect"},
  };
  for (const CommandRow& k : CommandTable()) {
    if (k.hotKey == 0) continue;
    if (k.menu == 1 && k.item == 1) continue;  // New Script opens no step
    SCOPED_TRACE(std::to_string(k.menu) + "," + std::to_string(k.item));
    // A hot key added to the command table without a title here stops the test at this point,
    // before the lookup below could throw.
    ASSERT_TRUE(firstStep.count({k.menu, k.item}));
    const std::string title = firstStep.at({k.menu, k.item});
    CommandFixture f;
    // False is the wanted result: with no input queued, the command must be waiting in its first
    // step, which leaves that step on screen for the search below.
    EXPECT_FALSE(f.Run(k.menu, k.item));
    bool shown = false;
    for (int row = 1; row <= 25; ++row) {
      if (ScreenText(f.h.screen, row).find(title) != std::string::npos) shown = true;
    }
    EXPECT_TRUE(shown) << title;
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// Writing below the known end of the script must raise lastLine at once, here from 1 to 9.
TEST(Placing, ALineWrittenPastTheLastOneCountsAtOnce) {
  testing::CommandFixture f;
  f.Line(1) = "first";
  f.st().lastLine = 1;
  f.st().cursorLine = 9;
  ASSERT_TRUE(f.Run(3, 11));  // Pause
  EXPECT_EQ(f.Line(9), "Pause ");
  // A save before the editor's next setup must still write line 9.
  EXPECT_EQ(f.st().lastLine, 9);
  f.st().cursorLine = 2;
  ASSERT_TRUE(f.Run(3, 11));
  EXPECT_EQ(f.st().lastLine, 9);
}

}  // namespace
}  // namespace tessaly
