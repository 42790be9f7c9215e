#pragma once

#include <QSize>

// The one interface scale: every pixel size of the interface passes through `scale`. The
// factor is 1.0 until `initScaleFactor` runs once at start, before any window exists, and
// stays fixed for the run. GUI thread.

// The process-wide factor (1.0 for a 96-DPI screen).
extern double uiScaleFactor;

// px times the factor, truncated toward zero.
int scale(int px);
// Each component scaled alone; an invalid size (-1, -1) stays negative.
QSize scale(const QSize &size);

// The step the factor takes for a logical DPI: up to 96 gives 1.0, up to 120 1.25, up to
// 144 1.5, up to 168 1.75, above that 2.0; not a number gives 1.0.
double scaleFactorForDpi(double dpi);
// The factor the preference asks for: the percentage when not 0, else the DPI step.
double scaleFactorFor(int percent, double dpi);
// The automatic factor when Qt itself already scales by `qtRatio` (QT_SCALE_FACTOR, seen
// as the screen's device pixel ratio): the DPI step divided by what Qt scales, never below
// 1.0, so the two together give the step and not their product.
double scaleFactorForDpi(double dpi, double qtRatio);
// The automatic factor of the primary screen: its logical DPI's step less Qt's own ratio.
double dpiScaleFactor();
// dpiScaleFactor as a whole percentage (100, 125, 150, 175 or 200).
int autoScalePercent();

// Sets the factor from the preference "_scaleFactor" and scales the global sizes; only the
// first call in a process does anything, since a second would scale the sizes twice.
void initScaleFactor();
