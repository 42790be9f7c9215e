/*
 * Keeps the user's channels in memory and in a local key-value store, and moves commands, server
 * replies and peer notices between the interface and the API handler. Commands enter through
 * processCommand and mostly go on to m_handler, whose signals, wired in the constructor, bring the
 * results back. A channel lives in three places that must agree: m_channels, the stored id list
 * and its own stored record. Peer notices are checked against the sender or settled by a fresh
 * server record before a channel is added or dropped. History pages and condition changes are
 * queued, because their replies do not name the request they answer.
 */
#include "managers/channels/ChannelManager.h"

#include "managers/channels/Channel.h"
#include "managers/chats/Chat.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersRequest.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/IdLists.h"
#include "runtime/JsonText.h"
#include "runtime/MainSettings.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kDatabaseName = QStringLiteral("channelDataBase");
// Sits in the same database as the channel records, which are keyed by channel id; loading starts
// from this list, so a record whose id is not in it is not loaded.
const QString kChannelIdsKey = QStringLiteral("channelIds");
// The body of the post that tells every follower the channel's data changed.
const QString kChannelEditedBody = QStringLiteral("channel edited.");
const QString kFlagOn = QStringLiteral("1");
const QString kFlagOff = QStringLiteral("0");

// A variant that holds another, non-convertible type gives a default-constructed T, so a command
// sent with the wrong payload arrives as an empty value and not as an error.
template <typename T>
T payload(const QVariant &inputs)
{
    return qvariant_cast<T>(inputs);
}

// The server's word on a channel the user was said to have left: still followed while it
// says so or still gives the user a role.
bool followsChannel(const ChannelInfo &info)
{
    return info.followed() == kFlagOn || info.myRole() != MemberRole::None;
}

} // namespace

ChannelManager::ChannelManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
    ChannelApiHandler *h = &m_handler;
    // The handler is a member as well as a child. Members are destroyed before the QObject base
    // deletes its children, and the handler takes itself off the child list as it goes, so it is
    // not deleted twice.
    h->setParent(this);
    forwardStart(h);
    connect(h, &ChannelApiHandler::commandResponse, this, &CommandReceiver::commandResponse);
    connect(h, &ChannelApiHandler::addChannel, this, &ChannelManager::addChannelSLOT);
    connect(h, &ChannelApiHandler::channelJoined, this, &ChannelManager::channelJoined);
    // The signal and the slot share one name with two overloads each, so the argument type has to
    // be spelled out to pair them: one for a new channel, the next for members added later.
    connect(h, qOverload<ChannelCreateRequest>(&ChannelApiHandler::sendChannelMembershipAddedMessages), this,
            qOverload<ChannelCreateRequest>(&ChannelManager::sendChannelMembershipAddedMessages));
    connect(h, qOverload<ChannelMemberAdd>(&ChannelApiHandler::sendChannelMembershipAddedMessages), this,
            qOverload<ChannelMemberAdd>(&ChannelManager::sendChannelMembershipAddedMessages));
    connect(h, &ChannelApiHandler::sendChannelMembershipRemovedMessage, this,
            &ChannelManager::sendChannelMembershipRemovedMessage);
    connect(h, &ChannelApiHandler::channelLeft, this, &ChannelManager::channelLeft);
    connect(h, &ChannelApiHandler::channelData, this, &ChannelManager::channelDataReceived);
    connect(h, &ChannelApiHandler::apiArchiveReceived, this, &ChannelManager::apiArchiveReceived);
    connect(h, &ChannelApiHandler::apiArchiveFailed, this, &ChannelManager::apiArchiveFailed);
    connect(h, &ChannelApiHandler::respondForwardDetailToUI, this, &ChannelManager::respondForwardDetailToUI);
    connect(h, &ChannelApiHandler::messageSent, this, &ChannelManager::messageSent);
    connect(h, &ChannelApiHandler::channelDeleted, this, &ChannelManager::channelDeleted);
    connect(h, &ChannelApiHandler::bulkMessageRemoved, this, &ChannelManager::bulkMessageRemoved);
    connect(h, &ChannelApiHandler::messageEdited, this, qOverload<ChannelEditMessage>(&ChannelManager::messageEdited));
    connect(h, &ChannelApiHandler::sendXmppMessage, this, &ChannelManager::sendXmppMessage);
    connect(h, &ChannelApiHandler::openProfile, this, &ChannelManager::apiOpenProfile);
    connect(h, &ChannelApiHandler::sendChannelChangeMetadataMessage, this,
            &ChannelManager::sendChannelChangeMetadataMessage);
}

ChannelManager::~ChannelManager()
{
    // Frees the objects only. The removeChat call belongs to destroyChannel, for channels the user
    // no longer has, and is not made at shutdown.
    qDeleteAll(m_channels);
}

ChatOwner *ChannelManager::historyOf(const QString &channelId) const
{
    return channel(channelId);
}

// ---- Store ----

void ChannelManager::startLoading()
{
    // The store has to be open before the ids are read, and m_loaded is set only after loading,
    // because ensureStoreOpen reopens the database on the strength of that flag. loadingFinished
    // comes last, when the channels are in m_channels.
    database().setDBName(databaseName(), true);
    loadAllChannels();
    m_loaded = true;
    emit loadingFinished();
}

void ChannelManager::loadAllChannels()
{
    const QStringList ids = readChannelIds();
    for (const QString &id : ids)
        loadChannel(id);
}

// A listed id without a record is passed over silently and an unreadable record is logged. In both
// cases the id stays in the stored list and loading goes on with the next one.
void ChannelManager::loadChannel(const QString &channelId)
{
    QString text;
    if (!database().getString(channelId, text))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    auto *loaded = new Channel;
    // The object is owned here until insertChannel takes it over, so the failure path has to
    // delete it. fromDBJson is reached only when the text parsed to a JSON object.
    if (!document.isObject() || !loaded->fromDBJson(document.object())) {
        KLOG(Logger::Warning, QStringLiteral("unreadable channel record skipped"));
        delete loaded;
        return;
    }
    insertChannel(loaded);
}

