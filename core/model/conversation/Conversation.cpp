#include "model/conversation/Conversation.h"

#include "model/JsonRead.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ControlJson.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessageStanzaReader.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

namespace {

const QString IdKey = QStringLiteral("Id");
const QString TypeKey = QStringLiteral("Type");
const QString DraftMessageKey = QStringLiteral("DraftMessage");
const QString DraftReplyMessageIdKey = QStringLiteral("DraftReplyMessageId");
const QString DraftUpdateTimeKey = QStringLiteral("DraftUpdateTime");
const QString LastClearTimeKey = QStringLiteral("LastClearTime");
const QString LastMessageConditionKey = QStringLiteral("LastMessageCondition");
const QString LastMessageIdKey = QStringLiteral("LastMessageId");
const QString LastMessageStateKey = QStringLiteral("LastMessageState");
const QString LastMessageKey = QStringLiteral("LastMessage");
const QString LastMessageTimeKey = QStringLiteral("LastMessageTime");
const QString LastSeenKey = QStringLiteral("LastSeen");
const QString MuteKey = QStringLiteral("Mute");
const QString PinnedKey = QStringLiteral("Pinned");
const QString UnreadCountKey = QStringLiteral("UnreadCount");
const QString LastUpdateKey = QStringLiteral("LastUpdate");
const QChar AddressSeparator = QLatin1Char('@');

// A server without a count for the conversation.
constexpr int UnknownUnreadCount = -1;

QString timeText(qint64 time)
{
    return time == 0 ? QString() : QString::number(time);
}

// Ids of these types travel as an address; the part before the first "@" is the id.
bool idTravelsAsAddress(int type)
{
    return type == ConversationType::User || type == ConversationType::Group
        || type == ConversationType::Bot;
}

} // namespace

Conversation::Conversation() = default;
Conversation::Conversation(const Conversation &other) = default;
Conversation &Conversation::operator=(const Conversation &other) = default;
Conversation::~Conversation() = default;

void Conversation::clear()
{
    m_id.clear();
    m_type = ConversationType::None;
    m_draftMessage.clear();
    m_draftReplyMessageId.clear();
    m_draftUpdateTime = 0;
    m_draftForce = false;
    m_lastClearTime = 0;
    m_lastMessageId.clear();
    m_lastMessageState = MessageState::NotSent;
    m_lastMessage.clear();
    m_lastMessageTime = 0;
    m_lastSeen = 0;
    m_mute = false;
    m_pinned = false;
    m_unreadCount = 0;
}

bool Conversation::isEmpty() const
{
    return m_id.isEmpty() || m_type == ConversationType::None;
}

QString Conversation::addressedId() const
{
    switch (m_type) {
    case ConversationType::User:
        return m_id + AddressSeparator + Globals::chatDomain();
    case ConversationType::Group:
        return m_id + AddressSeparator + Globals::groupDomain();
    default:
        return m_id;
    }
}

QJsonObject Conversation::toJson() const
{
    return QJsonObject{
        {IdKey, addressedId()},
        {TypeKey, typeName()},
        {DraftMessageKey, m_draftMessage},
        {DraftReplyMessageIdKey, m_draftReplyMessageId},
        {DraftUpdateTimeKey, timeText(m_draftUpdateTime)},
        {LastClearTimeKey, timeText(m_lastClearTime)},
        {LastMessageConditionKey, lastMessageConditionName(m_lastMessageCondition)},
        {LastMessageIdKey, m_lastMessageId},
        {LastMessageStateKey, messageStateDigit(m_lastMessageState)},
        {LastMessageKey, m_lastMessage.toJson()},
        {LastMessageTimeKey, timeText(m_lastMessageTime)},
        {LastSeenKey, timeText(m_lastSeen)},
        {MuteKey, JsonRead::flagText(m_mute)},
        {PinnedKey, JsonRead::flagText(m_pinned)},
        {UnreadCountKey, QString::number(m_unreadCount)},
        {LastUpdateKey, timeText(m_lastUpdate)},
    };
}

QJsonObject Conversation::toDBJson() const
{
    return toJson();
}

bool Conversation::fromJson(const QJsonObject &json)
{
    return read(json, false);
}

bool Conversation::fromDBJson(const QJsonObject &json)
{
    return read(json, true);
}

