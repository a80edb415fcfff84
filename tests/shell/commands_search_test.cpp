// Search Script, Search/Replace and Print Script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/headless.h"
#include "console/keys.h"
#include "dos/dos.h"
#include "shell/command_fixture.h"
#include "shell/commands.h"
#include "shell/shell.h"
#include "support/need.h"
#include "support/processes.h"
#include "support/tmux_session.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::CommandFixture;
using testing::ProcessGone;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An executable shell script in dir.
fs::path WriteScript(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path p = dir / name;
  std::ofstream(p) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

// The two rows of a print failure's reason, as one text.
std::string MessageRows(CommandFixture& f) {
  auto row = [&](int r) {
    std::string t = ScreenText(f.h.screen, r, 9, 71);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  return row(11) + " " + row(12);
}

struct ReplaceCase {
  const char* line;
  const char* find;  // as the command passes it: in upper case
  const char* replacement;
  const char* expected;
};

TEST(ReplaceInLine, EveryMatchReplacedCaseBlindWithWildcards) {
  const ReplaceCase cases[] = {
      {"SHOW @ 0,0 PIC1.PCX 5", "PIC", "IMG", "SHOW @ 0,0 IMG1.PCX 5"},
      {"show @ 0,0 pic1.pcx 5", "PIC", "IMG", "show @ 0,0 IMG1.pcx 5"},
      {"PIC1.PCX PIC2.PCX", "PIC", "IMG", "IMG1.PCX IMG2.PCX"},
      // Longer and shorter replacements.
      {"a.pcx b.pcx", ".PCX", ".GIFFY", "a.GIFFY b.GIFFY"},
      {"a.pcx b.pcx", ".PCX", "", "a b"},
      {"xx", "X", "YYY", "YYYYYY"},
      // A replacement holding the search text is not searched again: one pass over the line.
      {"A", "A", "AA", "AA"},
      {"ABA", "A", "AA", "AABAA"},
      {"aaa", "A", "aA", "aAaAaA"},
      // "?" matches any one character.
      {"PIC1.PCX PIC2.PCX", "PIC?", "IMG", "IMG.PCX IMG.PCX"},
      {"x?y", "?", "-", "---"},
      // Matches next to each other, at the start and at the end.
      {"ABAB", "AB", "C", "CC"},
      {"end", "END", "start", "start"},
      // No match, an empty line, a search text longer than the line.
      {"SHOW @", "CLR", "X", "SHOW @"},
      {"", "A", "B", ""},
      {"AB", "ABC", "X", "AB"},
      // An empty search text changes nothing (it would match everywhere without moving on).
      {"SHOW @", "", "X", "SHOW @"},
      {"", "", "X", ""},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    Commands::ReplaceInLine(line, c.find, c.replacement);
    EXPECT_EQ(line, c.expected) << '"' << c.line << "\" find \"" << c.find << "\" by \""
                                << c.replacement << '"';
  }
}

TEST(SendToPrinter, TheCommandGetsThePrintoutOnItsStandardInput) {
  testing::TempTree tree;
  const fs::path& dir = tree.root();
  const fs::path out = dir / "printed";
  WriteScript(dir, "printer", "cat > \"$1\"\n");
  const std::string printout = "SHOW @ 100,50 PIC1.PCX 14\r\n\r\nCLR\r\n\f";
  EXPECT_EQ(Commands::SendToPrinter((dir / "printer").string() + "  " + out.string(), printout),
            "");
  EXPECT_EQ(ReadAll(out), printout);
}

TEST(SendToPrinter, FailuresAreReportedWithTheReason) {
  testing::TempTree tree;
  const fs::path& dir = tree.root();
  WriteScript(dir, "refuses", "cat > /dev/null\necho 'no default destination' >&2\nexit 3\n");
  WriteScript(dir, "quits", "exit 0\n");
  WriteScript(dir, "badinterp", "");
  // A script whose interpreter does not exist cannot be started.
  std::ofstream(dir / "badinterp") << "#!/nonexistent/interpreter\n";

  std::string why = Commands::SendToPrinter((dir / "refuses").string(), "x\r\n\f");
  EXPECT_NE(why.find("exited with status 3"), std::string::npos) << why;
  EXPECT_NE(why.find("no default destination"), std::string::npos) << why;

  why = Commands::SendToPrinter((dir / "badinterp").string(), "x\r\n\f");
  EXPECT_NE(why.find("cannot start"), std::string::npos) << why;

  why = Commands::SendToPrinter((dir / "missing-printer").string(), "x\r\n\f");
  EXPECT_NE(why.find("cannot start"), std::string::npos) << why;

  EXPECT_NE(Commands::SendToPrinter("", "x"), "");

  // A command that reads nothing and exits 0 may still have taken a small printout (the pipe
  // holds it); a large one it did not take is reported, and this program survives the broken
  // pipe.
  why = Commands::SendToPrinter((dir / "quits").string(), std::string(1 << 20, 'x'));
  EXPECT_NE(why.find("did not take the whole printout"), std::string::npos) << why;
}

// ---- Print Script ----

TEST(PrintScript, EveryLineOfTheRangeAndAFormFeedReachThePrinter) {
  CommandFixture r;
  const fs::path out = r.tree.root() / "printed";
  WriteScript(r.tree.root(), "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string() + " " + out.string());
  r.Line(1) = "SHOW @ 100,50 PIC1.PCX 14";
  r.Line(3) = "CLR 1,10,0,0,639,479";
  r.Line(4) = "";
  r.st().lastLine = 3;
  r.st().cursorLine = 2;
  ASSERT_TRUE(r.Run(1, 6));
  // Lines 1 to the last non-empty one and the line after it, CR LF each, then one form feed.
  EXPECT_EQ(ReadAll(out), "SHOW @ 100,50 PIC1.PCX 14\r\n\r\nCLR 1,10,0,0,639,479\r\n\r\n\f");
  EXPECT_EQ(ScreenText(r.h.screen, 12, 22, 59), "Printing Script File. . . please wait.");
  EXPECT_EQ(ScreenText(r.h.screen, 11, 20, 20), "╔");  // double frame
  EXPECT_EQ(ScreenText(r.h.screen, 13, 61, 61), "╝");
  EXPECT_EQ(r.h.screen.Attr(12, 21), 15);
  EXPECT_EQ(r.h.io.bells(), 0);
  EXPECT_EQ(r.state().ActionCode, 2);
  EXPECT_EQ(r.Line(1), "SHOW @ 100,50 PIC1.PCX 14");
}

TEST(PrintScript, AnEmptyScriptSendsOneEmptyLineAndAFormFeed) {
  CommandFixture r;
  const fs::path out = r.tree.root() / "printed";
  WriteScript(r.tree.root(), "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string() + " " + out.string());
  ASSERT_TRUE(r.Run(1, 6));
  EXPECT_EQ(ReadAll(out), "\r\n\f");
}

TEST(PrintScript, TheRangeNeverGoesPastLine2000) {
  CommandFixture r;
  const fs::path out = r.tree.root() / "printed";
  WriteScript(r.tree.root(), "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string() + " " + out.string());
  for (int n = 1; n <= 2000; ++n) r.Line(n) = "x";
  r.st().lastLine = 2000;
  ASSERT_TRUE(r.Run(1, 6));
  std::string expected;
  for (int n = 1; n <= 2000; ++n) expected += "x\r\n";
  EXPECT_EQ(ReadAll(out), expected + "\f");
}

// A printer command that cannot be found is named, with the way to set one; the space bar looks
// for it again and any other key returns.
TEST(PrintScript, APrinterCommandNotFoundIsNamedWithHowToSetOne) {
  for (const char* key : {"\x1b", "q", "\r"}) {
    CommandFixture r;
    r.dos.SetPrinterCommand("no-such-printer-here\t-o raw");
    r.h.io.Key(" ").Key(key);
    ASSERT_TRUE(r.Run(1, 6)) << "key " << int(key[0]);
    const std::string shown = MessageRows(r);
    EXPECT_NE(shown.find("printer command no-such-printer-here was not found"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("--printer"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Turn On Printer"), std::string::npos) << shown;
    EXPECT_EQ(ScreenText(r.h.screen, 14, 9, 53), "Press Space Bar to try again or Esc for menu.");
    EXPECT_EQ(ScreenText(r.h.screen, 10, 7, 7), "╔");
    EXPECT_EQ(ScreenText(r.h.screen, 15, 73, 73), "╝");
    EXPECT_EQ(r.h.screen.Attr(11, 9), 15);
    // Sound pattern 1 once for each time the message came up: the first try and the retry.
    EXPECT_EQ(r.h.io.bells(), 2);
    EXPECT_TRUE(r.h.io.ScriptEmpty());
    EXPECT_EQ(r.state().ActionCode, 2);
  }
}

TEST(PrintScript, AFailingPrintCommandIsReported) {
  CommandFixture r;
  WriteScript(r.tree.root(), "printer", "cat >/dev/null\necho 'lp: out of paper' >&2\nexit 1\n");
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string());
  r.h.io.Key("x");
  ASSERT_TRUE(r.Run(1, 6));
  const std::string shown = MessageRows(r);
  EXPECT_NE(shown.find("Printing failed:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("exited with status 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("out of paper"), std::string::npos) << shown;
  EXPECT_EQ(ScreenText(r.h.screen, 14, 9, 46), "Press any key to return to the editor.");
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_TRUE(r.h.io.ScriptEmpty());  // the message waited for the key
  EXPECT_EQ(r.state().ActionCode, 2);
}

TEST(PrintScript, APrintCommandThatCannotStartIsReported) {
  CommandFixture r;
  // Found and executable, so the printer counts as ready, but its interpreter does not exist.
  std::ofstream(r.tree.root() / "printer") << "#!/nonexistent/interpreter\n";
  fs::permissions(r.tree.root() / "printer", fs::perms::owner_all);
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string());
  r.h.io.Key(" ");
  ASSERT_TRUE(r.Run(1, 6));
  const std::string shown = MessageRows(r);
  EXPECT_NE(shown.find("cannot start"), std::string::npos) << shown;
  // Any key, the space bar too, returns: there is nothing to try again.
  EXPECT_TRUE(r.h.io.ScriptEmpty());
  EXPECT_EQ(r.state().ActionCode, 2);
}

// ---- A printer that does not finish ----

// A printer that notes its pid and then never reads or ends (within any test's patience); the
// wait looks at its keys only once the pid is there, so the test knows whom to look for.
struct HangingPrinter {
  explicit HangingPrinter(CommandFixture& r) : pidFile(r.tree.root() / "printer.pid") {
    WriteScript(r.tree.root(), "printer",
                "echo $$ > \"" + pidFile.string() + "\"\nexec sleep 30\n");
    r.dos.SetPrinterCommand((r.tree.root() / "printer").string());
    r.shell.runners().withInput = [this](const std::vector<std::string>& argv,
                                         const std::string& input, const WaitCheck& check,
                                         const EnvAdditions& env) {
      return RunWithInput(
          argv, input, [&] { return Pid() > 0 && check && check(); }, env);
    };
  }
  pid_t Pid() const {
    const std::string text = ReadAll(pidFile);
    return !text.empty() && text.back() == '\n' ? static_cast<pid_t>(std::stoi(text)) : -1;
  }
  fs::path pidFile;
};

// A small printout sits in the pipe; a large one fills it, so the printer never takes it.
const int kPrintoutLines[] = {1, 2000};

TEST(PrintScript, EscapeGivesUpOnAPrinterThatDoesNotFinish) {
  for (const int lines : kPrintoutLines) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    CommandFixture r;
    HangingPrinter printer(r);
    for (int n = 1; n <= lines; ++n) r.Line(n) = std::string(200, 'x');
    r.st().lastLine = static_cast<int16_t>(lines);
    r.h.io.Key("\x1b");
    ASSERT_TRUE(r.Run(1, 6));
    // The box said how to stop; the printer is gone and the user is back with a note.
    EXPECT_NE(ScreenText(r.h.screen, 13, 20, 61).find("Esc: stop waiting"), std::string::npos)
        << ScreenText(r.h.screen, 13);
    ASSERT_GT(printer.Pid(), 0);
    EXPECT_TRUE(ProcessGone(printer.Pid()));
    const std::string row25 = ScreenText(r.h.screen, 25);
    EXPECT_NE(row25.find("Printing stopped"), std::string::npos) << row25;
    EXPECT_TRUE(r.h.io.ScriptEmpty());
    EXPECT_EQ(r.state().ActionCode, 2);
    EXPECT_EQ(r.Line(1), std::string(200, 'x'));
  }
}

TEST(PrintScript, ATerminationRequestWhilePrintingEndsThePrinterAndGoesOn) {
  for (const int lines : kPrintoutLines) {
    SCOPED_TRACE(std::to_string(lines) + " lines");
    CommandFixture r;
    HangingPrinter printer(r);
    for (int n = 1; n <= lines; ++n) r.Line(n) = "SHOW @ 1,1 PIC1.PCX 1";
    r.st().lastLine = static_cast<int16_t>(lines);
    r.h.io.HangUp();
    // The request reaches the program's normal way out (which keeps the edit).
    EXPECT_THROW(r.cmds.Run(1, 6), InputClosed);
    ASSERT_GT(printer.Pid(), 0);
    EXPECT_TRUE(ProcessGone(printer.Pid()));
    EXPECT_EQ(r.Line(1), "SHOW @ 1,1 PIC1.PCX 1");
  }
}

TEST(PrintScript, KeysOtherThanEscapeLeaveThePrinterAtWork) {
  CommandFixture r;
  const fs::path out = r.tree.root() / "printed";
  WriteScript(r.tree.root(), "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.tree.root() / "printer").string() + " " + out.string());
  bool looked = false;
  r.shell.runners().withInput = [&](const std::vector<std::string>& argv, const std::string& input,
                                    const WaitCheck& check, const EnvAdditions& env) {
    // Every key is looked at before the printer starts: none of them gives up.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(check());
    looked = true;
    return RunWithInput(argv, input, check, env);
  };
  r.Line(1) = "CLR";
  r.st().lastLine = 1;
  r.h.io.Key("q").Key(" ").Key("\r");
  ASSERT_TRUE(r.Run(1, 6));
  EXPECT_TRUE(looked);
  EXPECT_EQ(ReadAll(out), "CLR\r\n\r\n\f");
  EXPECT_EQ(ScreenText(r.h.screen, 25).find("Printing stopped"), std::string::npos);
  // Typed ahead: they are still there for the editor, in order.
  EXPECT_EQ(r.h.con.PollKey(), "q");
  EXPECT_EQ(r.h.con.PollKey(), " ");
  EXPECT_EQ(r.h.con.PollKey(), "\r");
}

// ---- Search Script and Search/Replace, through their real dialogs ----

// A text field of the dialog: cleared, typed, then Tab to the next control.
void TypeField(CommandFixture& f, const std::string& text, const char* then) {
  f.h.io.Ext(scan::AltC);
  f.h.io.Type(text);
  f.h.io.Key(then);
}

void Search(CommandFixture& f, const std::string& text) {
  TypeField(f, text, "\r");
}

void Replace(CommandFixture& f, const std::string& find, const std::string& by) {
  TypeField(f, find, "\t");
  TypeField(f, by, "\r");
}

void Fill(CommandFixture& f, std::initializer_list<const char*> lines) {
  int n = 1;
  for (const char* l : lines) f.Line(n++) = l;
  f.st().lastLine = static_cast<int16_t>(n - 1);
}

TEST(SearchScript, FindsTheNextLineHoldingTheTextCaseBlindAndShowsItAtTheTop) {
  CommandFixture f;
  Fill(f, {"CLR 0,14,0,0,639,479", "Pause", "  SHOW @ 0,0 PIC1.PCX 5", "x", "show @ 1,1 A.PCX 0"});
  f.st().cursorLine = 1;
  Search(f, "show");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 3);
  EXPECT_EQ(f.st().topLine, 3);
  EXPECT_EQ(f.st().cursorColumn, 3);  // on the S
  EXPECT_EQ(f.cmds.memory.SearchText, "SHOW");
  EXPECT_EQ(f.h.io.bells(), 0);
  EXPECT_EQ(f.state().ActionCode, 2);

  // The dialog opens with SHOW: Enter alone searches on from the line found.
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 5);
  EXPECT_EQ(f.st().cursorColumn, 1);

  // From the last matching line nothing is found: two sound patterns, the cursor stays.
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 5);
  EXPECT_EQ(f.st().cursorColumn, 1);
  EXPECT_EQ(f.h.io.bells(), 2);
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SearchScript, DoesNotWrapAndDoesNotLookAtTheCursorLine) {
  CommandFixture f;
  Fill(f, {"PIC", "PIC", "other"});
  f.st().cursorLine = 2;
  f.st().cursorColumn = 7;
  Search(f, "pic");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 2);
  EXPECT_EQ(f.st().cursorColumn, 7);
  EXPECT_EQ(f.h.io.bells(), 2);
}

TEST(SearchScript, AQuestionMarkMatchesOnlyItselfWhenChoosingALine) {
  CommandFixture f;
  Fill(f, {"start", "PIC1.PCX", "WHAT?"});
  f.st().cursorLine = 1;
  Search(f, "T?");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 3);
  EXPECT_EQ(f.st().cursorColumn, 4);
}

TEST(SearchScript, AnEmptyTextFindsTheNextNonEmptyLineAtColumnOne) {
  CommandFixture f;
  Fill(f, {"one", "", "", "  four"});
  f.st().cursorLine = 1;
  f.st().cursorColumn = 3;
  Search(f, "");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 4);
  EXPECT_EQ(f.st().cursorColumn, 1);
}

TEST(SearchScript, CancelKeepsTheCursorAndTheLastText) {
  CommandFixture f;
  Fill(f, {"a", "SHOW"});
  f.st().cursorLine = 1;
  f.cmds.memory.SearchText = "OLD";
  f.h.io.Ext(scan::AltC).Type("show").Key("\x1b");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.st().cursorLine, 1);
  EXPECT_EQ(f.cmds.memory.SearchText, "OLD");
  EXPECT_EQ(f.h.io.bells(), 0);
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SearchReplace, ReplacesInEveryLineAndEndsOnTheLastLineChanged) {
  CommandFixture f;
  Fill(f, {"SHOW @ 0,0 PIC1.PCX 5", "CLR 1,10,0,0,639,479", "pic2.pcx pic3.pcx", "Pause"});
  f.st().cursorLine = 4;
  Replace(f, "pic", "  IMG ");  // the replacement is trimmed
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "SHOW @ 0,0 IMG1.PCX 5");
  EXPECT_EQ(f.Line(2), "CLR 1,10,0,0,639,479");
  EXPECT_EQ(f.Line(3), "IMG2.pcx IMG3.pcx");
  EXPECT_EQ(f.Line(4), "Pause");
  EXPECT_EQ(f.st().cursorLine, 3);
  EXPECT_EQ(f.st().topLine, 3);
  EXPECT_EQ(f.st().cursorColumn, 1);
  EXPECT_EQ(f.cmds.memory.SearchText, "PIC");
  EXPECT_EQ(f.cmds.memory.ReplaceText, "IMG");
  EXPECT_EQ(f.h.io.bells(), 0);
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SearchReplace, AReplacementHoldingTheSearchTextIsNotSearchedAgain) {
  CommandFixture f;
  Fill(f, {"BANANA"});
  Replace(f, "a", "aa");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "BaaNaaNaa");
  EXPECT_EQ(f.st().cursorColumn, 2);
}

