// Content access of `Message`: the fillers that turn a control record into a control
// message, the forward and edit builders and the accessors over payload keys. Kept apart
// from the envelope so that the record headers stay out of Message.cpp.

#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"

#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/ControlKeys.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/DraftMessage.h"
#include "model/control/EditMessage.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/BotAddress.h"
#include "model/message/CallMessage.h"
#include "model/message/FileMessage.h"
#include "model/message/LocationMessage.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageStickerInfo.h"
#include "model/message/PollData.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

#include <QDateTime>
#include <QJsonDocument>
#include <optional>

namespace {

const QString PollIdKey = QStringLiteral("POLL_ID");
const QString PollDataKey = QStringLiteral("POLL_DATA");

// Keep leaves the message's present id alone, Clear writes an empty one and Generate has
// generateMessageId build a new one.
enum class IdRule { Keep, Clear, Generate };

// Which envelope members a control-message filler sets besides the types and chat id.
struct ControlFill {
    int minorType;
    // When false, everything the filler does not set stays as it was, including values the caller
    // wrote before the fill.
    bool clearFirst;
    IdRule id;
    bool clearBody;
    // True adds the payload keys to those the message holds; false replaces its whole payload.
    bool mergePayload;
};

// Common path of the control fillers: the flags in the ControlFill decide what is wiped, kept or
// rebuilt. A userId of nullopt means the message keeps its own user id, which is different from
// passing an empty string, since that would overwrite it.
void fillControlMessage(Message &message, const ControlFill &fill, const QJsonObject &payload, const QString &chatId,
                        const std::optional<QString> &userId)
{
    // Clearing has to precede the setters below, or it would wipe what they write.
    if (fill.clearFirst)
        message.clear();
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(fill.minorType);
    message.setFrom(chatId);
    if (userId)
        message.setUserId(*userId);
    if (fill.clearBody)
        message.setMessageBody(QString());
    if (fill.mergePayload)
        message.mergeJsonObject(payload);
    else
        message.setJsonObject(payload);
    // The id is made from the types and chat id, so it comes last.
    if (fill.id == IdRule::Clear)
        message.setMessageId(QString());
    else if (fill.id == IdRule::Generate)
        message.generateMessageId();
}

// The group notices go to the group and are marked as group control messages.
void fillGroupMessage(Message &message, int minorType, const GroupControlRecord &record)
{
    // With these flags the notice keeps the message's id, body and user id, while its payload is
    // replaced by the record.
    fillControlMessage(message, {minorType, false, IdRule::Keep, false, false}, record.toJson(), record.jid(),
                       std::nullopt);
    message.setControlMessageConversationType(ConversationType::Group);
}

// Where a forwarded message came from, by the source's major type: the conversation
// type written as "FORWARD_GROUP_TYPE" and who counts as its writer.
struct ForwardOrigin {
    int majorType;
    int conversationType;
    QString (*originId)(const Message &source);
};

QString writerOf(const Message &source)
{
    return source.userId();
}

// In a channel the origin is the channel itself, so the id comes from the chat id and the user who
// wrote the post is not named.
QString channelOf(const Message &source)
{
    return source.from();
}

QString botOf(const Message &source)
{
    return BotAddress::completeBotId(source.userId());
}

// Finds the row for a source's major type. The rows are static, so the returned pointer stays
// valid. Types without a row, such as ControlMessage or ChannelDirect, give null, which
// prepareForward turns into a refusal.
const ForwardOrigin *forwardOrigin(int majorType)
{
    // A group message is credited to its writer, not to the group: one written by "ann" in the
    // group "team" gets the type User and the id "ann".
    static const ForwardOrigin origins[] = {
        {MessageMajorType::SimpleChat, ConversationType::User, writerOf},
        {MessageMajorType::GroupChat, ConversationType::User, writerOf},
        {MessageMajorType::ChannelChat, ConversationType::Channel, channelOf},
        {MessageMajorType::Bot, ConversationType::Bot, botOf},
    };
    for (const ForwardOrigin &origin : origins) {
        if (origin.majorType == majorType)
            return &origin;
    }
    return nullptr;
}

} // namespace

// Readers of content parts

FileMessage::FileMessage(const Message &message)
{
    if (message.minorType() == MessageMinorType::File)
        fromDBJson(message.jsonObject());
}

