// Includes point down only: every `#include "X/..."` in src/M/ names M itself or a module M
// links, directly or through another, as its tessaly_library(...) line in CMakeLists.txt says.
// The build writes what each module links to <module>.deps (see tessaly_library), so a new
// module only declares its dependencies there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using Deps = std::map<std::string, std::set<std::string>>;

// Each module's direct dependencies among the modules: the tessaly_NAME entries of its
// LINK_LIBRARIES (the rest are outside libraries).
Deps ReadDeps(const fs::path& depsDir) {
  Deps deps;
  for (const auto& e : fs::directory_iterator(depsDir)) {
    if (e.path().extension() != ".deps") continue;
    std::set<std::string>& d = deps[e.path().stem().string()];
    std::ifstream in(e.path());
    std::string item;
    while (std::getline(in, item, ';')) {
      while (!item.empty() && (item.back() == '\n' || item.back() == ' ')) item.pop_back();
      if (item.rfind("tessaly_", 0) == 0) d.insert(item.substr(8));
    }
  }
  return deps;
}

// What a module may include: itself and every module it links, however indirectly.
std::set<std::string> Reachable(const Deps& deps, const std::string& mod) {
  std::set<std::string> seen{mod};
  std::vector<std::string> todo{mod};
  while (!todo.empty()) {
    const std::string m = todo.back();
    todo.pop_back();
    const auto it = deps.find(m);
    if (it == deps.end()) continue;
    for (const std::string& d : it->second)
      if (seen.insert(d).second) todo.push_back(d);
  }
  return seen;
}

// One line for every include of src/ that points elsewhere than down, and for every directory
// of src/ that is no library (its includes could not be checked). Files directly in src/ (the
// program's main) wire the modules together and may include any.
std::vector<std::string> UpwardIncludes(const fs::path& src, const fs::path& depsDir) {
  const Deps deps = ReadDeps(depsDir);
  const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<std::string> faults;
  std::set<fs::path> dirs;
  for (const auto& e : fs::directory_iterator(src))
    if (e.is_directory()) dirs.insert(e.path());
  for (const fs::path& dir : dirs) {
    const std::string mod = dir.filename().string();
    if (!deps.count(mod)) {
      faults.push_back("src/" + mod + "/ is no library (no tessaly_library(" + mod + " ...))");
      continue;
    }
    const std::set<std::string> allowed = Reachable(deps, mod);
    std::set<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) files.insert(e.path());
    for (const fs::path& file : files) {
      std::ifstream in(file);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string target = m[1];
        const size_t slash = target.find('/');
        if (slash == std::string::npos) continue;  // beside the file, in its own module
        const std::string to = target.substr(0, slash);
        if (allowed.count(to)) continue;
        std::ostringstream s;
        s << fs::relative(file, src.parent_path()).string() << ":" << n << " includes \"" << target
          << "\", but " << mod << " does not depend on " << to;
        faults.push_back(s.str());
      }
    }
  }
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(Layers, EveryIncludeOfTheProgramPointsDown) {
  const fs::path deps = TESSALY_MODULES_DIR;
  ASSERT_TRUE(fs::exists(deps / "console.deps")) << "the build did not write " << deps;
  const std::vector<std::string> faults =
      UpwardIncludes(fs::path(TESSALY_SOURCE_DIR) / "src", deps);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// A small tree of its own: top links mid, mid links low (and an outside library); side stands
// beside them. One include is planted in one file; the check must say whether it points down.
struct PlantedCase {
  const char* file;
  const char* include;
  bool flagged;
};

TEST(Layers, APlantedIncludeIsJudgedByTheLibrariesLinks) {
  const PlantedCase cases[] = {
      {"top/a.cpp", "mid/m.h", false},        // a direct dependency
      {"top/a.cpp", "low/x.h", false},        // through mid
      {"top/a.cpp", "top/b.h", false},        // its own module
      {"low/x.cpp", "x.h", false},            // beside the file
      {"low/x.h", "mid/m.h", true},           // up
      {"low/deeper/y.h", "top/a.h", true},    // up, from a subdirectory
      {"mid/m.cpp", "side/s.h", true},        // sideways: mid does not link side
      {"low/x.cpp", "../mid/m.h", true},      // around the check
      {"mid/m.cpp", "support/need.h", true},  // no module at all
  };
  for (const PlantedCase& c : cases) {
    testing::TempTree tree("layers");
    tree.Write("deps/low.deps", "/usr/lib/libz.a\n");
    tree.Write("deps/mid.deps", "tessaly_low;PkgConfig::Z\n");
    tree.Write("deps/top.deps", "tessaly_mid\n");
    tree.Write("deps/side.deps", "\n");
    for (const char* f : {"low/x.h", "mid/m.h", "top/b.h", "side/s.h"})
      tree.Write(std::string("src/") + f, "#pragma once\n");
    tree.Write(std::string("src/") + c.file,
               "// a file\n#include <vector>\n\n#include \"" + std::string(c.include) + "\"\n");
    const std::vector<std::string> faults =
        UpwardIncludes(tree.root() / "src", tree.root() / "deps");
    if (!c.flagged) {
      EXPECT_TRUE(faults.empty()) << c.file << " -> " << c.include << "\n" << Joined(faults);
      continue;
    }
    ASSERT_EQ(faults.size(), 1u) << c.file << " -> " << c.include << "\n" << Joined(faults);
    EXPECT_NE(faults[0].find(std::string("src/") + c.file + ":4 includes \"" + c.include + "\""),
              std::string::npos)
        << faults[0];
  }
}

TEST(Layers, ADirectoryThatIsNoLibraryIsReported) {
  testing::TempTree tree("layers");
  tree.Write("deps/low.deps", "\n");
  tree.Write("src/low/x.h", "#pragma once\n");
  tree.Write("src/stray/y.cpp", "#include \"low/x.h\"\n");
  const std::vector<std::string> faults = UpwardIncludes(tree.root() / "src", tree.root() / "deps");
  ASSERT_EQ(faults.size(), 1u) << Joined(faults);
  EXPECT_NE(faults[0].find("src/stray/ is no library"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace tessaly
