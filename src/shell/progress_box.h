// A short progress note ("Saving. . .") in a double frame with a drop shadow, centred across the
// screen, its top at the text cursor's row. It is not taken down: the redraw after the command
// covers it.
#pragma once
#include <string>
#include <vector>

#include "console/console.h"

namespace tessaly {

// The text broken into lines of at most width characters, at blanks (at most 23 lines). A word
// longer than the width is cut at the width, so no character is lost.
std::vector<std::string> ProgressBoxLines(const std::string& text, int width);

// Draws the box: frame and blank interior in frameColour, the text in textColour, the shadow in
// attribute 8; then brings the terminal up to date, so the box is seen before the work it
// announces begins.
void DrawProgressBox(Console& con, const std::string& text, int width, int frameColour,
                     int textColour);

}  // namespace tessaly
