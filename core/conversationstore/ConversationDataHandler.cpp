/*
 * Keeps the working set of conversations in step with the store and the server's replies, and
 * passes changes on as signals. Most changes go to the store first; its announcements then update
 * m_convs and are sent on. At start the stored conversations are shown and an update is requested,
 * or the whole list when there is nothing to build on. A reply is merged only when the user list's
 * groups and channels have arrived too. Control messages go to controllers that work on the same
 * set, store and noted changes.
 */
#include "conversationstore/ConversationDataHandler.h"

#include "conversationstore/ConversationSets.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/ServerTime.h"

namespace {

// A turn's part of the chat ids handed out: well under what a click may wait, and long
// enough that a list of tens of thousands makes some tens of profile requests, not hundreds.
constexpr qint64 kChatIdSliceNs = 8000000;

} // namespace

ConversationDataHandler::ConversationDataHandler(QObject *parent)
    : CommandReceiver(parent)
    , m_dataBase(this)
    , m_apiHandler(this)
    , m_chatIdHandOut(this)
{
    m_chatIdHandOut.setSliceNs(kChatIdSliceNs);
    resetMergeState();

    connect(&m_apiHandler, &ConversationApiHandler::conversationRequestTimeChanged, this,
            &ConversationDataHandler::requestTimeReceived);
    connect(&m_apiHandler, &ConversationApiHandler::conversationListResponse, this,
            &ConversationDataHandler::conversationListResponse);
    connect(&m_apiHandler, &ConversationApiHandler::conversationUpdateResponse, this,
            &ConversationDataHandler::conversationUpdateResponse);
    connect(&m_apiHandler, &ConversationApiHandler::start, this, &ConversationDataHandler::start);

    // The store lives in this object's thread, so these slots run inside its calls: when an
    // announced write or a removal returns, m_convs already shows it. The steps of a merge rely on
    // this, each reading the set the previous one left.
    connect(&m_dataBase, &ConversationDataBase::conversationAdded, this, &ConversationDataHandler::dbConversationAdded);
    connect(&m_dataBase, &ConversationDataBase::conversationUpdated, this,
            &ConversationDataHandler::dbConversationUpdated);
    connect(&m_dataBase, &ConversationDataBase::conversationRemoved, this,
            &ConversationDataHandler::dbConversationRemoved);

    connectControllers();

    namespace M = MessageMinorType;
    // Control types with a controller of their own; processControlMessage hands one without an
    // entry here to the message controller. The entries capture `this` and reach the controllers
    // as members, so they need no pointers of their own.
    m_controlDispatch = {
        {M::Seen, [this](const Message &m) { m_unreadCountController.processSeenMessage(m); }},
        {M::UpdateConversationMuteStatus, [this](const Message &m) { m_muteController.processControlMessage(m); }},
        {M::SelfSeen, [this](const Message &m) { m_unreadCountController.processSelfSeenMessage(m); }},
        {M::DraftMessage, [this](const Message &m) { m_draftController.processControlMessage(m); }},
        {M::UpdateConversationPinStatus, [this](const Message &m) { m_pinController.processControlMessage(m); }},
    };
}

void ConversationDataHandler::connectControllers()
{
    using H = ConversationDataHandler;
    adoptController(&m_pinController);
    connect(&m_pinController, &ConversationPinController::pinStatusChanged, this, &H::pinStatusChanged);
    adoptController(&m_muteController);
    connect(&m_muteController, &ConversationMuteController::muteStatusChanged, this, &H::muteStatusChanged);

    adoptController(&m_messageController);
    using Messages = ConversationMessageController;
    connect(&m_messageController, &Messages::lastMessageChanged, this, &H::lastMessageChanged);
    connect(&m_messageController, &Messages::lastMessageChangedByUser, this, &H::lastMessageChangedByUser);
    connect(&m_messageController, &Messages::lastMessageDeleted, this, &H::lastMessageDeleted);
    connect(&m_messageController, &Messages::unreadCountChanged, this, &H::unreadCountChanged);
    connect(&m_messageController, &Messages::clearMessages, this, &H::clearMessages);

    adoptController(&m_unreadCountController);
    using Unread = ConversationUnreadCountController;
    connect(&m_unreadCountController, &Unread::unreadCountChanged, this, &H::unreadCountChanged);
    connect(&m_unreadCountController, &Unread::setMessageSeenStates, this, &H::setMessageSeenStates);
    adoptController(&m_draftController);
    connect(&m_draftController, &ConversationDraftController::draftChanged, this, &H::draftChanged);
}