// Reopens a database that was closed after the first load. Before startLoading has finished
// m_loaded is false, so nothing is opened here and the writers that ask first skip their write.
bool ChannelManager::ensureStoreOpen()
{
    if (!database().isOpened() && m_loaded)
        database().setDBName(databaseName(), true);
    return database().isOpened();
}

// A missing key, malformed JSON or a value that is not an array all give an empty list, and
// entries that are not strings are dropped, so callers need no error path.
QStringList ChannelManager::readChannelIds() const
{
    QString text;
    if (!database().getString(kChannelIdsKey, text))
        return {};
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    QStringList ids;
    for (const QJsonValue &value : array) {
        if (value.isString())
            ids << value.toString();
    }
    return ids;
}

void ChannelManager::writeChannelIds(const QStringList &ids)
{
    if (ensureStoreOpen())
        database().putString(kChannelIdsKey, jsonValueToCompactString(QJsonArray::fromStringList(ids)));
}

void ChannelManager::writeChannelRecord(const ChannelInfo &info)
{
    if (!info.isEmpty() && ensureStoreOpen())
        database().putString(info.channelID(), jsonValueToCompactString(info.toDBJson()));
}

// Brings both stored parts up to date: the id is appended if it is not listed yet, then the record
// is written. For a channel already listed, the id list is read but not rewritten.
void ChannelManager::storeChannel(const ChannelInfo &info)
{
    QStringList ids = readChannelIds();
    if (!ids.contains(info.channelID())) {
        ids << info.channelID();
        writeChannelIds(ids);
    }
    writeChannelRecord(info);
}

// Takes ownership of the channel. The signals are connected after initChat, so what the channel
// emits while its chat is being set up is not relayed.
void ChannelManager::insertChannel(Channel *added)
{
    added->initChat(Chat::StoredMode);
    connect(added, &ChatOwner::messageConditionChanged, this, &ChannelManager::messageConditionChanged);
    connect(added, &ChatOwner::messageEdited, this, qOverload<Message>(&ChannelManager::messageEdited));
    connect(added, &ChatOwner::messageStateChanged, this, &ChannelManager::messageStateChanged);
    // take gives null for an unknown id. An older object under the same id is deleted without
    // removeChat, since the new one stands for the same channel.
    if (Channel *replaced = m_channels.take(added->channelId()))
        delete replaced;
    m_channels.insert(added->channelId(), added);
}

// Does not touch m_channels: the caller has to take the pointer out or clear the map, as
// forgetChannel and dropAllChannels do, or a dangling pointer stays behind.
void ChannelManager::destroyChannel(Channel *gone)
{
    gone->removeChat();
    delete gone;
}

// Clears the channels from memory and removes their chats; the id list and the channel records in
// the database are left to the caller.
void ChannelManager::dropAllChannels()
{
    for (Channel *each : qAsConst(m_channels))
        destroyChannel(each);
    m_channels.clear();
}

// Writes the record but not the id list. The caller has to see to the list: insertOrUpdateChannel
// does it through storeChannel, and processUserList writes the whole list beforehand.
Channel *ChannelManager::createChannel(const ChannelInfo &info)
{
    auto *created = new Channel(info);
    insertChannel(created);
    writeChannelRecord(info);
    // Its newest posts come as a page of the queue, like a window's: the replies carry no sign
    // of the page they answer, so a page sent beside the queue would answer the request in
    // flight in its place, and leave that request's own reply, with the newer posts, to nobody.
    queuePage(MessageRequest(info.channelID(), QString(), ServerPageSize, MessageMajorType::ChannelChat));
    return created;
}

// Announces a new channel with channelAdded and a known one with channelData, in both cases only
// when emitAdded is set. The record is taken by value because the local mute may have to be copied
// into it before it is kept.
void ChannelManager::insertOrUpdateChannel(ChannelInfo info, bool emitAdded, bool keepLocalFlags)
{
    if (info.isEmpty())
        return;
    const QString id = info.channelID();
    Channel *known = channel(id);
    if (!known) {
        known = createChannel(info);
        // What this adds to createChannel is the id in the stored list, without which
        // loadAllChannels would not find the channel at the next start.
        storeChannel(info);
        if (emitAdded)
            emit channelAdded(known->info());
        return;
    }
    // Has to come before setInfo, while the known channel still holds the old mute; setInfo and
    // the stored record then both carry it.
    if (keepLocalFlags)
        info.copyMuted(known->info());
    known->setInfo(info);
    storeChannel(info);
    if (emitAdded)
        emit channelData(info);
}

void ChannelManager::addChannelSLOT(ChannelInfo info, bool emitAdded)
{
    // A channel a peer's notice named comes in only on the server's word that the user
    // follows it or holds a role in it.
    const QString id = info.channelID();
    // The remove stands first so that the claim is used up whatever the answer is. Example: a
    // notice names c1, and the server's record has followed "0" and no role; c1 is not in
    // m_channels, so it is refused and a pending join for c1 is dropped. With followed "1" the
    // same record would go on to insertOrUpdateChannel.
    if (m_channelClaims.remove(id) && !m_channels.contains(id) && !followsChannel(info)) {
        KLOG(Logger::Warning, QStringLiteral("channel %1 named by a notice refused: the server's record "
                            "says the user does not follow it")
                 .arg(id));
        if (m_pendingJoin == id)
            m_pendingJoin.clear();
        return;
    }
    insertOrUpdateChannel(info, emitAdded, true);
    // Only the channel whose membership notice is waiting gets the join announcement: with
    // m_pendingJoin "c1", a record for c2 is stored but leaves the pending join alone. The pending
    // id is cleared below even when notifications are off.
    if (m_pendingJoin.isEmpty() || info.isEmpty() || info.channelID() != m_pendingJoin)
        return;
    if (Globals::mainSettings().notificationsEnabled())
        emit commandResponse(CMD_ChannelAdded, QVariant::fromValue(info));
    m_pendingJoin.clear();
}