TEST(SearchReplace, ShorterAndLongerReplacements) {
  CommandFixture f;
  Fill(f, {"FONT BIG.FNT", "X.FNT Y.FNT"});
  Replace(f, ".fnt", "");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "FONT BIG");
  EXPECT_EQ(f.Line(2), "X Y");
  Replace(f, "big", "ENORMOUS");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "FONT ENORMOUS");
  EXPECT_EQ(f.st().cursorLine, 1);
  EXPECT_EQ(f.st().cursorColumn, 6);
}

TEST(SearchReplace, AQuestionMarkChoosesByItselfButReplacesAsAWildcard) {
  CommandFixture f;
  Fill(f, {"AB AC", "A? AB AC"});
  Replace(f, "a?", "Z");
  ASSERT_TRUE(f.Run(1, 8));
  // Line 1 holds no "A?" and is not chosen; in line 2, which does, "?" matches any character.
  EXPECT_EQ(f.Line(1), "AB AC");
  EXPECT_EQ(f.Line(2), "Z Z Z");
  EXPECT_EQ(f.st().cursorLine, 2);
  EXPECT_EQ(f.st().cursorColumn, 1);
}

TEST(SearchReplace, NothingFoundSoundsTwoPatternsAndChangesNothing) {
  CommandFixture f;
  Fill(f, {"SHOW", "CLR"});
  f.st().cursorLine = 2;
  f.st().cursorColumn = 4;
  Replace(f, "PAL", "X");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "SHOW");
  EXPECT_EQ(f.Line(2), "CLR");
  EXPECT_EQ(f.st().cursorLine, 2);
  EXPECT_EQ(f.st().cursorColumn, 4);
  EXPECT_EQ(f.h.io.bells(), 2);
}

