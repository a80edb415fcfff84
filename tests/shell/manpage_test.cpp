// The manual page keeps up with the program: every option --help lists is described there, and
// it carries the program's version.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/options.h"

namespace tessaly {
namespace {

std::string ManPage() {
  std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/doc/tessaly.1");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// roff writes a minus as "\-"; the rendered page is what a reader sees.
std::string Unescaped(std::string page) {
  std::string out;
  for (size_t i = 0; i < page.size(); ++i) {
    if (page[i] == '\\' && i + 1 < page.size() && page[i + 1] == '-') {
      out += '-';
      ++i;
    } else {
      out += page[i];
    }
  }
  return out;
}

TEST(ManPage, DescribesEveryOptionOfTheHelpTextInItsOptionsSection) {
  const std::string page = Unescaped(ManPage());
  const size_t from = page.find(".SH OPTIONS");
  ASSERT_NE(from, std::string::npos) << "doc/tessaly.1 not found, or without OPTIONS";
  // Runs up to the next section. If OPTIONS is the last one, find returns npos, and the huge count
  // makes substr stop at the end of the page.
  const std::string section = page.substr(from, page.find(".SH ", from + 1) - from);
  const std::string help = OptionsHelp();
  // An option must follow a blank, a comma or the start of the text, so a hyphen within a word is
  // not taken for one; group 2 leaves that leading character out.
  const std::regex option(R"((^|[\s,])(--?[A-Za-z][A-Za-z-]*))");
  std::set<std::string> options;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  ASSERT_TRUE(options.count("--help")) << help;
  for (const std::string& o : options) {
    // No letter or hyphen may touch the name: "-h" is not found inside "--help", nor "--help"
    // inside "--help-all".
    const std::regex named("(^|[^A-Za-z-])" + o + "($|[^A-Za-z-])");
    EXPECT_TRUE(std::regex_search(section, named)) << o << " is not described in doc/tessaly.1";
  }
}

TEST(ManPage, CarriesTheProgramsVersion) {
  std::string version = VersionText();
  while (!version.empty() && version.back() == '\n') version.pop_back();
  const std::string page = ManPage();
  const size_t th = page.find(".TH ");
  ASSERT_NE(th, std::string::npos);
  const std::string header = page.substr(th, page.find('\n', th) - th);
  EXPECT_NE(header.find("\"" + version + "\""), std::string::npos) << header;
}

}  // namespace
}  // namespace tessaly
