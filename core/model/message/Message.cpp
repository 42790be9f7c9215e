/*
 * Converts a chat message between its typed members and its JSON shapes: the wire form, the stored
 * form and the compact items of an archive page. Full writers start from the payload and lay the
 * members over it, while toMetaJson() lets the payload win over types and time. Readers fill the
 * members and keep the remaining keys as payload. The major type picks the key that holds the chat
 * id, so it has to be set before the chat id is read or the payload taken. Id generation, body
 * cutting and the type questions follow the readers.
 */
#include "model/message/Message.h"

#include "model/JsonRead.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/RandomString.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

using namespace MessageKeys;

namespace {

// Short keys of the compact archive items.
const QString kArchiveMessage = QStringLiteral("M");
const QString kArchiveFrom = QStringLiteral("F");
const QString kArchiveId = QStringLiteral("I");
const QString kArchiveBody = QStringLiteral("B");
const QString kArchiveCondition = QStringLiteral("S");
const QString kArchiveState = QStringLiteral("MS");
const QString kArchiveUsername = QStringLiteral("USERNAME");
const QChar kAddressSeparator = QLatin1Char('@');

// Counted in hex characters, so five of them carry 20 bits of the digest.
constexpr int kIdDigestChars = 5;
constexpr int kIdRandomChars = 4;

// The members that the stored form keeps under these keys; everything else local that a
// stored record holds is restored into the payload as it was.
const QString (&stateKeys())[9]
{
    // The list has to match the array size in the return type, so a new state key means raising
    // the 9 as well. A key listed here is dropped from the payload on a stored read and from the
    // wire form on writing.
    static const QString keys[] = {kLocalLikes, kLocalViews, kLocalLiked, kLocalState,
                                   kLocalEdited, kLocalCondition, kLocalGroupControl,
                                   kLocalControlConversationType, kLocalCutBodyLength};
    return keys;
}

bool isStateKey(const QString &key)
{
    for (const QString &stateKey : stateKeys()) {
        if (key == stateKey)
            return true;
    }
    return false;
}

bool isLocalKey(const QString &key)
{
    return key.startsWith(kLocalKeyPrefix) || key == kFileLocalPath;
}

// `chatKey` is the chat-id key of the message's major type; empty when it has none.
bool isEnvelopeKey(const QString &key, const QString &chatKey)
{
    // The empty check keeps a JSON entry whose own name is empty from passing as the chat id when
    // the major type has no chat key.
    return (!chatKey.isEmpty() && key == chatKey) || Message::envelopeKeys().contains(key);
}

// A string value, or the empty string for a missing key or another JSON type.
qint64 nearestInt64(double value)
{
    // This is 2^63. The largest qint64, 2^63 - 1, has no exact double, so >= is needed to catch
    // the first value that would overflow. 1e19 therefore gives the largest qint64. NaN compares
    // false with everything and is handled before the limits.
    constexpr double kLimit = 9.2233720368547758e18;
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return qRound64(value);
}


QString sha1Prefix(const QString &text)
{
    static const QString sha1 = QStringLiteral("SHA1");
    // The hex text is cut, not the raw digest: "abc" hashes to a9993e36..., which yields "a9993".
    return QString::fromLatin1(CryptoHelper::hash(text.toUtf8(), sha1).toHex().left(kIdDigestChars));
}

bool inRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

} // namespace

Message::Message() = default;

Message::Message(int majorType, const QString &userId, const QString &chatId, const QString &text)
{
    // Has to run before the assignments, since it would wipe them.
    clear();
    m_majorType = majorType;
    m_userId = userId;
    m_from = chatId;
    m_minorType = MessageMinorType::Text;
    m_messageBody = text;
    m_messageUsername = chatId;
    setSendTimeToNow();
}

Message::Message(const Message &other) = default;
Message &Message::operator=(const Message &other) = default;
Message::~Message() = default;

bool Message::copyFrom(const Message &other)
{
    *this = other;
    return true;
}

// The edit time sits in the payload and the cut length belongs to the body, so neither is taken
// over here.
void Message::copyDBFields(const Message &other)
{
    m_views = other.m_views;
    m_likes = other.m_likes;
    m_liked = other.m_liked;
    m_state = other.m_state;
    m_condition = other.m_condition;
    m_controlMessageConversationType = other.m_controlMessageConversationType;
}