bool Conversation::read(const QJsonObject &json, bool stored)
{
    readType(json);
    readId(json);
    m_draftMessage = JsonRead::text(json, DraftMessageKey);
    m_draftReplyMessageId = JsonRead::text(json, DraftReplyMessageIdKey);
    m_draftUpdateTime = ControlJson::readNumber(json, DraftUpdateTimeKey);
    m_draftForce = false;
    m_lastClearTime = ControlJson::readNumber(json, LastClearTimeKey);
    bool fromStanza = false;
    if (stored)
        readStoredLastMessage(json);
    else
        fromStanza = readWireLastMessage(json);
    m_lastMessageId = JsonRead::text(json, LastMessageIdKey);
    m_lastMessageState = messageStateFromDigit(JsonRead::text(json, LastMessageStateKey));
    m_lastMessageTime = ControlJson::readNumber(json, LastMessageTimeKey);
    m_lastSeen = ControlJson::readNumber(json, LastSeenKey);
    m_lastUpdate = ControlJson::readNumber(json, LastUpdateKey);
    m_mute = JsonRead::textFlag(json, MuteKey);
    m_pinned = JsonRead::textFlag(json, PinnedKey);
    const QJsonValue unread = json.value(UnreadCountKey);
    m_unreadCount = unread.isUndefined() ? UnknownUnreadCount
                                         : JsonRead::decimalInt(unread.toString());
    if (fromStanza)
        m_lastMessage.setState(m_lastMessageState);
    return !isEmpty();
}

void Conversation::readType(const QJsonObject &json)
{
    m_type = conversationTypeFromString(JsonRead::text(json, TypeKey));
}

void Conversation::readId(const QJsonObject &json)
{
    const QString id = JsonRead::text(json, IdKey);
    m_id = idTravelsAsAddress(m_type) ? id.section(AddressSeparator, 0, 0) : id;
}

bool Conversation::readWireLastMessage(const QJsonObject &json)
{
    const QJsonValue value = json.value(LastMessageKey);
    if (value.isUndefined()) {
        m_lastMessage.clear();
        return false;
    }
    if (!value.isString())
        return false;
    const QString text = value.toString();
    m_lastMessageCondition = lastMessageConditionFromName(text);
    if (m_lastMessageCondition != LastMessageCondition::Valid) {
        m_lastMessage.clear();
        return false;
    }
    m_lastMessage = MessageStanzaReader::fromText(text);
    return !m_lastMessage.isEmpty();
}

void Conversation::readStoredLastMessage(const QJsonObject &json)
{
    const QJsonValue condition = json.value(LastMessageConditionKey);
    m_lastMessageCondition = condition.isUndefined() ? int(LastMessageCondition::Deleted)
                                                     : lastMessageConditionFromName(condition.toString());
    m_lastMessage.clear();
    const QJsonValue message = json.value(LastMessageKey);
    // The device's own record: what the device drew the message with (the names a group
    // notice was shown with) stays, as the chat's store keeps it. A list answer's message
    // came through the wire reader, which takes no such keys from a peer.
    if (message.isObject() && !m_lastMessage.fromDBJson(message.toObject()))
        m_lastMessage.clear();
}

void Conversation::setGroupInfo(const GroupInfo &group)
{
    clear();
    m_type = ConversationType::Group;
    m_id = group.groupJID();
    m_lastSeen = ServerTime::currentMSecsSinceEpoch();
    m_mute = group.mute();
}

void Conversation::setChannelInfo(const ChannelInfo &channel)
{
    clear();
    m_type = ConversationType::Channel;
    m_id = channel.channelID();
    m_lastSeen = ServerTime::currentMSecsSinceEpoch();
    m_mute = channel.muted();
}

void Conversation::setBotData(const BotData &bot)
{
    clear();
    m_type = ConversationType::Bot;
    m_id = bot.id();
    m_lastSeen = ServerTime::currentMSecsSinceEpoch();
}

void Conversation::setContactAndMessage(const Contact &contact, const Message &message)
{
    clear();
    m_type = ConversationType::User;
    m_id = contact.memberID();
    m_lastSeen = ServerTime::currentMSecsSinceEpoch();
    m_mute = contact.mute();
    if (message.isEmpty())
        return;
    takeLastMessage(message);
    m_unreadCount = message.isMine() ? 0 : 1;
}

