#include "terminal/decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace tessaly {
namespace {

// An event as text: "0,77 S" (key codes, then S/A/C for the modifiers reported), or
// "M row,col held pressed", "W row,col step" (the wheel), "P text" (a paste), "drop", "bell".
// Several events are joined by " | ".
std::string Printable(const std::string& s);

std::string Describe(const InputEvent& ev) {
  std::string out;
  if (ev.kind == InputEvent::Kind::Wheel) {
    return "W " + std::to_string(ev.row) + "," + std::to_string(ev.col) + " " +
           std::to_string(ev.wheel);
  }
  if (ev.kind == InputEvent::Kind::Paste) {
    out = "P " + Printable(ev.text);
    if (ev.replaced) out += " r=" + std::to_string(ev.replaced);
    if (ev.tooLong) out += " long";
    return out;
  }
  if (ev.kind == InputEvent::Kind::Mouse) {
    return "M " + std::to_string(ev.row) + "," + std::to_string(ev.col) + " " +
           std::to_string(ev.buttons) + " " + std::to_string(ev.pressed);
  }
  for (size_t i = 0; i < ev.key.size(); ++i) {
    if (i) out += ",";
    out += std::to_string(static_cast<unsigned char>(ev.key[i]));
  }
  std::string mods;
  if (ev.shift) mods += "S";
  if (ev.alt) mods += "A";
  if (ev.ctrl) mods += "C";
  if (!mods.empty()) out += " " + mods;
  return out;
}

// Decodes all of bytes as one read followed by a pause (so an unfinished tail is settled).
std::string DecodeAll(const std::string& bytes) {
  DecoderState st;
  std::string out;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    InputEvent ev;
    DecodeStep step = DecodeInput(rest, false, st, ev);
    if (step.status == DecodeStatus::Incomplete) step = DecodeInput(rest, true, st, ev);
    if (step.used == 0) return out + " | STUCK";
    if (!out.empty()) out += " | ";
    switch (step.status) {
      case DecodeStatus::Event: out += Describe(ev); break;
      case DecodeStatus::Dropped: out += "drop"; break;
      case DecodeStatus::Refused: out += "bell"; break;
      case DecodeStatus::Incomplete: out += "incomplete"; break;
    }
    rest.remove_prefix(step.used);
  }
  return out;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Row {
  const char* where;  // the terminals that send it
  std::string bytes;
  const char* expect;
};

const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      // Ordinary keys and control codes.
      {"all", "a", "97"},
      {"all", "A", "65 S"},
      {"all", "~", "126"},
      {"all", " ", "32"},
      {"all", "\r", "13"},
      {"all", "\t", "9"},
      {"all", "\x7F", "8"},
      {"all", "\x08", "8"},
      {"all", "\x01", "1"},
      {"all", "\x1A", "26"},
      {"all", std::string(1, '\0'), "0,3"},
      {"all", "\x1C", "28"},
      // Escape and Alt.
      {"all", "\x1B", "27"},
      {"all", "\x1B\x1B", "27 | 27"},
      {"all", "\x1Bs", "0,31 A"},
      {"all", "\x1BS", "0,31 SA"},
      {"all",
       "\x1B"
       "x",
       "0,45 A"},
      {"all",
       "\x1B"
       "c",
       "0,46 A"},
      {"all",
       "\x1B"
       "r",
       "0,19 A"},
      {"all",
       "\x1B"
       "1",
       "0,120 A"},
      {"all",
       "\x1B"
       "9",
       "0,128 A"},
      {"all",
       "\x1B"
       "0",
       "0,129 A"},
      {"all", "\x1B-", "0,130 A"},
      {"all", "\x1B=", "0,131 A"},
      {"all", "\x1BO", "0,24 SA"},
      {"all", "\x1B\x7F", "0,14 A"},
      {"all", "\x1B\r", "0,28 A"},
      {"all", "\x1B,", "drop"},
      {"all", "\x1B[", "drop"},
      // Cursor keys: normal and application cursor mode.
      {"xterm tmux screen linux", "\x1B[A", "0,72"},
      {"xterm tmux screen linux", "\x1B[B", "0,80"},
      {"xterm tmux screen linux", "\x1B[C", "0,77"},
      {"xterm tmux screen linux", "\x1B[D", "0,75"},
      {"xterm tmux screen", "\x1BOA", "0,72"},
      {"xterm tmux screen", "\x1BOB", "0,80"},
      {"xterm tmux screen", "\x1BOC", "0,77"},
      {"xterm tmux screen", "\x1BOD", "0,75"},
      {"xterm", "\x1B[H", "0,71"},
      {"xterm", "\x1B[F", "0,79"},
      {"xterm", "\x1BOH", "0,71"},
      {"xterm", "\x1BOF", "0,79"},
      {"tmux screen linux", "\x1B[1~", "0,71"},
      {"tmux screen linux", "\x1B[4~", "0,79"},
      {"rxvt", "\x1B[7~", "0,71"},
      {"rxvt", "\x1B[8~", "0,79"},
      {"all", "\x1B[2~", "0,82"},
      {"all", "\x1B[3~", "0,83"},
      {"all", "\x1B[5~", "0,73"},
      {"all", "\x1B[6~", "0,81"},
      // With modifiers.
      {"xterm tmux", "\x1B[1;2C", "0,77 S"},
      {"xterm tmux", "\x1B[1;2D", "0,75 S"},
      {"xterm tmux", "\x1B[1;2A", "0,72 S"},
      {"xterm tmux", "\x1B[1;2B", "0,80 S"},
      {"xterm tmux", "\x1B[1;2H", "0,71 S"},
      {"xterm tmux", "\x1B[1;2F", "0,79 S"},
      {"xterm tmux", "\x1B[5;2~", "0,73 S"},
      {"xterm tmux", "\x1B[6;2~", "0,81 S"},
      {"xterm tmux", "\x1B[2;2~", "0,82 S"},
      {"xterm tmux", "\x1B[3;2~", "0,83 S"},
      {"xterm tmux", "\x1B[1;5D", "0,115 C"},
      {"xterm tmux", "\x1B[1;5C", "0,116 C"},
      {"xterm tmux", "\x1B[1;5F", "0,117 C"},
      {"xterm tmux", "\x1B[6;5~", "0,118 C"},
      {"xterm tmux", "\x1B[1;5H", "0,119 C"},
      {"xterm tmux", "\x1B[5;5~", "0,132 C"},
      {"xterm tmux", "\x1B[1;5A", "0,141 C"},
      {"xterm tmux", "\x1B[1;5B", "0,145 C"},
      {"xterm tmux", "\x1B[1;6D", "0,115 SC"},
      {"xterm tmux", "\x1B[1;3A", "0,152 A"},
      {"xterm tmux", "\x1B[1;9A", "0,152 A"},  // Meta counts as Alt
      {"tmux screen", "\x1B\x1B[A", "0,152 A"},
      {"tmux screen", "\x1B\x1BOA", "0,152 A"},
      {"old xterm", "\x1BO2C", "0,77 S"},
      {"old xterm", "\x1BO5D", "0,115 C"},
      {"xterm tmux", "\x1B[Z", "0,15 S"},
      {"kitty", "\x1B[9;2u", "0,15 S"},
      // Function keys.
      {"xterm tmux screen", "\x1BOP", "0,59"},
      {"xterm tmux screen", "\x1BOQ", "0,60"},
      {"xterm tmux screen", "\x1BOR", "0,61"},
      {"xterm tmux screen", "\x1BOS", "0,62"},
      {"rxvt vt220", "\x1B[11~", "0,59"},
      {"rxvt vt220", "\x1B[12~", "0,60"},
      {"rxvt vt220", "\x1B[13~", "0,61"},
      {"rxvt vt220", "\x1B[14~", "0,62"},
      {"all", "\x1B[15~", "0,63"},
      {"all", "\x1B[17~", "0,64"},
      {"all", "\x1B[18~", "0,65"},
      {"all", "\x1B[19~", "0,66"},
      {"all", "\x1B[20~", "0,67"},
      {"all", "\x1B[21~", "0,68"},
      {"xterm tmux", "\x1B[23~", "0,133"},
      {"xterm tmux", "\x1B[24~", "0,134"},
      {"xterm tmux", "\x1B[23;2~", "0,135 S"},
      {"xterm tmux", "\x1B[24;2~", "0,136 S"},
      {"linux", "\x1B[[A", "0,59"},
      {"linux", "\x1B[[B", "0,60"},
      {"linux", "\x1B[[C", "0,61"},
      {"linux", "\x1B[[D", "0,62"},
      {"linux", "\x1B[[E", "0,63"},
      {"xterm tmux", "\x1B[1;3P", "0,104 A"},
      {"xterm tmux", "\x1B[1;3Q", "0,105 A"},
      {"xterm tmux", "\x1B[1;3R", "0,106 A"},
      {"xterm tmux", "\x1B[1;3S", "0,107 A"},
      {"xterm tmux", "\x1B[15;3~", "0,108 A"},
      {"xterm tmux", "\x1B[17;3~", "0,109 A"},
      {"xterm tmux", "\x1B[18;3~", "0,110 A"},
      {"xterm tmux", "\x1B[19;3~", "0,111 A"},
      {"xterm tmux", "\x1B[20;3~", "0,112 A"},
      {"xterm tmux", "\x1B[21;3~", "0,113 A"},
      {"tmux screen", "\x1B\x1BOP", "0,104 A"},
      {"tmux screen", "\x1B\x1B[21~", "0,113 A"},
      {"xterm tmux", "\x1B[1;2P", "0,84 S"},
      {"xterm tmux", "\x1B[21;2~", "0,93 S"},
      {"xterm tmux", "\x1B[1;5P", "0,94 C"},
      {"old xterm", "\x1BO3P", "0,104 A"},
      // Keypad in application mode.
      {"vt100 keypad", "\x1BOp", "48"},
      {"vt100 keypad", "\x1BOq", "49"},
      {"vt100 keypad", "\x1BOy", "57"},
      {"vt100 keypad", "\x1BOn", "46"},
      {"vt100 keypad", "\x1BOM", "13"},
      {"vt100 keypad", "\x1BOk", "43"},
      {"vt100 keypad", "\x1BOm", "45"},
      {"xterm keypad", "\x1BO2v", "54 S"},
      // Character keys with modifiers (kitty, fixterms, modifyOtherKeys).
      {"kitty", "\x1B[97;5u", "1 C"},
      {"kitty", "\x1B[122;5u", "26 C"},
      {"kitty", "\x1B[97;3u", "0,30 A"},
      {"kitty", "\x1B[50;5u", "0,3 C"},
      {"kitty", "\x1B[64;5u", "0,3 C"},
      {"kitty", "\x1B[13u", "13"},
      {"kitty", "\x1B[27u", "27"},
      {"kitty", "\x1B[127u", "8"},
      {"kitty", "\x1B[97u", "97"},
      {"kitty", "\x1B[97:65;2u", "65 S"},
      {"kitty", "\x1B[97;2u", "65 S"},
      {"kitty", "\x1B[97;4u", "0,30 SA"},
      {"kitty", "\x1B[49;2u", "49 S"},
      {"kitty", "\x1B[233u", "130"},
      {"xterm modifyOtherKeys", "\x1B[27;5;97~", "1 C"},
      {"xterm modifyOtherKeys", "\x1B[27;3;49~", "0,120 A"},
      {"kitty", "\x1B[57399u", "drop"},  // a keypad key in kitty's private area
      // UTF-8.
      {"all", "\xC3\xA9", "130"},
      {"all", "\xE2\x96\x88", "219"},
      {"all", "\xE2\x94\x80", "196"},
      {"all", "\xC2\xA0", "255"},
      {"all", "\xE2\x82\xAC", "bell"},      // the euro sign: no code page 437 form
      {"all", "\xF0\x9F\x98\x80", "bell"},  // an emoji
      {"all", "\xE2\x98\xBA", "bell"},      // a smiley would be a control key
      {"all", "\xC3", "drop"},              // cut short
      {"all",
       "\xC3"
       "a",
       "drop | 97"},                       // broken, then a key
      {"all", "\xC0\xAF", "drop | drop"},  // overlong
      {"all", "\xED\xA0\x80", "drop"},     // a surrogate
      {"all", "\xFF", "drop"},
      {"all", "\x1B\xC3\xA9", "drop"},  // Alt with a non-ASCII character
      // Mouse: SGR reports.
      {"xterm tmux", "\x1B[<0;10;5M", "M 5,10 1 1"},
      {"xterm tmux", "\x1B[<0;10;5M\x1B[<0;10;5m", "M 5,10 1 1 | M 5,10 0 0"},
      {"xterm tmux", "\x1B[<2;1;1M", "M 1,1 2 2"},
      {"xterm tmux", "\x1B[<1;80;25M", "M 25,80 4 4"},
      {"xterm tmux", "\x1B[<0;3;4M\x1B[<32;4;4M\x1B[<32;5;6M\x1B[<0;5;6m",
       "M 4,3 1 1 | M 4,4 1 0 | M 6,5 1 0 | M 6,5 0 0"},
      {"xterm tmux", "\x1B[<0;3;4M\x1B[<2;3;4M\x1B[<0;3;4m", "M 4,3 1 1 | M 4,3 3 2 | M 4,3 2 0"},
      {"xterm tmux", "\x1B[<4;10;5M", "M 5,10 1 1"},   // Shift+click: still a left click
      {"xterm tmux", "\x1B[<64;10;5M", "W 5,10 -1"},   // the wheel, up
      {"xterm tmux", "\x1B[<65;10;5M", "W 5,10 1"},    // and down
      {"xterm tmux", "\x1B[<5;10;5M", "M 5,10 4 4"},   // Shift+middle: still the middle button
      {"xterm tmux", "\x1B[<68;10;5M", "W 5,10 -1"},   // Shift+wheel
      {"xterm tmux", "\x1B[<66;10;5M", "drop"},        // sideways
      {"xterm tmux", "\x1B[<96;10;5M", "drop"},        // wheel bit with motion: no step
      {"xterm tmux", "\x1B[<128;10;5M", "drop"},       // buttons 8 and up
      {"xterm tmux", "\x1B[<35;10;5M", "M 5,10 0 0"},  // motion, no button
      {"xterm tmux", "\x1B[<0;10M", "drop"},
      {"xterm tmux", "\x1B[<0;0;5M", "drop"},
      {"xterm tmux", "\x1B[<0;10;5", "drop"},  // cut short
      // Mouse: the old report, each value + 32.
      {"old xterm", "\x1B[M\x20\x2A\x25", "M 5,10 1 1"},
      {"old xterm", "\x1B[M\x20\x2A\x25\x1B[M\x23\x2A\x25", "M 5,10 1 1 | M 5,10 0 0"},
      {"old xterm", "\x1B[M\x22\x21\x21", "M 1,1 2 2"},
      {"old xterm", "\x1B[M\x20\x21\x21\x1B[M\x40\x22\x21", "M 1,1 1 1 | M 1,2 1 0"},
      {"old xterm", "\x1B[M\x60\x21\x21", "W 1,1 -1"},
      {"old xterm", "\x1B[M\x61\x21\x21", "W 1,1 1"},
      {"old xterm", "\x1B[M\x20\x21", "drop"},
      // Unknown and broken sequences: dropped whole, nothing typed.
      {"unknown", "\x1B[99~", "drop"},
      {"unknown", "\x1B[16~", "drop"},
      {"unknown", "\x1B[2;2;2;2~", "drop"},
      {"unknown", "\x1B[?1;2c", "drop"},      // a device-attributes reply
      {"unknown", "\x1B[?62;4;22c", "drop"},  // one with sixel graphics
      {"unknown", "\x1B[6;20;10t", "drop"},   // a cell-size reply (CSI 16 t)
      {"unknown", "\x1B[I", "drop"},          // focus in
      {"unknown", "\x1B[200~", "drop"},       // bracketed paste marks
      {"unknown", "\x1B[3 q", "drop"},        // an intermediate byte
      {"unknown", "\x1B[1;2$X", "drop"},
      {"unknown", "\x1B[2;5Y", "drop"},
      {"unknown", "\x1B[1;2", "drop"},  // cut short
      {"unknown", "\x1B[12", "drop"},
      // A terminal's reply strings: nothing of them is typed.
      {"xterm", "\x1B]11;rgb:0000/0000/0000\x07z", "drop | 122"},
      {"xterm", "\x1B]10;rgb:ffff/ffff/ffff\x1B\\z", "drop | 122"},
      // Never ended: only the ESC ] goes, since what follows may be keys typed after Alt+].
      {"xterm", "\x1B]11;rgb:0000",
       "drop | 49 | 49 | 59 | 114 | 103 | 98 | 58 | 48 | 48 | 48 | 48"},
      {"alt", "\x1B]", "drop"},                     // Alt+] has no PC form
      {"alt", "\x1B]ab\r", "drop | 97 | 98 | 13"},  // Alt+], then keys typed after it
      {"alt", "\x1B]\x1B[A", "drop | 0,72"},
      {"alt", "\x1B]x\x1B[A", "drop | 120 | 0,72"},
      // Device control strings (ESC P ... ESC \): dropped whole; ESC P alone is Alt+Shift+P.
      {"xterm", "\x1BP1$r0m\x1B\\z", "drop | 122"},
      {"xterm", "\x1BP>|XTerm(379)\x1B\\", "drop"},
      {"alt", "\x1BP", "0,25 SA"},
      {"alt", "\x1BPx\r", "0,25 SA | 120 | 13"},  // Alt+Shift+P, then keys typed after it
      {"alt", "\x1BP\x1B[A", "0,25 SA | 0,72"},
      // The kitty graphics answer (ESC _ ... ESC \): dropped whole, as a device control string.
      {"kitty", "\x1B_Gi=31;OK\x1B\\z", "drop | 122"},
      {"kitty", "\x1B_Gi=31;ENOTSUPPORTED:no\x1B\\", "drop"},
      // A string far too long to hold back: that much of it goes, never typed.
      {"broken", "\x1B]" + std::string(kMaxControlString - 2, 'a'), "drop"},
      {"broken", "\x1BP" + std::string(kMaxControlString - 2, 'a') + "b", "drop | 98"},
      {"unknown", "\x1BO", "0,24 SA"},  // ESC O alone is Alt+Shift+O
      {"unknown", "\x1BOz", "drop"},
      {"unknown", "\x1B[[Z", "drop"},
      {"broken", "\x1B[1;2\x1B[C", "drop | 0,77"},  // broken by a new sequence
      {"broken", "\x1B[12\rx", "drop | 13 | 120"},  // broken by a control code
      {"broken", "\x1B[1<2C", "drop"},              // a private byte in the middle
      {"broken", "\x1B[1 2C", "drop"},              // digits after an intermediate
      {"broken", "\x1B[" + std::string(80, '1') + "~", "drop"},
      {"broken", "\x1B[<0;10;5Mx", "M 5,10 1 1 | 120"},
      {"tails", "\x1B[A\x1B", "0,72 | 27"},
      {"tails", "ab\x1B[1;5C", "97 | 98 | 0,116 C"},
  };
  return rows;
}

