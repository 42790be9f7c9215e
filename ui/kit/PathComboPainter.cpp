#include "kit/PathComboPainter.h"

#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The room Qt leaves between the icon and the text of a combo's label.
constexpr int kIconGap = 4;

} // namespace

void PathComboPainter::install(QComboBox *combo)
{
    combo->setLayoutDirection(Qt::LeftToRight);
    combo->installEventFilter(new PathComboPainter(combo));
}

PathComboPainter::PathComboPainter(QComboBox *combo)
    : QObject(combo)
{
}

bool PathComboPainter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return false;
    paint(static_cast<QComboBox *>(watched));
    return true;
}

void PathComboPainter::paint(QComboBox *combo)
{
    QStylePainter painter(combo);
    // The one thing the combo's own painting gets wrong: the painter starts in the
    // application's direction, not the widget's.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setPen(combo->palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    option.iconSize = combo->iconSize();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // As Qt's chooser does: a long path keeps its both ends.
    option.currentText = option.fontMetrics.elidedText(combo->currentText(), Qt::ElideMiddle,
                                                       field.width() - option.iconSize.width() - kIconGap);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