CallMessage::CallMessage(const Message &message)
    : CallMessage()
{
    // A record that fails to read keeps what it read.
    if (message.isCall())
        fromJson(message.jsonObject());
}

LocationMessage Message::location() const
{
    LocationMessage location;
    if (minorType() == MessageMinorType::Location)
        location.fromJson(jsonObject());
    return location;
}

// Accepts the poll both as a nested object and as JSON text, the form the poll constructor of
// Message writes. With another minor type, a missing key or text that fails to parse, nothing is
// read into the poll.
PollData::PollData(const Message &message)
{
    if (message.minorType() != MessageMinorType::Poll)
        return;
    const QJsonValue value = message.jsonObject().value(PollDataKey);
    if (value.isObject()) {
        fromJson(value.toObject());
    } else if (value.isString()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error == QJsonParseError::NoError)
            fromJson(document.object());
    }
}

MessageStickerInfo::MessageStickerInfo(const Message &message)
{
    if (message.minorType() != MessageMinorType::Sticker)
        return;
    fromJson(message.jsonObject());
    // The sender comes from the envelope and is set after the payload is read, so the envelope's
    // user id has the last word.
    setFromUsername(message.userId());
}

MessageForwardInfo::MessageForwardInfo(const Message &message)
{
    if (!message.isForwarded())
        return;
    // These two ids are those of the forwarded copy in its present chat; the origin's ids are in
    // the payload.
    setChatId(message.from());
    setMessageId(message.messageId());
    fromJson(message.jsonObject());
}

// Builders of content messages

Message::Message(int majorType, const QString &userId, const QString &chatId, const PollData &poll)
    : Message()
{
    setMajorType(majorType);
    setUserId(userId);
    setFrom(chatId);
    setMinorType(MessageMinorType::Poll);
    setSendTimeToNow();
    insertJsonValue(PollIdKey, poll.pollId());
    // The poll is stored as text inside the payload, not as a nested object, so a reader has to
    // parse it a second time, as PollData does.
    insertJsonValue(PollDataKey, QString::fromUtf8(QJsonDocument(poll.toJson()).toJson(QJsonDocument::Indented)));
}

void Message::setContent(const QString &chatId, int majorType, const MessageStickerInfo &sticker)
{
    setFrom(chatId);
    setMajorType(majorType);
    setMinorType(MessageMinorType::Sticker);
    setMessageBody(QString());
    setUserId(Globals::userName());
    // The id is built from the types and chat id, so those must be set by now.
    generateMessageId();
    setSendTimeToNow();
    mergeJsonObject(sticker.toJson());
}

// Adds the file's keys and leaves the envelope alone. The minor type must be set to File
// separately, or the FileMessage constructor will not read the keys back.
void Message::setFileInfo(const FileMessage &file)
{
    mergeJsonObject(file.toDBJson());
}

// Fillers

void Message::setContent(const MessageDeletedMessage &deleted)
{
    fillControlMessage(*this, {MessageMinorType::MessageDeleted, true, IdRule::Clear, true, false}, deleted.toJson(),
                       deleted.conversationId(), Globals::userName());
}

void Message::setContent(const ChannelBulkMessageRemovedMessage &removed)
{
    fillControlMessage(*this, {MessageMinorType::ChannelBulkMessageRemoved, true, IdRule::Clear, true, false},
                       removed.toJson(), removed.channelId(), Globals::userName());
}

void Message::setContent(const DraftMessage &draft)
{
    // A draft is addressed to the user's own account: the chat id and the user id are the same
    // name. The message id is left empty.
    fillControlMessage(*this, {MessageMinorType::DraftMessage, true, IdRule::Clear, true, true}, draft.toJson(),
                       Globals::userName(), Globals::userName());
}

void Message::setContent(const UpdateConvPinStatusMessage &pin)
{
    fillControlMessage(*this, {MessageMinorType::UpdateConversationPinStatus, true, IdRule::Clear, true, true},
                       pin.toJson(), Globals::userName(), Globals::userName());
}

void Message::setContent(const QString &chatId, const ChannelMembershipAddMessage &added)
{
    // The secondary user named in the record becomes the message's user id, while the chat id
    // comes from the caller because it is passed apart from the record.
    fillControlMessage(*this, {MessageMinorType::ChannelMembershipAdd, true, IdRule::Generate, true, false},
                       added.toJson(), chatId, added.secondaryUserId());
}