TEST(Decoder, Table) {
  for (const Row& row : Table()) {
    EXPECT_EQ(DecodeAll(row.bytes), row.expect)
        << "input \"" << Printable(row.bytes) << "\" (" << row.where << ")";
  }
}

// A long sequence split anywhere between reads decodes the same as one read.
TEST(Decoder, SplitReadsGiveTheSameEvents) {
  const std::string input =
      "a\x1B]11;rgb:0000/0000/"
      "0000\x07\x1B[1;2C\x1BOR\x1Bs\xC3\xA9\x1B[<0;10;5M\x1B[<0;10;5m\x1B[[A\x1B[Z\x1B[6;5~z";
  const std::string whole = DecodeAll(input);
  for (size_t cut = 1; cut < input.size(); ++cut) {
    InputDecoder d;
    std::string out;
    auto drain = [&](int64_t now) {
      InputEvent ev;
      while (d.Next(ev, now)) out += (out.empty() ? "" : " | ") + Describe(ev);
    };
    d.Feed(std::string_view(input).substr(0, cut), 0);
    drain(1);  // the rest comes well within the escape timeout
    d.Feed(std::string_view(input).substr(cut), 2);
    drain(2);
    drain(2 + kEscapeTimeoutMs);
    EXPECT_EQ(out,
              "97 | 0,77 S | 0,61 | 0,31 A | 130 | M 5,10 1 1 | M 5,10 0 0 | 0,59 | 0,15 S | "
              "0,118 C | 122")
        << "cut at " << cut;
  }
  EXPECT_NE(whole.find("0,118 C"), std::string::npos);
}

