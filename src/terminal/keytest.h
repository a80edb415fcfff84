// The key and mouse diagnostic screen (tessaly --keytest): what each key and mouse event reads
// as, for users whose terminal sends odd keys. Written only against the Console, so it runs on
// the terminal and headless alike.
#pragma once
#include <string>

#include "console/console.h"

namespace tessaly {

// The screen's layout.
namespace keytest {
constexpr int kGlyphTop = 2, kGlyphLeft = 1;     // the frame of the glyph chart (rows 2..11)
constexpr int kColourTop = 12, kColourLeft = 1;  // the frame of the colour chart (rows 12..21)
constexpr int kColourFrameAttr = 0x1E;           // yellow on blue
constexpr int kLogTop = 13, kLogBottom = 23, kLogLeft = 53, kLogRight = 79;  // the log lines
}  // namespace keytest

// A key as the log shows it: "KEY 0,77", "KEY 97", with " SHIFT" and/or " ALT" when reported.
std::string KeyLogLine(const std::string& key, bool shift, bool alt);
// A mouse event as the log shows it: "MOUSE row,col buttons".
std::string MouseLogLine(int row, int col, int buttons);

// A paste as the log shows it: "PASTE 20L 613B" (its lines and bytes), with " 3?" for characters
// stored as '?' and " LONG" when it was too long to keep.
std::string PasteLogLine(const std::string& text, int replaced, bool tooLong);

// Draws the screen and logs events until Alt+F1.
void RunKeyTest(Console& con);

}  // namespace tessaly
