/*
 * Builds a spinner of fixed proportions, with lengths passed through scale() and the colour read
 * from the theme, and moves it to the middle of its parent. Starting it, placing it again after a
 * resize and recolouring it stay with the caller.
 */
#include "market/MarketLoadingSign.h"

#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"

namespace {

const QString kColor = QStringLiteral("primary_color");
constexpr double kRoundness = 100;
constexpr double kMinimumTrailOpacity = 15;
constexpr double kTrailFadePercentage = 70;
constexpr int kLines = 12;
constexpr int kLineLength = 6;
constexpr int kLineWidth = 6;
constexpr int kInnerRadius = 12;
constexpr double kRevolutionsPerSecond = 3;
constexpr int kSide = 36;

} // namespace

namespace MarketLoadingSign {

WaitingSpinnerWidget *create(QWidget *parent, bool centreOnParent)
{
    auto *sign = new WaitingSpinnerWidget(parent, centreOnParent, false);
    sign->setRoundness(kRoundness);
    sign->setMinimumTrailOpacity(kMinimumTrailOpacity);
    sign->setTrailFadePercentage(kTrailFadePercentage);
    sign->setNumberOfLines(kLines);
    sign->setLineLength(scale(kLineLength));
    sign->setLineWidth(scale(kLineWidth));
    sign->setInnerRadius(scale(kInnerRadius));
    sign->setRevolutionsPerSecond(kRevolutionsPerSecond);
    sign->setColor(color());
    // The side follows from the lengths above: inner radius 12 plus line length 6 is 18, and twice
    // that is 36. Change them together.
    sign->setFixedSize(scale(QSize(kSide, kSide)));
    return sign;
}

QColor color()
{
    return ThemeHandler::instance()->getColor(kColor);
}

void centre(WaitingSpinnerWidget *sign)
{
    // A sign without a parent stays where it is.
    const QWidget *parent = sign->parentWidget();
    if (parent)
        sign->move(parent->width() / 2 - sign->width() / 2, parent->height() / 2 - sign->height() / 2);
}

} // namespace MarketLoadingSign