TEST(Decoder, LoneEscapeWaitsForItsTimeout) {
  InputDecoder d;
  InputEvent ev;
  EXPECT_EQ(d.MsUntilTimeout(0), -1);
  d.Feed("\x1B", 1000);
  EXPECT_FALSE(d.Next(ev, 1000));
  EXPECT_EQ(d.MsUntilTimeout(1000), kEscapeTimeoutMs);
  EXPECT_EQ(d.MsUntilTimeout(1010), kEscapeTimeoutMs - 10);
  EXPECT_FALSE(d.Next(ev, 1000 + kEscapeTimeoutMs - 1));
  ASSERT_TRUE(d.Next(ev, 1000 + kEscapeTimeoutMs));
  EXPECT_EQ(ev.key, "\x1B");
  EXPECT_FALSE(ev.alt);
  EXPECT_EQ(d.MsUntilTimeout(2000), -1);
  EXPECT_FALSE(d.HasPendingBytes());
}

TEST(Decoder, EscapeThenKeyInTimeIsAlt) {
  InputDecoder d;
  InputEvent ev;
  d.Feed("\x1B", 0);
  EXPECT_FALSE(d.Next(ev, 5));
  d.Feed("x", 10);
  ASSERT_TRUE(d.Next(ev, 10));
  EXPECT_EQ(ev.key, ExtKey(45));
  EXPECT_TRUE(ev.alt);
}