void Message::setContent(const QString &chatId, const ChannelMembershipRemoveMessage &removed)
{
    fillControlMessage(*this, {MessageMinorType::ChannelMembershipRemove, true, IdRule::Generate, true, false},
                       removed.toJson(), chatId, removed.secondaryUserId());
}

void Message::setContent(const ChannelMembershipChangeRoleMessage &changed)
{
    // Here the chat id is the secondary user's id, and the generated message id is built from it.
    fillControlMessage(*this, {MessageMinorType::ChannelMembershipChangeRole, true, IdRule::Generate, true, false},
                       changed.toJson(), changed.secondaryUserId(), Globals::userName());
}

void Message::setContent(const ChannelChangeMetadataMessage &changed)
{
    fillControlMessage(*this, {MessageMinorType::ChannelChangeMetadata, true, IdRule::Generate, true, false},
                       changed.toJson(), changed.channelId(), changed.secondaryUserId());
}

void Message::setContent(const SeenMessage &seen)
{
    // The username and send time are written before the fill, which is why its clearFirst flag is
    // false; clearing there would lose them.
    setMessageUsername(seen.from());
    setSendTimeToNow();
    fillControlMessage(*this, {MessageMinorType::Seen, false, IdRule::Generate, true, true}, seen.toJson(), seen.from(),
                       Globals::userName());
}

void Message::setContent(const SelfSeenMessage &selfSeen)
{
    // The chat id is the user's own name, and the message's user id is left as it was. This is the
    // kind of message isTimeSyncMessage looks at.
    fillControlMessage(*this, {MessageMinorType::SelfSeen, false, IdRule::Clear, true, true}, selfSeen.toJson(),
                       Globals::userName(), std::nullopt);
}

void Message::setContent(const ConversationMuteStatusUpdate &mute)
{
    // Changes the types, chat id and payload; the id, body and user id stay as they were.
    fillControlMessage(*this, {MessageMinorType::UpdateConversationMuteStatus, false, IdRule::Keep, false, false},
                       mute.toJson(), Globals::userName(), std::nullopt);
}

void Message::setContent(const GroupJoinByLinkMessage &joined)
{
    fillGroupMessage(*this, MessageMinorType::GroupJoinByLink, joined);
}

void Message::setContent(const GroupMetaDataChangedMessage &changed)
{
    fillGroupMessage(*this, MessageMinorType::GroupChangeMetadata, changed);
}

void Message::setContent(const GroupLeaveMessage &left)
{
    fillGroupMessage(*this, MessageMinorType::GroupLeave, left);
}

void Message::setContent(const GroupRemoveMessage &removed)
{
    fillGroupMessage(*this, MessageMinorType::GroupRemove, removed);
}

// Builders

bool Message::prepareForward(const QString &chatId, int majorType, const Message &source)
{
    // Starts from a full copy of the source, then overwrites what must not carry over. On a false
    // return the message is left half converted, so the caller must not use it as a forward.
    copyFrom(source);
    setFrom(chatId);
    setMajorType(majorType);

    // A forward of a forward keeps naming the first origin, whose keys came along.
    if (!source.isForwarded()) {
        // The major type is read from the source because this message's own was overwritten above.
        // A source with only some of the forward keys is not forwarded by isForwarded's test, so
        // those keys are rewritten here.
        const ForwardOrigin *origin = forwardOrigin(source.majorType());
        setForwardGroupType(origin ? origin->conversationType : int(ConversationType::None));
        // A source type without an origin row ends here: a ControlMessage, for example, gives a
        // null origin and so the type None.
        if (forwardGroupType() == ConversationType::None)
            return false;
        setForwardMessageId(source.messageId());
        setForwardUserId(origin->originId(source));
        if (forwardUserId().isEmpty())
            return false;
    }

    setUserId(Globals::userName());
    // The copied id, state, reply links, views and likes belong to the source message. The id
    // stays empty on return, so the forward cannot be mistaken for its source.
    setMessageId(QString());
    setState(MessageState::None);
    setReplyOnMessageId(QString());
    setReplyOnThreadId(QString());
    setSendTimeToNow();
    setViews(0);
    setLiked(false);
    setLikes(0);
    setCondition(MessageCondition::Normal);
    setControlMessageConversationType(ConversationType::None);
    // The payload is edited as a copy, so the removal takes effect only once it is set back.
    QJsonObject payload = jsonObject();
    payload.remove(ControlKeys::SecondaryMessageId);
    setJsonObject(payload);
    return true;
}

