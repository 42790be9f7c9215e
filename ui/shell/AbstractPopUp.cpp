/*
 * Turns resizes and hides of a popup into signals, and accepts left-button releases so that a
 * click on the popup does not reach its parent.
 */
#include "shell/AbstractPopUp.h"

#include <QHideEvent>
#include <QMouseEvent>
#include <QResizeEvent>

AbstractPopUp::AbstractPopUp(QWidget *parent)
    : QWidget(parent)
{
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