TEST(Decoder, RefusedCharactersAreCountedForTheBell) {
  InputDecoder d;
  InputEvent ev;
  d.Feed(
      "\xE2\x82\xAC"
      "a"
      "\xE2\x82\xAC",
      0);
  ASSERT_TRUE(d.Next(ev, 0));
  EXPECT_EQ(ev.key, "a");
  EXPECT_FALSE(d.Next(ev, 0));
  EXPECT_EQ(d.TakeRefusals(), 2);
  EXPECT_EQ(d.TakeRefusals(), 0);
}

// Reads as the terminal delivers them, each at a time in ms, and what comes out, events joined
// by " | ". After the last read time runs on until every timeout has passed.
struct Reads {
  std::vector<std::pair<int64_t, std::string>> reads;
};

std::string DecodeReads(const Reads& r, const KeyCharset& charset = KeyCharset()) {
  InputDecoder d(charset);
  std::string out;
  auto drain = [&](int64_t now) {
    InputEvent ev;
    while (d.Next(ev, now)) out += (out.empty() ? "" : " | ") + Describe(ev);
  };
  int64_t now = 0;
  for (const auto& [at, bytes] : r.reads) {
    now = at;
    drain(now);  // the time passed before the read came
    d.Feed(bytes, now);
    drain(now);
  }
  drain(now + kEscapeTimeoutMs);
  drain(now + kPasteTimeoutMs);
  if (d.HasPendingBytes()) out += " | HELD";
  return out;
}

