#include "terminal/keytest.h"

#include <gtest/gtest.h>

#include "console/headless.h"
#include "console/keys.h"

namespace tessaly {
namespace {

using namespace keytest;

// The log's lines, oldest first, without blank ones.
std::vector<std::string> LogLines(const Screen& s) {
  std::vector<std::string> out;
  for (int r = kLogTop; r <= kLogBottom; ++r) {
    std::string t = ScreenText(s, r, kLogLeft, kLogRight);
    t.erase(t.find_last_not_of(' ') + 1);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

TEST(KeyTest, LogLineForms) {
  EXPECT_EQ(KeyLogLine(ExtKey(77), false, false), "KEY 0,77");
  EXPECT_EQ(KeyLogLine("a", false, false), "KEY 97");
  EXPECT_EQ(KeyLogLine(ExtKey(77), true, false), "KEY 0,77 SHIFT");
  EXPECT_EQ(KeyLogLine(ExtKey(31), false, true), "KEY 0,31 ALT");
  EXPECT_EQ(KeyLogLine(ExtKey(15), true, true), "KEY 0,15 SHIFT ALT");
  EXPECT_EQ(KeyLogLine(std::string(1, '\xE9'), false, false), "KEY 233");
  EXPECT_EQ(MouseLogLine(5, 10, 1), "MOUSE 5,10 1");
}

TEST(KeyTest, LogsKeysAndMouseEventsUntilAltF1) {
  HeadlessConsole h;
  h.io.Ext(scan::F3).Ext(scan::AltS, false, true).Ext(scan::Right, true).Key("a");
  h.io.Click(5, 10).Press(7, 3, 2).Move(8, 4).Release(8, 4, 2);
  h.io.Ext(scan::AltF1, false, true).Key("z");
  RunKeyTest(h.con);
  EXPECT_EQ(LogLines(h.screen),
            (std::vector<std::string>{"KEY 0,61", "KEY 0,31 ALT", "KEY 0,77 SHIFT", "KEY 97",
                                      "MOUSE 5,10 1", "MOUSE 5,10 0", "MOUSE 7,3 2", "MOUSE 8,4 2",
                                      "MOUSE 8,4 0", "KEY 0,104 ALT"}));
  EXPECT_EQ(h.con.PollKey(), "z");  // the key after Alt+F1 was left alone
}

// The wheel and a paste show as what they are, not as keys or clicks.
TEST(KeyTest, LogsTheWheelAndAPaste) {
  HeadlessConsole h;
  h.io.Wheel(5, 10, 1).Wheel(6, 11, -1).Paste("one\r\ntwo\nthree?", 1).Paste("x");
  h.io.Ext(scan::AltF1, false, true);
  RunKeyTest(h.con);
  EXPECT_EQ(LogLines(h.screen),
            (std::vector<std::string>{"WHEEL 5,10 DOWN", "WHEEL 6,11 UP", "PASTE 3L 15B 1?",
                                      "PASTE 1L 1B", "KEY 0,104 ALT"}));
  EXPECT_EQ(PasteLogLine(std::string(5000, 'x'), 0, true), "PASTE 1L 5000B LONG");
  EXPECT_EQ(PasteLogLine("a\n", 0, false), "PASTE 1L 2B");
}

TEST(KeyTest, LogScrollsKeepingTheLatestAtTheBottom) {
  HeadlessConsole h;
  for (int i = 0; i < 20; ++i) h.io.Key(std::string(1, static_cast<char>('a' + i)));
  h.io.Ext(scan::AltF1, false, true);
  RunKeyTest(h.con);
  auto lines = LogLines(h.screen);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kLogBottom - kLogTop + 1));
  EXPECT_EQ(lines.back(), "KEY 0,104 ALT");
  EXPECT_EQ(lines[lines.size() - 2], "KEY 116");  // 't', the 20th key
}

TEST(KeyTest, ChartsShowEveryGlyphAndAttribute) {
  HeadlessConsole h;
  h.io.Ext(scan::AltF1, false, true);
  RunKeyTest(h.con);
  // Glyph 219 (row 192, column 27) is the full block; glyph 1 the smiley.
  EXPECT_EQ(
      ScreenText(h.screen, kGlyphTop + 1 + 6, kGlyphLeft + 5 + 27 * 2, kGlyphLeft + 5 + 27 * 2),
      "█");
  EXPECT_EQ(ScreenText(h.screen, kGlyphTop + 1, kGlyphLeft + 5 + 2, kGlyphLeft + 5 + 2), "☺");
  for (int attr = 0; attr < 128; ++attr) {
    const int row = kColourTop + 1 + attr / 16, col = kColourLeft + 1 + (attr % 16) * 3;
    EXPECT_EQ(h.screen.Attr(row, col), attr);
  }
  EXPECT_EQ(ScreenText(h.screen, kColourTop, kColourLeft, kColourLeft), "┌");
  EXPECT_EQ(h.screen.Attr(kColourTop, kColourLeft), kColourFrameAttr);
}

TEST(KeyTest, WithoutAMouseKeysStillWork) {
  HeadlessConsole h;
  h.io.SetMousePresent(false);
  h.io.Key("q").Ext(scan::AltF1, false, true);
  RunKeyTest(h.con);
  EXPECT_EQ(LogLines(h.screen), (std::vector<std::string>{"KEY 113", "KEY 0,104 ALT"}));
}

}  // namespace
}  // namespace tessaly
