// Search Script, Search/Replace and Print Script.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/dos.h"
#include "console/headless.h"
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

std::string MakeDir() {
  char name[] = "/tmp/tessaly_search_XXXXXX";
  return mkdtemp(name);
}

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

// A shell on a headless console, started in a fresh temporary directory.
struct Rig {
  Rig() : dir(MakeDir()), dos(dir.string()), shell(h.con, dos, ShellOptions{}) {
    shell.state().StartDir = "C:\\" + dir.filename().string() + "\\";
  }
  ~Rig() { fs::remove_all(dir); }
  ScriptLines& lines() { return shell.state().ScriptLines; }
  EditorState& st() { return shell.state().EditorState; }
  // Runs the command; false when it was still waiting for keys the script does not hold.
  bool Run(int menu, int item) {
    try {
      shell.RunMenuCommand(menu, item);
      return true;
    } catch (const InputExhausted&) {
      return false;
    }
  }

  HeadlessConsole h;
  fs::path dir;
  Dos dos;
  Shell shell;
};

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
  const fs::path dir = MakeDir();
  const fs::path out = dir / "printed";
  WriteScript(dir, "printer", "cat > \"$1\"\n");
  const std::string printout = "SHOW @ 100,50 PIC1.PCX 14\r\n\r\nCLR\r\n\f";
  EXPECT_EQ(Commands::SendToPrinter((dir / "printer").string() + "  " + out.string(), printout),
            "");
  EXPECT_EQ(ReadAll(out), printout);
  fs::remove_all(dir);
}

TEST(SendToPrinter, FailuresAreReportedWithTheReason) {
  const fs::path dir = MakeDir();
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
  fs::remove_all(dir);
}

// ---- Print Script ----

TEST(PrintScript, EveryLineOfTheRangeAndAFormFeedReachThePrinter) {
  Rig r;
  const fs::path out = r.dir / "printed";
  WriteScript(r.dir, "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.dir / "printer").string() + " " + out.string());
  r.lines()[1] = "SHOW @ 100,50 PIC1.PCX 14";
  r.lines()[3] = "CLR 1,10,0,0,639,479";
  r.lines()[4] = "";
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
  EXPECT_EQ(r.shell.state().ActionCode, 2);
  EXPECT_EQ(r.lines()[1], "SHOW @ 100,50 PIC1.PCX 14");
}

TEST(PrintScript, AnEmptyScriptSendsOneEmptyLineAndAFormFeed) {
  Rig r;
  const fs::path out = r.dir / "printed";
  WriteScript(r.dir, "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.dir / "printer").string() + " " + out.string());
  ASSERT_TRUE(r.Run(1, 6));
  EXPECT_EQ(ReadAll(out), "\r\n\f");
}

TEST(PrintScript, TheRangeNeverGoesPastLine2000) {
  Rig r;
  const fs::path out = r.dir / "printed";
  WriteScript(r.dir, "printer", "cat > \"$1\"\n");
  r.dos.SetPrinterCommand((r.dir / "printer").string() + " " + out.string());
  for (int n = 1; n <= 2000; ++n) r.lines()[n] = "x";
  r.st().lastLine = 2000;
  ASSERT_TRUE(r.Run(1, 6));
  std::string expected;
  for (int n = 1; n <= 2000; ++n) expected += "x\r\n";
  EXPECT_EQ(ReadAll(out), expected + "\f");
}

TEST(PrintScript, NotReadyAsksAgainOnTheSpaceBarAndAnyOtherKeyReturns) {
  for (const char* key : {"\x1b", "q", "\r"}) {
    Rig r;
    r.dos.SetPrinterCommand((r.dir / "no-such-printer").string());
    r.h.io.Key(" ").Key(key);
    ASSERT_TRUE(r.Run(1, 6)) << "key " << int(key[0]);
    EXPECT_EQ(ScreenText(r.h.screen, 12, 9, 71),
              "Turn On Printer!  Press Space Bar to try again or Esc for menu.");
    EXPECT_EQ(ScreenText(r.h.screen, 11, 7, 7), "╔");
    EXPECT_EQ(ScreenText(r.h.screen, 13, 73, 73), "╝");
    EXPECT_EQ(ScreenText(r.h.screen, 12, 8, 8), " ");
    // Sound pattern 1 once for each time the message came up: the first try and the retry.
    EXPECT_EQ(r.h.io.bells(), 2);
    EXPECT_TRUE(r.h.io.ScriptEmpty());
    EXPECT_EQ(r.shell.state().ActionCode, 2);
  }
}

TEST(PrintScript, AFailingPrintCommandIsReported) {
  Rig r;
  WriteScript(r.dir, "printer", "cat >/dev/null\necho 'lp: out of paper' >&2\nexit 1\n");
  r.dos.SetPrinterCommand((r.dir / "printer").string());
  r.h.io.Key("x");
  ASSERT_TRUE(r.Run(1, 6));
  const std::string shown =
      ScreenText(r.h.screen, 11, 9, 71) + " " + ScreenText(r.h.screen, 12, 9, 71);
  EXPECT_NE(shown.find("Printing failed:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("exited with status 1"), std::string::npos) << shown;
  EXPECT_NE(shown.find("out of paper"), std::string::npos) << shown;
  EXPECT_EQ(ScreenText(r.h.screen, 14, 9, 46), "Press any key to return to the editor.");
  EXPECT_EQ(r.h.io.bells(), 1);
  EXPECT_TRUE(r.h.io.ScriptEmpty());  // the message waited for the key
  EXPECT_EQ(r.shell.state().ActionCode, 2);
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

TEST(PrintScript, APrintCommandThatCannotStartIsReported) {
  Rig r;
  // Found and executable, so the printer counts as ready, but its interpreter does not exist.
  std::ofstream(r.dir / "printer") << "#!/nonexistent/interpreter\n";
  fs::permissions(r.dir / "printer", fs::perms::owner_all);
  r.dos.SetPrinterCommand((r.dir / "printer").string());
  r.h.io.Key(" ");
  ASSERT_TRUE(r.Run(1, 6));
  const std::string shown =
      ScreenText(r.h.screen, 11, 9, 71) + " " + ScreenText(r.h.screen, 12, 9, 71);
  EXPECT_NE(shown.find("cannot start"), std::string::npos) << shown;
  // Any key, the space bar too, returns: there is nothing to try again.
  EXPECT_TRUE(r.h.io.ScriptEmpty());
  EXPECT_EQ(r.shell.state().ActionCode, 2);
}

}  // namespace
}  // namespace tessaly
