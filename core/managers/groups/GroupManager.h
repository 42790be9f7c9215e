#pragma once

#include "managers/StoredManager.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/MessageRequest.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupLookup.h"
#include "model/message/Message.h"

#include <QStringList>

// Keeps the private groups the user belongs to in "groupsDatabase". Created and owned by
// the central manager; core thread. For now it takes its turn in loading, reset and
// logout; the groups and their procedures arrive with the group store.
class GroupManager : public StoredManager
{
    Q_OBJECT

public:
    explicit GroupManager(QObject *parent = nullptr);

    void createGroup(const QString &name, const QString &description, const QString &avatarUrl,
                     const QString &avatarThumbnailUrl, const QStringList &memberIds);
    void addMembers(const QString &groupId, const QStringList &memberIds);
    void addAdmins(const QString &groupId, const QStringList &memberIds);
    void changeMemberRole(const QString &groupId, const QString &memberId, int role);
    void removeMember(const QString &groupId, const QString &memberId);
    void editGroup(const GroupInfo &info);
    void leaveGroup(const QString &groupId);
    void removeHistory(const QString &groupId);
    void joinGroup(const GroupLookup &lookup);
    void requestMessages(const MessageRequest &request);
    void setFilePath(const Message &message);
    // True when the group holds the message the draft replies to; it goes to `out`.
    bool setDraftMessage(const DraftMessage &draft, Message *out);

    // Message traffic from the central manager. A group message to store: `incoming`
    // for one from the room, `notify` when the user may be told of it.
    void processMessagePair(const Message &message, bool incoming, bool notify);
    // The server acknowledged the user's group message.
    void messageSent(const Message &message);
    // The ids among `messageIds` whose state changed to sent.
    QStringList messagesSent(const QString &groupId, const QStringList &messageIds);
    // The ids whose state changed.
    QStringList changeMessageState(const QString &groupId, const QString &messageId, int state);
    void processControlMessage(const Message &message);
    void processSentControlMessage(const Message &message);
};
