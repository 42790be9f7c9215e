#pragma once

#include <QXmppMucManager.h>

// The group rooms of the messaging client: the library's room manager, with the room of
// a group named by its id and the chat-server record's group host. Owned by the client
// as an installed extension; core thread.
class MUCExtention : public QXmppMucManager
{
    Q_OBJECT

public:
    MUCExtention() = default;
    ~MUCExtention() override = default;

    bool handleStanza(const QDomElement &element) override;

    // The room address of a group: its id, "@", the group host.
    static QString roomJid(const QString &groupId, const QString &groupHost);
};
