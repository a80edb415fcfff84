#include "shell/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/strings.h"

namespace tessaly {
namespace {

// Takes the vector by value, so the program name can go in front without changing a caller's case
// table.
bool Parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "tessaly");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(Options, NothingAtAll) {
  Options o;
  std::string err;
  ASSERT_TRUE(Parse({}, o, err));
  EXPECT_TRUE(o.noArguments);
  EXPECT_EQ(o.commandTail, "");
  EXPECT_EQ(o.rows, 25);
  EXPECT_FALSE(o.mono || o.quiet || o.keytest || o.help || o.version);
}

TEST(Options, AnOptionCountsAsAnArgument) {
  Options o;
  std::string err;
  ASSERT_TRUE(Parse({"--quiet"}, o, err));
  // An empty command tail does not imply noArguments: an option alone clears the flag.
  EXPECT_FALSE(o.noArguments);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.commandTail, "");
}

TEST(Options, CommandTailJoinsTrimsAndUpperCases) {
  Options o;
  std::string err;
  // The leading blanks go, --mono drops out and one space joins the rest. In these literals the z
  // ends the hex escape; a hex digit there would become part of it.
  ASSERT_TRUE(Parse({"  show.spt", "--mono", "b\xE9z", "x"}, o, err));
  EXPECT_EQ(o.commandTail, "SHOW.SPT B\xE9Z X");  // only a..z change
  EXPECT_TRUE(o.mono);
  ASSERT_EQ(o.arguments.size(), 3u);
  // Trimming and upper-casing affect only the tail; the stored argument keeps its blanks and case.
  EXPECT_EQ(o.arguments[0], "  show.spt");
}

TEST(Options, ValuesInBothForms) {
  Options o;
  std::string err;
  ASSERT_TRUE(Parse({"--drive", "c=/tmp/c", "--drive=D=/srv/d", "--rows", "43", "--player",
                     "kv4 --fast", "--printer=lpr -P x", "--dosbox", "nice\tdosbox  -noconsole",
                     "--sound=sox -q -t wav - -d", "--keytest", "--", "--mono"},
                    o, err))
      << err;
  ASSERT_EQ(o.drives.size(), 2u);
  EXPECT_EQ(o.drives[0].first, 'C');
  EXPECT_EQ(o.drives[0].second, "/tmp/c");
  EXPECT_EQ(o.drives[1].first, 'D');
  EXPECT_EQ(o.drives[1].second, "/srv/d");
  EXPECT_EQ(o.rows, 43);
  EXPECT_EQ(o.player, "kv4 --fast");
  EXPECT_EQ(SplitCommandLine(o.printer), (std::vector<std::string>{"lpr", "-P", "x"}));
  EXPECT_EQ(SplitCommandLine(o.dosbox), (std::vector<std::string>{"nice", "dosbox", "-noconsole"}));
  EXPECT_EQ(SplitCommandLine(o.sound),
            (std::vector<std::string>{"sox", "-q", "-t", "wav", "-", "-d"}));
  EXPECT_TRUE(o.keytest);
  EXPECT_FALSE(o.mono);  // after "--" it is a script name
  EXPECT_EQ(o.commandTail, "--MONO");
}

TEST(Options, ShortHelpAndVersion) {
  struct Case {
    std::vector<const char*> args;
    bool help, version;
    const char* tail;
  } cases[] = {
      {{"-h"}, true, false, ""},
      {{"-V"}, false, true, ""},
      {{"show", "-h"}, true, false, "SHOW"},
      {{"--", "-h"}, false, false, "-H"},  // after "--" a script name
      {{"-v"}, false, false, "-V"},        // only the capital is the version
  };
  // The first argument labels a failure, so each row needs at least one.
  for (const Case& c : cases) {
    Options o;
    std::string err;
    ASSERT_TRUE(Parse(c.args, o, err)) << c.args[0];
    EXPECT_EQ(o.help, c.help) << c.args[0];
    EXPECT_EQ(o.version, c.version) << c.args[0];
    EXPECT_EQ(o.commandTail, c.tail) << c.args[0];
  }
}

TEST(Options, BadCommandLinesAreRefusedWithAMessage) {
  struct Case {
    std::vector<const char*> args;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--rows", "30"}, "--rows"},       {{"--rows"}, "--rows"},
      {{"--drive", "C"}, "--drive"},      {{"--drive", "1=/tmp"}, "--drive"},
      {{"--drive", "C="}, "--drive"},     {{"--player", "  "}, "--player"},
      {{"--printer"}, "--printer"},       {{"--colour"}, "--colour"},
      {{"--dosbox", " \t "}, "--dosbox"}, {{"--dosbox"}, "--dosbox"},
      {{"--sound"}, "--sound"},           {{"--sound= "}, "--sound"},
  };
  for (const Case& c : cases) {
    Options o;
    std::string err;
    EXPECT_FALSE(Parse(c.args, o, err)) << c.args[0];
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
  }
}

TEST(Options, HelpListsEveryOption) {
  const std::string help = OptionsHelp();
  for (const char* opt :
       {"--drive X=DIR", "--player CMD", "--dosbox CMD", "--printer CMD", "--sound CMD", "--mono",
        "--rows 25|43|50", "--quiet", "--keytest", "-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(opt), std::string::npos) << opt;
  }
}

}  // namespace
}  // namespace tessaly