// A typed "<" is text like any other: the field's padding is still taken off, so the search
// finds the line and the replacement puts in only what was typed.
TEST(SearchReplace, TextsHoldingALessThanSignAreTrimmedToo) {
  CommandFixture f;
  Fill(f, {"PRINT x", "IF a<b GOTO :END"});
  Replace(f, "x", "<b>");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "PRINT <b>");
  EXPECT_EQ(f.cmds.memory.ReplaceText, "<b>");
  EXPECT_EQ(f.h.io.bells(), 0);
  f.st().cursorLine = 1;
  Search(f, "a<b");
  ASSERT_TRUE(f.Run(1, 7));
  EXPECT_EQ(f.cmds.memory.SearchText, "A<B");
  EXPECT_EQ(f.st().cursorLine, 2);
  EXPECT_EQ(f.st().cursorColumn, 4);
  EXPECT_EQ(f.h.io.bells(), 0);
}

// An empty search text would match every line at column 1 without ever moving on: it replaces
// nothing and counts as nothing found.
TEST(SearchReplace, AnEmptySearchTextReplacesNothing) {
  CommandFixture f;
  Fill(f, {"SHOW", "", "CLR"});
  f.st().cursorLine = 3;
  Replace(f, "", "X");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "SHOW");
  EXPECT_EQ(f.Line(2), "");
  EXPECT_EQ(f.Line(3), "CLR");
  EXPECT_EQ(f.st().cursorLine, 3);
  EXPECT_EQ(f.h.io.bells(), 2);
  EXPECT_EQ(f.state().ActionCode, 2);
}

