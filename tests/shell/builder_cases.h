// The command builders' cases as rows of a table, and the one runner each table goes through: a
// builder writes its line over the cursor line and places the cursor; a builder cancelled at any
// step leaves the script and the cursor as they were.
#pragma once
#include <functional>

#include "script/checker.h"
#include "shell/command_fixture.h"

namespace tessaly::testing {

constexpr int kNext = -1;  // column: unchanged (the cursor went to the next line or stayed put)

struct BuilderCase {
  const char* name;
  int menu, item;
  std::function<void(CommandFixture&)> keys;  // the answers to its steps; nullptr: none
  const char* line;                           // written over the cursor line
  int lineDelta;                              // cursor line after the command, from the start
  int column;                                 // cursor column after; kNext: unchanged
  const char* title = nullptr;  // the picker's title, when the command asks for a file
  // The one finding the checker has for the line written (its code); nullptr: the line is clean.
  const char* finding = nullptr;
};

// The checker's findings for one line of the fixture's script, through the fixture's drives.
inline std::vector<script::Finding> CheckLine(CommandFixture& f, int line) {
  script::Checker checker(f.dos);
  checker.Check(f.state().ScriptLines);
  return checker.LineFindings(line);
}

inline std::string DescribeFindings(const std::vector<script::Finding>& findings) {
  std::string s;
  for (const auto& x : findings) s += std::string(x.code) + ": " + x.message + "\n";
  return s;
}

inline void ExpectBuilder(const BuilderCase& c) {
  SCOPED_TRACE(c.name);
  CommandFixture f;
  f.Line(kStartLine) = "old text that the command replaces";
  f.Line(kStartLine + 1) = "next line stays";
  if (c.keys) c.keys(f);
  ASSERT_TRUE(f.Run(c.menu, c.item)) << "the command asked for more input";
  EXPECT_TRUE(f.h.io.ScriptEmpty()) << "keys left over";
  EXPECT_EQ(f.Line(kStartLine), c.line);
  EXPECT_EQ(f.Line(kStartLine + 1), "next line stays");
  EXPECT_EQ(f.Line(kStartLine - 1), "");
  EXPECT_EQ(f.st().cursorLine, kStartLine + c.lineDelta);
  EXPECT_EQ(f.st().cursorColumn, c.column == kNext ? kStartColumn : c.column);
  EXPECT_EQ(f.state().ActionCode, 2);
  EXPECT_GE(f.h.con.MouseHideCount(), 1);
  if (c.title) {
    EXPECT_EQ(f.cmds.memory.pickerTitle, c.title);
  }
  const std::vector<script::Finding> findings = CheckLine(f, kStartLine);
  if (c.finding) {
    ASSERT_EQ(findings.size(), 1u) << DescribeFindings(findings);
    EXPECT_STREQ(findings[0].code, c.finding);
  } else {
    EXPECT_TRUE(findings.empty()) << DescribeFindings(findings);
  }
}

struct CancelCase {
  const char* name;
  int menu, item;
  std::function<void(CommandFixture&)> keys;  // the steps answered, then the one cancelled
};

inline void ExpectCancelled(const CancelCase& c) {
  SCOPED_TRACE(c.name);
  CommandFixture f;
  f.Line(kStartLine) = "kept";
  f.cmds.memory.PixelX = 7;
  f.cmds.memory.PixelY = 9;
  c.keys(f);
  ASSERT_TRUE(f.Run(c.menu, c.item)) << "the command asked for more input";
  EXPECT_TRUE(f.h.io.ScriptEmpty()) << "keys left over";
  EXPECT_EQ(f.Line(kStartLine), "kept");
  EXPECT_EQ(f.Line(kStartLine + 1), "");
  EXPECT_EQ(f.st().cursorLine, kStartLine);
  EXPECT_EQ(f.st().cursorColumn, kStartColumn);
  EXPECT_EQ(f.state().ActionCode, 2);
}

}  // namespace tessaly::testing