// Turns a copy of the source into a control message asking for its text to be changed. The chat
// id, user id and payload keys of the source stay, with the edit record's keys merged over them.
void Message::prepareEdit(const Message &source, const QString &newText)
{
    copyFrom(source);
    setMessageId(QString());
    setMajorType(MessageMajorType::ControlMessage);
    setMinorType(MessageMinorType::EditMessage);
    setMessageBody(QString());
    // The edited message is named inside the payload, since this message's own id was just
    // emptied. The id is therefore taken from the source, which must be a different object.
    mergeJsonObject(EditMessage(newText, ServerTime::currentMSecsSinceEpoch(), source.messageId()).toJson());
}

// Accessors over payload keys

QString Message::botText() const
{
    // The text key wins for a bot message whenever it is present, even if its value is empty or
    // the message is a poll. A bot message without the key falls through to the tests below.
    if (majorType() == MessageMajorType::Bot && jsonObject().contains(MessageKeys::kText))
        return jsonObject().value(MessageKeys::kText).toString();
    if (minorType() == MessageMinorType::Poll)
        return QString();
    return messageBody();
}

bool Message::hasKeyboardData() const
{
    // Tests presence alone: a value that is not a string counts here, although keyboardData then
    // returns empty bytes.
    return jsonObject().contains(MessageKeys::kKeyboardData);
}

QByteArray Message::keyboardData() const
{
    // The local 8-bit encoding is UTF-8 throughout the program.
    return jsonObject().value(MessageKeys::kKeyboardData).toString().toUtf8();
}

QString Message::forwardMessageId() const
{
    return jsonObject().value(MessageKeys::kForwardMessageId).toString();
}

QString Message::forwardUserId() const
{
    return jsonObject().value(MessageKeys::kForwardUserId).toString();
}

int Message::forwardGroupType() const
{
    return conversationTypeFromString(jsonObject().value(MessageKeys::kForwardGroupType).toString());
}

// All three keys are required, so a copy on which prepareForward gave up does not count as
// forwarded: it lacks either a type or a user id.
bool Message::isForwarded() const
{
    return forwardGroupType() != ConversationType::None && !forwardMessageId().isEmpty()
           && !forwardUserId().isEmpty();
}

void Message::setForwardMessageId(const QString &id)
{
    insertJsonValue(MessageKeys::kForwardMessageId, id);
}

void Message::setForwardUserId(const QString &id)
{
    insertJsonValue(MessageKeys::kForwardUserId, id);
}

void Message::setForwardGroupType(int type)
{
    // The type is stored as its word, which forwardGroupType converts back to a number.
    insertJsonValue(MessageKeys::kForwardGroupType, conversationTypeToString(type));
}

QString Message::changedBotId() const
{
    if (minorType() != MessageMinorType::BotChangeMetadata)
        return QString();
    return jsonObject().value(MessageKeys::kBotId).toString();
}

QString Message::getManagersChatIdForDeletedMessage() const
{
    if (minorType() != MessageMinorType::MessageDeleted)
        return QString();
    return MessageDeletedMessage(*this).managersChatId(from());
}

// A time probe is a self-seen message about the user's conversation with themselves. For the user
// "ann", a record naming the User conversation "ann" is a probe, while one naming "bob" is an
// ordinary seen notice.
bool Message::isTimeSyncMessage() const
{
    if (majorType() != MessageMajorType::ControlMessage || minorType() != MessageMinorType::SelfSeen)
        return false;
    const SelfSeenMessage probe(*this);
    return !probe.isEmpty() && probe.conversationType() == ConversationType::User
           && probe.conversationId() == Globals::userName();
}

// Stamps a probe with the current time; for other messages it returns false and changes nothing.
bool Message::refreshTimeSyncStamp()
{
    if (!isTimeSyncMessage())
        return false;
    SelfSeenMessage probe(*this);
    // The local clock, without the server offset: the probe measures that offset.
    probe.setMsgTimestamp(QDateTime::currentMSecsSinceEpoch());
    // Merging replaces the probe's own keys and keeps other keys of the payload.
    mergeJsonObject(probe.toJson());
    return true;
}
