// Code page 437: the PC character set that scripts and the screen grid are made of.
#pragma once
#include <cstdint>
#include <string>

namespace tessaly {

// The Unicode glyph of every code page 437 byte, as the PC screen draws it:
// 0 is a blank, 1..31 and 127 are the PC's picture glyphs, never control codes.
char32_t Cp437ToUnicode(uint8_t b);

// The code page 437 byte for a Unicode character; -1 when the code page has no form for it.
// Plain ASCII maps to itself, so do the control codes 0..31 and 127 (they are keys, not glyphs).
int UnicodeToCp437(char32_t u);

// UTF-8 of one Unicode character appended to out.
void AppendUtf8(std::string& out, char32_t u);

// A code page 437 string shown as UTF-8 (for tests and diagnostics).
std::string Cp437ToUtf8(const std::string& s);

// UTF-8 text turned into code page 437 bytes ('?' for characters it lacks).
std::string Utf8ToCp437(const std::string& s);

}  // namespace tessaly