void Message::clear()
{
    m_majorType = MessageMajorType::None;
    m_minorType = MessageMinorType::None;
    m_condition = MessageCondition::Normal;
    m_liked = false;
    m_views = 0;
    m_likes = 0;
    m_messageId.clear();
    m_messageBody.clear();
    m_cutBodyLength = 0;
    m_messageUsername.clear();
    m_userId.clear();
    m_state = MessageState::None;
    m_from.clear();
    m_replyOnMessageId.clear();
    m_replyOnThreadId.clear();
    m_sendTimeInGmt = 0;
    // The edit time and the content parts have no members of their own; they go with the payload.
    m_jsonObject = QJsonObject();
    m_controlMessageConversationType = ConversationType::None;
}

bool Message::isEmpty() const
{
    return m_majorType == MessageMajorType::None;
}

QString Message::chatIdKey(int majorType)
{
    switch (majorType) {
    case MessageMajorType::SimpleChat:
    case MessageMajorType::GroupChat:
    case MessageMajorType::ControlMessage:
    case MessageMajorType::Bot:
        return kFrom;
    case MessageMajorType::ChannelChat:
    case MessageMajorType::ChannelChatReply:
    case MessageMajorType::ChannelDirect:
        return kChannelId;
    // Without a chat key, setFrom() on JSON leaves the chat id as it was and writeFieldsToJson()
    // writes none.
    default:
        return QString();
    }
}

const QStringList &Message::envelopeKeys()
{
    // The reply ids are left out on purpose of this list's effect: they stay in the payload beside
    // their members, and writeReplyIds() settles the two on output. A key added here vanishes from
    // the payload on reading, so it needs a member that writeFieldsToJson() puts back.
    static const QStringList keys = {kMajorType, kMinorType, kSendTimeInGmt, kMessageBody,
                                     kMessageUsername, kUserId, kMessageId};
    return keys;
}

bool Message::hasTypeKeys(const QJsonObject &json)
{
    return json.contains(kMinorType) && json.contains(kMajorType);
}

void Message::removeEnvelopeKeys(QJsonObject &json, int majorType)
{
    for (const QString &key : envelopeKeys())
        json.remove(key);
    const QString chatKey = chatIdKey(majorType);
    if (!chatKey.isEmpty())
        json.remove(chatKey);
}

void Message::removeDBOnlyKeys(QJsonObject &json)
{
    for (const QString &key : stateKeys())
        json.remove(key);
    json.remove(kFileLocalPath);
}

void Message::removeLocalKeys(QJsonObject &json)
{
    // erase() returns the entry after the removed one, so only the other branch advances; stepping
    // in both would skip entries.
    for (auto it = json.begin(); it != json.end();) {
        if (isLocalKey(it.key()))
            it = json.erase(it);
        else
            ++it;
    }
}

void Message::takePayload(const QJsonObject &json, bool stored)
{
    // One pass over one copy: every message read, stored or from a page, comes through here.
    const QString chatKey = chatIdKey(m_majorType);
    m_jsonObject = json;
    for (auto it = m_jsonObject.begin(); it != m_jsonObject.end();) {
        const QString key = it.key();
        // A stored read drops just the state keys, which fromDBJson() reads from its own argument,
        // and keeps other local keys such as the edit time. A read from outside drops every local
        // key.
        if (isEnvelopeKey(key, chatKey) || (stored ? isStateKey(key) : isLocalKey(key))) {
            it = m_jsonObject.erase(it);
            continue;
        }
        // A path of any other JSON type becomes empty text, so the payload holds a string under
        // this key.
        if (stored && key == kFileLocalPath && !it.value().isString())
            *it = QJsonValue(QString());
        ++it;
    }
}

void Message::writeTypesAndTime(QJsonObject &json) const
{
    json.insert(kMajorType, messageMajorTypeName(m_majorType));
    json.insert(kMinorType, messageMinorTypeName(m_minorType));
    json.insert(kSendTimeInGmt, QJsonValue(m_sendTimeInGmt));
}

void Message::writeReplyIds(QJsonObject &json) const
{
    // The readers leave the reply ids in the payload too. Without the removal, an id cleared in
    // the member would come back from the payload copy.
    if (m_replyOnMessageId.isEmpty())
        json.remove(kReplyOnMessageId);
    else
        json.insert(kReplyOnMessageId, m_replyOnMessageId);
    if (m_replyOnThreadId.isEmpty())
        json.remove(kReplyOnThreadId);
    else
        json.insert(kReplyOnThreadId, m_replyOnThreadId);
}