void Conversation::initNew()
{
    const qint64 now = ServerTime::currentMSecsSinceEpoch();
    m_mute = false;
    m_pinned = false;
    m_lastSeen = now;
    m_lastUpdate = now;
    m_lastMessageCondition = LastMessageCondition::Deleted;
    m_lastMessageId.clear();
    m_lastMessageTime = 0;
    m_unreadCount = 0;
}

bool Conversation::sameConversation(const Conversation &other) const
{
    return m_type == other.m_type && m_id == other.m_id;
}

void Conversation::mergeSettings(const Conversation &other)
{
    if (!sameConversation(other))
        return;
    m_mute = other.m_mute;
    m_pinned = other.m_pinned;
    m_lastSeen = other.m_lastSeen;
}

void Conversation::mergeLastMessage(const Conversation &other)
{
    if (!sameConversation(other))
        return;
    m_lastMessage = other.m_lastMessage;
    m_lastMessageCondition = other.m_lastMessageCondition;
    m_lastMessageId = other.m_lastMessageId;
    m_lastMessageTime = other.m_lastMessageTime;
    m_unreadCount = other.m_unreadCount;
}

bool Conversation::keepNewerLastMessage(const Conversation &device)
{
    if (!sameConversation(device) || device.m_lastMessageCondition != LastMessageCondition::Valid
        || device.m_lastMessageTime <= m_lastClearTime)
        return false;
    const bool same = device.m_lastMessageId == m_lastMessageId;
    // The same message gone by the record's word (deleted elsewhere) is gone.
    if (same ? m_lastMessageCondition != LastMessageCondition::Valid : device.m_lastMessageTime <= m_lastMessageTime)
        return false;
    // The same message keeps the record's state, which may be the later (a seen elsewhere).
    const int state = m_lastMessageState;
    takeLastMessage(device.m_lastMessage);
    m_lastMessageId = device.m_lastMessageId;
    m_lastMessageTime = device.m_lastMessageTime;
    m_lastMessageState = same ? state : device.m_lastMessageState;
    return true;
}

void Conversation::setDraft(const DraftMessage &draft)
{
    m_draftMessage = draft.draftMessage();
    m_draftReplyMessageId = draft.draftReplyMessageId();
    m_draftUpdateTime = draft.updateTimestamp();
    m_draftForce = draft.force();
}

void Conversation::clearDraft()
{
    m_draftMessage.clear();
    m_draftReplyMessageId.clear();
    m_draftUpdateTime = ServerTime::currentMSecsSinceEpoch();
    m_draftForce = false;
}

DraftMessage Conversation::toDraftMessage() const
{
    DraftMessage draft;
    draft.setConversationId(m_id);
    draft.setConversationType(m_type);
    draft.setDraftMessage(m_draftMessage);
    draft.setDraftReplyMessageId(m_draftReplyMessageId);
    draft.setUpdateTimestamp(m_draftUpdateTime);
    draft.setForce(m_draftForce);
    return draft;
}

bool Conversation::applyDraftMessage(const DraftMessage &draft)
{
    if (draft.conversationId() != m_id || draft.updateTimestamp() <= m_draftUpdateTime)
        return false;
    setDraft(draft);
    updateLastUpdate(draft.updateTimestamp());
    return true;
}

bool Conversation::hasDraft() const
{
    return !m_draftMessage.isEmpty() || !m_draftReplyMessageId.isEmpty();
}

void Conversation::takeLastMessage(const Message &message)
{
    m_lastMessage = message;
    m_lastMessageId = message.messageId();
    m_lastMessageTime = message.sendTimeInGmt();
    m_lastMessageCondition = LastMessageCondition::Valid;
}