void ConversationDataHandler::processControlMessage(const Message &msg)
{
    if (!msg.isControlMessage())
        return;
    const auto step = m_controlDispatch.constFind(msg.minorType());
    if (step != m_controlDispatch.constEnd())
        (*step)(msg);
    else
        m_messageController.processControlMessage(msg);
}

void ConversationDataHandler::removedChannelMessages(const ChannelBulkMessageRemovedMessage &removed)
{
    m_messageController.processChannelBulkRemoved(removed, ServerTime::currentMSecsSinceEpoch());
}

// Parks the row before the write, because the store announces a new record from within
// addConversation and dbConversationAdded looks for the row then. A failed write announces
// nothing, so the row is taken back; left behind, it would go out with some later addition of the
// same id.
void ConversationDataHandler::waitForConversation(const ChatWidgetData &row, QMap<QString, ChatWidgetData> &waiting)
{
    // An empty record offers no id to wait under.
    if (row.conversation().isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("a record without id"));
        return;
    }
    waiting.insert(row.conversationId(), row);
    if (!m_dataBase.addConversation(row.conversation(), true))
        waiting.remove(row.conversationId());
}

// Serves groups, channels and bots alike. For an id already in the working set only the `known`
// signal goes out and the store is not touched; otherwise `buildRow` fills a fresh row, which
// waits in the given map until its record is stored.
template <typename Info, typename BuildRow, typename Known>
void ConversationDataHandler::addEntityConversation(const QString &id, const Info &info, BuildRow buildRow,
                                                    Known known, QMap<QString, ChatWidgetData> &waiting)
{
    if (m_convs.contains(id)) {
        emit(this->*known)(info);
        return;
    }
    ChatWidgetData row;
    buildRow(row, info);
    waitForConversation(row, waiting);
}

namespace {

// initNew works on the row's own record through the reference, so the record stored afterwards is
// the one started here.
void emptiedGroupRow(ChatWidgetData &row, const GroupInfo &group)
{
    row.updateGroupInfo(group);
    row.conversationRef().initNew();
}

void emptiedChannelRow(ChatWidgetData &row, const ChannelInfo &channel)
{
    row.updateChannelInfo(channel);
    row.conversationRef().initNew();
}

// A bot's conversation keeps what its record gives.
void botRow(ChatWidgetData &row, const BotData &bot)
{
    row.updateBotData(bot);
}

} // namespace

void ConversationDataHandler::addConversation(const GroupInfo &info)
{
    addEntityConversation(info.groupJID(), info, emptiedGroupRow, &ConversationDataHandler::groupInfoUpdated,
                          m_toBeSynced);
}

// Differs from addConversation in the map alone: a row found in m_toBeSyncedAndSelect is announced
// with the selecting signal. A group already in the set is not selected by this; it only gets its
// info signal.
void ConversationDataHandler::addConversationAndSelect(const GroupInfo &info)
{
    addEntityConversation(info.groupJID(), info, emptiedGroupRow, &ConversationDataHandler::groupInfoUpdated,
                          m_toBeSyncedAndSelect);
}

void ConversationDataHandler::addConversation(const ChannelInfo &info)
{
    addEntityConversation(info.channelID(), info, emptiedChannelRow, &ConversationDataHandler::channelInfoUpdated,
                          m_toBeSynced);
}

void ConversationDataHandler::addConversationAndSelect(const ChannelInfo &info)
{
    addEntityConversation(info.channelID(), info, emptiedChannelRow, &ConversationDataHandler::channelInfoUpdated,
                          m_toBeSyncedAndSelect);
}