// Expects `json` to hold the payload already: inserting afterwards makes the members win over
// payload keys of the same name.
void Message::writeFieldsToJson(QJsonObject &json) const
{
    writeTypesAndTime(json);
    json.insert(kMessageBody, m_messageBody);
    json.insert(kMessageUsername, m_messageUsername);
    json.insert(kUserId, m_userId);
    json.insert(kMessageId, m_messageId);
    writeReplyIds(json);
    const QString chatKey = chatIdKey(m_majorType);
    if (!chatKey.isEmpty())
        json.insert(chatKey, m_from);
}

// kLocalEdited and kLocalGroupControl are read by fromDBJson() but not written here. A record that
// held them is saved again with the condition and conversation type derived from them.
void Message::writeDBFieldsToJson(QJsonObject &json) const
{
    json.insert(kLocalViews, m_views);
    json.insert(kLocalLikes, m_likes);
    json.insert(kLocalLiked, m_liked);
    json.insert(kLocalState, messageStateName(m_state));
    json.insert(kLocalCondition, messageConditionName(m_condition));
    json.insert(kLocalControlConversationType, conversationTypeToString(m_controlMessageConversationType));
    // A whole body writes no length; fromDBJson() then relies on the missing key to mean "not
    // cut".
    if (m_cutBodyLength > 0)
        json.insert(kLocalCutBodyLength, m_cutBodyLength);
}

QJsonObject Message::toDBJson() const
{
    QJsonObject json = m_jsonObject;
    writeFieldsToJson(json);
    writeDBFieldsToJson(json);
    return json;
}

QJsonObject Message::toJson() const
{
    QJsonObject json = toDBJson();
    // Runs last because the payload itself can carry the downloaded file's path, not just the
    // state written by toDBJson().
    removeDBOnlyKeys(json);
    return json;
}

QJsonObject Message::toMetaJson() const
{
    // Payload keys are copied over the types and time: a payload that names its own type or
    // time is sent with it.
    QJsonObject json;
    writeTypesAndTime(json);
    for (auto it = m_jsonObject.constBegin(); it != m_jsonObject.constEnd(); ++it)
        json.insert(it.key(), it.value());
    // Follows the payload loop so that the members decide: a reply id left in the payload is
    // overwritten, or removed when the member is empty.
    writeReplyIds(json);
    removeDBOnlyKeys(json);
    return json;
}

bool Message::fromJson(const QJsonObject &json)
{
    return readEnvelopeAndPayload(json, false);
}

bool Message::readEnvelopeAndPayload(const QJsonObject &json, bool stored)
{
    // Tested before any member changes, so JSON without the two type keys leaves the message as it
    // was.
    if (!hasTypeKeys(json))
        return false;
    // The major type goes first because setFrom() and takePayload() look up the chat key by it. A
    // GroupChat message takes its chat id from kFrom, a ChannelChat one from kChannelId.
    setMajorType(json);
    setMinorType(json);
    setFrom(json);
    setMessageId(json);
    setMessageBody(json);
    setMessageUsername(json);
    setUserId(json);
    setSendTimeInGmt(json);
    setReplyOnMessageId(json);
    setReplyOnThreadId(json);

    // A peer must never set a local file path or local state; only the stored form keeps them.
    takePayload(json, stored);

    // Cleared for a stored read as well; fromDBJson() fills these in once this has returned true.
    // The condition and the control conversation type are not touched here.
    m_likes = 0;
    m_views = 0;
    m_state = MessageState::None;
    m_liked = false;
    return isValid();
}

