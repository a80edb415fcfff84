/*
 * Checks that a LinesSnapshot, taken from an array of lines, later tells through Same whether
 * another array holds the same lines. Tables pair the arrays with the expected answer, and a last
 * test replaces a snapshot by assignment.
 */
#include "shell/lines_snapshot.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

struct SnapshotCase {
  const char* what;
  StringArray taken;
  StringArray now;
  bool same;
};

TEST(LinesSnapshot, TellsExactlyWhetherTheLinesStillReadTheSame) {
  // Both "moved" cases keep the joined text equal, "ab" + "c" against "a" + "bc", so the line
  // boundaries must count too. The NUL strings are built with their length, 3, because a plain
  // literal would end at the NUL.
  const SnapshotCase cases[] = {
      {"unchanged", {"", "SHOW A", "", "TEXT b"}, {"", "SHOW A", "", "TEXT b"}, true},
      {"nothing at all", {}, {}, true},
      {"a line end moved", {"", "ab", "c"}, {"", "a", "bc"}, false},
      {"text moved into an empty line", {"", "ab", ""}, {"", "a", "b"}, false},
      {"one character changed", {"", "SHOW A"}, {"", "SHOW B"}, false},
      {"a line added", {"", "x"}, {"", "x", ""}, false},
      {"a line gone", {"", "x", ""}, {"", "x"}, false},
      {"a line emptied", {"", "x"}, {"", ""}, false},
      {"a NUL byte inside", {"", std::string("a\0b", 3)}, {"", std::string("a\0c", 3)}, false},
  };
  for (const SnapshotCase& c : cases) {
    const LinesSnapshot snap(c.taken);
    EXPECT_EQ(snap.Same(c.now), c.same) << c.what;
    // Asked in the cases that expect false as well, so a Same that answers false too readily
    // fails.
    EXPECT_TRUE(snap.Same(c.taken)) << c.what;
  }
}

// The snapshot of a new script reads as exactly that many empty lines.
TEST(LinesSnapshot, EmptyIsThatManyEmptyLines) {
  const struct {
    const char* what;
    StringArray now;
    bool same;
  } cases[] = {
      {"three empty lines", {"", "", ""}, true},
      {"text in the last one", {"", "", "x"}, false},
      {"one line more", {"", "", "", ""}, false},
      {"one line fewer", {"", ""}, false},
  };
  const LinesSnapshot snap = LinesSnapshot::Empty(3);
  for (const auto& c : cases) {
    EXPECT_EQ(snap.Same(c.now), c.same) << c.what;
    EXPECT_EQ(LinesSnapshot(StringArray(3)).Same(c.now), c.same) << c.what;
  }
}

TEST(LinesSnapshot, TakingAgainForgetsTheOldLines) {
  LinesSnapshot snap(StringArray{"", "old"});
  snap = StringArray{"", "new", "more"};
  EXPECT_FALSE(snap.Same({"", "old"}));
  EXPECT_TRUE(snap.Same({"", "new", "more"}));
}

}  // namespace
}  // namespace tessaly