bool Conversation::processForLastMessage(const Message &message, bool *unreadIncreased, bool keepUnread)
{
    *unreadIncreased = false;
    if (message.from() != m_id || !message.isShownInChat())
        return false;
    // A notice sent over a one-to-one chat about a channel (a role change) shows in no
    // chat here: it neither moves the row nor counts as unread.
    if (message.isControlMessage() && message.noticeConversationType() != m_type)
        return false;

    if (message.messageId() == m_lastMessageId) {
        // The same message again, say with a new delivery state.
        if (m_lastMessageCondition != LastMessageCondition::Valid)
            return false;
        m_lastMessageState = message.state();
        m_lastMessage = message;
        m_lastMessageTime = message.sendTimeInGmt();
        if (message.isMine())
            updateLastSeen(m_lastMessageTime);
        return true;
    }

    // A newer message replaces the last one. So does one sent in the same millisecond, which
    // came after it (a burst, texts drained from a queue), but not an archive page's: its
    // order says nothing of which came last.
    const qint64 time = message.sendTimeInGmt();
    if (m_lastMessageTime > time || (m_lastMessageTime == time && keepUnread))
        return false;
    takeLastMessage(message);
    if (message.isMine()) {
        m_lastMessageState = message.state();
        updateLastSeen(m_lastMessageTime);
        m_unreadCount = 0;
    } else {
        m_lastMessageState = MessageState::None;
        if (!keepUnread) {
            increaseUnreadCount();
            *unreadIncreased = true;
        }
    }
    updateLastUpdate(message.sendTimeInGmt());
    return true;
}

bool Conversation::applySeen(const SeenMessage &seen)
{
    if (!isUser() || !seen.messageIds().contains(m_lastMessageId) || seen.seenTime() < m_lastSeen
        || m_lastMessageState == MessageState::Seen)
        return false;
    updateLastSeen(seen.seenTime());
    m_lastMessageState = MessageState::Seen;
    m_unreadCount = 0;
    updateLastUpdate(seen.seenTime());
    return true;
}

bool Conversation::applySelfSeen(const SelfSeenMessage &selfSeen)
{
    if (isUser() || selfSeen.conversationType() != m_type || selfSeen.msgTimestamp() <= m_lastSeen)
        return false;
    updateLastSeen(selfSeen.msgTimestamp());
    m_unreadCount = 0;
    updateLastUpdate(selfSeen.msgTimestamp());
    return true;
}

bool Conversation::markAsSeen()
{
    if (isUser() || (m_lastSeen >= m_lastMessageTime && m_unreadCount == 0))
        return false;
    updateLastSeen(m_lastMessageTime);
    m_unreadCount = 0;
    updateLastUpdate(ServerTime::currentMSecsSinceEpoch());
    return true;
}

bool Conversation::markAsRead()
{
    if (!isUser() && !isBot())
        return false;
    m_unreadCount = 0;
    if (!m_lastMessage.isMine())
        m_lastMessageState = MessageState::None;
    updateLastSeen(m_lastMessageTime);
    updateLastUpdate(ServerTime::currentMSecsSinceEpoch());
    return true;
}

bool Conversation::applyEdit(const Message &edit)
{
    if (edit.majorType() != MessageMajorType::ControlMessage
        || edit.minorType() != MessageMinorType::EditMessage || edit.from() != m_id)
        return false;
    const EditMessage record(edit);
    if (record.isEmpty() || m_lastMessageCondition != LastMessageCondition::Valid
        || record.secondaryMessageId() != m_lastMessageId
        || record.updateTimestamp() < m_lastMessageTime)
        return false;
    // Only the author may change what a message says.
    if (edit.userId() != m_lastMessage.userId())
        return false;
    m_lastMessage.setReceivedBody(record.editedText());
    updateLastUpdate(record.updateTimestamp());
    return true;
}

bool Conversation::applyEditedPost(const Message &post)
{
    if (post.from() != m_id || post.messageId().isEmpty() || post.messageId() != m_lastMessageId
        || m_lastMessageCondition != LastMessageCondition::Valid)
        return false;
    m_lastMessage.setMessageBody(post.messageBody());
    return true;
}

bool Conversation::applyDelete(const MessageDeletedMessage &deleted, const QList<Message> &deletedMessages,
                               const Message &newestLeft)
{
    if (deleted.isEmpty() || deleted.conversationId() != m_id
        || !applyRemoval(deleted.messageIds(), deletedMessages, newestLeft))
        return false;
    updateLastUpdate(deleted.deleteTimestamp());
    return true;
}

bool Conversation::applyChannelBulkRemove(const ChannelBulkMessageRemovedMessage &removed,
                                          const QList<Message> &removedPosts, const Message &newestLeft, qint64 time)
{
    if (removed.isEmpty() || !isChannel() || !applyRemoval(removed.messageIdSet(), removedPosts, newestLeft))
        return false;
    updateLastUpdate(time);
    return true;
}