bool Message::fromDBJson(const QJsonObject &json)
{
    if (!readEnvelopeAndPayload(json, true))
        return false;

    // A body stored already cut keeps the length it came with.
    const int storedCut = JsonRead::wholeInt(json.value(kLocalCutBodyLength));
    // A body of 5000 units is stored as 4096 units plus the length 5000. On reading, 4096 units
    // fit and count as whole, so the cut length is 0 until 5000 > 4096 restores it. A stored
    // length no longer than the body is ignored.
    if (m_cutBodyLength == 0 && storedCut > m_messageBody.size())
        m_cutBodyLength = storedCut;
    const QJsonValue views = json.value(kLocalViews);
    m_views = JsonRead::wholeInt(views);
    m_likes = JsonRead::wholeInt(json.value(kLocalLikes));
    m_liked = JsonRead::isTrue(json, kLocalLiked);
    m_state = messageStateFromName(JsonRead::text(json, kLocalState));

    const auto edited = json.constFind(kLocalEdited);
    const auto condition = json.constFind(kLocalCondition);
    // When a record has both keys, the edited flag wins over the condition name.
    if (edited != json.constEnd())
        m_condition = edited->toBool(false) ? MessageCondition::Edited : MessageCondition::Normal;
    else if (condition != json.constEnd())
        m_condition = messageConditionFromName(condition->toString());
    else
        m_condition = MessageCondition::Normal;

    const auto cnvType = json.constFind(kLocalControlConversationType);
    const auto groupControl = json.constFind(kLocalGroupControl);
    // The named conversation type wins over the group flag, which can tell only a group from a
    // one-to-one chat.
    if (cnvType != json.constEnd())
        m_controlMessageConversationType = conversationTypeFromString(cnvType->toString());
    else if (groupControl != json.constEnd())
        m_controlMessageConversationType =
            groupControl->toBool(false) ? ConversationType::Group : ConversationType::User;
    else
        m_controlMessageConversationType = ConversationType::None;
    return true;
}

bool Message::readArchiveEnvelope(const QJsonObject &item, const QString &chatId)
{
    const auto messagePart = item.constFind(kArchiveMessage);
    if (messagePart == item.constEnd())
        return false;
    const QJsonObject json = messagePart->toObject();
    const auto username = json.constFind(kArchiveUsername);
    // Assigned only when present. The message is not cleared first, so a reused object keeps its
    // earlier user name, and readArchiveItem() fills in only an empty one.
    if (username != json.constEnd())
        m_messageUsername = username->toString();
    setUserId(json);
    setMinorType(json);
    setMajorType(json);
    setReplyOnMessageId(json);
    setReplyOnThreadId(json);
    setSendTimeInGmt(json);
    // Needs the major type set above to drop the right chat key, and replaces the whole payload,
    // so anything put into it earlier is lost.
    takePayload(json, false);
    // The chat id comes from the caller, not from the item, whose own chat key takePayload() has
    // just dropped.
    m_from = chatId;
    return true;
}

bool Message::readArchiveItem(const QJsonObject &item, const QString &chatId)
{
    if (!readArchiveEnvelope(item, chatId))
        return false;

    const auto from = item.constFind(kArchiveFrom);
    if (from == item.constEnd())
        return false;
    // Only the part before the first separator is used: "ann@host" gives "ann". Empty text gives
    // an empty list, and value(0) then returns an empty sender instead of failing.
    const QStringList address = from->toString().split(kAddressSeparator, Qt::SkipEmptyParts);
    const QString sender = address.value(0);
    const QString ownName = Globals::userName();
    const bool sentByMe = sender == ownName;
    // Ids from the "M" part take precedence; only empty ones are worked out from the sender. With
    // own name "ann" and chat "bob", an item from "ann" gets user id "ann" and user name "bob",
    // and one from another sender gets them the other way round.
    if (m_userId.isEmpty())
        m_userId = sentByMe ? ownName : m_from;
    if (m_messageUsername.isEmpty())
        m_messageUsername = sentByMe ? m_from : ownName;

    if (!readArchiveIdBodyCondition(item))
        return false;

    // Set before the lookup, so an item whose state is missing or not recognised returns false
    // with NotSent and its other parts already read.
    m_state = MessageState::NotSent;
    const auto state = item.constFind(kArchiveState);
    if (state == item.constEnd())
        return false;
    const int digitState = messageStateFromDigit(state->toString());
    if (digitState == MessageState::None)
        return false;
    m_state = digitState;
    return true;
}

bool Message::readGroupArchiveItem(const QJsonObject &item, const QString &chatId)
{
    if (!readArchiveEnvelope(item, chatId))
        return false;

    const auto from = item.constFind(kArchiveFrom);
    if (from == item.constEnd())
        return false;
    // Unlike in the one-to-one reader, the sender always replaces a user id from the "M" part,
    // because in a group the chat id cannot tell who wrote the message.
    m_userId = from->toString().split(kAddressSeparator, Qt::SkipEmptyParts).value(0);

    return readArchiveIdBodyCondition(item);
}