// Row 25 says what a search or a replacement came to: a tune alone is not heard where the
// terminal sounds no bell.
struct RowMessageCase {
  const char* name;
  bool replace;
  const char* find;
  const char* by;
  const char* row25;  // what row 25 begins with; "" for the script's path left as it was
};

TEST(SearchAndReplace, Row25SaysWhatCameOfIt) {
  const RowMessageCase cases[] = {
      {"search finds", false, "clr", "", ""},
      {"search finds nothing", false, "pal1", "", "Not found: pal1 "},
      {"replace, one match", true, "pause", "Wait 9",
       "Replaced once in 1 line: \"pause\" by \"Wait 9\""},
      {"replace, several", true, "pic", "IMG", "Replaced 3 times in 2 lines: \"pic\" by \"IMG\""},
      {"replace by nothing", true, ".pcx", "", "Replaced 2 times in 2 lines: \".pcx\" by \"\""},
      {"replace finds nothing", true, "pal1", "X", "Not found, nothing replaced: pal1 "},
      {"replace with no text to find", true, "", "X", "Nothing replaced: no text to find"},
  };
  for (const RowMessageCase& c : cases) {
    CommandFixture f;
    Fill(f, {"SHOW @ 0,0 PIC1.PCX 5", "Pause", "CLR", "SHOW @ 1,1 PIC2.PCX PIC3"});
    f.st().cursorLine = 1;
    const std::string before = ScreenText(f.h.screen, 25);
    if (c.replace) {
      Replace(f, c.find, c.by);
      ASSERT_TRUE(f.Run(1, 8)) << c.name;
    } else {
      Search(f, c.find);
      ASSERT_TRUE(f.Run(1, 7)) << c.name;
    }
    const std::string row = ScreenText(f.h.screen, 25);
    if (*c.row25 == '\0') {
      EXPECT_EQ(row, before) << c.name;
      continue;
    }
    EXPECT_EQ(row.rfind(c.row25, 0), 0u) << c.name << ": " << row;
    EXPECT_EQ(f.h.screen.Attr(25, 1), 79) << c.name;
  }
}