void ConversationDataHandler::addConversation(const BotData &data)
{
    addEntityConversation(data.id(), data, botRow, &ConversationDataHandler::botDataUpdated, m_toBeSynced);
}

void ConversationDataHandler::addConversation(const Contact &contact, const Message &msg)
{
    // For a chat already in the set `msg` is not used; the contact's data is passed on and the
    // record stays as it is.
    if (m_convs.contains(contact.memberID())) {
        emit contactUpdated(contact);
        return;
    }
    ChatWidgetData row;
    row.setContactAndMessage(contact, msg);
    // Stored without announcement, so the working set takes it here: later messages,
    // mutes and pins of this chat must reach the tabs.
    if (row.conversation().isEmpty() || !m_dataBase.addConversation(row.conversation(), false))
        return;
    // Reached only after a successful write, so a chat the store refused enters neither the set
    // nor the tabs.
    m_convs.insert(row.conversationId(), row.conversation());
    emit chatWidgetDataAdded(row);
}

void ConversationDataHandler::removeConversation(const QString &id)
{
    // The store announces a removal even for an id it never held, so without this test
    // conversationRemoved would go out for an unknown chat.
    if (m_convs.contains(id))
        m_dataBase.removeConversation(id);
}

bool ConversationDataHandler::conversationMute(const QString &id) const
{
    // An id outside the set gives the mute state of a default-constructed Conversation; value()
    // adds no entry to the set.
    return m_convs.value(id).mute();
}

// The working set is the authority on muting: whatever the contact carried is overwritten with its
// conversation's state before the contact is handed on.
void ConversationDataHandler::fixMuteStatus(Contact &contact) const
{
    contact.setMute(conversationMute(contact.memberID()));
}

void ConversationDataHandler::setAllContactsData(QHash<QString, Contact> contacts)
{
    // The map came by value, so changing its contacts through the reference leaves the sender's
    // map as it was.
    for (Contact &contact : contacts)
        fixMuteStatus(contact);
    emit commandResponse(CMD_GetContacts, QVariant::fromValue(contacts));
}

void ConversationDataHandler::openProfileResponse(Contact contact)
{
    fixMuteStatus(contact);
    emit commandResponse(CMD_UserOpenProfile, QVariant::fromValue(contact));
}

void ConversationDataHandler::contactAdded(Contact contact)
{
    fixMuteStatus(contact);
    emit commandResponse(CMD_AddContact, QVariant::fromValue(contact));
}

void ConversationDataHandler::openGroupProfile(GroupInfo info)
{
    info.setMute(conversationMute(info.groupJID()));
    emit commandResponse(CMD_GroupOpenProfile, QVariant::fromValue(info));
}

void ConversationDataHandler::openChannelProfile(ChannelInfo info)
{
    info.setMuted(conversationMute(info.channelID()));
    emit commandResponse(CMD_ChannelOpenProfile, QVariant::fromValue(info));
}

// Hands the controller the addresses of this object's own members, so what one controller changes
// in the set the next one sees. This has to precede its first operation, as the base class starts
// with null pointers.
void ConversationDataHandler::adoptController(ConversationDataControllerBase *controller)
{
    controller->setConversations(&m_convs);
    controller->setDataBase(&m_dataBase);
    controller->setOwnChanges(&m_ownChanges);
    connect(controller, &ConversationDataControllerBase::sendMessage, this, &ConversationDataHandler::sendMessage);
    addReceiver(controller);
}

void ConversationDataHandler::processReply(ApiProcedure::Type procedure, const QJsonObject &reply)
{
    m_apiHandler.processReply(procedure, reply);
}

void ConversationDataHandler::removeDataBase()
{
    // The hand-out stops before its set is cleared, because m_handOutNext points into that set and
    // a further slice would step an iterator that is no longer valid.
    m_chatIdHandOut.stop();
    m_handOutSet.clear();
    m_handOutLeft = 0;
    m_ownChanges.clear();
    m_dataBase.removeDataBase();
}

