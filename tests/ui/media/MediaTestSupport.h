#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "support/WidgetPixels.h"

// Pictures and checks the media tests share.
namespace MediaTestSupport {

// The ratio the other run of a test executable takes.
constexpr double kHighRatio = 1.5;

// Four vertical stripes, red, green, blue and yellow, each a quarter of the width: a picture
// squeezed into a square keeps all four, one cropped to its middle keeps two.
QImage stripes(const QSize &size);
using WidgetPixels::png;
using WidgetPixels::solid;

// Whether this is the run that passesAtRatio started.
bool runsAtHighRatio();

// Runs this test executable again with QT_SCALE_FACTOR at `ratio`, only the test function
// `function`; true when it passed. Its output goes to `output`.
bool passesAtRatio(const QString &function, double ratio, QString *output);

// Whether `actual` shows `reference` squeezed into the circle inscribed in its square:
// every pixel well inside the circle has the reference's colour (within a tolerance for
// smoothing), every pixel well outside it is transparent. `why` names the first mismatch.
bool isCircleOf(const QImage &actual, const QImage &reference, QString *why);

// Whether two colours differ by at most `tolerance` in each of red, green, blue and alpha.
bool near(const QColor &a, const QColor &b, int tolerance = 8);

} // namespace MediaTestSupport
