#include "shell/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/files.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

using Lines = std::vector<std::string>;

TEST(ScriptFileTest, SplitsEveryKindOfLineEnd) {
  // CR LF ends one line, but LF CR ends two: "A\n\rB" gives A, an empty line and B. A line end
  // that closes the text opens no further line. One case holds a NUL, so its length of 7 is given
  // explicitly; a plain literal would stop at the N.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"A\r\nB\r\nC\r\n", {"A", "B", "C"}},
      {"A\r\nB\r\nC\r\n\r\n", {"A", "B", "C", ""}},
      {"A\nB\nC", {"A", "B", "C"}},
      {"A\rB\r", {"A", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\rB\rC\nD\r\n\nE", {"A", "B", "C", "D", "", "E"}},  // CRs before an LF further on
      {"A\r\n\x1a", {"A"}},
      {"A\x1a"
       "B\r\n",
       {"A\x1a"
        "B"}},  // only the very last byte is the end mark
      {std::string("N\0L\r\n\xb0\xdb", 7), {std::string("N\0L", 3), "\xb0\xdb"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitScriptText(c.bytes), c.lines) << c.bytes;
    // Into a script's own strings, which may hold text already: the same lines.
    Lines into(c.lines.size() + 1, "OLD");
    bool after = true;
    // The limit passed is not the size of into: the array suffices because it has one string more
    // than the text has lines. after starts as true, so the call itself must set it to false.
    const int n = SplitScriptTextInto(c.bytes, kScriptMaxLines, into.data(), &after);
    EXPECT_FALSE(after) << c.bytes;
    into.resize(static_cast<size_t>(n));
    EXPECT_EQ(into, c.lines) << c.bytes;
  }
}

// Of 2100 lines the last 100 are dropped; the limit of 2000 holds without being passed.
TEST(ScriptFileTest, KeepsAtMostTheLimit) {
  std::string bytes;
  for (int i = 1; i <= 2100; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  Lines lines = SplitScriptText(bytes);
  ASSERT_EQ(lines.size(), 2000u);
  EXPECT_EQ(lines.back(), "L2000");
}

TEST(ScriptFileTest, JoinsWithCrLf) {
  Lines lines = {"", "A", "B", ""};
  // Index 0 stays out of the result. The blank string at index 3 still gets its own CR LF, hence
  // the two pairs at the end.
  EXPECT_EQ(JoinScriptText(lines, 1, 3), "A\r\nB\r\n\r\n");
  EXPECT_EQ(JoinScriptText(lines, 1, 0), "");
}

class SafeWriteTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& p) { return testing::ReadFile(p); }
  void Write(const std::string& p, const std::string& bytes) { testing::WriteFile(p, bytes); }
  // Counts links, FIFOs and directories as well as plain files, so a leftover under whatever name
  // shows up as one entry too many.
  int Entries() {
    const std::filesystem::directory_iterator all(dir_);
    return static_cast<int>(std::distance(begin(all), end(all)));
  }
  testing::TempTree tree_{"write"};
  std::string dir_ = tree_.root().string();
};

TEST_F(SafeWriteTest, ReplacesContentAndKeepsPermissions) {
  std::string p = dir_ + "/S.SPT";
  Write(p, "old");
  // 0640 differs from the 0644 a new file gets under the common umask, so a replacement that lost
  // the old mode would be noticed.
  chmod(p.c_str(), 0640);
  ASSERT_TRUE(WriteHostFileSafely(p, "new\r\n"));
  EXPECT_EQ(Read(p), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);  // no temporary file left behind
}

TEST_F(SafeWriteTest, NewFileGetsTheUsualMode) {
  std::string p = dir_ + "/NEW.SPT";
  // The umask decides the mode of a new file, so it is fixed for the call: 0666 without the bits
  // of 022 is 0644.
  mode_t mask = umask(022);
  ASSERT_TRUE(WriteHostFileSafely(p, "x"));
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeWriteTest, WritesThroughASymbolicLink) {
  std::string target = dir_ + "/real.spt", link = dir_ + "/LINK.SPT";
  Write(target, "old");
  // The target is relative and is resolved from the link's own directory, not from the current
  // one.
  ASSERT_EQ(symlink("real.spt", link.c_str()), 0);
  ASSERT_TRUE(WriteHostFileSafely(link, "new"));
  struct stat st;
  // lstat describes the link itself; stat would follow it and could not tell a kept link from a
  // plain file put in its place.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(target), "new");
}

TEST_F(SafeWriteTest, MissingDirectoryFailsCleanly) {
  // Cleared first, so that ENOENT cannot be left over from an earlier call.
  errno = 0;
  EXPECT_FALSE(WriteHostFileSafely(dir_ + "/NODIR/S.SPT", "x"));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(SafeWriteTest, UnwritableDirectoryKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  std::string p = dir_ + "/S.SPT";
  Write(p, "old bytes");
  // Without write permission on the directory no entry can be created or renamed in it, though
  // S.SPT itself stays writable.
  chmod(dir_.c_str(), 0555);
  EXPECT_FALSE(WriteHostFileSafely(p, "new"));
  chmod(dir_.c_str(), 0755);
  EXPECT_EQ(Read(p), "old bytes");
  EXPECT_EQ(Entries(), 1);
}

// Renaming a new file over this one would need only the directory's permission, which is there, so
// the write has to respect the file's own mode. Root is not skipped here: the same refusal is
// expected of it.
TEST_F(SafeWriteTest, AWriteProtectedFileIsNotReplaced) {
  std::string p = dir_ + "/S.SPT";
  Write(p, "old bytes");
  chmod(p.c_str(), 0444);
  errno = 0;
  EXPECT_FALSE(WriteHostFileSafely(p, "new"));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Read(p), "old bytes");
  // Counted before the link below is made, which adds a second entry.
  EXPECT_EQ(Entries(), 1);
  // Through a link the protected target is what counts.
  ASSERT_EQ(symlink("S.SPT", (dir_ + "/LINK.SPT").c_str()), 0);
  EXPECT_FALSE(WriteHostFileSafely(dir_ + "/LINK.SPT", "new"));
  EXPECT_EQ(Read(p), "old bytes");
}

TEST_F(SafeWriteTest, ADirectoryIsNotReplaced) {
  std::string p = dir_ + "/D";
  mkdir(p.c_str(), 0755);
  EXPECT_FALSE(WriteHostFileSafely(p, "x"));
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A FIFO or a device is never replaced by a file, also when a link leads to it; the program's
// own files are not written through a link at all; a new file can be given its own mode.
TEST_F(SafeWriteTest, WhatStandsAtThePathDecides) {
  const std::string fifo = dir_ + "/FIFO.SPT", toNull = dir_ + "/NULL.SPT";
  const std::string victim = dir_ + "/victim", link = dir_ + "/LINK.SPT";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", toNull.c_str()), 0);
  Write(victim, "theirs");
  ASSERT_EQ(symlink("victim", link.c_str()), 0);
  // An empty options value follows links, so NULL.SPT is judged by the device it leads to. With
  // followLinks off the link is itself the obstacle and gives ELOOP, while a FIFO gives EBADF
  // either way.
  struct Case {
    std::string path;
    WriteOptions options;
    int error;  // 0: written
  } cases[] = {
      {fifo, {}, EBADF},
      {toNull, {}, EBADF},
      {fifo, {.followLinks = false}, EBADF},
      {link, {.followLinks = false}, ELOOP},
      {dir_ + "/NEW.SAV", {.followLinks = false, .newMode = 0600}, 0},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(WriteHostFileSafely(c.path, "new", c.options), c.error == 0) << c.path;
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error) << c.path;
    }
  }
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(victim), "theirs");
  ASSERT_EQ(stat((dir_ + "/NEW.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The four entries made at the top and NEW.SAV, the one path that was written.
  EXPECT_EQ(Entries(), 5);  // no temporary file left behind
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// Whether a file holds text past a line: every kind of line end, blank lines, the end-of-file
// mark, nothing at all.
TEST(TextAfterLine, TellsTextPastTheLastLineKept) {
  struct Case {
    const char* bytes;
    int maxLines;
    bool more;
  };
  // Only a non-empty line past maxLines counts as more, and a single blank makes a line non-empty.
  // In "a\n\rb" b is the third line, so a limit of 2 leaves text over and a limit of 3 does not.
  const Case cases[] = {
      {"a\r\nb\r\n", 1, true}, {"a\r\nb\r\n", 2, false}, {"a\r\n\r\n\r\n", 1, false},
      {"a\rb", 1, true},       {"a\nb\x1a", 2, false},   {"a\r\n\x1a", 1, false},
      {"a\r\n \r\n", 1, true}, {"", 0, false},           {"x", 0, true},
      {"a\n\rb", 2, true},     {"a\n\rb", 3, false},     {"a\r\r\nb", 2, true},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(TextAfterLine(bytes, c.maxLines), c.more)
        << ::testing::PrintToString(bytes) << " after " << c.maxLines;
    // The same as splitting every line and looking at those past the kept ones.
    const auto all = SplitScriptText(bytes, 1 << 20);
    bool split = false;
    // Where maxLines is not below the number of lines the loop never runs and split stays false.
    for (size_t i = static_cast<size_t>(c.maxLines); i < all.size(); ++i) split |= !all[i].empty();
    EXPECT_EQ(split, c.more) << ::testing::PrintToString(bytes);
    // Exactly maxLines strings, so the limit alone keeps the call inside the array. after starts
    // as the opposite of the expected answer, so a call that left it unset would fail.
    Lines kept(static_cast<size_t>(c.maxLines));
    bool after = !c.more;
    const int n = SplitScriptTextInto(bytes, c.maxLines, kept.data(), &after);
    EXPECT_EQ(after, c.more) << ::testing::PrintToString(bytes);
    EXPECT_EQ(Lines(kept.begin(), kept.begin() + n),
              Lines(all.begin(), all.begin() + std::min<size_t>(all.size(), c.maxLines)))
        << ::testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

std::string NumberedLines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\r\n";
  return s;
}

// Where a load leaves text out, and how that is put in words: the line limit, a byte limit in a
// line or at its end, with the file's last line when it was read whole.
TEST(LoadCut, FindsWhereTheLoadStopped) {
  struct Case {
    const char* name;
    std::string bytes;
    bool more;
    int maxLines;
    LoadCut cut;
    const char* leftOut;
  };
  const Case cases[] = {
      {"all of it", NumberedLines(1, 3), false, 3, {0, 1, 0}, ""},
      {"empty lines after the limit", NumberedLines(1, 3) + "\r\n\n", false, 3, {0, 1, 0}, ""},
      {"lines past the limit", NumberedLines(1, 5), false, 3, {4, 1, 5}, "lines 4 to 5"},
      {"one line past, empty ones after",
       NumberedLines(1, 4) + "\r\n\r\n",
       false,
       3,
       {4, 1, 4},
       "line 4"},
      {"text after blank lines",
       NumberedLines(1, 3) + "\r\n\r\nX\r\n",
       false,
       3,
       {4, 1, 6},
       "lines 4 to 6"},
      {"bytes end inside a line",
       "AB\r\nCDEF",
       true,
       9,
       {2, 5, 0},
       "the rest from line 2, column 5"},
      {"bytes end at a line end", "AB\r\nCD\r\n", true, 9, {3, 1, 0}, "the rest from line 3"},
      {"bytes end after a CR", "AB\r", true, 9, {2, 1, 0}, "the rest from line 2"},
      {"no byte kept", "", true, 9, {1, 1, 0}, "the rest from line 1"},
      {"the limit before the bytes end",
       NumberedLines(1, 5),
       true,
       3,
       {4, 1, 0},
       "the rest from line 4"},
      {"the last line kept cut short",
       "AB\r\nCD",
       true,
       2,
       {2, 3, 0},
       "the rest from line 2, column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadCut cut = FindLoadCut(c.bytes, c.more, c.maxLines);
    EXPECT_EQ(cut.line, c.cut.line);
    EXPECT_EQ(cut.column, c.cut.column);
    EXPECT_EQ(cut.lastLine, c.cut.lastLine);
    if (cut.line != 0) {
      EXPECT_EQ(LeftOutText(cut), c.leftOut);
    }
  }
}

}  // namespace
}  // namespace tessaly
