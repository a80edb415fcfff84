// Whole files as bytes, as the tests write and read them.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessaly::testing {

// The bytes of a file, "" when there is none.
inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes the bytes as the whole file, its directories made as needed.
inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace tessaly::testing
