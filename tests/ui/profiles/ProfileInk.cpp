/*
 * Judges text placement from the pixels of a page's picture instead of from widget geometry. of()
 * turns a part into its rectangle on the page and asks WidgetPixels for the ink inside;
 * captionsProblem() measures its parts that way and returns at the first rule broken, so later
 * rules can rely on the earlier ones.
 */
#include "ProfileInk.h"

#include "support/WidgetPixels.h"

#include <QColor>
#include <QWidget>

namespace ProfileInk {

QRect of(const QImage &pageShot, const QWidget *page, const QWidget *part)
{
    return WidgetPixels::inkBounds(pageShot, QRect(part->mapTo(page, QPoint(0, 0)), part->size()));
}

QString captionsProblem(const QImage &pageShot, const QWidget *page, bool rightToLeft,
                        const QWidget *descriptionCaption, const QWidget *description,
                        const QWidget *linkCaption, const QWidget *link)
{
    // Measured from the language's edge: the start of a text is its right side in Persian.
    const auto start = [rightToLeft](const QRect &r) { return rightToLeft ? -r.right() : r.left(); };
    // Negating x for right to left lets one comparison serve both directions. A caption inked from
    // 10 to 50 then ends at -10, a link from 0 to 6 starts at -6, and the gap is 4, which passes
    // the minimum of 3.
    const auto end = [rightToLeft](const QRect &r) { return rightToLeft ? -r.left() : r.right(); };
    const QRect caption = of(pageShot, page, descriptionCaption);
    const QRect text = of(pageShot, page, description);
    if (caption.isEmpty() || text.isEmpty())
        return QStringLiteral("the description or its caption draws nothing");
    if (text.top() <= caption.bottom())
        return QStringLiteral("the description (from %1) is not under its caption (%2-%3)")
                .arg(text.top()).arg(caption.top()).arg(caption.bottom());
    if (qAbs(start(text) - start(caption)) > 2)
        return QStringLiteral("the caption starts at %1, the description at %2").arg(start(caption)).arg(start(text));
    if (!linkCaption || !link)
        return QString();
    const QRect linkCaptionInk = of(pageShot, page, linkCaption);
    const QRect linkInk = of(pageShot, page, link);
    // The description is as tall as its text: the link follows within about a line.
    const int gap = linkCaptionInk.top() - text.bottom();
    if (gap > 2 * description->fontMetrics().lineSpacing())
        return QStringLiteral("%1 px between the description and the link").arg(gap);
    if (start(linkInk) - end(linkCaptionInk) < 3)
        return QStringLiteral("the link's caption ends at %1, the link starts at %2")
                .arg(end(linkCaptionInk)).arg(start(linkInk));
    return QString();
}

} // namespace ProfileInk
