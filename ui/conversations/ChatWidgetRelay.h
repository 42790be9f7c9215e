#pragma once

#include "model/command/Command.h"
#include "model/message/Message.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

class ChatWidget;

// What the rows of one list tell it, said once for all of them: the list connects to its
// relay instead of to each of the thousands of rows it may hold, which then keep no
// connections of their own. Owned by the list; GUI thread.
class ChatWidgetRelay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void command(Command command, QVariant request);
    void clicked(ChatWidget *row);
    void forwardMessage(QList<Message> messages);
    void exitForwardState();
    void stickerClicked(QString packageId);
    void onTouch(QEvent::Type type, QPointF point);
    void mouseEntered(ChatWidget *row);
    void mouseLeft();
    void escapePressed();
};