// Takes the id off the stored list and leaves the rest to forgetChannel, which does not touch the
// list, so that processUserList can forget many channels and write the list once.
void ChannelManager::removeChannel(QString channelId, bool emitRemoved)
{
    QStringList ids = readChannelIds();
    if (ids.removeOne(channelId))
        writeChannelIds(ids);
    forgetChannel(channelId, emitRemoved);
}

// The caller looks after the id list. Whether the channel was known is noted before it is
// destroyed, because channelRemoved is emitted last, when the object and the record are gone, and
// not at all for an id that was not in m_channels. The stored record is removed even for an
// unknown id.
void ChannelManager::forgetChannel(const QString &channelId, bool emitRemoved)
{
    const bool known = m_channels.contains(channelId);
    if (known)
        destroyChannel(m_channels.take(channelId));
    m_membershipChecks.remove(channelId);
    m_channelClaims.remove(channelId);
    if (database().contains(channelId))
        database().removeKey(channelId);
    if (known && emitRemoved)
        emit channelRemoved(channelId);
}

// The notice names the user both as the remover and as the one removed. Sent to the user's own
// name, it is the form processChannelMembershipRemove accepts as a channel left on another device.
void ChannelManager::channelLeft(QString channelId)
{
    removeChannel(channelId, true);
    sendChannelMembershipRemovedMessage(channelId, Globals::userName());
}

void ChannelManager::channelDeleted(QString id)
{
    // Sent before the removal, so a directly connected receiver still finds the channel in
    // m_channels while it handles the response.
    emit commandResponse(CMD_ChannelDelete, id);
    removeChannel(id, true);
}

// On false, out is left as it was, so callers may use it only after a true result.
bool ChannelManager::findChannelInfo(const QString &channelId, ChannelInfo *out) const
{
    const Channel *known = channel(channelId);
    if (!known || !out)
        return false;
    *out = known->info();
    return true;
}

QHash<QString, ChannelInfo> ChannelManager::conversationChannelInfos() const
{
    QHash<QString, ChannelInfo> infos;
    for (const Channel *each : m_channels)
        infos.insert(each->channelId(), each->info());
    return infos;
}

void ChannelManager::removeAllDbs()
{
    // The channels go first, while the databases are still there, because destroyChannel calls
    // removeChat on each before the base class removes the stores.
    dropAllChannels();
    StoredManager::removeAllDbs();
}

void ChannelManager::xmppChatClientConnected(qlonglong lastTimeConnected)
{
    Q_UNUSED(lastTimeConnected);
    m_handler.clearArchiveReplacements();
}

// ---- "User List" ----

void ChannelManager::applyUserList(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(ApiKeys::Channels);
    // A reply without a channel array changes nothing, whereas an empty array is taken at its
    // word: processUserList then forgets all stored channels.
    if (!list.isArray())
        return;
    QHash<QString, ChannelInfo> channels;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &entry : entries) {
        ChannelInfo info;
        if (!entry.isObject() || !info.fromJson(entry.toObject())) {
            ApiTrace::rejectedRecord(ApiProcedure::UserList, "ChannelInfo");
            continue;
        }
        // Keyed by id, so if the reply lists a channel twice the later entry replaces the earlier
        // one.
        channels.insert(info.channelID(), info);
    }
    processUserList(channels);
    setUserListChannels(channels);
}

// Makes the local channels match the server's list. Example: with a, b, c stored and b, c, d in
// the reply, a is forgotten, kept becomes b, c, and listed becomes b, c, d and is written; then b
// and c take the new record and d is created. No signal goes out per channel, as
// setUserListChannels announces the whole set afterwards.
void ChannelManager::processUserList(const QHash<QString, ChannelInfo> &channels)
{
    // The id list is read once and written at most once for the whole reply: read and
    // written per channel, a list of thousands made signing in quadratic.
    const QStringList stored = readChannelIds();
    QStringList kept;
    for (const QString &id : stored) {
        if (channels.contains(id))
            kept.append(id);
        else
            forgetChannel(id, false);
    }
    // Stored ids keep their order and new ones go to the end, so an unchanged set compares equal
    // to stored and costs no write.
    QStringList listed = kept;
    IdLists::appendMissing(&listed, channels.keys());
    if (listed != stored)
        writeChannelIds(listed);
    for (const ChannelInfo &info : channels)
        takeServerRecord(info);
}

// Needs the id list already written, since neither branch adds to it; processUserList does so
// before its loop.
void ChannelManager::takeServerRecord(const ChannelInfo &info)
{
    Channel *known = channel(info.channelID());
    if (!known) {
        createChannel(info);
        return;
    }
    // The list knows nothing of the user's mute, which lives on this device only.
    ChannelInfo fresh = info;
    fresh.copyMuted(known->info());
    known->setInfo(fresh);
    writeChannelRecord(fresh);
}

void ChannelManager::setUserListChannels(const QHash<QString, ChannelInfo> &channels)
{
    emit userListChannelInfosReady(channels);
}

// ---- Commands and replies ----