struct ReadsRow {
  const char* what;
  Reads reads;
  const char* expect;
};

TEST(Decoder, BracketedPaste) {
  const std::string start = "\x1B[200~", end = "\x1B[201~";
  const ReadsRow rows[] = {
      {"one read", {{{0, start + "ab\r\n  cd" + end + "x"}}}, "P ab\\x0D\\x0A  cd | 120"},
      {"keys and marks inside are text",
       {{{0, start + "\x1B[A\t\x1B[1;5C" + end}}},
       "P ?[A\\x09?[1;5C r=2"},
      {"split across reads",
       {{{0, "\x1B[20"}, {1, "0~ab"}, {2, "c\x1B[2"}, {3, "01~z"}}},
       "P abc | 122"},
      {"a character split across reads", {{{0, start + "\xC3"}, {1, "\xA9" + end}}}, "P \\x82"},
      {"an ESC that is not the end mark", {{{0, start + "a\x1B"}, {1, "x" + end}}}, "P a?x r=1"},
      {"nested start mark", {{{0, start + "a" + start + "b" + end + "c" + end}}}, "P ab | 99"},
      {"no code page form",
       {{{0, start + "\xE2\x82\xAC\xE2\x94\x80\xE2\x98\xBA" + end}}},
       "P ?\\xC4? r=2"},
      {"broken UTF-8", {{{0, start + "\xFF" + "a\xC3" + end}}}, "P ?a? r=2"},
      {"an end mark alone", {{{0, end + "a"}}}, "97"},
      {"empty", {{{0, start + end}}}, "P "},
      {"never ended: ends after a pause",
       {{{0, start + "abc"}, {kPasteTimeoutMs + 10, "d"}}},
       "P abc | 100"},
      {"a slow paste within the pause",
       {{{0, start + "ab"}, {kPasteTimeoutMs - 10, "c" + end}}},
       "P abc"},
  };
  for (const ReadsRow& row : rows) EXPECT_EQ(DecodeReads(row.reads), row.expect) << row.what;
}

