#pragma once

#include "managers/MessageRequestQueue.h"
#include "managers/StoredManager.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/NotificationMessage.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/GroupMember.h"
#include "model/entity/LookupResult.h"
#include "model/message/Message.h"
#include "webapi/handlers/ArchiveCallResult.h"
#include "webapi/handlers/GroupApiHandler.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QStringList>

class Group;
class MessageReply;

// Keeps the private groups the user belongs to in "groupsDatabase" (the group list, one
// record and one member list per group), each with its message store; decides which group
// rooms the messaging client is in, serves history pages, applies group control messages
// and takes the interface's group commands. Created and owned by the central manager;
// core thread.
class GroupManager : public StoredManager
{
    Q_OBJECT

public:
    // History messages served from the local store at the first request of a run.
    static constexpr int LocalPageSize = 30;
    // Messages asked of the server for a page, and for the newest page of a new group.
    static constexpr int ServerPageSize = 20;

    explicit GroupManager(QObject *parent = nullptr);

    // ---- Store and table ----
    QStringList readPrivateGroups() const;
    bool containsGroup(const QString &jid) const { return m_groups.contains(jid); }
    // False when the group is not in the table; else its record goes to `out`.
    bool findGroupInfo(const QString &jid, GroupInfo *out) const;
    QHash<QString, GroupInfo> conversationGroupInfos() const;
    // Hands every group of the table, removed ones included, to the messaging client.
    void joinXmppRooms();
    void startUserList();

    // ---- Commands the central manager calls directly ----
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
    void processGroupLookup(const LookupResult &result);

    // ---- Messages and pages ----
    void requestMessages(const MessageRequest &request);
    void setFilePath(const Message &message);
    // True when the group holds the message the draft replies to; it goes to `out`.
    bool setDraftMessage(const DraftMessage &draft, Message *out);
    // Stores a group message that arrived or left by any road; `notify` raises a
    // notification for another member's message, `emitPair` shows it in the chat. False
    // when it was not stored (not a group message, unknown group, known id).
    bool processMessagePair(const Message &message, bool notify, bool emitPair);
    // The server acknowledged the user's group message.
    void messageSent(const Message &message);
    // The ids among `messageIds` whose state changed to sent.
    QStringList messagesSent(const QString &groupId, const QStringList &messageIds);
    // The ids whose state changed.
    QStringList changeMessageState(const QString &groupId, const QString &messageId, int state);

    // ---- Control messages ----
    // A received group notice, believed only from the group's own room (an invitation
    // only once the server's record confirms it), and a removal or role change only from
    // the group's owner or an administrator. Returns what the conversation list may follow:
    // a notice the group's history keeps, a deletion as it was applied here; an empty
    // record for anything refused or else.
    Message processControlMessage(const Message &message);
    void processSentControlMessage(const Message &message);

signals:
    void notification(NotificationMessage msg);
    void groupMembersInfoUpdate(GroupInfoMembers infoMembers);
    void groupRemoved(QString jid);
    // The server created the group the user asked for.
    void groupCreated(QString jid);
    void sendXmppMessage(Message msg);
    void setXmppRooms(QStringList jidList);
    void setXmppRoom(QString jid);
    void removeXmppRoom(QString jid);
    void userListGroupInfosReady(QHash<QString, GroupInfo> groups);
    void groupAdded(GroupInfo info);
    void groupAddedAndSelect(GroupInfo info);
    void groupUpdated(GroupInfo info);
    void receivedArchiveMessages(QList<Message> msgs);
    void sendGroupControlMessage(Message msg);
    void selectConversation(QString id);
    void openGroupProfile(GroupInfo info);
    void setConversationUnreadCountTo1(QString id);

public slots:
    void startLoading() override;
    void xmppChatClientConnected(qlonglong lastTimeConnected);
    void result(ApiProcedure::Type pro, int resultCode) override;
    void knockStart() override;
    void removeAllDbs() override;
    void analyzeChatWindowReset(Conversation conv);
    void clearMessages(ConversationClearedMessage ccm);
    void setMessageSeenStates(QString chatId);
    void processCommand(Command command, QVariant inputs) override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void messageEdited(Message msg);
    void apiGroupDataReceived(GroupInfo info);
    void apiGroupDataToAddReceived(GroupInfo info);
    void apiGroupMembersInfoReceived(QString id, QHash<QString, GroupMember> members);
    void apiGroupArchiveReceived(ArchiveCallResult acr);
    void apiGroupJoinByLinked(QString jid);
    void apiGroupOpenProfile(GroupInfo info);
    void apiGroupLeaveReceived(QString jid);

private:
    // Store records.
    bool writePrivateGroups(const QStringList &jids);
    bool addToPrivateGroups(const QString &jid);
    // One read and at most one write of the list for all of them.
    bool addToPrivateGroups(const QStringList &jids);
    bool removeFromPrivateGroups(const QString &jid);
    bool writeGroupInfo(const GroupInfo &info);
    bool readGroupInfo(const QString &jid, GroupInfo *out) const;
    void writeGroupMembers(const QString &jid, const QJsonArray &members);
    void loadGroupMembers(const QString &jid);
    bool saveGroup(const GroupInfo &info);

