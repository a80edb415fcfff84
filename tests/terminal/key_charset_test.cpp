#include "terminal/key_charset.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

// Keys typed in a terminal of an 8-bit set come as that set's bytes: each is looked up there
// and stored as its code page 437 byte (0: the code page has none).
TEST(KeyCharset, TheLocalesBytesAsCodePageBytes) {
  struct Case {
    const char* codeset;
    bool utf8;
    int byte, cp437;
  };
  const Case cases[] = {
      {"UTF-8", true, 0xE9, 0},
      {"utf8", true, 0xE9, 0},
      {"ISO-8859-1", false, 0xE9, 0x82},  // é
      {"ISO-8859-1", false, 0xA3, 0x9C},  // £
      {"ISO-8859-1", false, 0xB5, 0xE6},  // µ
      {"ISO-8859-1", false, 0x85, 0},     // a C1 control: no character
      {"ISO-8859-1", false, 0xFE, 0},     // þ: not in the code page
      {"ISO-8859-15", false, 0xA4, 0},    // €: not in the code page
      {"ISO-8859-15", false, 0xE9, 0x82},
      {"ANSI_X3.4-1968", false, 0xE9, 0x82},  // the C locale: read as Latin-1
      {"KOI8-R", false, 0x80, 0xC4},          // ─, a frame character
      {"KOI8-R", false, 0xC1, 0},             // а: the code page has no Cyrillic
      {"no-such-set", true, 0xE9, 0},
  };
  for (const Case& c : cases) {
    const KeyCharset cs = KeyCharsetFor(c.codeset);
    EXPECT_EQ(cs.utf8, c.utf8) << c.codeset;
    if (!cs.utf8) {
      EXPECT_EQ(cs.high[c.byte - 0x80], c.cp437) << c.codeset << " " << c.byte;
    }
  }
}

}  // namespace
}  // namespace tessaly
