/*
 * Holds the styling shared by the market and the package page, so both draw the same sign, bars
 * and texts. Text colours are chosen through object names, while the sign's colour is read from
 * the theme at the moment of the call. Sizes given to labels and to the sign's box pass through
 * `scale`.
 */
#include "stickershop/StickerStoreLook.h"

#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

const QString kSignColor = QStringLiteral("primary_color");
// Set as object names on labels, so they must match the names the style sheet selects by.
const char kWhiteTextName[] = "WhiteColoredText";
const char kCardTextName[] = "PrimaryColoredText";
const char kFreeKey[] = "_free";
constexpr int kSignSide = 24;
constexpr double kRoundness = 100;
constexpr double kMinimumTrailOpacity = 15;
constexpr double kTrailFadePercentage = 70;
constexpr int kLines = 12;
constexpr int kLineLength = 4;
constexpr int kLineWidth = 4;
constexpr int kInnerRadius = 8;
constexpr double kRevolutionsPerSecond = 1;
// The title font is made large and then set to its pixel size, as the other top bars do.
constexpr int kTitleFontBase = 50;
constexpr int kTitlePixelSize = 20;
// Significant digits of a price: large prices read in exponent form, as the server's
// catalogue shows them.
constexpr int kPricePrecision = 6;

} // namespace

namespace StickerStoreLook {

WaitingSpinnerWidget *createWaitingSign(QWidget *page)
{
    auto *sign = new WaitingSpinnerWidget(page, false, false);
    sign->setRoundness(kRoundness);
    sign->setMinimumTrailOpacity(kMinimumTrailOpacity);
    sign->setTrailFadePercentage(kTrailFadePercentage);
    sign->setNumberOfLines(kLines);
    sign->setLineLength(kLineLength);
    sign->setLineWidth(kLineWidth);
    sign->setInnerRadius(kInnerRadius);
    sign->setRevolutionsPerSecond(kRevolutionsPerSecond);
    sign->setColor(waitingSignColor());
    sign->setFixedSize(scale(kSignSide), scale(kSignSide));
    return sign;
}

QColor waitingSignColor()
{
    return ThemeHandler::instance()->getColor(kSignColor);
}

void startCentred(WaitingSpinnerWidget *sign)
{
    // On a 400 x 600 page a 24 x 24 sign goes to (188, 288). Without a parent it stays where it
    // is.
    if (const QWidget *page = sign->parentWidget())
        sign->move(page->width() / 2 - sign->width() / 2, page->height() / 2 - sign->height() / 2);
    sign->start();
    // Puts the sign above its sibling widgets, which could otherwise cover it.
    sign->raise();
}

void styleTitle(QLabel *title)
{
    title->setObjectName(QLatin1String(kWhiteTextName));
    title->setTextFormat(Qt::PlainText);
    QFont font = Fonts::getFont(scale(kTitleFontBase), false);
    // Replaces the size the font was made with; the family and other traits stay.
    font.setPixelSize(scale(kTitlePixelSize));
    title->setFont(font);
}

void styleBarButton(QtMaterialIconButton *button)
{
    button->setRole(QtMaterialRole::Primary);
    button->setColor(Qt::white);
}

void styleText(QLabel *label, int pixelSize, Ground ground)
{
    label->setObjectName(QLatin1String(ground == Ground::Primary ? kWhiteTextName : kCardTextName));
    label->setTextFormat(Qt::PlainText);
    LanguageManager::setLabelAlignment(label);
    label->setFont(Fonts::getFont(scale(pixelSize), false));
}

QString priceText(double price, const char *context)
{
    // Only an exact zero is free; 0.001 still shows as a number. Without a translation in this
    // context, `translate` returns the key itself.
    if (price == 0.0)
        return QCoreApplication::translate(context, kFreeKey);
    // With six digits 2500 stays "2500", while 1234567 becomes "1.23457e+06".
    return QString::number(price, 'g', kPricePrecision);
}

} // namespace StickerStoreLook
