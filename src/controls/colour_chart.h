// The colour chart: all 128 foreground/background combinations (attributes 0..127 without the
// blink bit), each number drawn in its own colours, for the user to point at one. The chart is
// 34 columns by 18 rows with its top-left corner at the text cursor: one column of cells per
// background colour, one row per foreground colour.
#pragma once

#include "console/console.h"

namespace tessaly {

// Status values of the chart.
constexpr int kChartConfirmed = 0, kChartCancelled = 2, kChartDrawOnly = 255;

// colour: on entry the value to select first (lower 7 bits used); set to the chosen value on
// Enter. status: on entry 255 draws the chart and returns at once with nothing changed; on exit
// 0 confirmed, 2 cancelled (colour unchanged). Keyboard only.
void ColourChart(Console& con, int& colour, int frameAttr, int& status);
// The same, also answering the mouse: a left press on a cell chooses it, a right press or a left
// press outside the cells cancels (each acts when the buttons are released).
void ColourChartMouse(Console& con, int& colour, int frameAttr, int& status);

// The value the chart's movement keys lead to from v (key code of an extended key, negative);
// v itself for keys that do not move.
int ColourChartMove(int v, int keyCode);

}  // namespace tessaly
