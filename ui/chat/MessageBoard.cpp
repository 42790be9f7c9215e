#include "chat/MessageBoard.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPalette>

MessageBoard::MessageBoard(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setPalette(QPalette(QColor(Qt::transparent)));
    setContentsMargins(0, 0, 0, 0);
}

void MessageBoard::deselectAllMessage() {}

void MessageBoard::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    emit dragEnter();
}