TEST(SearchReplace, CancelChangesNothing) {
  CommandFixture f;
  Fill(f, {"SHOW"});
  TypeField(f, "show", "\t");
  TypeField(f, "X", "\x1b");
  ASSERT_TRUE(f.Run(1, 8));
  EXPECT_EQ(f.Line(1), "SHOW");
  EXPECT_EQ(f.cmds.memory.SearchText, "");
  EXPECT_EQ(f.cmds.memory.ReplaceText, "");
  EXPECT_EQ(f.h.io.bells(), 0);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

using testing::ScreenHolds;

// The dialogs open with the last texts: the search text in upper case, the replacement as given.
TEST(SearchReplace, TheDialogsOpenWithTheLastTexts) {
  CommandFixture f;
  f.cmds.memory.SearchText = "SHOW";
  f.cmds.memory.ReplaceText = "Img";
  EXPECT_FALSE(f.Run(1, 7));
  EXPECT_TRUE(ScreenHolds(f.h.screen, " Search Script File "));
  EXPECT_TRUE(ScreenHolds(f.h.screen, "Word(s) To Find:"));
  EXPECT_TRUE(ScreenHolds(f.h.screen, "SHOW"));

  CommandFixture g;
  g.cmds.memory.SearchText = "SHOW";
  g.cmds.memory.ReplaceText = "Img";
  EXPECT_FALSE(g.Run(1, 8));
  EXPECT_TRUE(ScreenHolds(g.h.screen, " Search & Replace Script File "));
  EXPECT_TRUE(ScreenHolds(g.h.screen, "Replace With"));
  EXPECT_TRUE(ScreenHolds(g.h.screen, "SHOW"));
  EXPECT_TRUE(ScreenHolds(g.h.screen, "Img"));
}

}  // namespace
}  // namespace tessaly

