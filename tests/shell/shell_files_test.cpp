/*
 * Checks the text forms of the shell's two small files, the configuration and the hand-over, and
 * of the numbers in them. Formatted text is compared byte for byte and parsed back, then damaged
 * text is parsed to show that each bad or missing field gets a usable value while good fields
 * around it are kept.
 */
#include "shell/shell_files.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(ShellFilesTest, NumberForm) {
  // The place before the digits holds a minus or a blank, and a blank always follows.
  EXPECT_EQ(NumberText(11), " 11 ");
  EXPECT_EQ(NumberText(0), " 0 ");
  EXPECT_EQ(NumberText(-5), "-5 ");
  EXPECT_EQ(NumberText(-32768), "-32768 ");
}

// Blanks and tabs around a number are accepted, but the item must hold one whole number: "12x" and
// "1 2" give no value instead of 12 or 1.
TEST(ShellFilesTest, NumberItems) {
  struct Case {
    const char* text;
    std::optional<long> value;
  } cases[] = {{" 11 ", 11},          {"11", 11},
               {"-5 ", -5},           {"\t7", 7},
               {"", std::nullopt},    {"   ", std::nullopt},
               {"12x", std::nullopt}, {"x", std::nullopt},
               {"-", std::nullopt},   {"1 2", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseNumberItem(c.text), c.value) << c.text;
}

TEST(ShellFilesTest, DefaultConfigHasTheThreeLines) {
  EXPECT_EQ(FormatConfig({}), " 11 \r\n 11 \r\n*.PCX\r\n");
}

TEST(ShellFilesTest, ConfigRoundTrip) {
  // Two different colours, so that swapped lines would show.
  ConfigFile c{30, 79, "*.GIF"};
  ConfigFile r = ParseConfig(FormatConfig(c));
  EXPECT_EQ(r.textColour, 30);
  EXPECT_EQ(r.chartColour, 79);
  EXPECT_EQ(r.pictureMask, "*.GIF");
}

// Each line falls back by itself: "blue" gives colour 11 while the 40 and the mask after it still
// count. Colours outside 0 to 127 are replaced by the default, not clamped.
TEST(ShellFilesTest, MalformedConfigGivesDefaults) {
  struct Case {
    const char* bytes;
    int text, chart;
    const char* mask;
  } cases[] = {
      {"", 11, 11, "*.PCX"},
      {" 30 \r\n", 30, 11, "*.PCX"},                   // lines missing
      {"blue\r\n 40 \r\n*.GIF\r\n", 11, 40, "*.GIF"},  // text where a number belongs
      {" 200 \r\n-1 \r\n*.GIF", 11, 11, "*.GIF"},      // colours out of range
      {" 127 \n 0 \n  *.gif\n", 127, 0, "*.gif"},      // LF lines, blanks before the mask
      {" 1 \r\n 2 \r\nhello\r\n", 1, 2, "*.PCX"},      // not a picture mask
      {" 1 \r\n 2 \r\nX*.PCX\r\n", 1, 2, "*.PCX"},     // not a picture mask either
      {" 1 \r\n 2 \r\nC:\\PICS\\*.GIF\r\n", 1, 2, "C:\\PICS\\*.GIF"},
      {"\x01\x02\xff\r\n\r\n\r\n", 11, 11, "*.PCX"},
  };
  for (const auto& c : cases) {
    ConfigFile r = ParseConfig(c.bytes);
    EXPECT_EQ(r.textColour, c.text) << c.bytes;
    EXPECT_EQ(r.chartColour, c.chart) << c.bytes;
    EXPECT_EQ(r.pictureMask, c.mask) << c.bytes;
  }
}

TEST(ShellFilesTest, HandOverFormatUsesPrintZones) {
  HandOverFile h;
  h.scriptPath = "C:\\SHOWS\\SHOW1.SPT";
  h.topLine = 5;
  h.cursorLine = 12;
  h.pictureMask = "C:\\PICS\\*.GIF";
  h.carried = {0, -3, 1234, 7};
  std::string expected = "C:\\SHOWS\\SHOW1.SPT\r\n 5 \r\n 12 \r\nC:\\PICS\\*.GIF\r\n";
  // Each number starts a zone of 14 columns: " 0 " takes 3 and is padded with 11 blanks, " 1234 "
  // takes 6 and is padded with 8.
  expected += std::string(" 0 ") + std::string(11, ' ') + "-3 " + std::string(11, ' ') + " 1234 " +
              std::string(8, ' ') + " 7 \r\n";
  EXPECT_EQ(FormatHandOver(h), expected);
  HandOverFile r = ParseHandOver(expected);
  EXPECT_EQ(r.scriptPath, h.scriptPath);
  EXPECT_EQ(r.topLine, 5);
  EXPECT_EQ(r.cursorLine, 12);
  EXPECT_EQ(r.pictureMask, h.pictureMask);
  EXPECT_EQ(r.carried, h.carried);
}

TEST(ShellFilesTest, MalformedHandOverIsClampedOrDefaulted) {
  // Line numbers that can be read are clamped to 1 to 2000, so 9999 becomes 2000 and -4 becomes 1.
  HandOverFile r = ParseHandOver("C:\\X.SPT\r\n 9999 \r\n-4 \r\n");
  EXPECT_EQ(r.scriptPath, "C:\\X.SPT");
  EXPECT_EQ(r.topLine, 2000);
  EXPECT_EQ(r.cursorLine, 1);
  EXPECT_EQ(r.pictureMask, "*.PCX");
  EXPECT_EQ(r.carried, (std::array<int, 4>{0, 0, 0, 0}));

  // Line numbers that cannot be read become 0, which clamping never gives. Among the carried
  // numbers zz keeps its place as 0, the large ones stop at the 16-bit limits, and the fifth item
  // is ignored.
  r = ParseHandOver("C:\\X.SPT\nten\n\n*.GIF\n 1  zz 99999 -99999 5\n");
  EXPECT_EQ(r.topLine, 0);
  EXPECT_EQ(r.cursorLine, 0);
  EXPECT_EQ(r.pictureMask, "*.GIF");
  EXPECT_EQ(r.carried, (std::array<int, 4>{1, 0, 32767, -32768}));

  r = ParseHandOver("");
  EXPECT_EQ(r.scriptPath, "");
  EXPECT_EQ(r.topLine, 0);
}

}  // namespace
}  // namespace tessaly
