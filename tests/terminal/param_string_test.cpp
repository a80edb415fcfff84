// Parameterised capabilities expanded by the writer itself must read exactly as terminfo's own
// expansion, for every entry on this machine; those it cannot model are left to terminfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "terminal/writer.h"

namespace tessaly {
namespace {

struct Cap {
  const char* name;
  std::string TerminalCaps::*field;
  bool twoParams;
};

const Cap kCaps[] = {
    {"cup", &TerminalCaps::cup, true},      {"csr", &TerminalCaps::csr, true},
    {"hpa", &TerminalCaps::hpa, false},     {"vpa", &TerminalCaps::vpa, false},
    {"cuf", &TerminalCaps::cuf, false},     {"cub", &TerminalCaps::cub, false},
    {"cud", &TerminalCaps::cud, false},     {"cuu", &TerminalCaps::cuu, false},
    {"ech", &TerminalCaps::ech, false},     {"ich", &TerminalCaps::ich, false},
    {"dch", &TerminalCaps::dch, false},     {"indn", &TerminalCaps::indn, false},
    {"rin", &TerminalCaps::rin, false},     {"setaf", &TerminalCaps::setaf, false},
    {"setab", &TerminalCaps::setab, false},
};

// Every entry name under the terminfo directories (one name per file).
std::vector<std::string> AllEntries() {
  std::set<std::string> names;
  for (const char* dir : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) names.insert(it->path().filename().string());
    }
  }
  return {names.begin(), names.end()};
}

// Expands cap both ways for the pairs given and reports the first that differs.
void ExpectSame(const std::string& term, const Cap& cap, const std::string& text,
                const std::vector<int>& firsts, const std::vector<int>& seconds) {
  const ParamString param(text);
  for (int p1 : firsts) {
    for (int p2 : cap.twoParams ? seconds : std::vector<int>{0}) {
      std::string mine;
      param.Append(mine, p1, p2);
      const std::string theirs = TerminalCaps::Format(text, p1, p2);
      if (mine != theirs || param.Size(p1, p2) != theirs.size()) {
        ADD_FAILURE() << term << " " << cap.name << "(" << p1 << ", " << p2 << "): \"" << mine
                      << "\" where terminfo gives \"" << theirs << "\"";
        return;
      }
    }
  }
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

TEST(ParamString, CommonTerminalsExpandAsTerminfoDoesOverTheWholeScreen) {
  // Every position and count of a 132 x 60 screen.
  const std::vector<int> rows = Range(0, 59), columns = Range(0, 131);
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux", "vt100",
                           "xterm", "vt52", "ansi", "rxvt", "putty", "st-256color"}) {
    TerminalCaps caps;
    std::string error;
    if (!TerminalCaps::Load(term, -1, caps, error)) continue;  // not on this machine
    for (const Cap& cap : kCaps) ExpectSame(term, cap, caps.*cap.field, rows, columns);
  }
  // The moves of the terminals most used are expanded here, not by terminfo.
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(TerminalCaps::Load(term, -1, caps, error)) << error;
    for (const std::string* cap : {&caps.cup, &caps.cuf, &caps.cub, &caps.cud, &caps.cuu})
      EXPECT_TRUE(ParamString(*cap).Compiled()) << term << " " << *cap;
  }
}

TEST(ParamString, EveryEntryOnThisMachineExpandsAsTerminfoDoes) {
  const std::vector<int> values = {0,  1,  2,  7,  8,  9,   10,  15,  16, 23,
                                   24, 25, 79, 80, 99, 100, 101, 199, 255};
  int entries = 0;
  for (const std::string& term : AllEntries()) {
    TerminalCaps caps;
    std::string error;
    if (!TerminalCaps::Load(term.c_str(), -1, caps, error)) continue;
    ++entries;
    for (const Cap& cap : kCaps) ExpectSame(term, cap, caps.*cap.field, values, values);
  }
  EXPECT_GT(entries, 0) << "no terminfo entry found";
}

TEST(ParamString, PlainNumbersAreExpandedHereAndTheRestByTerminfo) {
  struct Case {
    const char* cap;
    bool compiled;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},                       // cursor address, counted from 1
      {"\x1b[%p1%dC", true},                               // a count
      {"\x1b[%i%p2%d;%p1%dH", true},                       // parameters the other way round
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", false},              // characters, not numbers
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", false},  // a conditional
      {"\x1b[%p1%03dC", false},                            // zero-padded
      {"\x1b[1%p1%dC", false},                             // a digit of text runs into the number
      {"\x1b[H", true},                                    // no parameter at all
  };
  for (const Case& c : cases) {
    const ParamString param(c.cap);
    EXPECT_EQ(param.Compiled(), c.compiled) << c.cap;
    for (int p1 : {0, 5, 42, 300}) {
      for (int p2 : {0, 3, 77}) {
        std::string mine;
        param.Append(mine, p1, p2);
        EXPECT_EQ(mine, TerminalCaps::Format(c.cap, p1, p2)) << c.cap << " " << p1 << "," << p2;
        EXPECT_EQ(param.Size(p1, p2), mine.size());
      }
    }
  }
}

}  // namespace
}  // namespace tessaly