void ConversationDataHandler::initializeConversations(const QHash<QString, Contact> &contacts,
                                                      const QHash<QString, GroupInfo> &groups,
                                                      const QHash<QString, ChannelInfo> &channels,
                                                      const QHash<QString, BotData> &bots)
{
    // Contacts and bots are kept for the rows built after a later update; groups and channels are
    // not, since the user list brings those anew for each merge.
    m_initialChats = contacts;
    m_initialBots = bots;
    // Read before any reply can be merged, so that changes noted in an earlier run still hold
    // against the server's records.
    m_ownChanges.fromJson(m_dataBase.ownChanges());
    const QHash<QString, Conversation> stored = m_dataBase.loadAllConversations();
    // An update needs both records to build on and a time to ask from. A first list broken off
    // while being written leaves no ids and a time of 0, so the whole list is requested again.
    if (stored.isEmpty() || m_dataBase.conversationListRequestTime() == 0) {
        // Nothing is shown until the server's list is merged.
        m_apiHandler.startConversationList();
        return;
    }
    // The stored conversations become the working set and are shown first; the update asked for
    // next is merged into them.
    processInitialConversations(stored, contacts, groups, channels, bots);
    startConversationUpdate();
}

void ConversationDataHandler::xmppChatClientConnected(qlonglong time)
{
    Q_UNUSED(time);
    // The start has asked for a list or an update already.
    if (m_firstConnect) {
        m_firstConnect = false;
        return;
    }
    startConversationUpdate();
}

void ConversationDataHandler::startConversationUpdate()
{
    const qint64 requestTime = m_dataBase.conversationListRequestTime();
    // One stamp is queued for each request made with a time, and each update reply takes one from
    // the front, so a reply is matched to its request by order. A request with time 0 queues none.
    if (requestTime != 0)
        m_updateStamps.enqueue(m_ownChanges.requestStamp());
    m_apiHandler.startConversationUpdate(requestTime);
}

void ConversationDataHandler::requestTimeReceived(qlonglong requestTime)
{
    // Only held here: the list or update slot that follows stores it. The time therefore has to be
    // signalled before its reply, or it would wait for the next one.
    m_replyRequestTime = requestTime;
    m_replyHasRequestTime = true;
}

void ConversationDataHandler::takeReplyRequestTime()
{
    // The flag lets a received time be stored once; a reply that brought none leaves the stored
    // time alone.
    if (m_replyHasRequestTime)
        m_dataBase.setConversationListRequestTime(m_replyRequestTime);
    m_replyHasRequestTime = false;
}

void ConversationDataHandler::conversationListResponse(QHash<QString, Conversation> convs)
{
    // Stored conversations the list lacks stay stored; the working set holds what the
    // store took. It writes the records while the first page is shown, and the list's
    // request time after them.
    m_convs = m_dataBase.takeConversationList(convs);
    // Has to follow takeConversationList: the store then holds the time back until the records and
    // ids are written. Stored earlier, it could reach the disk before them, and after a run that
    // ended midway updates would be asked from a time whose list was never kept.
    takeReplyRequestTime();
    m_listResponseReady = true;
    processConversationList();
}

void ConversationDataHandler::conversationUpdateResponse(QHash<QString, Conversation> convs)
{
    takeReplyRequestTime();
    const quint64 stamp = m_updateStamps.isEmpty() ? 0 : m_updateStamps.dequeue();
    // Replies waiting together are merged under the smallest of their stamps: with 7 waiting, a
    // reply of 5 lowers it to 5, and one of 9 changes nothing. The flag tells a waiting stamp from
    // the value an earlier merge left behind.
    if (!m_hasPendingUpdateStamp || stamp < m_pendingUpdateStamp)
        m_pendingUpdateStamp = stamp;
    m_hasPendingUpdateStamp = true;
    // Each reply moves the stored request time on, so a waiting reply's changes would
    // never be asked for again: a later reply joins it, its records winning.
    for (auto it = convs.cbegin(); it != convs.cend(); ++it)
        m_pendingUpdate.insert(it.key(), it.value());
    m_updateResponseReady = true;
    processConversationUpdate();
}

