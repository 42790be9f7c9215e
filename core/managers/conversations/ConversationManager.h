#pragma once

#include "managers/AbstractManager.h"

#include <QMap>
#include <QString>

// Drives the conversation store: the conversation list, drafts, mute, pin and unread
// counts. Created and owned by the central manager; core thread. Ready at once when
// loading; keeps its data through the server-ordered reset.
class ConversationManager : public AbstractManager
{
    Q_OBJECT

public:
    explicit ConversationManager(QObject *parent = nullptr);

    // Takes the conversation data an older version kept beside the one-to-one chats.
    void importConversationData(const QMap<QString, QString> &data);
    // Tells the user's other devices that the conversation was read.
    void sendSelfSeenMessage(const QString &conversationId);
};
