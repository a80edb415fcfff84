#include "console/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

// Shared by both search tables. A start of -1, used in the FindLast rows, searches back from the
// end of s.
struct FindCase {
  int start;
  std::string s, pattern;
  int want;
};

TEST(FindText, Table) {
  const FindCase cases[] = {
      {1, "xAbCdaBc", "a?c", 2},                              // wildcard, case-blind
      {3, "xAbCdaBc", "a?c", 6},  {7, "xAbCdaBc", "a?c", 0},  // pattern no longer fits
      {1, "hello", "", 1},                                    // empty pattern: start
      {4, "hello", "", 4},        {0, "hello", "h", 0},       // start before the string
      {6, "hello", "o", 0},                                   // start past the end
      {5, "hello", "o", 5},       {1, "", "", 0},             // empty string
      {1, "abc", "abcd", 0},      {1, "abc", "???", 1},
      {1, "SHOW @ 1", "show", 1},                             // letters either side
      {1, "a?c", "A?C", 1},       {1, "\x82xyz", "\xA2", 0},  // only a..z fold, never other bytes
  };
  // With "a?c" in "xAbCdaBc", start 1 finds "AbC" at 2 and start 3 finds "aBc" at 6. From 7 only
  // two characters are left, so the result is 0.
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(c.start, c.s, c.pattern), c.want)
        << "start " << c.start << " s '" << c.s << "' pattern '" << c.pattern << "'";
  }
}

// The start limits where a match may begin, not where it ends: from 2 in "xbcc", "?c" matches at 2
// although it covers character 3 as well.
TEST(FindLast, Table) {
  const FindCase cases[] = {
      {-1, "C:\\SHOWS\\X.SPT", "\\", 9},
      {8, "C:\\SHOWS\\X.SPT", "\\", 3},
      {9, "C:\\SHOWS\\X.SPT", "\\", 9},  // an occurrence beginning at start counts
      {2, "C:\\SHOWS\\X.SPT", "\\", 0},
      {-1, "xbcc", "bc", 2},
      {-1, "xbcc", "BC", 0},  // case-sensitive
      {-1, "xbcc", "?c", 3},
      {2, "xbcc", "?c", 2},
      {-1, "ab", "abc", 0},  // longer than s
      {-1, "abab", "ab", 3},
      {1, "abab", "ab", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindLast(c.start, c.s, c.pattern), c.want)
        << "start " << c.start << " s '" << c.s << "' pattern '" << c.pattern << "'";
  }
}

// Blanks are skipped even between digits, so " -1 2x" reads as -12, and the first other character
// ends the number. 4294967297 is 2^32 + 1, which leaves 1 in 32 bits.
TEST(ParseLong, Table) {
  const struct {
    std::string s;
    int32_t want;
  } cases[] = {
      {" -1 2x", -12},
      {"abc", 0},
      {"", 0},
      {"+7", 7},
      {"  42  ", 42},
      {"12,34", 12},
      {"-", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"4294967297", 1},  // wraps like a 32-bit register
      {"1 000 000", 1000000},
      {"x12", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLong(c.s), c.want) << "'" << c.s << "'";
}

TEST(SmallStringOps, Table) {
  EXPECT_EQ(MinInt(3, -2), -2);
  EXPECT_EQ(MaxInt(3, -2), 3);
  EXPECT_EQ(StrLength("abc"), 3);
  // Bytes are read as unsigned, 0 to 255, so -1 can stand for an empty string without clashing
  // with a character.
  EXPECT_EQ(FirstCharCode(""), -1);
  EXPECT_EQ(FirstCharCode("\xFF"), 255);
  EXPECT_EQ(LeadingBlanks("   x"), 3);
  // The explicit length 4 is needed: built from the bare literal, the string would end at the NUL.
  EXPECT_EQ(LeadingBlanks(std::string(" \0 x", 4)), 3);  // NUL is a blank too
  EXPECT_EQ(LeadingBlanks("   "), 3);
  // True is -1 here, not 1, and an empty string counts as blank.
  EXPECT_EQ(IsBlank("   "), -1);
  EXPECT_EQ(IsBlank(""), -1);
  EXPECT_EQ(IsBlank(std::string("\0 ", 2)), -1);
  EXPECT_EQ(IsBlank(" a "), 0);
}

TEST(UpperAscii, OnlyTheAsciiLettersChange) {
  // The backtick and the brace lie just outside a..z, so a range that is off by one at either end
  // would change them.
  EXPECT_EQ(UpperAscii("a1z{`@Z"), "A1Z{`@Z");
  EXPECT_EQ(UpperAscii("\x84\x94\xE1"), "\x84\x94\xE1");  // code page letters stay
  EXPECT_EQ(UpperAscii('q'), 'Q');
  EXPECT_EQ(UpperAscii('\xE4'), '\xE4');
}

struct TrimCase {
  std::string s;
  // The view owns nothing, so the characters it refers to must outlive the table.
  std::string_view blanks;
  std::string right, both;
};

TEST(Trim, Table) {
  const std::string nul(1, '\0');
  const std::vector<TrimCase> cases = {
      {"", kBlanks, "", ""},
      {"   ", kBlanks, "", ""},
      {" a b ", kBlanks, " a b", "a b"},
      {nul + " x " + nul, kBlanks, nul + " x", "x"},          // a field's padding
      {" x " + nul + " ", kSpaces, " x " + nul, "x " + nul},  // a script line's NUL is text
      {"\t x\t", kBlanks, "\t x\t", "\t x\t"},                // tabs are text unless named
      {"\t x\t" + nul, kBlanksAndTabs, "\t x", "x"},
  };
  for (const TrimCase& c : cases) {
    // PrintToString shows NULs and tabs as escapes, which would be invisible in a plain failure
    // message.
    EXPECT_EQ(TrimRight(c.s, c.blanks), c.right) << testing::PrintToString(c.s);
    EXPECT_EQ(Trim(c.s, c.blanks), c.both) << testing::PrintToString(c.s);
  }
}

TEST(SplitCommandLine, TabsAndSpacesSeparateWords) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(SplitCommandLine(""), Words{});
  EXPECT_EQ(SplitCommandLine(" \t "), Words{});
  EXPECT_EQ(SplitCommandLine("lp"), Words{"lp"});
  // The outer parentheses keep the commas inside the braces from being taken as macro arguments.
  EXPECT_EQ(SplitCommandLine("  lpr -P\tx  "), (Words{"lpr", "-P", "x"}));
  EXPECT_EQ(SplitCommandLine("kv4\t\t--fast \t SHOW"), (Words{"kv4", "--fast", "SHOW"}));
  EXPECT_EQ(SplitCommandLine("a\"b c\""), (Words{"a\"b", "c\""}));  // no quoting
}