// The reply, the groups and the channels may come in any order, and the last to arrive starts the
// merge. Both kinds are tried because either may be waiting; once one has been merged the flags
// are down and the other call returns at once.
void ConversationDataHandler::setUserListGroupInfos(const QHash<QString, GroupInfo> &groups)
{
    m_userListGroupInfos = groups;
    m_groupInfosReady = true;
    processConversationList();
    processConversationUpdate();
}

void ConversationDataHandler::setUserListChannelInfos(const QHash<QString, ChannelInfo> &channels)
{
    m_userListChannelInfos = channels;
    m_channelInfosReady = true;
    processConversationList();
    processConversationUpdate();
}

void ConversationDataHandler::processConversationList()
{
    if (!m_channelInfosReady || !m_groupInfosReady || !m_listResponseReady)
        return;
    // Runs before the rows are built, so that groups and channels added or removed by the
    // comparison are already right in m_convs when the list is shown.
    compareConversationsWithUserList();
    processInitialConversations(m_convs, {}, m_userListGroupInfos, m_userListChannelInfos, {});
    emitChatIds();
    // An update that waited with the list moved the stored request time on: dropped here,
    // its changes would never be asked for again. It is merged next, on the same user lists.
    if (m_updateResponseReady) {
        // Only the list's flag is lowered. The group and channel flags must stay up, or
        // processConversationUpdate would return at its first test; it resets the whole state when
        // it is done.
        m_listResponseReady = false;
        processConversationUpdate();
        return;
    }
    resetMergeState();
}

// With no update records to draw on, a group or channel that the user list has and the set lacks
// starts as a new conversation.
void ConversationDataHandler::compareConversationsWithUserList()
{
    syncGroupsWithUserList({});
    syncChannelsWithUserList({});
}

void ConversationDataHandler::processConversationUpdate()
{
    if (!m_channelInfosReady || !m_groupInfosReady || !m_updateResponseReady)
        return;
    // The order counts, as the steps take their records out of m_pendingUpdate. Deleted ones go
    // first so that the common step does not store them again, and clearing is examined while
    // m_convs still holds the device's records. A group the set lacks passes through the common
    // and user steps, and the sync then picks up its record if the user list names it.
    processDeletedConversations();
    m_messageController.processUpdateConvsForClearing(m_pendingUpdate);
    processUpdateCommonConversations();
    processNewUserConversations();
    syncGroupsWithUserList(m_pendingUpdate);
    syncChannelsWithUserList(m_pendingUpdate);
    processUpdatedConversations();
    resetMergeState();
}

void ConversationDataHandler::processDeletedConversations()
{
    // Ids are gathered first and removed after the loop, so no signal goes out while
    // m_pendingUpdate is being walked.
    QStringList deleted;
    for (auto it = m_pendingUpdate.begin(); it != m_pendingUpdate.end();) {
        if (it->lastMessageCondition() == LastMessageCondition::Deleted) {
            deleted << it.key();
            it = m_pendingUpdate.erase(it);
        } else {
            ++it;
        }
    }
    removeConversations(deleted);
}

void ConversationDataHandler::processUpdateCommonConversations()
{
    // The server's record replaces the stored one, but for what the user changed here
    // that the answer does not show yet, and for a last message newer than the record's.
    bool settled = false;
    for (const QString &id : ConversationSets::commonIds(m_pendingUpdate, m_convs)) {
        Conversation record = m_pendingUpdate.take(id);
        // A copy, taken before addConversation, whose announcement replaces this entry of m_convs.
        const Conversation device = m_convs.value(id);
        // The compound assignment does not short-circuit, so keepOwn runs for each record even
        // after one has settled something; the noted changes are then written once, after the
        // loop.
        settled |= m_ownChanges.keepOwn(record, device, m_pendingUpdateStamp);
        record.keepNewerLastMessage(device);
        m_dataBase.addConversation(record, true);
        emit analyzeChatWindowReset(record);
    }
    if (settled)
        m_dataBase.setOwnChanges(m_ownChanges.toJson());
}