TEST(Decoder, APasteTooLongToKeepIsMarked) {
  InputDecoder d;
  InputEvent ev;
  d.Feed("\x1B[200~", 0);
  const std::string chunk(4096, 'x');
  for (size_t fed = 0; fed < kMaxPasteBytes + 100000; fed += chunk.size()) {
    d.Feed(chunk, 0);
    EXPECT_FALSE(d.Next(ev, 0));
  }
  d.Feed("\x1B[201~a", 0);
  ASSERT_TRUE(d.Next(ev, 0));
  EXPECT_EQ(ev.kind, InputEvent::Kind::Paste);
  EXPECT_TRUE(ev.tooLong);
  EXPECT_EQ(ev.text.size(), kMaxPasteBytes);
  ASSERT_TRUE(d.Next(ev, 0));
  EXPECT_EQ(ev.key, "a");
}

// A megabyte arriving as the terminal reads it (4 KB at a time, decoded before the next read):
// what the decoder holds stays bounded, for keys, for a paste and for an endless string.
TEST(Decoder, AFloodIsHeldInBoundedMemory) {
  struct Case {
    const char* what;
    std::string head, body, tail;
    size_t events;   // events out
    size_t maxHeld;  // bytes held at most
  };
  const size_t mb = 1 << 20;
  const Case cases[] = {
      {"typed", "", "abc\r", "", mb, 64 * 1024},
      {"pasted", "\x1B[200~", "abc\r", "\x1B[201~", 1, 3 * mb},
      {"an operating-system string", "\x1B]", "abcd", "\x07", 0, 2 * kMaxControlString + 64 * 1024},
      {"a device control string", "\x1BP", "abcd", "\x1B\\", 0, 2 * kMaxControlString + 64 * 1024},
      {"a control sequence", "\x1B[", "1234", "~", 0, 2 * kMaxControlString + 64 * 1024},
  };
  for (const Case& c : cases) {
    InputDecoder d;
    InputEvent ev;
    std::string all = c.head;
    while (all.size() < mb) all += c.body;
    all.resize(mb - c.tail.size());
    all += c.tail;
    size_t events = 0, held = 0;
    for (size_t at = 0; at < all.size(); at += 4096) {
      d.Feed(std::string_view(all).substr(at, 4096), 0);
      while (d.Next(ev, 0)) ++events;
      held = std::max(held, d.HeldBytes());
    }
    while (d.Next(ev, kPasteTimeoutMs)) ++events;
    d.Feed("z", kPasteTimeoutMs);
    ASSERT_TRUE(d.Next(ev, kPasteTimeoutMs)) << c.what;  // and then keys again
    EXPECT_EQ(ev.key, "z") << c.what;
    EXPECT_EQ(events, c.events) << c.what;
    EXPECT_LE(held, c.maxHeld) << c.what;
  }
}

