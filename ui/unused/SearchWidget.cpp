/*
 * Keeps a frameless line edit beside a magnifier picture, both sized from the font: the
 * constructor and each font change recompute the height, and `layoutChildren` divides the
 * resulting box between them.
 */
#include "unused/SearchWidget.h"


#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const char kMagnifierIcon[] = ":/Images/ic_search.png";
const int kIconMargin = 4;
const char *const kSamplePlaceholder = "Search";

} // namespace

SearchWidget::SearchWidget(QWidget *parent)
    : PrototypeWidget(parent)
    , m_icon(new QLabel(this))
    , m_edit(new QLineEdit(this))
{
    setMinimumWidth(MinimumWidth);
    m_edit->setPlaceholderText(QString::fromUtf8(kSamplePlaceholder));
    m_edit->setFrame(false);
    m_icon->setAlignment(Qt::AlignCenter);
    fitHeightToFont();
}

void SearchWidget::fitHeightToFont()
{
    setFixedHeight(fontMetrics().height() + HeightOverFont);
    // Reads the height just fixed above, so the order matters: a 16-pixel font gives a height of
    // 26 and an 18-pixel icon.
    const int side = height() - 2 * kIconMargin;
    m_icon->setPixmap(QPixmap(QString::fromLatin1(kMagnifierIcon)).scaled(side, side, Qt::KeepAspectRatio,
                                                                          Qt::SmoothTransformation));
}

void SearchWidget::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeightToFont();
}

void SearchWidget::layoutChildren()
{
    const int side = height();
    place(m_icon, QRect(0, 0, side, side));
    // The edit starts where the icon's square ends; the clamp keeps its width from going negative.
    place(m_edit, QRect(side, 0, qMax(0, width() - side), side));
}