void ConversationDataHandler::processNewUserConversations()
{
    const QHash<QString, Conversation> users = ConversationSets::splitConversationsByType(m_convs).users;
    for (auto it = m_pendingUpdate.begin(); it != m_pendingUpdate.end();) {
        // Only user records are stored and taken out here. Group and channel records stay for the
        // sync steps, which need the user list's info to build their rows. With no row waiting, a
        // new user chat is announced as a plain conversationAdded.
        if (it->isUser() && !users.contains(it.key())) {
            m_dataBase.addConversation(*it, true);
            it = m_pendingUpdate.erase(it);
        } else {
            ++it;
        }
    }
}

void ConversationDataHandler::processUpdatedConversations()
{
    // Built from the whole working set, not just the changed records, since the store's
    // announcements have brought every stored change into it by now.
    const QHash<QString, ChatWidgetData> rows = ConversationSets::buildChatWidgetDatas(
            m_convs, m_initialChats, m_userListGroupInfos, m_userListChannelInfos, m_initialBots);
    emit cwdUpdateList(rows);
    emitChatIds();
}

void ConversationDataHandler::syncGroupsWithUserList(const QHash<QString, Conversation> &update)
{
    // The set is split afresh because earlier steps may have changed it. The row builder leaves
    // the conversation alone, unlike emptiedGroupRow: syncWithUserList decides whether it takes a
    // supplied record or starts as new.
    syncWithUserList(ConversationSets::splitConversationsByType(m_convs).groups, m_userListGroupInfos, update,
                     [](ChatWidgetData &row, const GroupInfo &group) { row.updateGroupInfo(group); });
}

void ConversationDataHandler::syncChannelsWithUserList(const QHash<QString, Conversation> &update)
{
    syncWithUserList(ConversationSets::splitConversationsByType(m_convs).channels, m_userListChannelInfos, update,
                     [](ChatWidgetData &row, const ChannelInfo &channel) { row.updateChannelInfo(channel); });
}

// Makes the conversations of one kind match the user list. With infos {a, b} and ofKind {b, c}, a
// is added, c is removed and b is left alone. An empty `infos` would thus remove the whole kind,
// which is why callers wait for the ready flags. `ofKind` is a split-off copy, so additions to
// m_convs during the loop do not disturb the removal.
template <typename Info, typename BuildRow>
void ConversationDataHandler::syncWithUserList(const QHash<QString, Conversation> &ofKind,
                                               const QHash<QString, Info> &infos,
                                               const QHash<QString, Conversation> &update, BuildRow buildRow)
{
    for (const QString &id : ConversationSets::addedIds(infos, ofKind)) {
        const Info info = infos.value(id);
        // An entry without data makes no row; the id is tried again at the next comparison.
        if (info.isEmpty())
            continue;
        ChatWidgetData row;
        buildRow(row, info);
        // The server's record is used only when it is of the row's own type; with none, or one of
        // another type under the same id, the conversation starts as new.
        const Conversation supplied = update.value(row.conversationId());
        if (!supplied.isEmpty() && supplied.type() == row.conversationType())
            row.setConversation(supplied);
        else
            row.conversationRef().initNew();
        waitForConversation(row, m_toBeSynced);
    }
    removeConversations(ConversationSets::removedIds(infos, ofKind));
}

void ConversationDataHandler::removeConversations(const QStringList &ids)
{
    for (const QString &id : ids)
        m_dataBase.removeConversation(id);
}

void ConversationDataHandler::processInitialConversations(const QHash<QString, Conversation> &conversations,
                                                          const QHash<QString, Contact> &contacts,
                                                          const QHash<QString, GroupInfo> &groups,
                                                          const QHash<QString, ChannelInfo> &channels,
                                                          const QHash<QString, BotData> &bots)
{
    const QHash<QString, ChatWidgetData> rows =
            ConversationSets::buildChatWidgetDatas(conversations, contacts, groups, channels, bots);
    // The set is replaced before the signal, so a receiver that asks back sees the conversations
    // it was just given. The list merge passes m_convs itself, and QHash allows that
    // self-assignment.
    m_convs = conversations;
    emit cwdInitialList(rows);
}