const QHash<int, ChannelManager::CommandHandler> &ChannelManager::commandHandlers()
{
    // Most commands go to the handler as they stand; the rest have a step of their own.
    using M = ChannelManager;
    // Built once, on the first call, and shared by all instances, which is why each entry is
    // handed the manager as an argument and captures nothing.
    static const QHash<int, CommandHandler> table{
        {CMD_ChannelCreate, [](M &m, const QVariant &v) { m.m_handler.startCreateChannel(payload<ChannelCreateRequest>(v)); }},
        {CMD_ChannelData, [](M &m, const QVariant &v) { m.m_handler.startChannelData(payload<QString>(v)); }},
        {CMD_ChannelJoin, [](M &m, const QVariant &v) { m.joinChannel(payload<QString>(v)); }},
        {CMD_ChannelLeave, [](M &m, const QVariant &v) { m.m_handler.startLeaveChannel(payload<QString>(v)); }},
        {CMD_ChannelGetMessages, [](M &m, const QVariant &v) { m.runPageRequest(payload<MessageRequest>(v)); }},
        {CMD_ChannelAddMember, [](M &m, const QVariant &v) { m.m_handler.startAddMembers(payload<ChannelMemberAdd>(v)); }},
        {CMD_ChannelRemoveMember,
         [](M &m, const QVariant &v) { m.m_handler.startRemoveMember(payload<ChannelMemberRole>(v)); }},
        {CMD_ChannelChangeMemberRole,
         [](M &m, const QVariant &v) { m.m_handler.startChangeMemberRole(payload<ChannelMemberRole>(v)); }},
        {CMD_ChannelMessageCondition,
         [](M &m, const QVariant &v) { m.changeMessageCondition(payload<ChannelMessageCondition>(v)); }},
        {CMD_CheckChannelIdAvailability,
         [](M &m, const QVariant &v) { m.m_handler.startCheckChannelIdAvailability(payload<QString>(v)); }},
        {CMD_ChannelGetMembers,
         [](M &m, const QVariant &v) { m.m_handler.startChannelGetMembers(payload<ChannelMembersRequest>(v)); }},
        {CMD_ChannelDelete, [](M &m, const QVariant &v) { m.m_handler.startDeleteChannel(payload<QString>(v)); }},
        {CMD_ChannelEdit, [](M &m, const QVariant &v) { m.m_handler.startEditChannel(payload<ChannelInfo>(v)); }},
        {CMD_DeleteChannelMessage, [](M &m, const QVariant &v) { m.respondChannelBulkMessageRemoved(payload<Message>(v)); }},
        {CMD_ChannelPreview, [](M &m, const QVariant &v) { m.previewChannel(payload<QString>(v)); }},
        {CMD_ChannelPreviewMessages,
         [](M &m, const QVariant &v) { m.m_handler.startChannelPreviewMessages(payload<MessageRequest>(v)); }},
        {CMD_ChannelOpenProfile, [](M &m, const QVariant &v) { m.openProfile(payload<QString>(v)); }},
    };
    return table;
}

void ChannelManager::processCommand(Command command, QVariant inputs)
{
    // A command that is not in the table is ignored without a response.
    const auto handler = commandHandlers().constFind(command);
    if (handler != commandHandlers().constEnd())
        (*handler)(*this, inputs);
}

// A channel the user already has is only brought to the front; the server is asked just for ids
// not in m_channels.
void ChannelManager::joinChannel(const QString &id)
{
    if (m_channels.contains(id))
        emit selectConversation(id);
    else
        m_handler.startJoinChannel(id);
}

void ChannelManager::previewChannel(const QString &id)
{
    if (m_channels.contains(id))
        emit selectConversation(id);
    else
        m_handler.startChannelDataForPreview(id);
}

// For a known channel the profile opens at once from the local record. The server is asked in any
// case, and its answer comes through apiOpenProfile, so openChannelProfile can be emitted twice
// for one command.
void ChannelManager::openProfile(const QString &id)
{
    ChannelInfo stored;
    if (findChannelInfo(id, &stored))
        emit openChannelProfile(stored);
    m_handler.startOpenProfile(id);
}

void ChannelManager::apiOpenProfile(ChannelInfo info)
{
    keepServerRecord(info);
    emit openChannelProfile(info);
}

// An unknown channel is ignored, so looking at the profile of a channel the user does not have
// does not add it.
void ChannelManager::keepServerRecord(const ChannelInfo &info)
{
    // The server's record of a channel the user has is the one the whole program shows: the
    // header and the row count the followers the profile counts, also after a restart.
    if (m_channels.contains(info.channelID()))
        insertOrUpdateChannel(info, true, true);
}

void ChannelManager::changeMessageCondition(const ChannelMessageCondition &condition)
{
    if (condition.isEmpty())
        return;
    // Replies carry no sign of the request they answer: one change is in flight at a time,
    // so each reply reports its own request's condition.
    m_conditions.append(condition);
    // A size of one means the queue was empty before the append, so nothing is in flight. Example:
    // A, B, C asked for in a row sends A only; A's answer takes it off the front and sends B, then
    // B's answer sends C.
    if (m_conditions.size() == 1)
        sendNextCondition();
}

void ChannelManager::sendNextCondition()
{
    if (m_conditions.isEmpty())
        return;
    // The entry stays at the front while its request is in flight and is taken off only by
    // conditionAnswered; removing it here would break the size test in changeMessageCondition.
    const ChannelMessageCondition &next = m_conditions.first();
    emit start(ApiProcedure::ChannelChangeMessageState,
               {{ApiKeys::ChannelID, next.channelId()},
                {ApiKeys::MessageID, next.messageId()},
                {ApiKeys::MessageNewState, messageConditionName(next.condition())}});
}

// Settles the front request and starts the next. A failed change is dropped without a retry or a
// signal, but the queue still moves on, or one failure would hold up the changes behind it.
void ChannelManager::conditionAnswered(bool succeeded)
{
    if (m_conditions.isEmpty())
        return;
    const ChannelMessageCondition answered = m_conditions.takeFirst();
    if (succeeded)
        emit channelMessageConditionChanged(answered);
    sendNextCondition();
}

// Handles the replies whose state lives in this class and passes the rest to m_handler, which
// reports back through the signals connected in the constructor.
void ChannelManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    switch (procedure) {
    case ApiProcedure::DeactivateUser:
        dropAllChannels();
        break;
    case ApiProcedure::ChannelChangeMessageState:
        conditionAnswered(true);
        break;
    case ApiProcedure::PollCreate:
        decomposePollCreate(managerInput);
        break;
    case ApiProcedure::UserList:
        applyUserList(managerInput);
        break;
    default:
        m_handler.processReply(procedure, managerInput);
        break;
    }
}