TEST(SortStrings, AscendingByUnsignedBytesShorterFirst) {
  StringArray a = {"keep", "b", "B", "ab", "a", "tail"};
  // The arguments are the first index, a count and the descending flag: only elements 1 to 4 move,
  // and "keep" and "tail" stay.
  SortStrings(a, 1, 4, false);
  EXPECT_EQ(a, (StringArray{"keep", "B", "a", "ab", "b", "tail"}));

  StringArray hi = {"\xE9", "z", "", "zz", "\x80"};
  SortStrings(hi, 0, 5, false);
  EXPECT_EQ(hi, (StringArray{"", "z", "zz", "\x80", "\xE9"}));  // codes above 127 sort last
}

TEST(SortStrings, DescendingAndBounds) {
  StringArray a = {"b", "B", "ab", "a"};
  SortStrings(a, 0, 4, true);
  EXPECT_EQ(a, (StringArray{"b", "ab", "a", "B"}));
  StringArray same = a;
  SortStrings(same, 2, 0, false);
  EXPECT_EQ(same, a);
  // This goes on from the descending order above: from index 2 only "a" and "B" are left, and they
  // swap.
  SortStrings(same, 2, 99, false);  // a count past the end sorts what is there
  EXPECT_EQ(same, (StringArray{"b", "ab", "B", "a"}));
}

TEST(SortStrings, LargeArrayMatchesComparisonRule) {
  StringArray a;
  // Lengths cycle through 1 to 5 and the cast keeps the low 8 bits of i * 37, giving 5 * 256 =
  // 1280 different strings. With 3000 elements there are equal ones too.
  for (int i = 0; i < 3000; ++i) a.push_back(std::string(1 + i % 5, static_cast<char>(i * 37)));
  SortStrings(a, 0, static_cast<int>(a.size()), false);
  for (size_t i = 1; i < a.size(); ++i) {
    const std::string &x = a[i - 1], &y = a[i];
    const size_t n = std::min(x.size(), y.size());
    int cmp = 0;
    for (size_t k = 0; k < n && cmp == 0; ++k) {
      // Without the unsigned casts, bytes above 127 could turn negative and compare as smaller
      // than letters.
      cmp = static_cast<unsigned char>(x[k]) - static_cast<unsigned char>(y[k]);
    }
    EXPECT_TRUE(cmp < 0 || (cmp == 0 && x.size() <= y.size())) << i;
  }
}