bool Conversation::countsAsUnread(const Message &message) const
{
    // The history marks what the user read, as the unread count is reset for it.
    return message.from() == m_id && !message.isMine() && message.isShownInChat()
        && message.state() != MessageState::Seen;
}

bool Conversation::applyRemoval(const QSet<QString> &ids, const QList<Message> &removed, const Message &newestLeft)
{
    bool changed = false;
    int unread = 0;
    for (const Message &message : removed) {
        if (ids.contains(message.messageId()) && countsAsUnread(message))
            ++unread;
    }
    if (unread > 0 && m_unreadCount > 0) {
        m_unreadCount = qMax(0, m_unreadCount - unread);
        changed = true;
    }
    if (!ids.contains(m_lastMessageId))
        return changed;
    // The row shows what the conversation shows now: its newest message left, else nothing.
    if (!newestLeft.isEmpty() && newestLeft.from() == m_id && newestLeft.isShownInChat()
        && !ids.contains(newestLeft.messageId())) {
        takeLastMessage(newestLeft);
        m_lastMessageState = newestLeft.isMine() ? newestLeft.state() : int(MessageState::None);
    } else {
        resetLastMessage();
    }
    return true;
}

bool Conversation::applyCleared(const ConversationClearedMessage &cleared)
{
    const qint64 clearTime = cleared.clearTimestamp();
    if ((!isUser() && !isGroup()) || cleared.conversationId() != m_id
        || cleared.conversationType() != m_type || m_lastClearTime >= clearTime
        || clearTime < m_lastMessageTime)
        return false;
    m_lastMessageCondition = LastMessageCondition::Cleared;
    m_lastMessage = Message();
    m_lastClearTime = clearTime;
    updateLastUpdate(clearTime);
    return true;
}

bool Conversation::applyMuteStatus(const ConversationMuteStatusUpdate &mute)
{
    if (mute.conversationId() != m_id)
        return false;
    m_mute = mute.muteStatus();
    updateLastUpdate(mute.updateTimestamp());
    return true;
}

bool Conversation::applyPinStatus(const UpdateConvPinStatusMessage &pin)
{
    if (pin.conversationId() != m_id)
        return false;
    m_pinned = pin.pinStatus();
    updateLastUpdate(pin.updateTimestamp());
    return true;
}

void Conversation::resetLastMessage()
{
    m_lastMessage.clear();
    m_lastMessageState = MessageState::None;
    m_lastMessageCondition = LastMessageCondition::MessageDeleted;
}

qint64 Conversation::sortTime() const
{
    // One that has had no message yet (a channel just made or followed) stands by when it was
    // started or last looked at, not below every other until its first message.
    const qint64 lastMessage = m_lastMessageTime > 0 ? m_lastMessageTime : m_lastSeen;
    if (!hasDraft())
        return lastMessage;
    return qMax(lastMessage, m_draftUpdateTime);
}

void Conversation::updateLastSeen(qint64 time)
{
    if (time >= m_lastSeen)
        m_lastSeen = time;
}

void Conversation::updateLastUpdate(qint64 time)
{
    if (time > m_lastUpdate)
        m_lastUpdate = time;
}

int Conversation::decreaseUnreadCount()
{
    if (m_unreadCount > 0)
        --m_unreadCount;
    return m_unreadCount;
}

QString Conversation::typeName() const
{
    return conversationTypeToString(m_type);
}

bool Conversation::isUser() const
{
    return m_type == ConversationType::User;
}

bool Conversation::isWithOwnAccount() const
{
    return isUser() && isOwnAccountId(m_id);
}

bool Conversation::isOwnAccountTrafficOnly() const
{
    return isWithOwnAccount() && !m_lastMessage.isShownInChat();
}

bool Conversation::isOwnAccountId(const QString &userId)
{
    return !userId.isEmpty() && userId.compare(Globals::userName(), Qt::CaseInsensitive) == 0;
}

bool Conversation::isGroup() const
{
    return m_type == ConversationType::Group;
}

bool Conversation::isChannel() const
{
    return m_type == ConversationType::Channel;
}

bool Conversation::isBot() const
{
    return m_type == ConversationType::Bot;
}
