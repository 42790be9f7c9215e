#pragma once

#include "managers/MessageRequestQueue.h"
#include "managers/StoredManager.h"
#include "managers/groups/HeldRoomRecords.h"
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

#include <functional>

class ChatOwner;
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

    // The group's message history; null for a group not in the table.
    ChatOwner *historyOf(const QString &groupId) const;

    // ---- Store and table ----
    QStringList readPrivateGroups() const;
    bool containsGroup(const QString &jid) const { return m_groups.contains(jid); }
    // False when the group is not in the table; else its record goes to `out`.
    bool findGroupInfo(const QString &jid, GroupInfo *out) const;
    QHash<QString, GroupInfo> conversationGroupInfos() const;
    // Whether the stored member list of a group the user is in holds `userName`.
    bool isMemberOfAnyGroup(const QString &userName) const;
    // Hands every group of the table, removed ones included, to the messaging client.
    void joinXmppRooms();
    void startUserList();
    // The name the device knows for a user id (an address-book entry, a fetched profile),
    // empty for none: a notice names a member by it when the member list holds no name for
    // him. Installed by the central manager, which holds the contacts.
    void setKnownNameLookup(std::function<QString(const QString &)> lookup) { m_knownName = std::move(lookup); }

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

    // A record of a group's room whose author the group's stored member list does not hold
    // waits for the server's list ("Group Members Info"), which is asked for: true when it
    // is held (or refused: its author was not in the server's list a moment ago, or too many
    // wait already), false when it goes on. The user's own records go on; a record of a
    // group not in the table waits for the group's record, and its list is asked then. A
    // held record whose author the server's list holds comes back through
    // `roomRecordReleased`.
    bool holdsForMemberList(const Message &message);

    // ---- Control messages ----
    // A received group notice, believed only from the group's own room (an invitation
    // only once the server's record confirms it). A membership notice is taken from the
    // member it concerns (a leave, a join by link, a join), from the group's owner or an
    // administrator (a join, a removal, a role change, the group's data, its creation), or
    // once the server's member list confirms it; its text is drawn from its fields and the
    // member list, never from its body. Returns what the conversation list may follow: a
    // notice the group's history keeps, a deletion as it was applied here; an empty record
    // for anything refused, held or else.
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
    // A held room record the server's member list now allows: to be taken again.
    void roomRecordReleased(Message msg);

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
    // What may be done with a membership notice (group leave to group created): taken,
    // refused, held until the server's member list shows `awaits` of `member`, or (a join of
    // the user that nobody who may say so sent) not kept while the server's record of the
    // group decides.
    struct NoticeCheck {
        enum Verdict { Take, Refuse, Confirm, AskServer } verdict = Take;
        HeldRoomRecords::Awaits awaits = HeldRoomRecords::Awaits::MemberIn;
        QString member;
        QString reason;
    };
    // `fromHistory`: read from the group's own history page, which speaks for its room.
    NoticeCheck checkMembershipNotice(const Message &message, bool fromHistory) const;
    // Whether a received notice may be kept and acted on now; a membership notice only the
    // server can confirm is held, and a removal of the user by a member who may not remove
    // asks the server instead.
    bool acceptsNotice(const Message &message);
    // The notice as the group's history keeps and shows it: no body, and the names the
    // member list has for the members it names.
    Message noticeAsShown(const Message &message) const;
    // A history page's messages as the store takes them: membership notices checked and
    // drawn from their fields.
    QList<Message> shownHistory(const QList<Message> &messages) const;
    // The server's member list of the group came: the records that waited for it go on or
    // are refused.
    void releaseHeld(const QString &jid);
    // A record that the group's own room sent (the reader marks a room's records).
    static bool speaksForGroup(const Message &message, const QString &jid);
    // A leave notice whose author is the member it names.
    static bool isOwnLeave(const Message &message);
    bool isModerator(const QString &jid, const QString &userName) const;
    void changeGroupDataOnControlMessage(const Message &message);
    void processRemoveForwardTag(const Message &message);
    // Asks for the group's member list ("Group Members Info").
    void askMemberList(const QString &jid);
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
    HeldRoomRecords m_held;
    // The ids of held notices the server's list confirmed, while they are taken again.
    QSet<QString> m_confirmedNotices;
    std::function<QString(const QString &)> m_knownName;
};
