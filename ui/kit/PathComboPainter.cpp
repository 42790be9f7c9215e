#include "kit/PathComboPainter.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The room Qt leaves between the icon and the text of a combo's label.
constexpr int kIconGap = 4;

} // namespace

void PathComboPainter::install(QComboBox *combo)
{
    combo->setLayoutDirection(Qt::LeftToRight);
    QAbstractItemView *list = combo->view();
    // The list it opens is a window of its own, in the application's direction.
    list->setLayoutDirection(Qt::LeftToRight);
    auto *painter = new PathComboPainter(combo, list->itemDelegate());
    combo->installEventFilter(painter);
    // Set on the view, not through the combo, which would let its own delegate go.
    list->setItemDelegate(painter);
}

PathComboPainter::PathComboPainter(QComboBox *combo, QAbstractItemDelegate *rows)
    : QAbstractItemDelegate(combo)
    , m_rows(rows)
{
}

void PathComboPainter::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_rows)
        return;
    QStyleOptionViewItem row(option);
    row.direction = Qt::LeftToRight;
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    m_rows->paint(painter, row, index);
    painter->restore();
}

QSize PathComboPainter::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_rows ? m_rows->sizeHint(option, index) : QSize();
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