void ConversationDataHandler::emitChatIds()
{
    // Each id makes a chat, a recipient or a bot record in the managers: tens of thousands
    // handed out at once held the core thread for a third of a second, and a tab clicked
    // meanwhile waited behind them. A part is a profile request too, so slices are long.
    // The working set as it is now is gone through (a copy that shares its records).
    m_handOutSet = m_convs;
    // The iterator belongs to the copy: a change to m_convs detaches m_convs and leaves this walk
    // valid. cbegin keeps the copy shared, where a non-const begin would duplicate it.
    m_handOutNext = m_handOutSet.cbegin();
    m_handOutLeft = m_handOutSet.size();
    m_handOutStarts = true;
    m_chatIdHandOut.start([this](int count) { return handOutChatIds(count); }, SlicedWork::AtOnce);
}

// Hands out the next `count` ids and returns how many are left, 0 ending the work: 250 ids in
// parts of 100 return 150, 50 and 0.
int ConversationDataHandler::handOutChatIds(int count)
{
    QStringList users;
    QStringList bots;
    for (int taken = 0; taken < count && m_handOutNext != m_handOutSet.cend(); ++taken, ++m_handOutNext) {
        // Counted down for passed-over ids as well, so the count reaches 0 together with the end
        // of the set.
        --m_handOutLeft;
        // One whose conversation went meanwhile is passed over.
        const auto live = m_convs.constFind(m_handOutNext.key());
        if (live == m_convs.cend())
            continue;
        // The type is read from the live record, not the copy. Conversations of other types count
        // towards the part but are not handed out.
        if (live->type() == ConversationType::User)
            users.append(live.key());
        else if (live->type() == ConversationType::Bot)
            bots.append(live.key());
    }
    // The first part sends both signals even with empty lists, so receivers hear of a hand-out
    // that has no users or bots, or no ids at all. Later parts send only lists that hold
    // something.
    const bool starts = m_handOutStarts;
    m_handOutStarts = false;
    if (starts || !users.isEmpty())
        emit conversationListInitialUserChats(users);
    if (starts || !bots.isEmpty())
        emit conversationListInitialBotChats(bots);
    // Releases the shared records once all ids are out. m_handOutNext is invalid from here until
    // emitChatIds sets it again.
    if (m_handOutLeft == 0)
        m_handOutSet.clear();
    return m_handOutLeft;
}

// Lowers the flags but keeps the group and channel maps, so the next merge waits for both to be
// delivered again. Stamps of requests still unanswered stay queued, since their replies are yet to
// take them.
void ConversationDataHandler::resetMergeState()
{
    m_channelInfosReady = false;
    m_groupInfosReady = false;
    m_listResponseReady = false;
    m_updateResponseReady = false;
    m_pendingUpdate.clear();
    m_hasPendingUpdateStamp = false;
}

void ConversationDataHandler::dbConversationAdded(Conversation conv)
{
    // The set is updated before any signal, so receivers find the conversation in it. A waiting
    // row goes out instead of the bare record because it also carries the group, channel or bot
    // data, and take() removes it so that it is announced once.
    m_convs.insert(conv.id(), conv);
    if (m_toBeSynced.contains(conv.id()))
        emit chatWidgetDataAdded(m_toBeSynced.take(conv.id()));
    else if (m_toBeSyncedAndSelect.contains(conv.id()))
        emit chatWidgetDataAddedAndSelected(m_toBeSyncedAndSelect.take(conv.id()));
    else
        emit conversationAdded(conv);
}

void ConversationDataHandler::dbConversationUpdated(Conversation conv)
{
    // Replaces the entry with the record just stored; this also serves the records an update merge
    // writes over known ones.
    m_convs.insert(conv.id(), conv);
    emit conversationUpdated(conv);
}

void ConversationDataHandler::dbConversationRemoved(QString id)
{
    // Removing an id the set does not hold does nothing, but the signal still goes out, as for a
    // deleted conversation this device never had.
    m_convs.remove(id);
    emit conversationRemoved(id);
}