// ---- End to end: the real program in a real terminal (a tmux server of its own) ----

namespace tessaly {
namespace {

TEST(EndToEnd, SearchAndPrintInARealTerminal) {
  TESSALY_NEED(testing::HaveTmux(), "tmux is not installed");
  testing::TempTree tree;
  const fs::path dir = tree.root() / "SHOWS";
  fs::create_directories(dir);
  const fs::path out = tree.root() / "printed.txt";
  WriteScript(tree.root(), "printer", "cat > \"$1\"\n");
  testing::TmuxSession t("tmux-256color", "search");
  t.Start(std::string(TESSALY_BINARY) + " --printer " +
              testing::Quote((tree.root() / "printer").string() + " " + out.string()) + " show1",
          {.dir = dir.string()});
  ASSERT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  t.Literal("Pause");
  t.Keys("Enter");
  t.Literal("x");
  t.Keys("Enter");
  t.Literal("  show @ 1,1 A.PCX 0");
  t.Keys("Up Up");
  // Alt+F2: Search Script finds line 3 and shows it as the window's top line, the cursor on
  // the s (the first text row is screen row 4, text column 3 screen column 4).
  t.Keys("M-F2");
  ASSERT_TRUE(t.WaitFor("Search Script File")) << t.Capture();
  t.Literal("SHOW");
  t.Keys("Enter");
  EXPECT_TRUE(t.WaitCursor(4, 4)) << t.Cursor() << "\n" << t.Capture();

  // F3, P, Enter: Print Script sends every line and a form feed to the printer command.
  t.Keys("F3");
  ASSERT_TRUE(t.WaitFor("Print Script")) << t.Capture();
  t.Literal("P");
  t.Keys("Enter");
  const std::string expected = "Pause\r\nx\r\n  show @ 1,1 A.PCX 0\r\n\r\n\f";
  EXPECT_TRUE(testing::Eventually([&] { return ReadAll(out) == expected; })) << ReadAll(out);
  // The editor is back, nothing the printer said on the screen.
  EXPECT_TRUE(t.WaitFor("F2=Colors")) << t.Capture();
  EXPECT_EQ(t.Capture().find("Printing failed"), std::string::npos) << t.Capture();
  t.Keys("M-F1");
  ASSERT_TRUE(t.WaitFor("Discard")) << t.Capture();  // the typed lines are unsaved
  t.Literal("d");
  EXPECT_TRUE(t.WaitDead()) << t.Capture();
}

}  // namespace
}  // namespace tessaly