// A string without its end, then a pause: the keys typed after the pause are keys.
TEST(Decoder, AnEndlessStringEndsAtAPause) {
  InputDecoder d;
  InputEvent ev;
  const std::string chunk(4096, 'q');
  d.Feed("\x1B]", 0);
  for (int i = 0; i < 40; ++i) {
    d.Feed(chunk, i);
    EXPECT_FALSE(d.Next(ev, i));
  }
  EXPECT_EQ(d.MsUntilTimeout(40), kEscapeTimeoutMs - 1);
  EXPECT_FALSE(d.Next(ev, 39 + kEscapeTimeoutMs));
  EXPECT_FALSE(d.HasPendingBytes());
  d.Feed("\x1B[A", 100);
  ASSERT_TRUE(d.Next(ev, 100));
  EXPECT_EQ(ev.key, ExtKey(scan::Up));
}

// In a terminal of an 8-bit character set its bytes are its characters.
TEST(Decoder, KeysOfAnEightBitCharacterSet) {
  KeyCharset latin1;
  latin1.utf8 = false;
  latin1.high[0xE9 - 0x80] = 0x82;  // é
  latin1.high[0xA3 - 0x80] = 0x9C;  // £
  const ReadsRow rows[] = {
      {"é", {{{0, "\xE9"}}}, "130"},
      {"£ then a",
       {{{0,
          "\xA3"
          "a"}}},
       "156 | 97"},
      {"no form", {{{0, "\xA4"}}}, ""},
      {"Alt with it", {{{0, "\x1B\xE9"}}}, ""},
      {"pasted", {{{0, "\x1B[200~\xE9\xA4\x1B[201~"}}}, "P \\x82? r=1"},
  };
  for (const ReadsRow& row : rows)
    EXPECT_EQ(DecodeReads(row.reads, latin1), row.expect) << row.what;
}

// Whatever bytes come, the decoder always moves on and never types a byte of an escape
// sequence as a key.
TEST(Decoder, NeverStallsOnArbitraryBytes) {
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int len = 1 + static_cast<int>(seed % 12);
    for (int i = 0; i < len; ++i) {
      seed = seed * 1103515245u + 12345u;
      const char pool[] = "\x1B[O;<0123456789ABCDM~umZ\xC3\xA9\x80 ";
      s += pool[(seed >> 16) % (sizeof pool - 1)];
    }
    const std::string out = DecodeAll(s);
    EXPECT_EQ(out.find("STUCK"), std::string::npos) << Printable(s);
  }
}

}  // namespace
}  // namespace tessaly