// Has to follow readArchiveEnvelope(): the edit time is taken from and put into the payload, which
// takePayload() replaces. Each missing part ends the reading, and the parts before it stay
// assigned.
bool Message::readArchiveIdBodyCondition(const QJsonObject &item)
{
    const auto id = item.constFind(kArchiveId);
    if (id == item.constEnd())
        return false;
    m_messageId = id->toString();
    const auto body = item.constFind(kArchiveBody);
    if (body == item.constEnd())
        return false;
    // Goes through the length check, so an archived body over the limit is cut just like one from
    // a peer.
    setReceivedBody(body->toString());
    const auto condition = item.constFind(kArchiveCondition);
    if (condition == item.constEnd())
        return false;
    m_condition = messageConditionFromName(condition->toString());
    // An edited entry may say when it was edited; its payload keeps no such key.
    if (m_condition == MessageCondition::Edited)
        setEditTime(m_jsonObject.take(kUpdateTimestamp).toString().toLongLong());
    return true;
}

// The types, the chat id and, for edit and delete notices, the control conversation type have to
// be set before this call, because isGroupMessage() decides whether the chat digest goes in. With
// a 13-digit time the id has 13 + 5 + 4 = 22 characters, or 27 for a group message.
QString Message::generateMessageId()
{
    QString id = QString::number(ServerTime::currentMSecsSinceEpoch());
    id += sha1Prefix(Globals::userName());
    if (isGroupMessage())
        id += sha1Prefix(m_from);
    id += randomString(kIdRandomChars);
    m_messageId = id;
    return id;
}

void Message::setFrom(const QJsonObject &json)
{
    const QString key = chatIdKey(m_majorType);
    if (!key.isEmpty())
        m_from = JsonRead::text(json, key);
}

void Message::setMessageBody(const QJsonObject &json)
{
    setReceivedBody(JsonRead::text(json, kMessageBody));
}

void Message::setReceivedBody(const QString &body)
{
    if (body.size() <= kMaxBodyLength) {
        // Also sets the cut length back to 0, so a shorter new body does not inherit the mark of
        // an earlier cut one.
        setMessageBody(body);
        return;
    }
    // The units at index 4095 and 4096 lie on either side of the cut. When they form one surrogate
    // pair, the body ends one unit earlier, at 4095 units, since half a pair is no valid
    // character. Reading index 4096 is in range because the body is longer than that here.
    const bool pairAtCut = body.at(kMaxBodyLength - 1).isHighSurrogate() && body.at(kMaxBodyLength).isLowSurrogate();
    m_messageBody = body.left(pairAtCut ? kMaxBodyLength - 1 : kMaxBodyLength);
    m_cutBodyLength = body.size();
}

void Message::setMessageId(const QJsonObject &json)
{
    m_messageId = JsonRead::text(json, kMessageId);
}

void Message::setMessageUsername(const QJsonObject &json)
{
    m_messageUsername = JsonRead::text(json, kMessageUsername);
}

void Message::setUserId(const QJsonObject &json)
{
    m_userId = JsonRead::text(json, kUserId);
}

void Message::setMinorType(const QJsonObject &json)
{
    m_minorType = messageMinorTypeFromName(JsonRead::text(json, kMinorType));
}

void Message::setMajorType(const QJsonObject &json)
{
    m_majorType = messageMajorTypeFromName(JsonRead::text(json, kMajorType));
}

void Message::setSendTimeInGmt(const QJsonObject &json)
{
    const QJsonValue value = json.value(kSendTimeInGmt);
    // The time is accepted as decimal text or as a number; true counts as 1, and null, arrays,
    // objects or a missing key give 0. A number is rounded and clamped, so 1500.6 becomes 1501.
    switch (value.type()) {
    case QJsonValue::String:
        m_sendTimeInGmt = JsonRead::decimalInt64(value.toString());
        break;
    case QJsonValue::Double:
        m_sendTimeInGmt = nearestInt64(value.toDouble());
        break;
    case QJsonValue::Bool:
        m_sendTimeInGmt = value.toBool() ? 1 : 0;
        break;
    default:
        m_sendTimeInGmt = 0;
        break;
    }
}

