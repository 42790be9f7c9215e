#include "kit/AbstractPopUp.h"

#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QAbstractButton>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QMouseEvent>
#include <QResizeEvent>

AbstractPopUp::AbstractPopUp(QWidget *parent)
    : QWidget(parent)
{
}

void AbstractPopUp::setDefaultButton(QAbstractButton *button)
{
    m_defaultButton = button;
}

void AbstractPopUp::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (enter && plain && m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
        event->accept();
        m_defaultButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AbstractPopUp::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void AbstractPopUp::resizeEvent(QResizeEvent *event)
{
    event->accept();
    emit popUpResize();
}

void AbstractPopUp::hideEvent(QHideEvent *event)
{
    event->accept();
    emit popUpHide();
}

void AbstractPopUp::paintCard(int radius)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeHandler::instance()->getColor(QStringLiteral("recycler_view_background_color")));
    painter.drawRoundedRect(rect(), scale(radius), scale(radius));
}
