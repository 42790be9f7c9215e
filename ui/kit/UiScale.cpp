#include "kit/UiScale.h"

#include "kit/GlobalSizes.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

double uiScaleFactor = 1.0;

namespace {

struct DpiStep {
    double upToDpi;
    double factor;
};

// Fixed steps, not dpi / 96: a 110-DPI screen gets 1.25.
constexpr DpiStep kDpiSteps[] = {{96, 1.0}, {120, 1.25}, {144, 1.5}, {168, 1.75}};
constexpr double kLargestFactor = 2.0;
constexpr double kPercent = 100.0;
// Lets a product that is whole on paper stay whole in binary (100 x 1.15 is 114.999...).
constexpr double kRoundingSlack = 1e-9;

} // namespace

int scale(int px)
{
    const double product = px * uiScaleFactor;
    return int(product + (product < 0 ? -kRoundingSlack : kRoundingSlack));
}

QSize scale(const QSize &size)
{
    return QSize(scale(size.width()), scale(size.height()));
}

double scaleFactorForDpi(double dpi)
{
    if (std::isnan(dpi))
        return 1.0;
    for (const DpiStep &step : kDpiSteps) {
        if (dpi <= step.upToDpi)
            return step.factor;
    }
    return kLargestFactor;
}

double scaleFactorForDpi(double dpi, double qtRatio)
{
    const double step = scaleFactorForDpi(dpi);
    if (std::isnan(qtRatio) || qtRatio <= 1.0)
        return step;
    return std::max(1.0, step / qtRatio);
}

double scaleFactorFor(int percent, double dpi)
{
    return percent != 0 ? percent / kPercent : scaleFactorForDpi(dpi);
}

double dpiScaleFactor()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Qt's X platform reports the screen's DPI unchanged under QT_SCALE_FACTOR, which it
    // applies all the same: without counting it, 192 DPI and a factor of 2 would give 4.
    return screen ? scaleFactorForDpi(screen->logicalDotsPerInch(), screen->devicePixelRatio()) : 1.0;
}

int autoScalePercent()
{
    return int(dpiScaleFactor() * kPercent);
}

void initScaleFactor()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const int percent = Globals::mainSettings().scaleFactor();
    uiScaleFactor = percent != 0 ? percent / kPercent : dpiScaleFactor();
    scaleGlobalSizes();
}
