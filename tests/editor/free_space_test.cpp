// The free string space the low-memory bell measures is kept from one key to the next; it must
// stay the exact count however the script changed: the editor's own keys, the shell writing
// lines between keys, or the whole script replaced.
#include <gtest/gtest.h>

#include <random>

#include "editor_rig.h"

namespace tessaly {
namespace {

int32_t Counted(const ScriptLines& lines, int32_t store) {
  int64_t used = 0;
  for (const std::string& s : lines) used += static_cast<int64_t>(s.size());
  return static_cast<int32_t>(store - used);
}

TEST(FreeStringSpace, StaysExactThroughEveryKindOfChange) {
  EditorSettings settings;
  settings.stringStoreSize = 100000;
  EditorRig r(settings);
  r.Load({"SHOW @ 1,1 A.PCX", "WAIT 5", "", "TEXT 3,3 HELLO"});
  r.Start();
  std::mt19937 rng(3);
  const std::string keys[] = {"a",
                              "b",
                              " ",
                              "\b",
                              "\r",
                              "\t",
                              ExtKey(scan::Del),
                              ExtKey(scan::Down),
                              ExtKey(scan::Up),
                              ExtKey(scan::End),
                              std::string(1, 25) /* Ctrl-Y */,
                              std::string(1, 14) /* Ctrl-N */};
  for (int step = 0; step < 400; ++step) {
    r.Press(keys[rng() % std::size(keys)]);
    switch (step % 50) {
      case 10: r.lines[1 + rng() % 10] += "SHELL"; break;  // a command wrote a line
      case 20: r.lines = MakeScriptLines(); break;         // a new script
      case 30: r.lines.insert(r.lines.begin() + 2, "X"), r.lines.pop_back(); break;
      default: break;
    }
    ASSERT_EQ(r.ed.FreeStringSpace(r.lines), Counted(r.lines, settings.stringStoreSize))
        << "step " << step;
  }
  // Another script handed in is counted afresh.
  ScriptLines other = MakeScriptLines();
  other[1] = std::string(500, 'z');
  EXPECT_EQ(r.ed.FreeStringSpace(other), settings.stringStoreSize - 500);
}

}  // namespace
}  // namespace tessaly
