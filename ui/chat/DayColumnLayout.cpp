#include "chat/DayColumnLayout.h"

DayColumnLayout::DayColumnLayout(QWidget *day)
    : QVBoxLayout(day)
{
}

void DayColumnLayout::invalidate()
{
    ++m_changes;
    QVBoxLayout::invalidate();
}

void DayColumnLayout::setGeometry(const QRect &rect)
{
    // Laid out after an activation that may have set the day a new minimum size, which tells
    // the board but not this layout.
    ++m_changes;
    QVBoxLayout::setGeometry(rect);
}