TEST(LineArrays, RotateAndInsert) {
  StringArray a = {"", "A", "B", "C", "D"};
  // The count is the number of lines that move up, so three slots change: B and C move up and A
  // lands at index 3.
  RotateLinesUp(a, 1, 2);
  EXPECT_EQ(a, (StringArray{"", "B", "C", "A", "D"}));
  RotateLinesUp(a, 1, 0);
  EXPECT_EQ(a, (StringArray{"", "B", "C", "A", "D"}));

  StringArray b = {"", "A", "B", "C", "D"};
  std::string s = "X";
  // Two lines shift down and the third is pushed out: A and B move to 2 and 3, C comes back in s,
  // and D is not touched.
  InsertLineAt(b, 1, s, 2);
  EXPECT_EQ(b, (StringArray{"", "X", "A", "B", "D"}));
  EXPECT_EQ(s, "C");
  s = "Y";
  // A negative count changes neither the array nor s.
  InsertLineAt(b, 1, s, -1);
  EXPECT_EQ(s, "Y");
  EXPECT_EQ(b, (StringArray{"", "X", "A", "B", "D"}));
  // Near the end of the array nothing falls off: the element pushed out comes back in s.
  InsertLineAt(b, 3, s, 5);
  EXPECT_EQ(b, (StringArray{"", "X", "A", "Y", "B"}));
  EXPECT_EQ(s, "D");
}

TEST(LineArrays, LastNonEmptyAndTextSize) {
  StringArray a = {"ignored", "ab", "", "cde", "", ""};
  // The search runs down from the given index, which may lie past the end, and gives 0 if the
  // lines down to 1 are empty.
  EXPECT_EQ(LastNonEmpty(a, 5), 3);
  EXPECT_EQ(LastNonEmpty(a, 2), 1);
  EXPECT_EQ(LastNonEmpty(StringArray{"x", "", ""}, 2), 0);
  EXPECT_EQ(LastNonEmpty(a, 100), 3);
  EXPECT_EQ(TextSize(a, 1, 3), 2 + 0 + 3 + 2 * 3);
  // The total is kept in 16 bits.
  StringArray big(301, std::string(254, 'x'));
  // Each line counts 254 + 2 for its CR LF, so 300 lines make 76800, which leaves 11264 in 16
  // bits.
  EXPECT_EQ(TextSize(big, 1, 300), (300 * 256) % 65536);
}

TEST(TextBuffers, LinesRoundTrip) {
  StringArray a = {"", "one", "", "three"};
  std::string buf;
  LinesToBuffer(a, 1, buf, 3);
  EXPECT_EQ(buf, "one\r\n\r\nthree\r\n");
  StringArray back = {"", "...", "", "....."};
  BufferToLines(back, 1, buf, 3);
  EXPECT_EQ(back, a);

  std::string line(5, ' ');
  GetBufferLine(line, buf, 3);
  EXPECT_EQ(line, "three");
  // The string's existing length decides how much is copied: two characters of "one".
  std::string two(2, '#');
  GetBufferLine(two, buf, 1);
  EXPECT_EQ(two, "on");
  std::string none = "zz";
  GetBufferLine(none, buf, 9);  // no such line: untouched
  EXPECT_EQ(none, "zz");
}

TEST(TextBuffers, NextBufferLine) {
  const std::string buf = "ab\r\nc";
  int offset = 0;
  // The last argument is the offset of the last byte searched, itself included. A CR at 2 gives
  // length 2 and moves offset past the LF to 4. With no CR, the line runs through that last byte
  // and offset becomes the end plus 2, here 6.
  EXPECT_EQ(NextBufferLine(buf, offset, 4), 2);
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(NextBufferLine(buf, offset, 4), 1);  // no CR up to the end
  EXPECT_EQ(offset, 6);
  int o2 = 0;
  EXPECT_EQ(NextBufferLine(buf, o2, 1), 2);  // CR beyond the end offset is not seen
  EXPECT_EQ(o2, 3);
}

TEST(TextBuffers, LineEndOffset) {
  const std::string buf = "ab\r\ncde\r\nf";
  EXPECT_EQ(LineEndOffset(buf, 10, 0), 0);
  EXPECT_EQ(LineEndOffset(buf, 10, 1), 2);
  EXPECT_EQ(LineEndOffset(buf, 10, 2), 6);   // P - 1 past the first line
  EXPECT_EQ(LineEndOffset(buf, 10, 3), 10);  // not found: length + 1, less 1
  EXPECT_EQ(LineEndOffset(buf, 5, 2), 5);    // second CR beyond the searched bytes
}

TEST(RecordBuffers, RecordsRoundTrip) {
  StringArray a = {"", "abcdef", "xy", ""};
  std::string buf;
  LinesToRecords(a, 1, 3, 2, 4, buf);
  EXPECT_EQ(buf,
            "bcde"
            "y   "
            "    ");
  // The length of r is the record length, so record 2 is read from bytes 4 to 7.
  std::string r(4, '?');
  GetRecord(r, 2, buf);
  EXPECT_EQ(r, "y   ");
  GetRecord(r, 3, buf);
  EXPECT_EQ(r, "    ");
  std::string untouched = "????";
  GetRecord(untouched, 4, buf);  // past the end
  EXPECT_EQ(untouched, "????");
}

}  // namespace
}  // namespace tessaly
