#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QWidget;
class QtMaterialIconButton;
class WaitingSpinnerWidget;

// What the sticker market and the package page share of their look: the busy sign of a page
// waiting for the core, the title of their top bar and the price text of a package. GUI
// thread.
namespace StickerStoreLook {

// A stopped (hidden) busy sign, child of the page, placed by its owner: 24 x 24, twelve short
// round lines, one turn a second, in the theme's "primary_color".
WaitingSpinnerWidget *createWaitingSign(QWidget *page);
// The theme's "primary_color"; owners set it again when the theme changes.
QColor waitingSignColor();
// Puts the sign in the middle of its page (integer halves) and starts it.
void startCentred(WaitingSpinnerWidget *sign);

// What a text lies on: the theme's primary colour (the top bars, the page's details) or the
// page's card.
enum class Ground { Primary, Card };

// The title label of a top bar: white plain text at 20 pixels.
void styleTitle(QLabel *title);
// The close or back button of a top bar: its white icon drawn white, as the title is, since
// the bar's primary colour would hide an icon in that colour.
void styleBarButton(QtMaterialIconButton *button);
// A label of package details at that pixel size (before scaling), aligned to the language's
// side: white on the primary colour, the theme's text colour on the card. The texts come
// from the sticker server and are never read as markup.
void styleText(QLabel *label, int pixelSize, Ground ground);

// The price as the server gave it ("2500", "1.5e+06"), or the word for free at 0, translated
// in the context of the widget that shows it.
QString priceText(double price, const char *context);

} // namespace StickerStoreLook
