// The script's marks: every way to write a line marks it (or the whole script) for each watch,
// and a watch's look hands over only what was written since it last looked.
#include "editor/script_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tessaly {
namespace {

using Watch = ScriptLines::Watch;

std::vector<int> Sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// A script of 100 lines both watches have looked at, so that each starts with nothing marked.
struct Watched {
  Watched() : lines(100) {
    std::vector<int> out;
    lines.TakeMarked(Watch::kHistory, &history, out);
    lines.TakeMarked(Watch::kSize, &size, out);
  }
  ScriptLines lines;
  int history = 0, size = 0;  // the watchers' identities
};

TEST(ScriptLines, EveryWriteMarksItsLineOrEverything) {
  struct Case {
    const char* what;
    std::function<void(ScriptLines&)> write;
    std::vector<int> marked;  // empty: the whole script
  };
  const Case cases[] = {
      {"index", [](ScriptLines& l) { l[7] = "A"; }, {7}},
      {"index twice", [](ScriptLines& l) { l[7] += "A", l[7] += "B"; }, {7}},
      {"two lines", [](ScriptLines& l) { l[9] = "A", l[3].push_back('x'); }, {3, 9}},
      {"at", [](ScriptLines& l) { l.at(5) = "A"; }, {5}},
      {"back", [](ScriptLines& l) { l.back() = "A"; }, {99}},
      {"front", [](ScriptLines& l) { l.front() = "A"; }, {0}},
      {"a reference kept inside the step",
       [](ScriptLines& l) {
         std::string& s = l[4];
         s.insert(0, "AB");
       },
       {4}},
      {"iterator", [](ScriptLines& l) { *(l.begin() + 3) = "A"; }, {}},
      {"range for",
       [](ScriptLines& l) {
         for (std::string& s : l) s += ".";
       },
       {}},
      {"insert", [](ScriptLines& l) { l.insert(l.cbegin() + 2, "A"); }, {}},
      {"erase", [](ScriptLines& l) { l.erase(l.cbegin() + 2); }, {}},
      {"resize", [](ScriptLines& l) { l.resize(50); }, {}},
      {"assigned", [](ScriptLines& l) { l = ScriptLines(100); }, {}},
      {"raw", [](ScriptLines& l) { l.Raw()[2] = "A"; }, {}},
      {"more than a quarter",
       [](ScriptLines& l) {
         for (int i = 1; i <= 30; ++i) l[i] = "A";
       },
       {}},
  };
  for (const Case& c : cases) {
    Watched w;
    c.write(w.lines);
    for (Watch watch : {Watch::kHistory, Watch::kSize}) {
      std::vector<int> out;
      const void* who = watch == Watch::kHistory ? &w.history : &w.size;
      const bool partial = w.lines.TakeMarked(watch, who, out);
      EXPECT_EQ(partial, !c.marked.empty()) << c.what;
      EXPECT_EQ(Sorted(out), c.marked) << c.what;
      // Looked at: nothing is marked any more.
      EXPECT_TRUE(w.lines.TakeMarked(watch, who, out)) << c.what;
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
}

TEST(ScriptLines, ReadingMarksNothing) {
  Watched w;
  const ScriptLines& view = w.lines;
  size_t total = 0;
  for (const std::string& s : view) total += s.size();
  total += view[3].size() + view.at(4).size() + view.back().size();
  const StringArray& plain = w.lines;
  total += plain.size();
  std::vector<int> out;
  EXPECT_TRUE(w.lines.TakeMarked(Watch::kHistory, &w.history, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(total, 100u);
}

TEST(ScriptLines, EachWatchKeepsItsOwnMarks) {
  Watched w;
  std::vector<int> out;
  w.lines[5] = "A";
  ASSERT_TRUE(w.lines.TakeMarked(Watch::kHistory, &w.history, out));
  EXPECT_EQ(out, std::vector<int>{5});
  w.lines[6] = "B";
  // The size watch has not looked since line 5 was written.
  ASSERT_TRUE(w.lines.TakeMarked(Watch::kSize, &w.size, out));
  EXPECT_EQ(Sorted(out), (std::vector<int>{5, 6}));
  ASSERT_TRUE(w.lines.TakeMarked(Watch::kHistory, &w.history, out));
  EXPECT_EQ(out, std::vector<int>{6});
}

TEST(ScriptLines, AnotherWatcherOrACopyStartsWithEverything) {
  Watched w;
  std::vector<int> out;
  w.lines[5] = "A";
  int other = 0;
  // Another watcher took the history's marks: the history must look at everything next.
  EXPECT_FALSE(w.lines.TakeMarked(Watch::kHistory, &other, out));
  EXPECT_FALSE(w.lines.TakeMarked(Watch::kHistory, &w.history, out));
  EXPECT_TRUE(w.lines.TakeMarked(Watch::kHistory, &w.history, out));

  ScriptLines copy = w.lines;
  EXPECT_FALSE(copy.TakeMarked(Watch::kHistory, &w.history, out));
  EXPECT_EQ(copy, w.lines);
  ScriptLines moved = std::move(copy);
  EXPECT_FALSE(moved.TakeMarked(Watch::kHistory, &w.history, out));
  // The script moved from is marked as well.
  EXPECT_FALSE(copy.TakeMarked(Watch::kHistory, &w.history, out));
}

}  // namespace
}  // namespace tessaly