void Message::setSendTimeToNow()
{
    m_sendTimeInGmt = ServerTime::currentMSecsSinceEpoch();
}

void Message::setReplyOnMessageId(const QJsonObject &json)
{
    m_replyOnMessageId = JsonRead::text(json, kReplyOnMessageId);
}

void Message::setReplyOnThreadId(const QJsonObject &json)
{
    m_replyOnThreadId = JsonRead::text(json, kReplyOnThreadId);
}

void Message::insertJsonValue(const QString &key, const QJsonValue &value)
{
    m_jsonObject.insert(key, value);
}

qint64 Message::editTime() const
{
    // A missing or non-numeric value reads as 0, the mark for an unknown time.
    return qint64(m_jsonObject.value(kLocalEditTime).toDouble());
}

void Message::setEditTime(qint64 time)
{
    // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53. Zero or a
    // negative time removes the key, so text that is no number in an archive entry leaves no edit
    // time.
    if (time > 0)
        m_jsonObject.insert(kLocalEditTime, double(time));
    else
        m_jsonObject.remove(kLocalEditTime);
}

void Message::mergeJsonObject(const QJsonObject &json)
{
    for (auto it = json.constBegin(); it != json.constEnd(); ++it)
        m_jsonObject.insert(it.key(), it.value());
}

bool Message::hasTypes() const
{
    return m_majorType != MessageMajorType::None && m_minorType != MessageMinorType::None;
}

bool Message::isControlMessage() const
{
    return m_majorType == MessageMajorType::ControlMessage;
}

bool Message::isNotice() const
{
    // The channel notice is named separately because it can also arrive as a post, under a major
    // type other than ControlMessage.
    return isControlMessage() || m_minorType == MessageMinorType::ChannelChangeMetadata;
}

bool Message::isCall() const
{
    // A missed call has a minor type of its own and does not count here.
    return m_minorType == MessageMinorType::Call;
}

bool Message::isShownInChat() const
{
    using namespace MessageMinorType;
    // The ranges go by the numeric order of the minor types. A type added between Text and Poll,
    // or between GroupLeave and GroupCreated, is shown in the chat without any change here.
    return inRange(m_minorType, Text, Poll) || m_minorType == ChannelChangeMetadata
        || m_minorType == ChannelMembershipChangeRole || m_minorType == ChannelRaiseMessage
        || inRange(m_minorType, GroupLeave, GroupCreated) || m_minorType == Call
        || m_minorType == MissedCall;
}

int Message::noticeConversationType() const
{
    using namespace MessageMinorType;
    // Filters first, so the branches below see only control records that a chat shows.
    if (!isControlMessage() || !isShownInChat())
        return ConversationType::None;
    if (inRange(m_minorType, GroupLeave, GroupCreated))
        return ConversationType::Group;
    if (m_minorType == Call || m_minorType == MissedCall)
        return ConversationType::User;
    // Reached by each shown control record that is neither a group nor a call type, so a newly
    // shown kind counts as a channel notice unless it gets its own branch above.
    return ConversationType::Channel;
}

bool Message::isGroupMessage() const
{
    using namespace MessageMinorType;
    if (m_majorType == MessageMajorType::GroupChat)
        return true;
    if (m_majorType != MessageMajorType::ControlMessage)
        return false;
    if (inRange(m_minorType, GroupLeave, GroupCreated))
        return true;
    // Edit and delete notices share their minor types across kinds of conversation, so only the
    // control conversation type tells whether a group is meant.
    return (m_minorType == EditMessage || m_minorType == MessageDeleted)
        && m_controlMessageConversationType == ConversationType::Group;
}

bool Message::isMine() const
{
    return m_userId == Globals::userName();
}

bool Message::isToSelf() const
{
    return m_from == Globals::userName();
}

bool Message::isReply() const
{
    return !m_replyOnMessageId.isEmpty();
}

bool Message::isGroupControlMessage() const
{
    // Looks at the conversation type alone, without asking whether the message is a control
    // message; isGroupMessage() checks the major type too.
    return m_controlMessageConversationType == ConversationType::Group;
}

bool Message::isBotControlMessage() const
{
    return m_controlMessageConversationType == ConversationType::Bot;
}

QString Message::minorTypeName() const
{
    return messageMinorTypeName(m_minorType);
}

QString Message::majorTypeName() const
{
    return messageMajorTypeName(m_majorType);
}
