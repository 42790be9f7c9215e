/*
 * Lines up the widgets it is given from left to right without gaps, and fills its own area with a
 * theme colour looked up at each paint, so a repaint picks up a changed colour.
 */
#include "conversations/ConversationTabWidgets.h"

#include "kit/ThemeHandler.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
const char kBackgroundColor[] = "side_background_color";
} // namespace

ConversationTabWidgets::ConversationTabWidgets(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 1);
}

void ConversationTabWidgets::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

void ConversationTabWidgets::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeHandler::instance()->getColor(QLatin1String(kBackgroundColor)));
}
