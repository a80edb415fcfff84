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

}  // namespace
}  // namespace tessaly