    // Table.
    void loadAllGroups();
    void loadGroup(const QString &jid);
    void addGroupToTable(const GroupInfo &info);
    // The one road by which a server record enters the table.
    void insertOrUpdateGroup(GroupInfo info, bool notify);
    void storeGroupToAdd(GroupInfo info, bool notify);
    void updateGroup(const GroupInfo &info, bool notify);
    void announceInvitedGroup(const GroupInfo &info);
    void markGroupRemoved(const QString &jid);
    void restoreGroup(const QString &jid);
    void setRemovedFlag(const QString &jid, bool removed);
    void removeGroup(const QString &jid, bool leaveRoom);
    void removeGroupFromHash(const QString &jid);
    Group *group(const QString &jid) const { return m_groups.value(jid); }
    // Drops every request and pending item, so that nothing waits on what a reset removed.
    void forgetPending();

    // "User List".
    void processUserList(const QJsonObject &reply);
    void analyzeRemovedGroups(const QList<GroupInfo> &serverGroups);

    // Commands.
    void startMembers(ApiProcedure::Type procedure, const QString &groupId, const QStringList &memberIds,
                      int role, Command answer);
    void requestGroupProfile(const QString &jid);
    void processChangeGroupDataResult(int resultCode);
    void answerMembershipResult(ApiProcedure::Type procedure, int resultCode);
    // A removal the server accepted: the member count, the member list and the chat show
    // it at once; the page on screen asks for the server's record.
    void memberRemoved(const QString &jid, const QString &memberId);
    void sendControlMessage(Message message);

    // Messages and pages.
    bool addGroupMessage(const Message &message);
    void notifyGroupMessage(const Message &message);
    void emitMessagePair(const Message &message, const Message &replied = Message());
    bool insertMessageRequestToQueue(const MessageRequest &request);
    void runPageRequest(const MessageRequest &request);
    void answerFromStore(MessageRequest request);
    void startArchive(const MessageRequest &request);
    void addArchiveMessages(const ArchiveCallResult &acr);
    void proceedToMessageRequests(const QString &chatId, const ArchiveCallResult &acr, bool answering);
    void emitMessageReply(MessageReply reply);
    void processEditMessage(const Message &message);
    // The deletion as applied; an empty record when it changed nothing.
    Message processMessageDeleted(const Message &message);

    // Control messages.
    // Whether a received notice may be kept and acted on; a removal of the user by a
    // member who may not remove asks the server instead.
    bool acceptsNotice(const Message &message);
    // A record that the group's own room sent (the reader marks a room's records).
    static bool speaksForGroup(const Message &message, const QString &jid);
    bool isModerator(const QString &jid, const QString &userName) const;
    void changeGroupDataOnControlMessage(const Message &message);
    void processRemoveForwardTag(const Message &message);
    void startMembersAndData(const QString &jid);
    // A notice says the user is a member: the server's record decides ("Group Data Add").
    void confirmMembership(const QString &jid);
    // A notice says the user was removed: the server's record decides ("Group Data").
    void confirmRemoval(const QString &jid);

    QHash<QString, Group *> m_groups;
    GroupApiHandler m_handler;
    // The records of "Group Change Data" requests in flight, in the order asked.
    QList<GroupInfo> m_pendingGroupData;
    // The ids of "Group Create" requests in flight, in the order asked.
    QStringList m_pendingCreates;
    // The answers owed to membership requests in flight, per procedure, in the order asked.
    QHash<int, QList<Command>> m_pendingMembership;
    // (group, member) of the "Group Remove Member" requests in flight, in the order asked.
    QList<QPair<QString, QString>> m_pendingRemovals;
    MessageRequestQueue m_pages;
    bool m_firstConnection = false;
    QHash<QString, GroupInfo> m_userListGroups;
    QString m_pendingSelection;
    QString m_pendingInvitation;
    // Groups a notice says the user joined, or was removed from, waiting for the server.
    QSet<QString> m_membershipClaims;
    QSet<QString> m_removalClaims;
};
