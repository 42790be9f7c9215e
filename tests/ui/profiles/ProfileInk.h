#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// Where a profile page draws a part's text, read from a picture of the page, so that tests
// place texts as a reader sees them, whatever margins a widget keeps around its text.
namespace ProfileInk {

// The bounds, in the page's coordinates, of the part's pixels that differ from the colour
// at the part's first corner; an empty rectangle when it draws nothing there.
QRect of(const QImage &pageShot, const QWidget *page, const QWidget *part);

// How a page's description and link stand against their captions, as a reader needs them:
// the description under its caption from the same edge and no taller than its text, the
// link a space after its caption (a page without a link passes null for both). Empty when
// they do; otherwise what is wrong, with the measures.
QString captionsProblem(const QImage &pageShot, const QWidget *page, bool rightToLeft,
                        const QWidget *descriptionCaption, const QWidget *description,
                        const QWidget *linkCaption, const QWidget *link);

} // namespace ProfileInk
