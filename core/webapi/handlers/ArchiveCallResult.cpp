#include "webapi/handlers/ArchiveCallResult.h"

#include "model/message/MessageKeys.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "webapi/ApiKeys.h"

#include <QJsonArray>

#include <algorithm>

namespace {

const QString MoreMessagesWord = QStringLiteral("1");

} // namespace

// What tells a group page from a one-to-one page.
struct ArchiveCallResult::PageKind {
    const QString &chatIdKey;
    bool messagesRequired;
    bool (Message::*readItem)(const QJsonObject &, const QString &);
    ConversationType::Type conversationType;
    // Group pages carry no delivery state: what is shown counts as seen, and their
    // deleted entries are marked as group control messages.
    bool groupPage;
};

ArchiveCallResult::ArchiveCallResult()
{
    clear();
}

ArchiveCallResult::ArchiveCallResult(const ArchiveCall &call)
    : ArchiveCall(call)
{
}

void ArchiveCallResult::clear()
{
    ArchiveCall::clear();
    m_deletedMessages.clear();
    m_moreMessagesExist = false;
    m_messages.clear();
    m_successful = false;
}

bool ArchiveCallResult::isEmpty() const
{
    return ArchiveCall::isEmpty() || (m_messages.isEmpty() && m_deletedMessages.isEmpty());
}

bool ArchiveCallResult::extractMessages(const ArchiveCall &call, const QJsonObject &reply)
{
    static const PageKind kind{ApiKeys::UserId, true, &Message::readArchiveItem,
                               ConversationType::User, false};
    return extract(call, reply, kind);
}

bool ArchiveCallResult::extractGroupMessages(const ArchiveCall &call, const QJsonObject &reply)
{
    static const PageKind kind{ApiKeys::GroupId, false, &Message::readGroupArchiveItem,
                               ConversationType::Group, true};
    return extract(call, reply, kind);
}

bool ArchiveCallResult::extract(const ArchiveCall &call, const QJsonObject &reply,
                                const PageKind &kind)
{
    ArchiveCall::operator=(call);
    if (kind.messagesRequired && !reply.contains(ApiKeys::Messages))
        return false;
    if (reply.value(kind.chatIdKey).toString() != chatId())
        return false;

    const QJsonArray entries = reply.value(ApiKeys::Messages).toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        Message message;
        if (!(message.*kind.readItem)(entry.toObject(), chatId()))
            continue;
        if (message.condition() == MessageCondition::Deleted) {
            // The entry stands for a deletion: it becomes the control message that deletes
            // it, keeping its id and send time.
            message.setMajorType(MessageMajorType::ControlMessage);
            message.setMinorType(MessageMinorType::MessageDeleted);
            if (kind.groupPage)
                message.setControlMessageConversationType(ConversationType::Group);
            message.setJsonObject(QJsonObject{
                {MessageKeys::kConversationId, message.from()},
                {MessageKeys::kConversationType, conversationTypeToString(kind.conversationType)},
                {MessageKeys::kMessageIds, message.messageId()},
            });
            m_deletedMessages.append(message);
            continue;
        }
        // Like the wire reader, a message without a known type is refused: it would be
        // shown and stored, and its stored form could never be read back.
        if (!message.isValid()) {
            KLOG(Logger::Warning, QStringLiteral("archive entry without a message type skipped: ")
                                          + message.messageId());
            continue;
        }
        if (kind.groupPage)
            message.setState(MessageState::Seen);
        m_messages.append(message);
    }
    std::stable_sort(m_messages.begin(), m_messages.end(), [](const Message &a, const Message &b) {
        return a.sendTimeInGmt() > b.sendTimeInGmt();
    });
    const QJsonValue more = reply.value(ApiKeys::MoreMessagesExists);
    m_moreMessagesExist = more.isString() && more.toString() == MoreMessagesWord;
    return true;
}