void ChannelManager::result(ApiProcedure::Type procedure, int outcome)
{
    m_handler.result(procedure, outcome);
    // Only failures are settled here, because processReply settles the successful ones. Doing both
    // for one request would take two entries off m_conditions and credit a reply to the wrong one.
    if (procedure == ApiProcedure::ChannelChangeMessageState && outcome != ApiResultCode::Success)
        conditionAnswered(false);
}

// A known channel is answered at once from the local record. For others the handler fetches the
// details, and its signal leads to the same respondForwardDetailToUI.
void ChannelManager::processForwardInfo(const MessageForwardInfo &info)
{
    if (info.forwardGroupType() != ConversationType::Channel)
        return;
    ChannelInfo stored;
    if (findChannelInfo(info.forwardUserId(), &stored))
        respondForwardDetailToUI(info, stored);
    else
        m_handler.requestForwardDetails(info);
}

bool ChannelManager::respondForwardDetailToUI(MessageForwardInfo mfi, ChannelInfo info)
{
    // Details of another channel than the one the post was forwarded from are refused, so the two
    // are not combined in one answer.
    if (info.channelID() != mfi.forwardUserId())
        return false;
    ForwardInfo detail;
    detail.setForwardInfo(mfi);
    detail.setChannelDetail(info);
    emit commandResponse(CMD_ForwardInfo, QVariant::fromValue(detail));
    return true;
}

// ---- Posts ----

QString ChannelManager::sendMessage(Message msg)
{
    // from() holds the channel's id for posts in both directions. An empty return value means the
    // post was not handed to the handler.
    if (!m_channels.contains(msg.from()))
        return QString();
    if (msg.messageId().isEmpty())
        msg.generateMessageId();
    if (msg.isEmpty())
        return QString();
    m_handler.startSendMessage(msg);
    // msg is a copy, so an id generated above reaches the caller only through this return value.
    return msg.messageId();
}

void ChannelManager::messageSent(Message msg)
{
    // The channel may have been removed while the post was on its way; its acceptance is then
    // dropped.
    if (msg.messageId().isEmpty() || !m_channels.contains(msg.from()))
        return;
    markSeen(msg.from(), msg.messageId());
    // A channel post has no separate sent state: accepted means seen.
    emit commandResponse(CMD_MessageStateChanged,
                         QVariant::fromValue(MessageStateChange(msg.from(), msg.messageId(), MessageState::Seen)));
}

QStringList ChannelManager::messagesSent(const QString &channelId, const QStringList &messageIds)
{
    Channel *owner = channel(channelId);
    if (!owner)
        return {};
    QStringList changed;
    for (const QString &id : messageIds) {
        // One change can report several ids, so they are merged without repeats: if p2 gives p1,
        // p2 and p3 then gives p2, p3, the result is p1, p2, p3.
        const QStringList now = owner->changeMessageState(id, MessageState::Seen);
        for (const QString &each : now) {
            if (!changed.contains(each))
                changed << each;
        }
    }
    return changed;
}

void ChannelManager::markSeen(const QString &channelId, const QString &messageId)
{
    if (Channel *owner = channel(channelId))
        owner->changeMessageState(messageId, MessageState::Seen);
}

// The common way into a channel's history for received posts, notices and archive pages. It
// returns true only for a post newly added, and false for an unknown channel, an id already stored
// or a post addMessage refuses, so a post that arrives twice is announced once.
bool ChannelManager::storeChannelMessage(Message &msg)
{
    Channel *owner = channel(msg.from());
    if (!owner || owner->containsMessage(msg.messageId()))
        return false;
    bool newest = false;
    if (!owner->addMessage(msg, &newest))
        return false;
    emit commandResponse(CMD_ChannelMessageAdded, QVariant::fromValue(msg));
    return true;
}

bool ChannelManager::addMessage(Message msg, bool notify)
{
    // Channel posts raise no desktop notification.
    Q_UNUSED(notify);
    return storeChannelMessage(msg);
}

bool ChannelManager::addReceivedPost(const Message &msg)
{
    // A post speaks for its channel: only the channel's own address (the service posting)
    // or one of its editors may write it, whatever author its body names.
    if (!isChannelEditor(msg, msg.from()))
        return false;
    // The editor test looks the channel up by from(), the same key storeChannelMessage uses, so
    // the post is filed in the channel its author was checked against.
    return addMessagePair(msg);
}

// Announces a new post twice: storeChannelMessage sends it alone, then the pair adds the post it
// replies to. When that post is not in the local history, the pair goes out without it.
bool ChannelManager::addMessagePair(Message msg)
{
    // The user's own post, perhaps written on another device, must not count as unread, so the
    // state is set before it is stored.
    if (msg.userId() == Globals::userName())
        msg.setState(MessageState::Seen);
    if (!storeChannelMessage(msg))
        return false;
    MessagePair pair;
    pair.setMessage(msg);
    Message replied;
    // The channel is used without a null test because storeChannelMessage returns true only when
    // it exists.
    if (!msg.replyOnMessageId().isEmpty() && channel(msg.from())->findMessage(msg.replyOnMessageId(), &replied))
        pair.setRepliedMessage(replied);
    emit commandResponse(CMD_MessagePairAdded, QVariant::fromValue(pair));
    return true;
}

void ChannelManager::viewGetResults(const LVReply &reply)
{
    if (Channel *owner = channel(reply.conversationId()))
        owner->setLikesViews(reply);
}

void ChannelManager::setLikeStatus(const LikePair &like)
{
    if (Channel *owner = channel(like.conversationId()))
        owner->setLike(like);
}

// Stores nothing here: it looks up the post the draft replies to and puts it in out. A draft that
// is no reply, an unknown channel or a missing post gives false.
bool ChannelManager::setDraftMessage(const DraftMessage &draft, Message *out)
{
    Channel *owner = channel(draft.conversationId());
    return owner && !draft.draftReplyMessageId().isEmpty() && owner->findMessage(draft.draftReplyMessageId(), out);
}

