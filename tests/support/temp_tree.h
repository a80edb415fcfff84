// A fresh directory under the system's temporary directory for one test, removed with all it
// holds when the test is done, also when an assertion ended it early. Permissions a test took
// away are given back first so that nothing is left behind.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tessaly::testing {

class TempTree {
 public:
  explicit TempTree(const std::string& purpose = "test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tessaly-" + purpose + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(pattern);
  }
  ~TempTree() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }
  // Makes the directory (and its parents) and returns its path.
  std::string Dir(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
    return Path(relative);
  }
  // Writes a file (directories made as needed) and returns its path.
  std::string Write(const std::string& relative, const std::string& bytes = "x") const {
    const auto p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace tessaly::testing