void ChannelManager::setFilePath(const Message &message)
{
    if (Channel *owner = channel(message.from()))
        owner->updateFileInfo(message);
}

void ChannelManager::messageStateChanged(Message msg)
{
    Q_UNUSED(msg);
}

void ChannelManager::messageConditionChanged(Message msg)
{
    Q_UNUSED(msg);
}

void ChannelManager::messageEdited(Message msg)
{
    emit postEdited(msg);
    emit commandResponse(CMD_EditMessage, QVariant::fromValue(msg));
}

void ChannelManager::setMessageSeenStates(QString chatId)
{
    Channel *owner = channel(chatId);
    Message last;
    // Only the last post is passed on; an empty history or an unknown channel leaves nothing to
    // do.
    if (owner && owner->lastMessage(&last))
        owner->changeMessageState(last.messageId(), MessageState::Seen);
}

// ---- History pages ----

void ChannelManager::runPageRequest(const MessageRequest &request)
{
    if (request.isEmpty() || m_pages.contains(request))
        return;
    // takeLocalTurn stands first so that it is called for a request for older posts too, not just
    // for the newest page. A request answered from the store still goes to the server, so the
    // interface can get two replies, told apart by setFromArchive.
    if (m_pages.takeLocalTurn(request.conversationId()) && request.fromMessageId().isEmpty())
        answerFromLocalStore(request);
    queuePage(request);
}

// admit decides whether the page may go out now. One that may not is left to finishPageRequest,
// which fetches it with takeWaiting and brings it back here.
void ChannelManager::queuePage(const MessageRequest &request)
{
    // No answer from the store: that is the first request of the conversation's window, and
    // a page that waited had its turn when it was asked for.
    if (!m_pages.contains(request) && m_pages.admit(request))
        m_handler.startChannelArchive(request.conversationId(), request.fromMessageId(), request.count());
}

void ChannelManager::answerFromLocalStore(const MessageRequest &request)
{
    Channel *owner = channel(request.conversationId());
    if (!owner)
        return;
    const QList<Message> posts = owner->messages(0, LocalPageSize);
    // No empty reply is sent, as it would look like a channel without posts while the server's
    // page is still on its way.
    if (posts.isEmpty())
        return;
    MessageReply reply(request);
    reply.setCount(posts.size());
    reply.setMessageList(posts);
    reply.setFromArchive(false);
    fillRepliedMessages(owner, reply);
    emit commandResponse(CMD_ChannelGetMessages, QVariant::fromValue(reply));
}

// A null owner is allowed, because finishPageRequest looks the channel up again and it may have
// been removed while the page was in flight.
void ChannelManager::fillRepliedMessages(Channel *owner, MessageReply &reply)
{
    if (owner)
        owner->fillRepliedMessages(reply);
}

// Turns a server page into the list shown: a post already stored is replaced by its stored copy, a
// new one is stored first, and posts of unknown channels or that cannot be stored are left out.
// The page's order is kept.
void ChannelManager::apiArchiveReceived(ArchiveCall archiveCall, QList<Message> msgs)
{
    QList<Message> list;
    for (Message &msg : msgs) {
        Channel *owner = channel(msg.from());
        if (!owner)
            continue;
        // The stored copy keeps its local state (likes, views, delivery).
        Message stored;
        if (owner->findMessage(msg.messageId(), &stored))
            list << stored;
        else if (storeChannelMessage(msg))
            list << msg;
    }
    emit receivedArchiveMessages(list);
    finishPageRequest(archiveCall.chatId(), list, true, true);
}

void ChannelManager::apiArchiveFailed()
{
    // A failure does not say which page it belongs to, so the current request stands in for it.
    // Nothing is answered, but the request is released so that the next can go out.
    finishPageRequest(m_pages.current().conversationId(), {}, false, false);
}

void ChannelManager::finishPageRequest(const QString &chatId, const QList<Message> &list, bool finished,
                                       bool answering)
{
    // Copied before release gives the request up, because the reply below is built from it.
    const MessageRequest current = m_pages.current();
    // release comes first so that it also runs for a failed page, where answering is false. With
    // the order swapped, a failure would leave its request current and the waiting pages would not
    // move.
    if (m_pages.release(chatId) && answering) {
        MessageReply reply(current);
        reply.setMessageList(list);
        // An empty list ends the paging and any other finished page promises more: 3 posts give
        // true even if fewer than asked for, 0 posts give false.
        reply.setMoreMessagesExist(!list.isEmpty() && finished);
        reply.setFromArchive(true);
        fillRepliedMessages(channel(chatId), reply);
        emit commandResponse(CMD_ChannelGetMessages, QVariant::fromValue(reply));
    }
    // The handler's own pending archive calls go first, and a waiting page is taken only if none
    // was started, which keeps one archive request in flight.
    if (!m_handler.startNextChannelArchive() && m_pages.hasWaiting())
        queuePage(m_pages.takeWaiting());
}

void ChannelManager::analyzeChatWindowReset(Conversation conv)
{
    const QString id = conv.id();
    // Only a window already answered from the local store needs this; the newest page is then
    // asked for again, by the same queue as other pages.
    if (conv.type() != ConversationType::Channel || !m_pages.servedLocally(id) || !m_channels.contains(id))
        return;
    runPageRequest(MessageRequest(id, QString(), ServerPageSize, MessageMajorType::ChannelChat));
}

// ---- Control messages ----

Message ChannelManager::processControlMessage(const Message &msg)
{
    using Step = void (ChannelManager::*)(const Message &);
    static const QHash<int, Step> steps{
        {MessageMinorType::ChannelChangeMetadata, &ChannelManager::processChannelChangeMetadata},
        {MessageMinorType::ChannelMembershipRemove, &ChannelManager::processChannelMembershipRemove},
        {MessageMinorType::ChannelMembershipAdd, &ChannelManager::processChannelMembershipAdd},
        {MessageMinorType::ChannelMembershipChangeRole, &ChannelManager::processChannelMembershipChangeRole},
        {MessageMinorType::ChannelMessageEdited, &ChannelManager::processChannelEditMessage},
    };
    if (msg.majorType() != MessageMajorType::ControlMessage)
        return Message();
    // Handled apart from the table because it alone hands the message back to the caller; the
    // other notices are fully dealt with here and return an empty message.
    if (msg.minorType() == MessageMinorType::ChannelBulkMessageRemoved)
        return processChannelBulkRemoved(msg) ? msg : Message();
    // value gives a null member pointer for a minor type not in the table, so such a notice is
    // ignored.
    if (const Step step = steps.value(msg.minorType()))
        (this->*step)(msg);
    return Message();
}

// Accepts the channel's own address, its owner and its admins, all read from the local record. An
// unknown channel or an empty sender is refused without a log entry, anyone else with one.
bool ChannelManager::isChannelEditor(const Message &msg, const QString &channelId) const
{
    const Channel *known = channel(channelId);
    const QString sender = msg.userId();
    if (!known || sender.isEmpty())
        return false;
    const ChannelInfo info = known->info();
    if (sender == channelId || sender == info.ownerUsername() || info.admins().contains(sender))
        return true;
    KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 refused: no editor of channel %4")
             .arg(msg.minorTypeName(), msg.messageId(), sender, channelId));
    return false;
}

// The claim is recorded before the request goes out, so it is there when addChannelSLOT receives
// the record and decides. A channel the user already has needs no claim and is only refreshed.
void ChannelManager::askForNamedChannel(const QString &channelId)
{
    if (!m_channels.contains(channelId))
        m_channelClaims.insert(channelId);
    m_handler.startChannelDataAndAdd(channelId);
}

void ChannelManager::processChannelChangeMetadata(const Message &msg)
{
    const ChannelChangeMetadataMessage record(msg);
    if (record.isEmpty())
        return;
    const QString id = record.channelId();
    // Noted before anything is asked for. There is no local record to check the sender against for
    // an unknown channel, so that case rests on the claim made by askForNamedChannel.
    const bool known = m_channels.contains(id);
    if (known && !isChannelEditor(msg, id))
        return;
    askForNamedChannel(id);
    if (known) {
        // The notice shows in the channel's history.
        Message post = msg;
        // Histories are chosen by from(), so the notice has to carry the channel's id to be stored
        // there.
        post.setFrom(id);
        addMessagePair(post);
    }
    emit commandResponse(CMD_ChannelDataUpdate, id);
}

// Does not remove the channel on the word of the notice: it only asks for the server's record, and
// channelDataReceived then decides.
void ChannelManager::processChannelMembershipRemove(const Message &msg)
{
    const ChannelMembershipRemoveMessage record(msg);
    if (record.isEmpty())
        return;
    const QString me = Globals::userName();
    const QString id = record.channelId();
    // The notice names who removed the member; only that user may send it.
    if (msg.userId() != record.secondaryUserId()) {
        KLOG(Logger::Warning, QStringLiteral("membership removal from another sender than the remover refused"));
        return;
    }
    if (!m_channels.contains(id))
        return;
    // Left on another device: the user's own notice to the user's own name.
    if (record.secondaryUserId() == me && msg.from() != me)
        return;
    checkMembership(id);
}

void ChannelManager::checkMembership(const QString &channelId)
{
    m_membershipChecks.insert(channelId);
    m_handler.startChannelData(channelId);
}

// Settles a membership check, refreshes a known channel or passes on the data of an unknown one.
// Example: after a removal notice for c1, a record with followed "0" and no role removes c1, while
// one that still gives a role just updates it. The check is used up either way, so a later record
// for c1 does not remove it.
void ChannelManager::channelDataReceived(const ChannelInfo &info)
{
    const QString id = info.channelID();
    if (m_membershipChecks.remove(id) && !followsChannel(info)) {
        removeChannel(id, true);
        return;
    }
    if (m_channels.contains(id))
        keepServerRecord(info);
    else
        emit channelData(info);
}

void ChannelManager::processChannelMembershipAdd(const Message &msg)
{
    const ChannelMembershipAddMessage record(msg);
    if (record.isEmpty())
        return;
    const QString me = Globals::userName();
    const QString id = record.channelId();
    // Here the record's secondary user is the one who did the adding, so this branch is for the
    // user's own notices, and the code after it for an invitation by someone else.
    if (record.secondaryUserId() == me) {
        // The creator's own notice tells the user's other devices of a new channel.
        if (msg.from() == me && record.userRole() == MemberRole::Owner)
            askForNamedChannel(id);
        return;
    }
    // Set before the request so that addChannelSLOT, when the record arrives, knows to announce
    // this channel as a join.
    m_pendingJoin = id;
    askForNamedChannel(id);
}

void ChannelManager::processChannelMembershipChangeRole(const Message &msg)
{
    const ChannelMembershipChangeRoleMessage record(msg);
    if (record.isEmpty() || record.secondaryUserId() != Globals::userName() || !m_channels.contains(record.channelId()))
        return;
    // The role comes from the server's record, not from the notice.
    m_handler.startChannelDataAndAdd(record.channelId());
}

// True means the notice was accepted, not that a post was removed: it stays true when none of the
// named posts is in the local history.
bool ChannelManager::processChannelBulkRemoved(const Message &msg)
{
    const ChannelBulkMessageRemovedMessage record(msg);
    if (record.isEmpty() || !isChannelEditor(msg, record.channelId()))
        return false;
    applyBulkRemoved(record);
    return true;
}

void ChannelManager::applyBulkRemoved(const ChannelBulkMessageRemovedMessage &cbmr)
{
    Channel *owner = channel(cbmr.channelId());
    if (!owner || cbmr.isEmpty())
        return;
    // The interface is told only when a post was really removed here. This response carries the
    // removal record, while the command of the same name takes a Message as input.
    if (!owner->processBulkRemoved(cbmr).isEmpty())
        emit commandResponse(CMD_DeleteChannelMessage, QVariant::fromValue(cbmr));
}

void ChannelManager::processChannelEditMessage(const Message &msg)
{
    const ChannelEditMessage edit(msg);
    if (!edit.isEmpty() && isChannelEditor(msg, edit.channelId()))
        applyPostEdit(edit);
}

void ChannelManager::applyPostEdit(const ChannelEditMessage &cem)
{
    if (Channel *owner = channel(cem.channelId()))
        owner->processEditMessage(cem);
}

// Comes from m_handler, for an edit made through the API, so there is no sender to test, unlike in
// processChannelEditMessage.
void ChannelManager::messageEdited(ChannelEditMessage cem)
{
    if (!cem.isEmpty())
        applyPostEdit(cem);
}

void ChannelManager::bulkMessageRemoved(ChannelBulkMessageRemovedMessage cbmr)
{
    applyBulkRemoved(cbmr);
    // Emitted even if no local post was removed, unlike the response sent by applyBulkRemoved.
    emit removedChannelMessage(cbmr);
}

void ChannelManager::respondChannelBulkMessageRemoved(const Message &msg)
{
    if (msg.minorType() != MessageMinorType::ChannelBulkMessageRemoved)
        return;
    const ChannelBulkMessageRemovedMessage record(msg);
    if (!record.isEmpty())
        m_handler.startDeleteMessages(record);
}

void ChannelManager::respondChannelMessageEdit(const Message &edit)
{
    m_handler.startEditMessage(edit);
}

// ---- Membership and metadata notices ----

void ChannelManager::sendMembershipAdded(const QString &channelId, const QString &member, int role)
{
    ChannelMembershipAddMessage record;
    record.setChannelId(channelId);
    // Names the one who adds, not the one added, who is the addressee. processChannelMembershipAdd
    // compares this id with its own user to tell its own notices from invitations.
    record.setSecondaryUserId(Globals::userName());
    record.setUserRole(role);
    Message notice;
    notice.setContent(member, record);
    emit sendXmppMessage(notice);
}

void ChannelManager::sendChannelMembershipAddedMessages(ChannelCreateRequest req)
{
    const QString id = req.info().channelID();
    const QStringList members = req.members();
    for (const QString &member : members)
        sendMembershipAdded(id, member, MemberRole::Member);
    // The user's own copy has the role Owner, the one form of an own notice that
    // processChannelMembershipAdd acts on. Creating a channel with members a and b thus sends
    // three notices: two as Member, one as Owner.
    sendMembershipAdded(id, Globals::userName(), MemberRole::Owner);
}

void ChannelManager::sendChannelMembershipAddedMessages(ChannelMemberAdd req)
{
    const QList<ChannelMemberRole> members = req.members();
    for (const ChannelMemberRole &member : members)
        sendMembershipAdded(req.channelID(), member.username(), member.role());
}

void ChannelManager::sendChannelMembershipRemovedMessage(QString channelId, QString removedUserId)
{
    ChannelMembershipRemoveMessage record;
    record.setChannelId(channelId);
    // The remover has to be the sender, because processChannelMembershipRemove refuses a notice
    // whose sender and secondary user differ.
    record.setSecondaryUserId(Globals::userName());
    Message notice;
    notice.setContent(removedUserId, record);
    emit sendXmppMessage(notice);
}

void ChannelManager::sendChannelChangeMetadataMessage(QString channelId)
{
    ChannelChangeMetadataMessage record;
    record.setChannelId(channelId);
    record.setSecondaryUserId(Globals::userName());
    Message notice;
    notice.setContent(record);
    notice.setSendTimeToNow();
    notice.setMessageBody(kChannelEditedBody);
    // The editor's own history and list row show the notice now, as every follower's do on
    // receipt, by the road of the editor's own posts.
    if (!sendMessage(notice).isEmpty())
        emit messageAdded(notice);
}

// ---- Polls ----

void ChannelManager::postPoll(const PollData &poll)
{
    m_pendingPoll = poll;
    if (poll.isNone()) {
        m_pendingPoll = PollData();
        return;
    }
    // The server's reply brings only the poll's id, so the poll and its channel are kept here
    // until decomposePollCreate joins them. There is room for one poll at a time.
    m_pendingPollChannel = poll.channelId();
    emit start(ApiProcedure::PollCreate, {{ApiKeys::PollViewResultStatus, poll.viewResultStatus() ? kFlagOn : kFlagOff},
                                          {ApiKeys::PollData, poll.toJson()}});
}

void ChannelManager::decomposePollCreate(const QJsonObject &reply)
{
    // A poll-creation reply with no poll waiting is ignored.
    if (m_pendingPollChannel.isEmpty())
        return;
    const QJsonValue idValue = reply.value(ApiKeys::PollID);
    // The id may come as a number or as text. The fixed format without decimals matters: 1234567
    // becomes "1234567", where the default format would give "1.23457e+06".
    const QString pollId = idValue.isDouble() ? QString::number(idValue.toDouble(), 'f', 0) : idValue.toString();
    const QString channelId = m_pendingPollChannel;
    PollData poll = m_pendingPoll;
    // The pending poll is cleared before the id is checked, so a reply without one does not leave
    // it behind to be posted by a later reply.
    m_pendingPoll = PollData();
    m_pendingPollChannel.clear();
    if (pollId.isEmpty()) {
        ApiTrace::missingKey(ApiProcedure::PollCreate, ApiKeys::PollID);
        return;
    }
    poll.setPollId(pollId);
    Message post(MessageMajorType::ChannelChat, Globals::userName(), channelId, poll);
    // The post the interface is told of carries the id it was sent with.
    post.generateMessageId();
    sendMessage(post);
    emit messageAdded(post);
}
